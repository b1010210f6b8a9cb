// The writer's pass over an OBJ document's input: the output handed on in
// pieces, and what it returns when the stream fails.
#include "tool/formats/obj/ObjGroupWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "tool/formats/obj/ObjDocument.h"

namespace tool {

namespace {

// Keeps every piece it is handed, and its size.
class PieceStreambuf : public std::streambuf {
 public:
  const std::string& bytes() const { return bytes_; }
  const std::vector<size_t>& pieces() const { return pieces_; }

 protected:
  std::streamsize xsputn(const char* bytes, std::streamsize count) override {
    bytes_.append(bytes, static_cast<size_t>(count));
    pieces_.push_back(static_cast<size_t>(count));
    return count;
  }

 private:
  std::string bytes_;           // all it was handed, in order
  std::vector<size_t> pieces_;  // the size of each piece
};

const std::string name = "t.obj";
const std::string lineEnding = "\n";

// The bytes of `text` as a document's input.
ObjSource sourceOf(const std::string& text) {
  ObjSource source;
  source.name = name;
  source.bytes = text.data();
  source.size = text.size();
  return source;
}

}  // namespace

// 100,000 faces, a new part every 1,000: megabytes of output handed on in
// a few large pieces, the same bytes as the faces' groups in one string.
TEST(ObjGroupWriter, LargeOutputIsHandedOnInLargePiecesAsOneText) {
  std::string text = "v 0 0 0\n";
  for (int q = 0; q < 100000; ++q) text += "f 1 1 1 # a face of some length, as exporters write\n";
  auto documentRead = ObjDocument::readBytes(text.data(), text.size(), name);
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  const auto document = std::move(documentRead).value();
  std::string expected = "v 0 0 0\n";
  for (uint32_t q = 0; q < document->mesh().polygonCount(); ++q) {
    const std::string part = "AutoPart" + std::to_string(q / 1000 + 1);
    document->mesh().setTag(q, std::string_view(part));
    if (q % 1000 == 0) expected += "g " + part + "\n";
    expected += "f 1 1 1 # a face of some length, as exporters write\n";
  }
  const ObjSource source = sourceOf(text);
  PieceStreambuf pieces;
  std::ostream out(&pieces);
  ASSERT_TRUE(ObjGroupWriter(document->mesh(), source, lineEnding).write(out).ok());
  EXPECT_EQ(pieces.bytes(), expected);
  EXPECT_LE(pieces.pieces().size(), expected.size() / (size_t{1} << 20) + 1);
}

TEST(ObjGroupWriter, StreamThatFailsIsTheRunsFailure) {
  const std::string text = "v 0 0 0\nf 1\n";
  auto documentRead = ObjDocument::readBytes(text.data(), text.size(), name);
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  const auto document = std::move(documentRead).value();
  const ObjSource source = sourceOf(text);
  std::ostringstream out;
  out.setstate(std::ios::badbit);
  const Outcome<void> written = ObjGroupWriter(document->mesh(), source, lineEnding).write(out);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.failure().message, "cannot write the output");
  EXPECT_EQ(written.failure().status, exitFailure);
}

// An input with a face fewer than the mesh: not the bytes read.
TEST(ObjGroupWriter, InputWithFewerFacesThanTheMeshIsAChangedFile) {
  const std::string text = "v 0 0 0\nf 1\nf 1\n";
  auto documentRead = ObjDocument::readBytes(text.data(), text.size(), name);
  ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
  const auto document = std::move(documentRead).value();
  const std::string shorter = "v 0 0 0\nf 1\n";
  const ObjSource source = sourceOf(shorter);
  std::ostringstream out;
  const Outcome<void> written = ObjGroupWriter(document->mesh(), source, lineEnding).write(out);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.failure().message, "t.obj: the file changed while it was being worked on");
}

}  // namespace tool
