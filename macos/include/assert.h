/*
 * <assert.h> of the C standard (C11 7.2), for the module's Mac build alone.
 * Deliberately included again each time, as the standard asks: assert
 * follows NDEBUG at each inclusion. A failed assertion reports through
 * Mac OS X's __assert_rtn, as its C library does.
 */
#undef assert

#ifdef NDEBUG
#define assert(condition) ((void)0)
#else
#ifdef __cplusplus
extern "C"
#endif
    void
    __assert_rtn(const char* function, const char* file, int line, const char* condition)
        __attribute__((__noreturn__));
#define assert(condition) \
  ((condition) ? (void)0 : __assert_rtn(__func__, __FILE__, __LINE__, #condition))
#endif
