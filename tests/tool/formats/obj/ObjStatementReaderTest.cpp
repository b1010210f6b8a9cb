// Statements and words of OBJ text, from memory and from sources read in
// chunks of every awkward size.
#include "tool/formats/obj/ObjStatementReader.h"

#include "tool/files/MemorySource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tool {

namespace {

// "LINE|bytes|ending" for every statement, then "error: ..." if one ended the input.
std::vector<std::string> split(ObjStatementReader& reader) {
  std::vector<std::string> out;
  ObjStatement statement;
  // next() returns false both at the end of the input and at a fault, so the error is looked at
  // only after the loop. Statements read before the fault stay in the list ahead of it.
  while (reader.next(&statement)) {
    out.push_back(std::to_string(statement.line) + "|" + std::string(statement.bytes()) + "|" +
                  std::string(statement.lineEnding()));
  }
  if (!reader.error().empty()) out.push_back("error: " + reader.error());
  return out;
}

std::vector<std::string> splitBytes(const std::string& text) {
  ObjStatementReader reader(text.data(), text.size(), "t.obj");
  return split(reader);
}

// The statements of `text` read from a source `chunk` bytes at a time.
std::vector<std::string> splitFile(const std::string& text, size_t chunk) {
  MemorySource bytes(text);
  ObjStatementReader reader(bytes, "t.obj", chunk);
  return split(reader);
}

// A source whose bytes cannot be read past the last whole buffer of its
// first `good` ones.
class FailingSource : public ByteSource {
 public:
  explicit FailingSource(std::string_view good) : good_(good) {}
  Outcome<size_t> read(char* buffer, size_t capacity) override {
    if (good_.left() < capacity) return Failure::ofInput("Input/output error");
    return good_.read(buffer, capacity);
  }

