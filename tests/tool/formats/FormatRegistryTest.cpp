// The format registry: which format a file is in, told by its first bytes
// and, where they carry no signature, by its name; a file in another
// format is never taken for OBJ.
#include "tool/formats/FormatRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "tests/support/WorkingFolder.h"
#include "threads/ThreadPool.h"
#include "tool/files/MemoryDisk.h"

namespace tool {

namespace {

struct Case {
  const char* what;
  std::string head;  // the file's first bytes
  const char* path;  // its name ("" for a stream)
  const char* format;
};

const Case cases[] = {
    // Signatures decide, whatever the name.
    {"OffHeader", "OFF\n8 6 0\n", "cube.off", "OFF"},
    {"OffVariantWithColours", "COFF\n3 1 0\n", "", "OFF"},
    {"OffVariantWithNormals", "NOFF 3 1 0\n", "", "OFF"},
    {"OffAfterByteOrderMark", "\xEF\xBB\xBFOFF\n", "", "OFF"},
    {"OffNamedObj", "OFF\n8 6 0\n", "cube.obj", "OFF"},
    {"PlyHeader", "ply\nformat ascii", "cube.ply", "PLY"},
    {"PlyWithCrLf", "ply\r\nformat", "", "PLY"},
    {"AsciiStl", "solid part\n", "", "STL"},
    {"AsciiStlNamedTxt", "solid\nfacet", "scan.txt", "STL"},
    {"BinaryGltf", std::string("glTF\x02\0\0\0", 8), "", "glTF"},
    {"GltfJson", "{\n  \"asset\"", "", "glTF"},
    {"BinaryFbx", "Kaydara FBX Binary  ", "", "FBX"},
    {"AsciiFbx", "; FBX 7.4.0 proj", "", "FBX"},
    {"Blender", "BLENDER-v293", "", "Blend"},
    {"DirectX", "xof 0303txt 0032", "", "X"},
    {"Lwo2", std::string("FORM\0\0\0\x04LWO2", 12), "part.mesh", "LWO2"},
    // Containers: the name tells which format, else the container's own.
    {"XmlNamedDae", "<?xml version=", "duck.dae", "COLLADA"},
    {"XmlUnnamed", "<?xml version=", "", "XML"},
    {"ZipNamed3mf", "PK\x03\x04", "box.3mf", "3MF"},
    {"ZipUnnamed", "PK\x03\x04", "", "ZIP"},
    {"BinaryNamedStl", std::string("\0\0\0\0binary stl", 14), "scan.stl", "STL"},
    {"BinaryNamed3ds", std::string("MM\x10\0\0\0", 6), "box.3ds", "3DS"},
    {"BinaryUnnamed", std::string("MM\x10\0\0\0", 6), "", "binary"},
    {"BinaryNamedObjIsObjsToRefuse", std::string("\x89PNG\r\n\x1a\n\0", 9), "x.obj", "OBJ"},
    // No signature: the name's extension, in any letter case.
    {"OffWithoutHeaderNamedOff", "8 6 0\n0 0 0\n", "cube.OFF", "OFF"},
    {"BinaryStlWithTextHeader", "exported by CAD", "scan.stl", "STL"},
    {"MilkShapeByName", "anything", "model.ms3d", "assimp"},
    // OBJ takes only what is left.
    {"ObjText", "v 0 0 0\nf 1\n", "mesh.obj", "OBJ"},
    {"ObjTextUnnamed", "v 0 0 0\nf 1\n", "", "OBJ"},
    {"ObjTextOtherName", "v 0 0 0\nf 1\n", "mesh.txt", "OBJ"},
    {"ObjWithControlCharacters", "g a\x01\x1b", "", "OBJ"},
    {"Empty", "", "", "OBJ"},
    // "solid" and "ply" as the start of a longer word are not signatures.
    {"SolidPrefixIsNotStl", "solidity 1\n", "", "OBJ"},
    {"PlyPrefixIsNotPly", "plywood\n", "", "OBJ"},
};

}  // namespace

TEST(FormatRegistry, FormatOfIsToldBySignatureThenByNameAndObjTakesOnlyWhatIsLeft) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto* head = reinterpret_cast<const unsigned char*>(c.head.data());
    EXPECT_STREQ(formatOf(head, c.head.size(), c.path).name, c.format);
  }
}

TEST(FormatRegistry, FormatNamedByKnowsEveryExtensionOfAFormat) {
  struct Named {
    const char* path;
    const char* format;  // null: no format
  };
  const Named names[] = {{"a.glb", "glTF"},    {"a.GLTF", "glTF"},  {"a.zae", "COLLADA"},
                         {"a.step", "assimp"}, {"a.x3d", "assimp"}, {"a.lwo", "LWO2"},
                         {"a.obj", "OBJ"},     {"a.objx", nullptr}, {"glb", nullptr},
                         {"a.x", "X"},         {"", nullptr}};
  for (const Named& n : names) {
    SCOPED_TRACE(n.path);
    const DocumentFormat* format = formatNamedBy(n.path);
    if (n.format == nullptr) {
      EXPECT_EQ(format, nullptr);
    } else {
      ASSERT_NE(format, nullptr);
      EXPECT_STREQ(format->name, n.format);
    }
  }
}

