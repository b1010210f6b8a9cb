#include "tool/formats/FormatRegistry.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <type_traits>
#include <utility>

#include "tool/files/FileStatus.h"
#include "tool/files/SystemDisk.h"
#include "tool/formats/lwo2/Lwo2Document.h"
#include "tool/formats/obj/ObjDocument.h"
#if AUTOPARTS_WITH_ASSIMP
#include "tool/formats/assimp/AssimpDocument.h"
#endif

namespace tool {

namespace {

// What a file begins with, past a UTF-8 byte-order mark and blank space.
std::string_view textHead(const unsigned char* head, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(head), size);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  while (!text.empty() && std::strchr(" \t\r\n", text.front()) != nullptr) text.remove_prefix(1);
  return text;
}

// Whether `text` begins with `word` followed by blank space or its end.
bool beginsWithWord(std::string_view text, std::string_view word) {
  if (text.substr(0, word.size()) != word) return false;
  return text.size() == word.size() || std::strchr(" \t\r\n", text[word.size()]) != nullptr;
}

// An OFF header: OFF after the optional letters of its variants (STCNOFF, 4OFF, nOFF).
bool recognisesOff(const unsigned char* head, size_t size) {
  std::string_view text = textHead(head, size);
  for (const std::string_view prefix : {"ST", "C", "N", "4", "n"}) {
    if (text.substr(0, prefix.size()) == prefix) text.remove_prefix(prefix.size());
  }
  return beginsWithWord(text, "OFF");
}

// A PLY header, after a UTF-8 byte-order mark where an editor put one.
bool recognisesPly(const unsigned char* head, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(head), size);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  return beginsWithWord(text, "ply");
}

// An ASCII STL; a binary one has no signature (its header may even begin so).
bool recognisesStl(const unsigned char* head, size_t size) {
  return beginsWithWord(textHead(head, size), "solid");
}

// A binary glTF, or JSON text (glTF's own form).
bool recognisesGltf(const unsigned char* head, size_t size) {
  const std::string_view text = textHead(head, size);
  return std::string_view(reinterpret_cast<const char*>(head), size).substr(0, 4) == "glTF" ||
         text.substr(0, 1) == "{";
}

bool recognisesFbx(const unsigned char* head, size_t size) {
  const std::string_view text = textHead(head, size);
  return text.substr(0, 16) == "Kaydara FBX Bina" || text.substr(0, 5) == "; FBX";
}

bool recognisesBlend(const unsigned char* head, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(head), size).substr(0, 7) == "BLENDER";
}

bool recognisesDirectX(const unsigned char* head, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(head), size).substr(0, 4) == "xof ";
}

// Containers that many formats share: their signature says the file is not
// OBJ, the name says which of them it is.
bool recognisesXml(const unsigned char* head, size_t size) {
  return textHead(head, size).substr(0, 1) == "<";
}

bool recognisesZip(const unsigned char* head, size_t size) {
  return std::string_view(reinterpret_cast<const char*>(head), size).substr(0, 4) == "PK\x03\x04";
}

// Binary bytes: a zero byte, which no text holds.
bool recognisesBinary(const unsigned char* head, size_t size) {
  return std::memchr(head, 0, size) != nullptr;
}

bool noSignature(const unsigned char* /*head*/, size_t /*size*/) {
  return false;
}

// The formats read through assimp, as the table names them.
enum Foreign : size_t {
  off,
  ply,
  stl,
  gltf,
  fbx,
  collada,
  threeDs,
  blend,
  directX,
  threeMf,
  other,
  xml,
  zip,
  binary
};
constexpr const char* foreignNames[] = {"OFF",     "PLY", "STL",   "glTF",  "FBX",
                                        "COLLADA", "3DS", "Blend", "X",     "3MF",
                                        "assimp",  "XML", "ZIP",   "binary"};

// The name a document of format `kind` read from `path` gives its format:
// the table's, or for the formats named by their extension alone, that
// extension in capitals.
std::string foreignName(size_t kind, const std::string& path) {
  if (kind != other) return foreignNames[kind];
  const size_t dot = path.rfind('.');
  std::string name = dot == std::string::npos ? std::string("assimp") : path.substr(dot + 1);
  for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
  return name;
}

