// Lwo2Document: LWO2 objects built here byte by byte, small enough to read
// in a hex dump, and the real objects of Debian's assimp-testmodels.
#include "tool/formats/lwo2/Lwo2Document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/TestSupport.h"
#include "tests/tool/formats/lwo2/Lwo2Bytes.h"

namespace tool {

namespace {

using namespace lwo2bytes;

// The document a read gave, or null with `*error` set to its failure's message.
std::unique_ptr<Lwo2Document> readOf(Outcome<std::unique_ptr<Lwo2Document>> read,
                                     std::string* error) {
  // On success the error string is left untouched, so a caller that reuses one string must clear
  // it to tell an old message from a new one.
  if (!read) {
    *error = read.failure().message;
    return nullptr;
  }
  // The document is held by a unique_ptr, which cannot be copied, so it has to be moved out of the
  // outcome.
  return std::move(*read);
}

// Reads bytes that should be a good object, under the name "t.lwo" that later messages begin with.
// An ASSERT cannot be used in a function that returns a value, so a failure is only recorded here
// and null is returned; callers check for null before they use the document.
std::unique_ptr<Lwo2Document> readOk(const std::string& bytes) {
  std::string error;
  auto document = readOf(Lwo2Document::readBytes(bytes.data(), bytes.size(), "t.lwo"), &error);
  EXPECT_NE(document, nullptr) << error;
  EXPECT_EQ(error, "");
  return document;
}

// Gives the bytes the document writes. A failed write marks the test as failed but does not stop
// it, and the result is then whatever reached the stream.
std::string written(const Lwo2Document& document) {
  std::ostringstream out;
  const Outcome<void> wrote = document.write(out);
  // The failure is only asked for when there is one.
  EXPECT_TRUE(wrote.ok()) << (wrote ? "" : wrote.failure().message);
  return out.str();
}

// Lists the PART tag of every polygon in mesh order. A polygon without a tag is listed as "-",
// which keeps it apart from one whose tag is the empty string.
std::vector<std::string> tagsOf(const standin::Mesh& mesh) {
  std::vector<std::string> texts;
  for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
    texts.push_back(mesh.tag(p) ? *mesh.tag(p) : "-");
  }
  return texts;
}

// Every chunk of a FORM as (ID, data), in order.
std::vector<std::pair<std::string, std::string>> chunksOf(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> out;
  // The first 12 bytes are "FORM", its size and the type, 4 bytes each, so the first chunk header
  // is at 12.
  size_t at = 12;
  // Stops once fewer than the 8 bytes of a chunk header are left, which also keeps both substr
  // calls below from starting past the end.
  while (at + 8 <= file.size()) {
    const auto* u = reinterpret_cast<const unsigned char*>(file.data() + at + 4);
    // The size is big-endian. The bytes are read as unsigned so that one of 0x80 or more is not
    // sign-extended, and widened to size_t before the shift so that the top byte cannot overflow
    // an int.
    const size_t size = (size_t{u[0]} << 24) | (size_t{u[1]} << 16) | (size_t{u[2]} << 8) | u[3];
    out.emplace_back(file.substr(at, 4), file.substr(at + 8, size));
    // An odd chunk is followed by a pad byte that its size does not count: data of 3 bytes moves
    // on by 8 + 3 + 1 = 12.
    at += 8 + size + (size & 1);
  }
  return out;
}

// Runs the built module once over the document's own mesh, so the names it gives are what write()
// and tagsOf() see afterwards. An empty layer list leaves the host's foreground layers as they
// are. The ASSERTs return from this helper only, so the calling test goes on after a failure here.
void runModule(Lwo2Document& document, const std::vector<int32_t>& layers = {}) {
  auto module = testsupport::loadBuiltModule();
  ASSERT_NE(module, nullptr);
  standin::Host host(document.mesh());
  if (!layers.empty()) host.setForegroundLayers(layers);
  const standin::ActivationReport report = host.activate(*module);
  ASSERT_TRUE(report.committed);
}

}  // namespace

// The fixture's second layer stores its triangle as points 0, 1, 2 of its own. Layer 1 has 5
// points, so in the mesh they become 5, 6, 7.
TEST(Lwo2Document, ReadsPointsAndPolygonsLayerByLayer) {
  auto document = readOk(twoLayers());
  ASSERT_NE(document, nullptr);
  const standin::Mesh& mesh = document->mesh();
  EXPECT_STREQ(document->formatName(), "LWO2");

  // Points numbered on across layers; each polygon's points from its own layer.
  ASSERT_EQ(mesh.pointCount(), 8u);
  // Fatal if wrong, since the loop below indexes four polygons.
  ASSERT_EQ(mesh.polygonCount(), 4u);
  const std::vector<std::vector<uint32_t>> points = {{0, 1, 2}, {2, 3}, {4}, {5, 6, 7}};
  for (uint32_t p = 0; p < 4; ++p) {
    const uint32_t* first = mesh.polygonPoints(p);
    EXPECT_EQ(std::vector<uint32_t>(first, first + mesh.polygonSize(p)), points[p]) << p;
    EXPECT_TRUE(mesh.selected(p));
  }
  EXPECT_EQ(
      (std::vector<int32_t>{mesh.polygonLayer(0), mesh.polygonLayer(2), mesh.polygonLayer(3)}),
      (std::vector<int32_t>{1, 1, 2}));
  // Point 4 is the last of layer 1 and point 5 the first of layer 2, so this pair pins the border
  // between them.
  EXPECT_EQ(mesh.pointLayer(4), 1);
  EXPECT_EQ(mesh.pointLayer(5), 2);

  // PART tags only; SURF tags are not PART tags.
  EXPECT_EQ(tagsOf(mesh), (std::vector<std::string>{"wheel", "AutoPart00009", "-", "-"}));
  // The name list is the whole of TAGS, surface names included, because PTAG entries refer to
  // names by their index in it.
  EXPECT_EQ(document->tagNames(), (std::vector<std::string>{"Default", "wheel", "AutoPart00009"}));

  const Outcome<std::vector<double>> read = document->pointPositions();
  ASSERT_TRUE(read.ok());
  const std::vector<double>& xyz = *read;
  // 8 points with 3 coordinates give 24 numbers.
  ASSERT_EQ(xyz.size(), 24u);
  // Numbers 9 to 17 are points 3, 4 and 5. The fixture puts point i of a layer at (i, 2i, 3i), so
  // 3 and 4 give (3, 6, 9) and (4, 8, 12), while point 5 is point 0 of layer 2 and is back at the
  // origin.
  EXPECT_EQ((std::vector<double>(xyz.begin() + 9, xyz.begin() + 18)),
            (std::vector<double>{3, 6, 9, 4, 8, 12, 0, 0, 0}));
}

