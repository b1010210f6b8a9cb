/*
 * <stdlib.h> of the C standard (C11 7.22), with POSIX's posix_memalign, as
 * Mac OS X's C library declares it for i386, for the module's Mac build
 * alone: libc++'s <new> and <cstdlib> and the compiler's <mm_malloc.h> take
 * these names. The bundle imports only those it calls, from
 * /usr/lib/libSystem.B.dylib.
 */
#ifndef AUTOPARTS_MACOS_STDLIB_H
#define AUTOPARTS_MACOS_STDLIB_H

#include <stddef.h>

#define EXIT_SUCCESS 0
#define EXIT_FAILURE 1
/* This is the largest 32-bit int, so rand() + 1 can overflow; widen before adding. */
#define RAND_MAX 0x7fffffff
/* Fixed at compile time whatever the locale, so a buffer of this size has room for one byte only. */
#define MB_CUR_MAX 1

#ifdef __cplusplus
extern "C" {
#endif

/* The library returns these structs by value, so member order and widths must match its binary
   layout; div(-7, 2) gives quot -3 and rem -1. */
typedef struct {
  int quot;
  int rem;
} div_t;
/* On i386 long is 32 bits, so this has the same 8-byte layout as div_t, while lldiv_t takes 16. */
typedef struct {
  long quot;
  long rem;
} ldiv_t;
typedef struct {
  long long quot;
  long long rem;
} lldiv_t;

double atof(const char* text);
int atoi(const char* text);
long atol(const char* text);
long long atoll(const char* text);
double strtod(const char* __restrict text, char** __restrict end);
float strtof(const char* __restrict text, char** __restrict end);
long double strtold(const char* __restrict text, char** __restrict end);
/* With a 32-bit long, "3000000000" is out of range and yields 2147483647 with errno set to ERANGE;
   strtoll holds it. */
long strtol(const char* __restrict text, char** __restrict end, int base);
long long strtoll(const char* __restrict text, char** __restrict end, int base);
unsigned long strtoul(const char* __restrict text, char** __restrict end, int base);
unsigned long long strtoull(const char* __restrict text, char** __restrict end, int base);
int rand(void);
void srand(unsigned seed);
void* calloc(size_t count, size_t size);
void free(void* block);
void* malloc(size_t size);
/* On failure the result is null and the old block stays allocated, so keep the old pointer until
   the result is checked. */
void* realloc(void* block, size_t size);
/* Failure comes back as the return value, not through errno; alignment must be a power of two and
   a multiple of sizeof(void*), 4 on i386. */
int posix_memalign(void** block, size_t alignment, size_t size);
void abort(void) __attribute__((__noreturn__));
int atexit(void (*function)(void));
void exit(int status) __attribute__((__noreturn__));
void _Exit(int status) __attribute__((__noreturn__));
char* getenv(const char* name);
int system(const char* command);
/* The array must already be sorted in the order compare defines. */
void* bsearch(const void* key, const void* base, size_t count, size_t size,
              int (*compare)(const void*, const void*));
void qsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*));
int abs(int value);
long labs(long value);
long long llabs(long long value);
div_t div(int numerator, int denominator);
ldiv_t ldiv(long numerator, long denominator);
lldiv_t lldiv(long long numerator, long long denominator);
int mblen(const char* text, size_t count);
int mbtowc(wchar_t* __restrict wide, const char* __restrict text, size_t count);
int wctomb(char* text, wchar_t wide);
size_t mbstowcs(wchar_t* __restrict wide, const char* __restrict text, size_t count);
size_t wcstombs(char* __restrict text, const wchar_t* __restrict wide, size_t count);

#ifdef __cplusplus
}
#endif

#endif