// An OFF file is never read as OBJ: read, or refused by a build without
// assimp with a message that names the format.
TEST(FormatRegistry, ReadDocumentNeverReadsAnotherFormatAsObj) {
  const testsupport::WorkingFolder folder("registry");
  std::ofstream("cube.off") << "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
  const auto document = readDocument("cube.off");
  const DocumentFormat* off = formatNamedBy("cube.off");
  ASSERT_NE(off, nullptr);
  if (readsFormat(*off)) {
    ASSERT_TRUE(document.ok()) << document.failure().message;
    EXPECT_STREQ((*document)->formatName(), "OFF");
    EXPECT_STREQ((*document)->writtenFormatName(), "OBJ");
    EXPECT_EQ((*document)->mesh().polygonCount(), 1u);
  } else {
    ASSERT_FALSE(document.ok());
    EXPECT_EQ(document.failure().status, exitBadInput);
    EXPECT_EQ(document.failure().message,
              "cube.off: the file is OFF, which this build of the tool cannot read (it was built "
              "without assimp); only OBJ and LWO2 files are read");
  }
}

// A name that promises a signature the content lacks is refused; a name of
// a format told by name alone gives way to the content's signature.
TEST(FormatRegistry, ReadDocumentRefusesANameWhoseSignatureIsMissing) {
  const testsupport::WorkingFolder folder("registry");
  std::ofstream("fake.ply") << "v 0 0 0\nf 1\n";
  const auto document = readDocument("fake.ply");
  ASSERT_FALSE(document.ok());
  EXPECT_EQ(document.failure().status, exitBadInput);
  EXPECT_EQ(document.failure().message,
            "fake.ply: the name says PLY (.ply), but the content is not PLY (formats are told by "
            "content, and the tool does not convert them)");
}

// The tiny OBJ file the reads from a disk in memory take:
//
//   3-----2
//   |   / |
//   | /   |
//   0-----1     two triangles, 0 1 2 in group "left" and 0 2 3 untagged
const char* const twoTriangles =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\ng left\nf 1 2 3\ng\nf 1 3 4\n";

// A document read from a disk in memory is the file's, on one thread or in
// pieces on several, and notes which file it was and what it was when opened.
TEST(FormatRegistry, ReadDocumentReadsAFileOfADiskInMemory) {
  threads::ThreadPool pool(3);
  for (const unsigned threads : {1u, 3u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    MemoryDisk disk;
    disk.put("square.obj", twoTriangles);
    const auto document = readDocument(disk, "square.obj", {}, threads, true, &pool);
    ASSERT_TRUE(document.ok()) << document.failure().message;
    const standin::Mesh& mesh = (*document)->mesh();
    EXPECT_STREQ((*document)->formatName(), "OBJ");
    EXPECT_EQ(mesh.pointCount(), 4u);
    ASSERT_EQ(mesh.polygonCount(), 2u);
    EXPECT_EQ(mesh.polygonPoints(1)[2], 3u);
    EXPECT_EQ((*document)->inputStatus().size, std::string(twoTriangles).size());
    const Outcome<std::shared_ptr<InputFile>> again = disk.open("square.obj");
    ASSERT_TRUE(again.ok());
    EXPECT_EQ((*document)->inputIdentity(), (*again)->identity());
  }
}

// Standard input that is a stream is read once, whole, and names no file.
TEST(FormatRegistry, ReadDocumentReadsAStreamOnStandardInputOnce) {
  MemoryDisk disk;
  disk.putStream("-", twoTriangles);
  const auto document = readDocument(disk, "-");
  ASSERT_TRUE(document.ok()) << document.failure().message;
  EXPECT_EQ((*document)->mesh().polygonCount(), 2u);
  EXPECT_FALSE((*document)->inputIdentity().has_value());
}

// What the disk refuses is the input's failure, named by the file.
TEST(FormatRegistry, ReadDocumentTellsWhatTheDiskRefuses) {
  struct Refusal {
    const char* what;
    const char* path;   // read from a disk holding square.obj
    const char* fails;  // the reason square.obj's reads fail with; "" none
    const char* message;
  };
  const Refusal refusals[] = {
      {"NoSuchFile", "round.obj", "", "round.obj: cannot open: No such file or directory"},
      {"UnreadableFile", "square.obj", "Input/output error",
       "square.obj: cannot read: Input/output error"},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.what);
    MemoryDisk disk;
    disk.put("square.obj", twoTriangles);
    if (*r.fails != '\0') disk.failReads("square.obj", r.fails);
    const auto document = readDocument(disk, r.path);
    ASSERT_FALSE(document.ok());
    EXPECT_EQ(document.failure().status, exitBadInput);
    EXPECT_EQ(document.failure().message, r.message);
  }
}

}  // namespace tool