// A reader's document as the registry hands it out, or the reader's failure as it is.
template <typename Document>
Outcome<std::unique_ptr<MeshDocument>> handedOut(Outcome<std::unique_ptr<Document>> document) {
  if (!document) return std::move(document).failure();
  return std::unique_ptr<MeshDocument>(std::move(*document));
}

// Each format's readers, with the document type the registry hands out.
template <typename Document>
Outcome<std::unique_ptr<MeshDocument>> readFileAs(const std::shared_ptr<InputFile>& input,
                                                  const ProgressCallback& progress,
                                                  unsigned threads, bool positions,
                                                  threads::ThreadPool* pool) {
  // Only the OBJ reader reads in pieces on several threads, and reads the
  // file again for the positions unless it kept them.
  if constexpr (std::is_same_v<Document, ObjDocument>) {
    return handedOut(Document::readOpened(input, progress, threads, positions, pool));
  } else {
    static_cast<void>(threads);
    static_cast<void>(pool);
    static_cast<void>(positions);
    return handedOut(Document::readOpened(input, progress));
  }
}

template <typename Document>
Outcome<std::unique_ptr<MeshDocument>> readBytesAs(std::string bytes, const std::string& name) {
  return handedOut(Document::readOwnedBytes(std::move(bytes), name));
}

#if AUTOPARTS_WITH_ASSIMP
std::string assimpEnding(size_t kind, const std::string& path);

template <size_t Kind>
Outcome<std::unique_ptr<MeshDocument>> readForeignFile(const std::shared_ptr<InputFile>& input,
                                                       const ProgressCallback& progress,
                                                       unsigned /*threads*/, bool /*positions*/,
                                                       threads::ThreadPool* /*pool*/) {
  Outcome<std::unique_ptr<AssimpDocument>> document = AssimpDocument::readOpened(
      input, foreignName(Kind, input->name()), assimpEnding(Kind, input->name()), progress);
  if (!document) return std::move(document).failure();
  return std::unique_ptr<MeshDocument>(std::move(*document));
}

const char* extensionOf(const char* name);

template <size_t Kind>
Outcome<std::unique_ptr<MeshDocument>> readForeignBytes(std::string bytes,
                                                        const std::string& name) {
  Outcome<std::unique_ptr<AssimpDocument>> document = AssimpDocument::readOwnedBytes(
      std::move(bytes), name, foreignName(Kind, name), extensionOf(foreignNames[Kind]));
  if (!document) return std::move(document).failure();
  return std::unique_ptr<MeshDocument>(std::move(*document));
}
#else
// A build without assimp names the format it cannot read.
Failure unreadable(size_t kind, const std::string& name) {
  return Failure::ofInput(name + ": the file is " + foreignName(kind, name) +
                          ", which this build of the tool cannot read (it was built without "
                          "assimp); only OBJ and LWO2 files are read");
}

template <size_t Kind>
Outcome<std::unique_ptr<MeshDocument>> readForeignFile(const std::shared_ptr<InputFile>& input,
                                                       const ProgressCallback& /*progress*/,
                                                       unsigned /*threads*/, bool /*positions*/,
                                                       threads::ThreadPool* /*pool*/) {
  return unreadable(Kind, input->name());
}

template <size_t Kind>
Outcome<std::unique_ptr<MeshDocument>> readForeignBytes(std::string /*bytes*/,
                                                        const std::string& name) {
  return unreadable(Kind, name);
}
#endif

template <size_t Kind>
constexpr DocumentFormat foreign(const char* extension, const char* otherExtensions,
                                 bool (*recognises)(const unsigned char*, size_t)) {
  return {foreignNames[Kind],     extension, otherExtensions, recognises, &readForeignFile<Kind>,
          &readForeignBytes<Kind>};
}

