// FormatRegistry: which file format a mesh file is in, and its reader.
//
// The tool accepts any format it knows without being told which: the first
// bytes of the file decide, and the first format whose test accepts them
// reads it; a file whose bytes carry no signature (a binary STL, an OFF
// without its header line) is told by its name's extension. Wavefront OBJ,
// which has no signature, comes last and takes only what is left: a file
// with no other format's signature, named .obj or by no extension the
// registry knows. LWO2 and OBJ have readers of their own; every other format
// is read through the Open Asset Import Library (formats/assimp/), or, in a
// build without it, refused with a message that says so. Adding a format is
// one entry in the table in FormatRegistry.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "tool/files/Disk.h"
#include "tool/files/Failure.h"
#include "tool/files/InputFile.h"
#include "tool/files/ProgressCallback.h"
#include "tool/formats/MeshDocument.h"

namespace threads {
class ThreadPool;
}

namespace tool {

struct DocumentFormat {
  const char* name;       // as formatName() gives it
  const char* extension;  // the file-name ending that names the format, such as ".obj"
  // Further endings that name it, each with its dot and a space after
  // (".stp .step "); empty for none.
  const char* otherExtensions;
  // Whether a file starting with `size` bytes at `head` (at most 16; fewer
  // when the file is shorter) is in this format. Never true for a format
  // told by its name alone.
  bool (*recognises)(const unsigned char* head, size_t size);
  // Reads the open file `input` (a regular file: from its start, and the
  // document may read it again to write; else a stream at its start). A
  // failure (status 2) whose message names the file and the place of the
  // fault in the format's own terms: a line in a text format
  // ("FILE:LINE: what", OBJ), a byte offset in a binary one
  // ("FILE: offset N (0xN): what", LWO2). `threads` (>= 1) may read and
  // write it at once on `pool` (must outlive the document; null: on one
  // thread), where the format can. With `positions` the document
  // keeps the points' coordinates as it reads them, where the format would
  // otherwise read the file again for them (MeshDocument::takePointPositions).
  Outcome<std::unique_ptr<MeshDocument>> (*readFile)(const std::shared_ptr<InputFile>& input,
                                                     const ProgressCallback& progress,
                                                     unsigned threads, bool positions,
                                                     threads::ThreadPool* pool);
  // Reads `bytes`, which the document takes over, named `name` in messages.
  Outcome<std::unique_ptr<MeshDocument>> (*readBytes)(std::string bytes, const std::string& name);
};

// The known formats, in the order in which they are tried; `count` set to their number.
const DocumentFormat* documentFormats(size_t* count);

// The format of a file named `path` (empty: a stream with no name) that
// starts with `head`: the first format whose signature the bytes carry, else
// the format the name's extension gives, else OBJ; never null.
const DocumentFormat& formatOf(const unsigned char* head, size_t size,
                               const std::string& path = {});

// The format whose extension (or one of its other extensions) `path` ends
// in, in any letter case; null for any other name.
const DocumentFormat* formatNamedBy(const std::string& path);

// Whether `format` is one the tool reads but does not write (every format
// but OBJ and LWO2): its documents are written as OBJ.
bool writtenAsObj(const DocumentFormat& format);

// Whether a name ending in one of `format`'s extensions says the file is in
// it: false for the formats assimp tells by extensions that other programs
// use for their own files too (.mesh, .xml, .raw, ...), which are read as
// those formats but do not keep an output from being written so.
bool namesOneFormat(const DocumentFormat& format);

// Whether this build reads files of `format`; false for the formats read
// through assimp in a build without it.
bool readsFormat(const DocumentFormat& format);

// Reads the file at `path` ("-": standard input) in the format its content
// names, through one descriptor: a regular file is told by its first bytes
// and read from its start; a pipe, FIFO or socket is read whole first.
// Devices and folders are refused; a file whose name gives the extension of
// a format with a signature (.lwo) but whose content lacks it is refused,
// rather than read as another format; a file in a format of assimp's in a
// build without it is refused, naming the format. A failure (status 2), as a
// format's readFile gives it, when the file cannot be read or is not a valid
// mesh file.
Outcome<std::unique_ptr<MeshDocument>> readDocument(const std::string& path,
                                                    const ProgressCallback& progress = {},
                                                    unsigned threads = 1, bool positions = false,
                                                    threads::ThreadPool* pool = nullptr);
// The same, the file opened on `disk` (a MemoryDisk in tests).
Outcome<std::unique_ptr<MeshDocument>> readDocument(Disk& disk, const std::string& path,
                                                    const ProgressCallback& progress = {},
                                                    unsigned threads = 1, bool positions = false,
                                                    threads::ThreadPool* pool = nullptr);

// Reads bytes in the format their content names (a fuzzer's entry point).
Outcome<std::unique_ptr<MeshDocument>> readDocument(const char* data, size_t size,
                                                    const std::string& name);

}  // namespace tool