 private:
  MemorySource good_;
};

struct SplitCase {
  const char* name;
  // A std::string, because some cases hold a zero byte. They pass the length explicitly, as a bare
  // literal would be cut at that byte: in "v 1\nv 2\n# \0\n" the length is 12 and the zero byte
  // stands at offset 10.
  std::string text;
  std::vector<std::string> statements;
};

const SplitCase splitCases[] = {
    {"Empty", "", {}},
    {"Lines", "v 1\nf 1\n", {"1|v 1\n|\n", "2|f 1\n|\n"}},
    {"LastLineWithoutEnding", "v 1\nf 1", {"1|v 1\n|\n", "2|f 1|"}},
    {"CrlfEndings", "v 1\r\n\r\nf 1\r\n", {"1|v 1\r\n|\r\n", "2|\r\n|\r\n", "3|f 1\r\n|\r\n"}},
    // Old Mac exporters end lines with a CR alone.
    {"LoneCrEndsALine", "v 1\rf 1\n", {"1|v 1\r|\r", "2|f 1\n|\n"}},
    {"LoneCrEndings", "v 1\r\rf 1\r", {"1|v 1\r|\r", "2|\r|\r", "3|f 1\r|\r"}},
    {"CrLfAndLoneCrMixed",
     "v 1\r\nv 2\rf 1 \\\r 2\r",
     {"1|v 1\r\n|\r\n", "2|v 2\r|\r", "3|f 1 \\\r 2\r|\r"}},
    // A UTF-8 byte-order mark is a statement of its own, so that the first
    // keyword is read as it stands; its bytes are kept.
    {"ByteOrderMarkAlone", "\xEF\xBB\xBFg wheel\n", {"1|\xEF\xBB\xBF|", "1|g wheel\n|\n"}},
    {"ByteOrderMarkOnlyAtTheStart",
     "v 1\n\xEF\xBB\xBFv 2\n",
     {"1|v 1\n|\n", "2|\xEF\xBB\xBFv 2\n|\n"}},
    // "f 1 2 \", " 3 \", " 4": one statement over three lines; the next
    // starts on line 4.
    {"Continuations",
     "f 1 2 \\\n 3 \\\r\n 4\nf 5\n",
     {"1|f 1 2 \\\n 3 \\\r\n 4\n|\n", "4|f 5\n|\n"}},
    {"ContinuationAtTheEnd", "f 1 \\\n", {"1|f 1 \\\n|\n"}},
    {"ContinuationWithoutLineAfter", "f 1 \\", {"1|f 1 \\|"}},
    {"BackslashInsideALine", "g a\\b\n", {"1|g a\\b\n|\n"}},
    {"ZeroByte",
     std::string("v 1\nv 2\n# \0\n", 12),
     {"1|v 1\n|\n", "2|v 2\n|\n",
      "error: t.obj:3: not a text file (a zero "
      "byte at offset 10)"}},
    {"ZeroByteAfterLoneCrLines",
     std::string("v 1\rv 2\r# \0\r", 12),
     {"1|v 1\r|\r", "2|v 2\r|\r", "error: t.obj:3: not a text file (a zero byte at offset 10)"}},
};

class ObjStatementReaderSplit : public testing::TestWithParam<SplitCase> {};

TEST_P(ObjStatementReaderSplit, SameStatementsFromMemoryAndFromFilesInAnyChunkSize) {
  const SplitCase& c = GetParam();
  EXPECT_EQ(splitBytes(c.text), c.statements);
  // A chunk of 1 parts every CR from its LF, every backslash from its line break and the bytes of
  // the byte-order mark from each other. 64 is longer than any text in the table.
  for (size_t chunk : {1, 2, 3, 5, 64}) {
    SCOPED_TRACE(testing::Message() << "chunk " << chunk);
    EXPECT_EQ(splitFile(c.text, chunk), c.statements);
  }
}

INSTANTIATE_TEST_SUITE_P(Text, ObjStatementReaderSplit, testing::ValuesIn(splitCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Line breaks are found from a mask of 64 bytes at a time wherever 64 bytes
// are read (bytes in memory, a large chunk), and byte by byte in the bytes
// short of that (a source read a byte at a time): each case, behind a
// comment of every length that moves it across the blocks and repeated so
// that its statements meet every place of a block, splits the same both ways.
TEST_P(ObjStatementReaderSplit, SameStatementsFromBlockMasksAsByteByByte) {
  const SplitCase& c = GetParam();
  for (size_t pad = 0; pad <= 70; ++pad) {
    SCOPED_TRACE(testing::Message() << "behind a comment of " << pad << " bytes");
    std::string text = "#" + std::string(pad, 'x') + "\n";
    for (int copy = 0; copy < 5; ++copy) text += c.text + "\n";
    EXPECT_EQ(splitBytes(text), splitFile(text, 1));
    EXPECT_EQ(splitFile(text, 4096), splitFile(text, 1));
  }
}

// Line breaks are looked for 64 bytes at a time: every line
// ending is found wherever it falls in such a step, and a CR or LF among
// other bytes is never missed.
TEST(ObjStatementReader, LineEndingFoundAtEveryPlaceOfALine) {
  for (const std::string ending : {"\n", "\r\n", "\r"}) {
    for (size_t length = 0; length <= 140; ++length) {
      SCOPED_TRACE(testing::Message()
                   << "ending " << ending.size() << " byte(s), line of " << length << " bytes");
      const std::string line = std::string(length, 'x') + "\xC3\xA9" + ending;
      const std::string text = line + "v 1" + ending + std::string(length, 'y');
      std::vector<std::string> expected = {"1|" + line + "|" + ending,
                                           "2|v 1" + ending + "|" + ending};
      if (length > 0) expected.push_back("3|" + std::string(length, 'y') + "|");
      EXPECT_EQ(splitBytes(text), expected);
      EXPECT_EQ(splitFile(text, 7), expected);
    }
  }
}

TEST(ObjStatementReader, StatementLongerThanTheChunkGrowsTheBuffer) {
  std::string longFace = "f";
  // The face grows to 23894 bytes against a chunk of 16. The short statements around it show that
  // growing loses neither what came before nor what follows, and that line numbers go on
  // correctly.
  for (int i = 1; i <= 5000; ++i) longFace += " " + std::to_string(i);
  const std::string text = "v 0\n" + longFace + "\nv 1\n";
  EXPECT_EQ(splitFile(text, 16),
            (std::vector<std::string>{"1|v 0\n|\n", "2|" + longFace + "\n|\n", "3|v 1\n|\n"}));
}

TEST(ObjStatementReader, ZeroByteInALaterChunkNamesItsLine) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += "v 0 0 0\n";
  // A hundred lines of 8 bytes make 800, and the zero byte is at index 4 of the next one: offset
  // 804, counted from the start of the file and not of the chunk. The list holds 100 statements
  // plus the error.
  text += std::string("v 0 \0 0\n", 8);
  const std::vector<std::string> out = splitFile(text, 7);
  ASSERT_EQ(out.size(), 101u);
  EXPECT_EQ(out.back(), "error: t.obj:101: not a text file (a zero byte at offset 804)");
}

// A read that fails is told with the line the reader stood at and the
// system's reason; what was handed out before stays handed out.
TEST(ObjStatementReader, ReadFailureNamesTheLineReachedAndTheReason) {
  FailingSource bytes("v 0 0 0\nv 1 0 0\nf 1 2");
  ObjStatementReader reader(bytes, "t.obj", 8);
  EXPECT_EQ(split(reader),
            (std::vector<std::string>{"1|v 0 0 0\n|\n", "2|v 1 0 0\n|\n",
                                      "error: t.obj:3: cannot read: Input/output error"}));
}

struct WordsCase {
  const char* name;
  // Must form a single statement, since the test calls next() on the reader only once.
  const char* text;
  std::vector<std::string> words;
};

const WordsCase wordsCases[] = {
    {"Spaces", "f 1  2\t3 \n", {"f", "1", "2", "3"}},
    {"EveryBlank", "\t f\v1\f2\r\n", {"f", "1", "2"}},
    {"ContinuationIsABlank", "f 1\\\n2 \\\r\n3", {"f", "1", "2", "3"}},
    {"OtherBackslashesBelongToTheWord", "g a\\b c\\", {"g", "a\\b", "c\\"}},
    {"Nothing", "  \r\n", {}},
    // Words are scanned eight bytes at a time: bytes above the space but the
    // backslash are plain; control bytes and other backslashes are words' too.
    {"LongWords",
     "g abcdefghijklmnopq\t0123456789abcdefg r\n",
     {"g", "abcdefghijklmnopq", "0123456789abcdefg", "r"}},
    {"ControlBytesBelongToTheWord",
     "g abcdefg\x01h\x1fij k\x7f\n",
     {"g", "abcdefg\x01h\x1fij", "k\x7f"}},
    {"BackslashInsideALongWord", "g abcdefgh\\ijklmnop\\\nq", {"g", "abcdefgh\\ijklmnop", "q"}},
    {"BytesAboveAsciiBelongToTheWord",
     "g caf\xC3\xA9\xC3\xA9\xC3\xA9x y",
     {"g", "caf\xC3\xA9\xC3\xA9\xC3\xA9x", "y"}},
};

class ObjWordsSplit : public testing::TestWithParam<WordsCase> {};

TEST_P(ObjWordsSplit, WordsOfOneStatement) {
  const std::string text = GetParam().text;
  ObjStatementReader reader(text.data(), text.size(), "t.obj");
  ObjStatement statement;
  ASSERT_TRUE(reader.next(&statement));
  ObjWords words(statement);
  std::vector<std::string> got;
  // An empty word marks the end, so a run of blanks must not yield one. A statement of blanks
  // alone ends the loop at once and gives no words.
  for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
    got.emplace_back(word);
  }
  EXPECT_EQ(got, GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Text, ObjWordsSplit, testing::ValuesIn(wordsCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The words of `text` (one statement).
std::vector<std::string> wordsOf(const std::string& text) {
  ObjStatementReader reader(text.data(), text.size(), "t.obj");
  ObjStatement statement;
  EXPECT_TRUE(reader.next(&statement));
  ObjWords words(statement);
  std::vector<std::string> got;
  for (std::string_view word = words.next(); !word.empty(); word = words.next()) {
    got.emplace_back(word);
  }
  return got;
}

TEST(ObjWords, WordEndsAtEverySeparatorWhereverItFalls) {
  for (const std::string separator : {" ", "\t", "\v", "\f", "\\\n", "\\\r\n", "  \t "}) {
    // The word starts at offset 2, after "g ", so length 6 puts the separator at offset 8, and
    // lengths up to 20 carry it past two steps of eight bytes.
    for (size_t length = 1; length <= 20; ++length) {
      SCOPED_TRACE(testing::Message()
                   << "separator of " << separator.size() << " byte(s) after a word of " << length);
      const std::string word(length, 'a');
      EXPECT_EQ(wordsOf("g " + word + separator + "b"), (std::vector<std::string>{"g", word, "b"}));
      // Here the separator ends the text. A continuation with no line after it must still count as
      // a blank, without its backslash joining the word.
      EXPECT_EQ(wordsOf("g " + word + separator), (std::vector<std::string>{"g", word}));
    }
  }
}

}  // namespace

}  // namespace tool