// The less common shapes of the same data, one row each.
TEST(Lwo2Document, ReadsEveryPolygonTypeIndexFormAndLayerNumbering) {
  // The expected point lists use mesh-wide numbers, not the numbers stored in the file, and layers
  // are LAYR numbers plus 1. The three lists have one entry per polygon.
  struct Case {
    const char* what;
    std::string file;
    std::vector<std::vector<uint32_t>> polygons;
    std::vector<int32_t> layers;
    std::vector<std::string> tags;
  };
  // In the row with two LAYR chunks of one number, the second chunk's point 1 comes after 2
  // earlier points and so is point 3. In the flags row the count word is 0xFC03, whose low 10 bits
  // give 3 points. In the PTAG row both entries name polygon 0 of the second POLS chunk, which is
  // polygon 2 of the mesh; the second entry gives it tag 1, "b".
  const std::vector<Case> cases = {
      {"points before any LAYR are on layer 1",
       form({pnts(2), pols({{0, 1}})}),
       {{0, 1}},
       {1},
       {"-"}},
      {"the layer is LAYR's number plus 1, gaps kept",
       form({layr(4), pnts(1), pols({{0}})}),
       {{0}},
       {5},
       {"-"}},
      {"one layer number in two LAYR chunks: separate points, one layer",
       form({layr(0), pnts(2), pols({{1}}), layr(0), pnts(2), pols({{1}})}),
       {{1}, {3}},
       {1, 1},
       {"-", "-"}},
      {"every POLS type is polygons",
       form({pnts(3), pols({{0}}, "CURV"), pols({{1}}, "PTCH"), pols({{2}}, "SUBD"),
             pols({{0}}, "MBAL"), pols({{0, 1}}, "BONE"), pols({{2, 1, 0}}, "FACE")}),
       {{0}, {1}, {2}, {0}, {0, 1}, {2, 1, 0}},
       {1, 1, 1, 1, 1, 1},
       {"-", "-", "-", "-", "-", "-"}},
      {"the 4-byte index form, for a small index too",
       form({pnts(3), chunk("POLS", "FACE" + u2(2) + vx(2, true) + vx(0))}),
       {{2, 0}},
       {1},
       {"-"}},
      {"flags in the vertex count's top 6 bits are not points",
       form({pnts(3), chunk("POLS", "FACE" + u2(0xFC00 | 3) + vx(0) + vx(1) + vx(2))}),
       {{0, 1, 2}},
       {1},
       {"-"}},
      {"a polygon of no points, a point that no polygon uses",
       form({pnts(2), pols({{}, {0}})}),
       {{}, {0}},
       {1, 1},
       {"-", "-"}},
      {"PTAG PART tags the POLS chunk before it; the later entry wins",
       form({tags({"a", "b"}), pnts(1), pols({{0}, {0}}), pols({{0}}),
             ptag("PART", {{0, 0}, {0, 1}})}),
       {{0}, {0}, {0}},
       {1, 1, 1},
       {"-", "-", "b"}},
      {"an empty FORM", form({}), {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto document = readOk(c.file);
    ASSERT_NE(document, nullptr);
    const standin::Mesh& mesh = document->mesh();
    // Must hold before the loop, which indexes the expected lists by the mesh's polygon number.
    ASSERT_EQ(mesh.polygonCount(), c.polygons.size());
    for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
      const uint32_t* first = mesh.polygonPoints(p);
      // A polygon of no points gives an empty range here and compares equal to an empty list.
      EXPECT_EQ(std::vector<uint32_t>(first, first + mesh.polygonSize(p)), c.polygons[p]);
      EXPECT_EQ(mesh.polygonLayer(p), c.layers[p]);
    }
    EXPECT_EQ(tagsOf(mesh), c.tags);
    // No tag was changed, so even forms the writer would not choose itself, such as a long index
    // for a small number or two PART entries for one polygon, have to come back byte for byte.
    EXPECT_EQ(written(*document), c.file) << "written unchanged, it is the input";
  }
}

TEST(Lwo2Document, RunKeepsUserNamesRenumbersAutomaticOnesAndRewritesOnlyPartTags) {
  const std::string input = twoLayers();
  auto document = readOk(input);
  ASSERT_NE(document, nullptr);
  runModule(*document);
  // A and B share a point and are part 1, but A's "wheel" is a user's name and stays. B's
  // "AutoPart00009" counts as automatic and is renumbered to 1; C and D are parts 2 and 3.
  EXPECT_EQ(tagsOf(document->mesh()),
            (std::vector<std::string>{"wheel", "AutoPart00001", "AutoPart00002", "AutoPart00003"}));
  const std::string output = written(*document);

  // TAGS: every entry kept at its index, the new names after them.
  const auto before = chunksOf(input);
  const auto after = chunksOf(output);
  // The one extra chunk is the PART PTAG that layer 2 did not have. The count has to be right
  // before the chunks are compared by index.
  ASSERT_EQ(after.size(), before.size() + 1);
  EXPECT_EQ(after[0].first, "TAGS");
  // "AutoPart00009" stays at index 2 although no polygon uses it any more. Removing it would shift
  // the names after it and break entries that refer to them by index.
  EXPECT_EQ(after[0].second,
            std::string(s0("Default") + s0("wheel") + s0("AutoPart00009") + s0("AutoPart00001") +
                        s0("AutoPart00002") + s0("AutoPart00003")));
  // Layer 1: its PART PTAG rewritten in place, everything else as it was.
  for (size_t c = 1; c <= 4; ++c) EXPECT_EQ(after[c], before[c]) << c;
  EXPECT_EQ(after[5].first, "PTAG");
  // The new names have indices 3, 4 and 5. Polygon 0 keeps tag 1, "wheel", polygon 1 gets 3,
  // "AutoPart00001", and polygon 2, untagged before, gets 4.
  EXPECT_EQ(after[5].second, "PART" + vx(0) + u2(1) + vx(1) + u2(3) + vx(2) + u2(4));
  // Layer 2 had no PART PTAG: one follows its POLS chunk.
  EXPECT_EQ(after[6], before[6]);
  EXPECT_EQ(after[7], before[7]);
  EXPECT_EQ(after[8], before[8]);
  // PTAG counts polygons from the start of the POLS chunk before it, so polygon 3 of the mesh is
  // written as 0, with tag 5, "AutoPart00003".
  EXPECT_EQ(after[9], std::make_pair(std::string("PTAG"), "PART" + vx(0) + u2(5)));
  EXPECT_EQ(after[10], before[9]) << "the SURF PTAG of layer 2 follows";
  EXPECT_EQ(output.substr(0, 4), "FORM");
  // The FORM size leaves out the 8 bytes of "FORM" and the size field itself, and must have grown
  // with the added names and the new chunk.
  EXPECT_EQ(output.substr(4, 4), u4(static_cast<uint32_t>(output.size() - 8)));

  // Reads back to the same points, polygons and tags; a second run changes nothing.
  auto again = readOk(output);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(tagsOf(again->mesh()), tagsOf(document->mesh()));
  EXPECT_EQ(again->mesh().positionCount(), document->mesh().positionCount());
  // The names are already those the module would give, so a second run must add no name to TAGS
  // and change no byte.
  runModule(*again);
  EXPECT_EQ(written(*again), output);
}

TEST(Lwo2Document, LayersOutsideTheRunKeepTheirBytes) {
  const std::string input = twoLayers();
  auto document = readOk(input);
  ASSERT_NE(document, nullptr);
  // Layer 2 is the chunk LAYR 1. Only polygon D is in the run, so its part is number 1 although
  // layer 1 holds parts too.
  runModule(*document, {2});
  EXPECT_EQ(tagsOf(document->mesh()),
            (std::vector<std::string>{"wheel", "AutoPart00009", "-", "AutoPart00001"}));
  const auto before = chunksOf(input);
  const auto after = chunksOf(written(*document));
  ASSERT_EQ(after.size(), before.size() + 1);
  // Chunks 1 to 8 reach from the first LAYR to the POLS of layer 2 and include the PART PTAG of
  // layer 1, which is not rewritten. Chunk 0 is TAGS, which grows by one name.
  for (size_t c = 1; c <= 8; ++c) EXPECT_EQ(after[c], before[c]) << c;
  // TAGS held 3 names, so the added one has index 3.
  EXPECT_EQ(after[9].second, "PART" + vx(0) + u2(3));
}

TEST(Lwo2Document, WritesTagsChunkWhereNoneWas) {
  // One triangle, no TAGS, a chunk before the layer:
  //
  //   0---1
  //    \ /
  //     2
  const std::string input = form({chunk("ABCD", "xyz"), layr(0), pnts(3), pols({{0, 1, 2}})});
  auto document = readOk(input);
  ASSERT_NE(document, nullptr);
  runModule(*document);
  const std::string output = written(*document);
  // The new TAGS chunk goes in front of the first LAYR and after the unknown chunk, which is kept
  // with its pad byte. Its only name has index 0, and the PART PTAG follows the POLS chunk it
  // belongs to.
  EXPECT_EQ(output, form({chunk("ABCD", "xyz"), tags({"AutoPart00001"}), layr(0), pnts(3),
                          pols({{0, 1, 2}}), ptag("PART", {{0, 0}})}));
}

TEST(Lwo2Document, FoldsSeveralPartChunksOfOnePolsChunkIntoOne) {
  // Two separate points, each a polygon, tagged by two PART chunks:
  //
  //   0   1
  const std::string input =
      form({tags({"AutoPart00007"}), pnts(2), pols({{0}, {1}}), ptag("PART", {{0, 0}}),
            ptag("COLR", {}), ptag("PART", {{1, 0}})});
  auto document = readOk(input);
  ASSERT_NE(document, nullptr);
  runModule(*document);
  // The merged chunk takes the place of the first PART chunk and the second one is gone, while
  // COLR between them stays. Both polygons shared "AutoPart00007" but are separate parts, so they
  // get new names at indices 1 and 2; the old name keeps index 0.
  EXPECT_EQ(written(*document),
            form({tags({"AutoPart00007", "AutoPart00001", "AutoPart00002"}), pnts(2),
                  pols({{0}, {1}}), ptag("PART", {{0, 1}, {1, 2}}), ptag("COLR", {})}));
}

TEST(Lwo2Document, AppendsNewNamesToTheLastOfSeveralTagsChunks) {
  // The names of both TAGS chunks count on from 0: "a" 0, "b" 1, "c" 2.
  //
  //   0   1      polygon 0 "c", polygon 1 without a tag
  const std::string input =
      form({tags({"a", "b"}), pnts(2), tags({"c"}), pols({{0}, {1}}), ptag("PART", {{0, 2}})});
  auto document = readOk(input);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(tagsOf(document->mesh()), (std::vector<std::string>{"c", "-"}));
  runModule(*document);
  // The first TAGS chunk keeps its bytes. "c" is a user's name and stays at index 2; the new name
  // comes after it at index 3. Polygon 1 is the second part, so it is called "AutoPart00002" even
  // though no polygon carries number 1.
  EXPECT_EQ(written(*document), form({tags({"a", "b"}), pnts(2), tags({"c", "AutoPart00002"}),
                                      pols({{0}, {1}}), ptag("PART", {{0, 2}, {1, 3}})}));
}

TEST(Lwo2Document, WritesLongPolygonIndicesInPartChunks) {
  // 0xFF01 one-point polygons on one point: the last ones need 4-byte indices.
  const uint32_t count = 0xFF01;
  // All polygons use point 0 and so form one part with one name. That keeps the tag index at 0
  // while the polygon index grows past the short form.
  std::vector<std::vector<uint32_t>> polygons(count, std::vector<uint32_t>{0});
  auto document = readOk(form({pnts(1), pols(polygons)}));
  ASSERT_NE(document, nullptr);
  runModule(*document);
  const std::string output = written(*document);
  const auto after = chunksOf(output);
  ASSERT_EQ(after.size(), 4u);
  const std::string& part = after[3].second;
  // 4 bytes of type, then polygons 0 to 0xFEFF with 2 bytes of index and 2 of tag, then polygon
  // 0xFF00 with 4 bytes of index and 2 of tag: 4 + 261120 + 6 = 261130 bytes.
  EXPECT_EQ(part.size(), 4 + 0xFF00 * 4 + 1 * 6u);
  // The last entry is FF 00 FF 00 for the polygon, a lead byte of 0xFF and the number below it,
  // then 00 00 for the tag.
  EXPECT_EQ(part.substr(part.size() - 6), vx(0xFF00) + u2(0));
  auto again = readOk(output);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(*again->mesh().tag(count - 1), "AutoPart00001");
}

TEST(Lwo2Document, WriteFailuresAreReported) {
  // More new names than a PTAG's 16-bit tag index reaches.
  std::vector<std::vector<uint32_t>> polygons(0x10001, std::vector<uint32_t>{0});
  auto document = readOk(form({pnts(1), pols(polygons)}));
  ASSERT_NE(document, nullptr);
  for (uint32_t p = 0; p < document->mesh().polygonCount(); ++p) {
    // The names are set directly, because the module would see one part, joined at the shared
    // point, and give one name. 0x10001 polygons make 65537 different names, and a 16-bit index
    // reaches 65536.
    document->mesh().setTag(p, "name" + std::to_string(p));
  }
  std::ostringstream out;
  const Outcome<void> refused = document->write(out);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.failure().message,
            "t.lwo: the object needs more than 65536 tag names, more than LWO2 can index; "
            "nothing was written");

  // A stream that cannot be written.
  auto small = readOk(form({pnts(1), pols({{0}})}));
  ASSERT_NE(small, nullptr);
  // A file stream that was not opened fails on output, which stands for any target that cannot be
  // written.
  std::ofstream closed;
  const Outcome<void> unstored = small->write(closed);
  ASSERT_FALSE(unstored.ok());
  // Only the leading file name is checked, not the wording of the reason.
  EXPECT_NE(unstored.failure().message.find("t.lwo: "), std::string::npos)
      << unstored.failure().message;
}