// Formats with a signature of their own first, then those told by their
// name (whose content may be in a shared container), then the containers,
// and OBJ, which takes what is left, last.
const DocumentFormat formats[] = {
    {"LWO2", ".lwo", "", &Lwo2Document::recognises, &readFileAs<Lwo2Document>,
     &readBytesAs<Lwo2Document>},
    foreign<off>(".off", "", &recognisesOff),
    foreign<ply>(".ply", "", &recognisesPly),
    foreign<stl>(".stl", "", &recognisesStl),
    foreign<gltf>(".gltf", ".glb ", &recognisesGltf),
    foreign<fbx>(".fbx", "", &recognisesFbx),
    foreign<blend>(".blend", "", &recognisesBlend),
    foreign<directX>(".x", "", &recognisesDirectX),
    foreign<collada>(".dae", ".zae ", &noSignature),
    foreign<threeDs>(".3ds", "", &noSignature),
    foreign<threeMf>(".3mf", "", &noSignature),
    foreign<other>(".ac",
                   ".3d .ac3d .acc .amf .ase .ask .assbin .b3d .bsp .bvh .cob .csm .dxf .enff .hmp "
                   ".ifc .ifczip .iqm .irr .irrmesh .lws .md2 .md3 .md5anim .md5camera .md5mesh "
                   ".mdc .mdl .mesh .mot .ms3d .ndo .nff .ogex .pk3 .pmx .prj .q3o .q3s .raw .scn "
                   ".sib .smd .step .stp .ter .uc .vta .x3d .x3db .xgl .xml .zgl ",
                   &noSignature),
    foreign<xml>("", "", &recognisesXml),
    foreign<zip>("", "", &recognisesZip),
    foreign<binary>("", "", &recognisesBinary),
    {"OBJ", ".obj", "", &noSignature, &readFileAs<ObjDocument>, &readBytesAs<ObjDocument>},
};

constexpr size_t formatCount = sizeof formats / sizeof formats[0];
constexpr size_t headBytes = 16;

const DocumentFormat& obj() {
  return formats[formatCount - 1];
}

#if AUTOPARTS_WITH_ASSIMP
// The extension of the format named `name`, for bytes that came without one.
const char* extensionOf(const char* name) {
  for (const DocumentFormat& format : formats) {
    if (format.name == name) return format.extension;
  }
  return "";
}
#endif

// Whether `format` is a container's, whose files the name tells apart.
bool isContainer(const DocumentFormat& format) {
  return format.recognises == &recognisesXml || format.recognises == &recognisesZip ||
         format.recognises == &recognisesBinary;
}

// Whether a file of `format` may lack a signature, so that its name alone
// tells it: a binary STL, an OFF file without its header line, and the
// formats with no signature at all. The other formats' names promise their
// signature.
bool toldByName(const DocumentFormat& format) {
  return format.recognises == &noSignature || format.recognises == &recognisesOff ||
         format.recognises == &recognisesStl;
}

// Whether `path` ends in `extension` (".obj"), in any letter case.
bool endsIn(const std::string& path, std::string_view extension) {
  if (extension.empty() || path.size() < extension.size()) return false;
  for (size_t k = 0; k < extension.size(); ++k) {
    const char c = path[path.size() - extension.size() + k];
    if ((c >= 'A' && c <= 'Z' ? c + 32 : c) != extension[k]) return false;
  }
  return true;
}

#if AUTOPARTS_WITH_ASSIMP
// What assimp must see after the name `path` to take the file as the format
// `kind` its content gave: assimp picks its importer by the name's ending
// first, so an OFF file named .obj would go to its OBJ importer. Nothing
// where the name already names the format, or where the name alone told it.
std::string assimpEnding(size_t kind, const std::string& path) {
  if (kind == other || kind == xml || kind == zip || kind == binary) return {};
  const char* extension = extensionOf(foreignNames[kind]);
  const DocumentFormat* named = formatNamedBy(path);
  if (named != nullptr && named->name == foreignNames[kind]) return {};
  return extension;
}
#endif

}  // namespace

const DocumentFormat* documentFormats(size_t* count) {
  *count = formatCount;
  return formats;
}

const DocumentFormat& formatOf(const unsigned char* head, size_t size, const std::string& path) {
  const DocumentFormat* named = formatNamedBy(path);
  const bool byName = named != nullptr && named != &obj() && toldByName(*named);
  for (const DocumentFormat& format : formats) {
    if (!format.recognises(head, size)) continue;
    // A container's bytes are the named format's, where the name can tell
    // it; a file named .obj is OBJ's to refuse, as not a text file.
    if (isContainer(format) && (byName || named == &obj())) return *named;
    return format;
  }
  return byName ? *named : obj();
}

