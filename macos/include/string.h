/*
 * <string.h> of the C standard (C11 7.24), as Mac OS X's C library declares
 * it for i386, for the module's Mac build alone: libc++'s <cstring> takes
 * these names into std. The bundle imports only those it calls, from
 * /usr/lib/libSystem.B.dylib.
 */
#ifndef AUTOPARTS_MACOS_STRING_H
#define AUTOPARTS_MACOS_STRING_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

void* memcpy(void* __restrict dest, const void* __restrict src, size_t count);
void* memmove(void* dest, const void* src, size_t count);
void* memset(void* dest, int value, size_t count);
int memcmp(const void* left, const void* right, size_t count);
void* memchr(const void* text, int value, size_t count);
char* strcpy(char* __restrict dest, const char* __restrict src);
char* strncpy(char* __restrict dest, const char* __restrict src, size_t count);
char* strcat(char* __restrict dest, const char* __restrict src);
char* strncat(char* __restrict dest, const char* __restrict src, size_t count);
int strcmp(const char* left, const char* right);
int strncmp(const char* left, const char* right, size_t count);
int strcoll(const char* left, const char* right);
size_t strxfrm(char* __restrict dest, const char* __restrict src, size_t count);
char* strchr(const char* text, int value);
char* strrchr(const char* text, int value);
size_t strcspn(const char* text, const char* reject);
size_t strspn(const char* text, const char* accept);
char* strpbrk(const char* text, const char* accept);
char* strstr(const char* text, const char* sought);
char* strtok(char* __restrict text, const char* __restrict separators);
char* strerror(int error);
size_t strlen(const char* text);

#ifdef __cplusplus
}
#endif

#endif