// Each bad file gives a message that names the file and the offset where
// the fault is, and no document.
TEST(Lwo2Document, PartNamesATagCannotHoldAreRefusedBeforeWriting) {
  // Two separate points, each a polygon; the run names polygon 1 with a
  // zero byte inside, which would end its TAGS name early:
  //
  //   0   1      polygon 0 "a", polygon 1 "b\0c"
  auto document = readOk(form({pnts(2), pols({{0}, {1}})}));
  ASSERT_NE(document, nullptr);
  document->mesh().setTag(0, "a");
  // The length is given because a view made from the literal alone would end at the zero byte and
  // hold just "b".
  document->mesh().setTag(1, std::string_view("b\0c", 3));
  // Messages count polygons from 1, so index 1 of the mesh is polygon 2, and the zero byte is
  // shown as an escape.
  const char* message =
      "t.lwo: polygon 2 has the part name \"b\\0c\", which an LWO2 tag cannot hold: it holds a "
      "zero byte";
  // writable() gives the refusal without needing a stream, so a caller can ask before it opens an
  // output. write() must refuse for the same reason and adds that nothing was written.
  const Outcome<void> writable = document->writable();
  ASSERT_FALSE(writable.ok());
  EXPECT_EQ(writable.failure().message, message);
  std::ostringstream out;
  const Outcome<void> wrote = document->write(out);
  ASSERT_FALSE(wrote.ok());
  EXPECT_EQ(wrote.failure().message, std::string(message) + "; nothing was written");
  // The check has to come before the first byte goes out, or a refused write would leave half an
  // object behind.
  EXPECT_EQ(out.str(), "");
  // Spaces, line breaks and an empty name are names a tag holds.
  for (const char* name : {"two words", "line\nbreak", "cr\r", ""}) {
    SCOPED_TRACE(name);
    // Replaces the refused name in the same document, which shows that a refusal leaves it usable.
    document->mesh().setTag(1, std::string_view(name));
    auto again = readOk(written(*document));
    ASSERT_NE(again, nullptr);
    // An empty name must come back as a tag that is there and empty, not as a missing tag.
    EXPECT_EQ(*again->mesh().tag(1), name);
  }
}

