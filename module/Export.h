// AUTOPARTS_EXPORT marks the module's exported symbols; everything else is
// hidden (the build compiles with hidden visibility, and on Windows only
// marked symbols enter the export table).
#pragma once

#if defined(_WIN32)
#define AUTOPARTS_EXPORT __declspec(dllexport)
#else
#define AUTOPARTS_EXPORT __attribute__((visibility("default")))
#endif