const DocumentFormat* formatNamedBy(const std::string& path) {
  for (const DocumentFormat& format : formats) {
    if (endsIn(path, format.extension)) return &format;
    const std::string_view others = format.otherExtensions;
    for (size_t from = 0, space = 0; (space = others.find(' ', from)) != others.npos;
         from = space + 1) {
      if (endsIn(path, others.substr(from, space - from))) return &format;
    }
  }
  return nullptr;
}

bool writtenAsObj(const DocumentFormat& format) {
  return format.readFile != &readFileAs<ObjDocument> &&
         format.readFile != &readFileAs<Lwo2Document>;
}

bool namesOneFormat(const DocumentFormat& format) {
  return format.name != foreignNames[other];
}

bool readsFormat(const DocumentFormat& format) {
#if AUTOPARTS_WITH_ASSIMP
  static_cast<void>(format);
  return true;
#else
  return !writtenAsObj(format);
#endif
}

namespace {

// The content decides the format, but a name that promises a signature must
// keep it: a failure when the name says another format.
Outcome<void> agreesWithName(const std::string& path, const std::string& name,
                             const DocumentFormat& format, size_t size) {
  const DocumentFormat* named = formatNamedBy(path);
  if (named == nullptr || named == &format || named == &obj() || toldByName(*named)) return {};
  return Failure::ofInput(
      name + ": the name says " + named->name + " (" + named->extension + "), but " +
      (size == 0 ? std::string("the file is empty")
                 : std::string("the content is not ") + named->name +
                       " (formats are told by content, and the tool does not convert them)"));
}

// A stream is read once: whole, then told by its first bytes.
Outcome<std::unique_ptr<MeshDocument>> readStream(const std::string& path, InputFile& input,
                                                  const ProgressCallback& progress) {
  std::string bytes;
  Outcome<void> read = input.readRest(&bytes, progress);
  if (!read) return std::move(read).failure();
  const auto* head = reinterpret_cast<const unsigned char*>(bytes.data());
  const DocumentFormat& format = formatOf(head, std::min(bytes.size(), headBytes), path);
  Outcome<void> agrees = agreesWithName(path, input.name(), format, bytes.size());
  if (!agrees) return std::move(agrees).failure();
  return format.readBytes(std::move(bytes), input.name());
}

}  // namespace

Outcome<std::unique_ptr<MeshDocument>> readDocument(const std::string& path,
                                                    const ProgressCallback& progress,
                                                    unsigned threads, bool positions,
                                                    threads::ThreadPool* pool) {
  SystemDisk disk;
  return readDocument(disk, path, progress, threads, positions, pool);
}

Outcome<std::unique_ptr<MeshDocument>> readDocument(Disk& disk, const std::string& path,
                                                    const ProgressCallback& progress,
                                                    unsigned threads, bool positions,
                                                    threads::ThreadPool* pool) {
  Outcome<std::shared_ptr<InputFile>> opened = disk.open(path);
  if (!opened) return std::move(opened).failure();
  const std::shared_ptr<InputFile> input = std::move(opened).value();
  const FileStatus& status = input->status();
  // A device is refused whether it is named or on standard input (/dev/zero never ends).
  if (!status.regular && !status.stream && !status.folder) {
    return Failure::ofInput(input->name() + ": not a regular file");
  }
  if (!input->rereadable()) return readStream(path, *input, progress);
  // A file: its first bytes tell the format, whose reader starts again from the start.
  unsigned char head[headBytes];
  const Outcome<size_t> size = input->bytes().read(reinterpret_cast<char*>(head), headBytes);
  if (!size) return Failure::ofInput(input->name() + ": cannot read: " + size.failure().message);
  const DocumentFormat& format = formatOf(head, *size, path);
  Outcome<void> agrees = agreesWithName(path, input->name(), format, *size);
  if (!agrees) return std::move(agrees).failure();
  Outcome<std::unique_ptr<MeshDocument>> document =
      format.readFile(input, progress, threads, positions, pool);
  if (!document) return document;
  (*document)->noteInputStatus(status);
  // The file as opened, which may no longer be the one the call planned with.
  if (input->identity()) (*document)->noteInputIdentity(*input->identity());
  return document;
}

Outcome<std::unique_ptr<MeshDocument>> readDocument(const char* data, size_t size,
                                                    const std::string& name) {
  const auto* head = reinterpret_cast<const unsigned char*>(data);
  return formatOf(head, std::min(size, headBytes)).readBytes(std::string(data, size), name);
}

}  // namespace tool
