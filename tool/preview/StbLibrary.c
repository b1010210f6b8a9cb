/* The parts of stb that the preview and its tests use (the PNG writer and
 * reader), compiled here for builds that cannot link the packaged libstb:
 * Debian builds it for the 64-bit Linux machine only, so the Windows
 * cross-build and the 32-bit build compile it from its headers. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_image_write.h>
