# A stand-in for /usr/lib/libc++.1.dylib to link the bundle against: it
# names what the bundle imports from Mac OS X's C++ runtime (libc++ and the
# libc++abi it re-exports), and nothing is in it. The bundle records the
# install name and binds each name there when it is loaded; this file never
# leaves the build.
  .text
  .globl __Znwm, __Znam, __ZdlPv, __ZdaPv, __ZSt19uncaught_exceptionsv
  .globl ___cxa_allocate_exception, ___cxa_free_exception, ___cxa_throw
  .globl ___cxa_begin_catch, ___cxa_end_catch, ___cxa_rethrow, ___gxx_personality_v0
  .globl ___cxa_pure_virtual
__Znwm:
__Znam:
__ZdlPv:
__ZdaPv:
__ZSt19uncaught_exceptionsv:
___cxa_allocate_exception:
___cxa_free_exception:
___cxa_throw:
___cxa_begin_catch:
___cxa_end_catch:
___cxa_rethrow:
___gxx_personality_v0:
___cxa_pure_virtual:
  ud2
  .data
  .globl __ZTISt9bad_alloc, __ZTVN10__cxxabiv117__class_type_infoE
  .globl __ZTVN10__cxxabiv120__si_class_type_infoE
__ZTISt9bad_alloc:
__ZTVN10__cxxabiv117__class_type_infoE:
__ZTVN10__cxxabiv120__si_class_type_infoE:
  .long 0