TEST(Lwo2Document, BadInputsNameFileAndOffset) {
  // The offset is that of the faulty item itself. For a polygon cut short it is the vertex count,
  // as in 12 + 44 bytes of PNTS + 8 of header + 4 of type = 68. For a bad point index it is the
  // index, and for a bad PART entry the start of the entry, even when its tag is what is wrong.
  struct Case {
    const char* what;
    std::string file;
    uint64_t offset;
    const char* says;
  };
  // Chunks start at offset 12, after "FORM", the size and "LWO2".
  const std::vector<Case> cases = {
      {"an empty file", "", 0, "does not begin with an IFF FORM header"},
      {"text", "v 0 0 0\nf 1 1 1\n", 0, "does not begin with an IFF FORM header"},
      {"the older LWOB format", form({}, "LWOB"), 8, "older LWOB format; only LWO2"},
      {"the older LWLO format", form({}, "LWLO"), 8, "older LWLO format; only LWO2"},
      {"the newer LWO3 format", form({}, "LWO3"), 8, "newer LWO3 format; only LWO2"},
      {"an IFF type of a known kind", form({}, "AIFF"), 8, "an AIFF sound, not a LightWave"},
      {"a modo object", form({}, "LXOB"), 8,
       "a modo object (LXOB), not a LightWave LWO2 object; only LWO2 objects are read"},
      {"an IFF type of no known kind", form({}, "ABCD"), 8,
       "an IFF file of type \"ABCD\", not a LightWave LWO2 object"},
      {"FORM size past the end of the file", "FORM" + u4(40) + "LWO2" + pnts(1), 4,
       "FORM size 40 runs past the end of the file"},
      {"FORM size under its type", "FORM" + u4(2) + "LWO2", 4, "too small"},
      {"bytes after the FORM", form({pnts(1)}) + "junk", 32, "4 bytes follow the end of the FORM"},
      // FORM ....LWO2 PNTS          (only 4 bytes of a chunk header)
      {"a truncated chunk header", form({"PNTS"}), 12, "chunk header cut short: 4 bytes left"},
      // FORM ....LWO2 PNTS 00000018 <12 bytes>   (24 announced)
      {"a chunk size past the end", form({"PNTS" + u4(24) + std::string(12, '\0')}), 12,
       "chunk PNTS of 24 bytes runs past the end of the FORM at offset 32"},
      // FORM ....LWO2 ABCD 00000003 xyz LAYR ...   (pad byte missing: "AYR\0" read as ID)
      {"an odd chunk without its pad byte", form({"ABCD" + u4(3) + "xyz", layr(0)}), 24,
       "\"AYR\\x00\" is not a chunk ID"},
      {"the last odd chunk without its pad byte", form({"ABCD" + u4(3) + "xyz"}), 12,
       "odd size 3 but the FORM ends before its pad byte"},
      // TAGS: "ab\0" needs a pad zero before "cd"
      {"a TAGS name without its pad byte", form({chunk("TAGS", std::string("ab\0cd\0", 6))}), 20,
       "TAGS name \"ab\" is not padded to an even length"},
      {"a TAGS name without its zero", form({chunk("TAGS", s0("ab") + "cd")}), 24,
       "not ended by a zero byte"},
      {"a short LAYR", form({chunk("LAYR", "\x01")}), 12, "too short to hold a layer number"},
      {"PNTS of part of a point", form({chunk("PNTS", std::string(14, '\0'))}), 12,
       "not a whole number of points"},
      {"POLS without its type", form({pnts(1), chunk("POLS", "FA")}), 32, "no polygon type"},
      // POLS FACE 0003 0000 0001 <end>    (third index missing)
      {"a polygon cut short", form({pnts(3), chunk("POLS", "FACE" + u2(3) + vx(0) + vx(1))}), 68,
       "polygon 0 of 3 points is cut short"},
      {"a vertex count cut short",
       form({pnts(1), chunk("POLS", "FACE" + u2(1) + vx(0) + std::string(1, '\0'))}), 48,
       "polygon 1 of the POLS chunk is cut short"},
      {"a 4-byte index cut short",
       form({pnts(1), chunk("POLS", "FACE" + u2(1) + std::string("\xFF\x00", 2))}), 44,
       "polygon 0 of 1 points is cut short"},
      // 3 points; polygon 1 uses point 3
      {"a point index out of range", form({pnts(3), pols({{0, 1, 2}, {2, 3}})}), 80,
       "polygon 1 uses point 3, but its layer has 3 points"},
      {"a point of another layer", form({layr(0), pnts(3), layr(1), pnts(1), pols({{0, 2}})}), 144,
       "polygon 0 uses point 2, but its layer has 1 points"},
      {"a long point index out of range",
       form({pnts(1), chunk("POLS", "FACE" + u2(1) + vx(0x123456, true))}), 46,
       "uses point 1193046"},
      {"PTAG PART before any POLS", form({tags({"a"}), pnts(1), ptag("PART", {{0, 0}})}), 42,
       "PTAG PART chunk comes before any POLS chunk"},
      {"PTAG PART before the POLS of its layer",
       form({tags({"a"}), pnts(1), pols({{0}}), layr(1), ptag("PART", {{0, 0}})}), 84,
       "before any POLS chunk of its layer"},
      {"PTAG PART polygon out of range",
       form({tags({"a"}), pnts(1), pols({{0}}), ptag("PART", {{1, 0}})}), 70,
       "names polygon 1, but the POLS chunk before it has 1 polygons"},
      {"PTAG PART tag out of range",
       form({tags({"a"}), pnts(1), pols({{0}}), ptag("PART", {{0, 1}})}), 70,
       "names tag 1, but TAGS holds 1 names"},
      {"PTAG PART entry cut short",
       form({tags({"a"}), pnts(1), pols({{0}}), chunk("PTAG", "PART" + vx(0) + "\x01")}), 70,
       "PTAG PART entry is cut short"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    auto document =
        readOf(Lwo2Document::readBytes(c.file.data(), c.file.size(), "bad.lwo"), &error);
    EXPECT_EQ(document, nullptr);
    std::ostringstream at;
    // The offset is given in decimal and then in hex, for example "bad.lwo: offset 80 (0x50): ".
    at << "bad.lwo: offset " << c.offset << " (0x" << std::hex << c.offset << "): ";
    // The place has to open the message; the explanation after it is searched for below, so its
    // wording may go on past the expected text.
    EXPECT_EQ(error.substr(0, at.str().size()), at.str()) << error;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(Lwo2Document, RecognisesIffFormsOnly) {
  // Heads with zero bytes are built with their length of 12, since a plain literal would end at
  // the first zero. The taken LXOB row announces 65536 bytes while only 12 are given, so the size
  // is not held against the head's length. The refused rows have a control byte in the type,
  // letters where the size belongs, or fewer than 12 bytes.
  const struct {
    std::string head;
    bool taken;
  } cases[] = {{std::string("FORM\0\0\0\4LWO2", 12), true},
               {std::string("FORM\0\0\0\4LWOB", 12), true},
               {std::string("FORM\0\0\0\4LWO3", 12), true},
               // IFF files of other kinds, for the reader to name.
               {std::string("FORM\0\0\0\4AIFF", 12), true},
               {std::string("FORM\0\1\0\0LXOB", 12), true},
               {std::string("FORM\0\0\0\4LX\1B", 12), false},
               // An OBJ whose first line is an unknown statement beginning with FORM.
               {"FORMkkkkkkkk\n", false},
               {"FORMkkkkLXOB\n", false},
               {"FORM", false},
               {"FOR", false},
               {"# OBJ file", false},
               {"", false}};
  for (const auto& c : cases) {
    // PrintToString escapes zero and control bytes, so the trace shows the whole head.
    SCOPED_TRACE(testing::PrintToString(c.head));
    EXPECT_EQ(Lwo2Document::recognises(reinterpret_cast<const unsigned char*>(c.head.data()),
                                       c.head.size()),
              c.taken);
  }
}

TEST(Lwo2Document, ReadFileReportsUnreadableFiles) {
  std::string error;
  EXPECT_EQ(readOf(Lwo2Document::readFile("/nonexistent/a.lwo"), &error), nullptr);
  EXPECT_EQ(error, "/nonexistent/a.lwo: cannot open: No such file or directory");
  // Cleared so that the next check cannot be met by the message of the call before.
  error.clear();
  // A directory may fail at opening or only at reading, depending on the system, so just the start
  // of the message is compared.
  EXPECT_EQ(readOf(Lwo2Document::readFile("/"), &error), nullptr);
  EXPECT_EQ(error.rfind("/: cannot ", 0), 0u) << error;

  const std::string path = testing::TempDir() + "lwo2-readfile.lwo";
  const std::string bytes = twoLayers();
  // The stream is a temporary that closes at the end of this statement, so all bytes are in the
  // file before it is read.
  std::ofstream(path, std::ios::binary) << bytes;
  uint64_t lastDone = 0;
  uint64_t lastTotal = 0;
  auto document = readOf(Lwo2Document::readFile(path,
                                                [&](uint64_t done, uint64_t total) {
                                                  // Keeps the numbers of the latest progress call
                                                  // only. After the read, both must equal the file's
                                                  // size, so the last call has to report the work as
                                                  // complete.
                                                  lastDone = done;
                                                  lastTotal = total;
                                                }),
                         &error);
  ASSERT_NE(document, nullptr) << error;
  EXPECT_EQ(document->mesh().polygonCount(), 4u);
  EXPECT_EQ(lastDone, bytes.size());
  EXPECT_EQ(lastTotal, bytes.size());
  std::remove(path.c_str());
}

// The objects of Debian's assimp-testmodels, which no one here wrote.
namespace {

const char* const realModels = "/usr/share/assimp/models/LWO/LWO2";

// The folder must exist, or the directory iterator throws; tests check for it and skip before they
// call this. The extension is compared with its case, so only names in ".lwo" are taken.
std::vector<std::filesystem::path> realFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(realModels)) {
    if (entry.path().extension() == ".lwo") files.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes runs and their traces comparable.
  std::sort(files.begin(), files.end());
  return files;
}

// Reads in binary mode, so that the bytes can be compared with what the document writes. A file
// that cannot be opened gives an empty string.
std::string slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

}  // namespace

TEST(Lwo2Document, RealFilesKeepEverySurfaceReference) {
  if (!std::filesystem::is_directory(realModels)) {
    GTEST_SKIP() << "Debian's assimp-testmodels is not installed (" << realModels << ")";
  }
  const auto files = realFiles();
  // Keeps an almost empty folder from passing the loop below without testing much.
  ASSERT_GE(files.size(), 20u);
  for (const auto& path : files) {
    SCOPED_TRACE(path.string());
    std::string error;
    auto document = readOf(Lwo2Document::readFile(path.string()), &error);
    ASSERT_NE(document, nullptr) << error;
    const std::string input = slurp(path);
    // Has to come before the module runs, as only a document with unchanged tags is written as its
    // input.
    EXPECT_EQ(written(*document), input) << "unchanged, written as read";
    runModule(*document);
    const std::string output = written(*document);

    // Every chunk but TAGS and PTAG PART as it was, in order; TAGS grown only.
    auto isPart = [](const std::pair<std::string, std::string>& c) {
      // Compares the first 4 data bytes, the kind of tag. Data shorter than that is simply not
      // equal.
      return c.first == "PTAG" && c.second.compare(0, 4, "PART") == 0;
    };
    std::vector<std::pair<std::string, std::string>> kept[2];
    std::string tagsBefore, tagsAfter;
    for (int side = 0; side < 2; ++side) {
      for (const auto& c : chunksOf(side == 0 ? input : output)) {
        // Of several TAGS chunks the last one is kept, which is the one new names are added to.
        if (c.first == "TAGS") (side == 0 ? tagsBefore : tagsAfter) = c.second;
        if (c.first != "TAGS" && !isPart(c)) kept[side].push_back(c);
      }
    }
    EXPECT_EQ(kept[0], kept[1]) << "SURF PTAGs, SURF, POLS, PNTS, vertex maps unchanged";
    // The old data must be a prefix of the new, so that every old name keeps its index. Without a
    // TAGS chunk in the input the prefix is empty and this holds by itself.
    EXPECT_EQ(tagsAfter.compare(0, tagsBefore.size(), tagsBefore), 0);

    // Same mesh, and the names that every surface reference points at.
    auto again = readOf(Lwo2Document::readFile(path.string()), &error);
    auto back = readOf(Lwo2Document::readBytes(output.data(), output.size(), "out.lwo"), &error);
    ASSERT_NE(back, nullptr) << error;
    EXPECT_EQ(back->mesh().pointCount(), document->mesh().pointCount());
    EXPECT_EQ(back->mesh().polygonCount(), document->mesh().polygonCount());
    EXPECT_EQ(tagsOf(back->mesh()), tagsOf(document->mesh()));
    for (uint32_t p = 0; p < back->mesh().polygonCount(); ++p) {
      // After a run over all layers no polygon may be left without a name.
      ASSERT_NE(back->mesh().tag(p), nullptr);
      const std::string& tag = *back->mesh().tag(p);
      // A name is either automatic or the one the polygon had in the input. An untagged polygon is
      // "-" in that list, so it needs an automatic name to pass.
      EXPECT_TRUE(tag.rfind("AutoPart", 0) == 0 || tag == tagsOf(again->mesh())[p]) << tag;
    }
    const Outcome<std::vector<double>> xyzIn = document->pointPositions();
    const Outcome<std::vector<double>> xyzOut = back->pointPositions();
    ASSERT_TRUE(xyzIn.ok());
    ASSERT_TRUE(xyzOut.ok());
    // Compared exactly, without a tolerance, since the point data is carried over and not
    // recomputed.
    EXPECT_EQ(*xyzIn, *xyzOut);
  }
}

TEST(Lwo2Document, RealFileWithSeveralLayers) {
  const std::string path = std::string(realModels) + "/hierarchy.lwo";
  if (!std::filesystem::exists(path)) {
    GTEST_SKIP() << "Debian's assimp-testmodels is not installed (" << path << ")";
  }
  std::string error;
  auto document = readOf(Lwo2Document::readFile(path), &error);
  ASSERT_NE(document, nullptr) << error;
  const standin::Mesh& mesh = document->mesh();
  std::map<int32_t, uint32_t> polygonsPerLayer;
  for (uint32_t p = 0; p < mesh.polygonCount(); ++p) {
    // A layer enters the map with its first polygon, so a layer without polygons is missing from
    // it rather than counted as 0.
    ++polygonsPerLayer[mesh.polygonLayer(p)];
    for (uint32_t i = 0; i < mesh.polygonSize(p); ++i) {
      // Point indices are relative to their layer in the file; a wrong offset when they are made
      // mesh-wide would show up as a point on another layer.
      EXPECT_EQ(mesh.pointLayer(mesh.polygonPoints(p)[i]), mesh.polygonLayer(p));
    }
  }
  // LAYR 1 to 4, shown in Modeler as layers 2 to 5; the root is LAYR 4.
  EXPECT_EQ(polygonsPerLayer, (std::map<int32_t, uint32_t>{{2, 6}, {3, 6}, {4, 6}, {5, 288}}));
}

}  // namespace tool

namespace tool {

// How pictures draw each kind of polygon: a POLS chunk's type decides.
TEST(Lwo2Document, StrokesFollowThePolygonType) {
  using namespace lwo2bytes;
  struct Case {
    const char* type;
    PolygonStroke stroke;
  };
  const Case cases[] = {{"CURV", PolygonStroke::line},
                        {"BONE", PolygonStroke::line},
                        {"MBAL", PolygonStroke::dots},
                        {"PTCH", PolygonStroke::surface},
                        {"SUBD", PolygonStroke::surface}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // A face, then two polygons of the type.
    const std::string bytes =
        form({layr(0), pnts(4), pols({{0, 1, 2}}), pols({{0, 1, 2, 3}, {3}}, c.type)});
    std::string error;
    const auto document =
        readOf(Lwo2Document::readBytes(bytes.data(), bytes.size(), "t.lwo"), &error);
    ASSERT_NE(document, nullptr) << error;
    const Outcome<std::vector<PolygonStroke>> drawn = document->polygonStrokes();
    ASSERT_TRUE(drawn.ok()) << drawn.failure().message;
    const std::vector<PolygonStroke>& strokes = *drawn;
    const std::vector<PolygonStroke> all{PolygonStroke::surface, c.stroke, c.stroke};
    // When every polygon is drawn as a surface the list is empty instead of three equal entries,
    // so a caller has to take an empty list as all surfaces.
    EXPECT_EQ(strokes, c.stroke == PolygonStroke::surface ? std::vector<PolygonStroke>{} : all);
  }
}

}  // namespace tool

namespace tool {

// What the host shows of each polygon beside its points comes from the
// file: the POLS chunk's type, a curve's continuity flags (the first two of
// the six flag bits above its vertex count), the surface a PTAG SURF entry
// names; a SURF entry that names no polygon or tag is passed over.
TEST(Lwo2Document, PolygonsTakeTheirTypeCurveFlagsAndSurfaceFromTheFile) {
  using namespace lwo2bytes;
  constexpr EDTagType curve = ED_TAG_ID('C', 'U', 'R', 'V');
  constexpr EDTagType patch = ED_TAG_ID('P', 'T', 'C', 'H');
  // Polygon 0 a face of "Body", 1-4 curves without and with each
  // continuity, 5 a patch whose flag bits mean nothing to a face or patch.
  const std::string curves = chunk("POLS", "CURV" + u2(2) + vx(0) + vx(1) +      //
                                               u2(0x0400 | 2) + vx(1) + vx(2) +  //
                                               u2(0x0800 | 2) + vx(2) + vx(3) +  //
                                               u2(0x0C00 | 2) + vx(3) + vx(0));
  // The count word is 0x0C04: 4 points with both curve bits set, which must neither become flags
  // of the patch nor add to its points.
  const std::string patches =
      chunk("POLS", "PTCH" + u2(0x0C00 | 4) + vx(0) + vx(1) + vx(2) + vx(3));
  // In the first SURF chunk only the entry for polygon 0 and tag 1 counts; there is no polygon 7,
  // and tag 9 must not replace "Body". The second chunk counts from the curves before it, so its
  // polygon 2 is polygon 3 of the mesh and gets "Rim".
  const std::string bytes =
      form({tags({"Default", "Body", "Rim"}), layr(0), pnts(4), pols({{0, 1, 2}}),
            ptag("SURF", {{0, 1}, {7, 2}, {0, 9}}), curves, ptag("SURF", {{2, 2}}), patches});
  std::string error;
  const auto document =
      readOf(Lwo2Document::readBytes(bytes.data(), bytes.size(), "t.lwo"), &error);
  ASSERT_NE(document, nullptr) << error;
  const standin::Mesh& mesh = document->mesh();
  ASSERT_EQ(mesh.polygonCount(), 6u);
  // The four curves carry the count words 0x0002, 0x0402, 0x0802 and 0x0C02. Bit 0x0400 becomes
  // the start flag and 0x0800 the end flag, beside the selected flag every polygon has after
  // reading.
  const struct {
    EDTagType type;
    int flags;
    const char* surface;
  } expected[] = {
      {ED_TAG_FACE, EDFLAG_SELECTED, "Body"},
      {curve, EDFLAG_SELECTED, "Default"},
      {curve, EDFLAG_SELECTED | EDFLAG_CURVE_START, "Default"},
      {curve, EDFLAG_SELECTED | EDFLAG_CURVE_END, "Rim"},
      {curve, EDFLAG_SELECTED | EDFLAG_CURVE_START | EDFLAG_CURVE_END, "Default"},
      {patch, EDFLAG_SELECTED, "Default"},
  };
  for (uint32_t q = 0; q < 6; ++q) {
    SCOPED_TRACE(testing::Message() << "polygon " << q);
    EXPECT_EQ(mesh.type(q), expected[q].type);
    EXPECT_EQ(mesh.flags(q), expected[q].flags);
    EXPECT_EQ(mesh.surface(q), expected[q].surface);
    // The sizes show that the flag bits were masked off: the patch has 4 points, the face 3 and
    // the curves 2.
    EXPECT_EQ(mesh.polygonSize(q), q == 5 ? 4u : q == 0 ? 3u : 2u);
  }
}

}  // namespace tool
