# A stand-in for /usr/lib/libSystem.B.dylib to link the bundle against: it
# names what the bundle imports from Mac OS X's system library, and nothing
# is in it. The bundle records the install name and binds each name there
# when it is loaded; this file never leaves the build.
  .text
  .globl _memcpy, _memmove, _memset, _strncmp, _strlen, __Unwind_Resume
  .globl ___stack_chk_fail, dyld_stub_binder
_memcpy:
_memmove:
_memset:
_strncmp:
_strlen:
__Unwind_Resume:
___stack_chk_fail:
dyld_stub_binder:
  ud2
  .data
  .globl ___stack_chk_guard
___stack_chk_guard:
  .long 0
