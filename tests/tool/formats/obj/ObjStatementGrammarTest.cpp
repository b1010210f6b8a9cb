// The OBJ statement grammar: what each statement says (its kind, a group's
// tag, a polygon's indices as written and its stroke, a point's
// coordinates) and the message of a malformed one.
#include "tool/formats/obj/ObjStatementGrammar.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tool {

namespace {

using Kind = ObjStatementGrammar::Kind;

struct GrammarCase {
  const char* statement;         // one statement, as the statement reader hands it on
  Kind kind;                     // what it is
  const char* tag;               // a group's tag; null: none, or no group
  std::vector<int64_t> indices;  // a polygon's indices as written
  const char* error;             // the message of a malformed statement; null: none
};

const GrammarCase grammarCases[] = {
    {"v 1 2 3\n", Kind::point, nullptr, {}, nullptr},
    // A field is the number it begins with; only one that begins with none is refused.
    {"v 1e+2 2.e+1 3.1+e2\n", Kind::point, nullptr, {}, nullptr},
    {"v -.5x +inf NaN 1\n", Kind::point, nullptr, {}, nullptr},
    {"v 1 2 e3\n",
     Kind::point,
     nullptr,
     {},
     "t.obj:7: 'v' needs three numbers (x y z), but \"e3\" is not a number"},
    {"v 1 . 3\n",
     Kind::point,
     nullptr,
     {},
     "t.obj:7: 'v' needs three numbers (x y z), but \".\" is not a number"},
    {"v 1 2 # 3\n",
     Kind::point,
     nullptr,
     {},
     "t.obj:7: 'v' needs three numbers (x y z), but has 2"},
    {"vt 0 0\n", Kind::other, nullptr, {}, nullptr},
    {"g wheel rim\n", Kind::group, "wheel", {}, nullptr},
    {"g\n", Kind::group, nullptr, {}, nullptr},
    {"g default\n", Kind::group, nullptr, {}, nullptr},
    {"f 1 -2 3/1 4//2 5/1/2\n", Kind::polygon, nullptr, {1, -2, 3, 4, 5}, nullptr},
    {"\tl 1 \\\n 2 # end\n", Kind::polygon, nullptr, {1, 2}, nullptr},
    {"p 4294967295\n", Kind::polygon, nullptr, {4294967295}, nullptr},
    {"f 1 4294967296\n", Kind::polygon, nullptr, {}, "t.obj:7: point 4294967296 is out of range"},
    {"f 0\n", Kind::polygon, nullptr, {}, "t.obj:7: point 0 does not exist"},
    {"f 1 2x\n", Kind::polygon, nullptr, {}, "t.obj:7: malformed point reference \"2x\" in 'f'"},
    {"p # none\n", Kind::polygon, nullptr, {}, "t.obj:7: 'p' without points"},
};

class ObjStatementGrammarParse : public testing::TestWithParam<GrammarCase> {};

TEST_P(ObjStatementGrammarParse, KindFieldsAndFaults) {
  const GrammarCase& c = GetParam();
  const std::string text = c.statement;
  ObjStatement statement;
  statement.begin = text.data();
  statement.end = text.data() + text.size();
  statement.eol = text.back() == '\n' ? statement.end - 1 : statement.end;
  statement.line = 7;
  ObjStatementGrammar grammar("t.obj");
  std::vector<int64_t> indices;
  const bool parsed = grammar.parse(statement, &indices);
  EXPECT_EQ(grammar.kind(), c.kind);
  if (c.error != nullptr) {
    EXPECT_FALSE(parsed);
    EXPECT_EQ(grammar.error().rfind(c.error, 0), 0u) << grammar.error();
    return;
  }
  ASSERT_TRUE(parsed) << grammar.error();
  EXPECT_EQ(indices, c.indices);
  if (c.kind == Kind::group) {
    EXPECT_EQ(grammar.tag().has_value(), c.tag != nullptr);
    if (c.tag != nullptr && grammar.tag()) {
      EXPECT_EQ(*grammar.tag(), c.tag);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Obj, ObjStatementGrammarParse, testing::ValuesIn(grammarCases));

// The statement `text` at line 7, as the statement reader hands it on.
ObjStatement statementOf(const std::string& text) {
  ObjStatement statement;
  statement.begin = text.data();
  statement.end = text.data() + text.size();
  statement.eol = text.back() == '\n' ? statement.end - 1 : statement.end;
  statement.line = 7;
  return statement;
}

// A point hands on its first three fields as the numbers they begin with,
// whatever follows them; a reader that keeps positions takes them from here.
TEST(ObjStatementGrammar, PointGivesTheNumbersItsFieldsBeginWith) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* statement;
    double x, y, z;
  } cases[] = {
      {"v 1 2 3\n", 1, 2, 3},
      {"v 1e+2 2.e+1 3.1+e2 0.5\n", 100, 20, 3.1},
      {"v\t-.5x +inf -1e400 # colour\n", -0.5, inf, -inf},
      {"  v 0.25 \\\n -2 4 1 0 0\r\n", 0.25, -2, 4},
      // Beyond single precision: kept as the file gives them.
      {"v 4000000.1 -1e39 0.30000000000000004\n", 4000000.1, -1e39, 0.30000000000000004},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string text = c.statement;
    ObjStatementGrammar grammar("t.obj");
    std::vector<int64_t> indices;
    ASSERT_TRUE(grammar.parse(statementOf(text), &indices)) << grammar.error();
    ASSERT_EQ(grammar.kind(), Kind::point);
    std::vector<double> xyz{7.0};
    grammar.appendCoordinates(&xyz);
    EXPECT_EQ(xyz, (std::vector<double>{7.0, c.x, c.y, c.z}));
  }
  // A coordinate that is not a number stays one that is not.
  const std::string nan = "v nan 1 2\n";
  ObjStatementGrammar grammar("t.obj");
  std::vector<int64_t> indices;
  ASSERT_TRUE(grammar.parse(statementOf(nan), &indices)) << grammar.error();
  std::vector<double> xyz;
  grammar.appendCoordinates(&xyz);
  ASSERT_EQ(xyz.size(), 3u);
  EXPECT_TRUE(std::isnan(xyz[0]));
}

// A polygon is drawn as its keyword says, however the statement begins.
TEST(ObjStatementGrammar, PolygonIsDrawnAsItsKeywordSays) {
  const struct {
    const char* statement;
    PolygonStroke stroke;
  } cases[] = {
      {"f 1 2 3\n", PolygonStroke::surface}, {"p 1 2\n", PolygonStroke::dots},
      {"l 1 2\n", PolygonStroke::line},      {"\tl 1 \\\n 2 # end\n", PolygonStroke::line},
      {"  p\t1\r\n", PolygonStroke::dots},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    const std::string text = c.statement;
    ObjStatementGrammar grammar("t.obj");
    std::vector<int64_t> indices;
    ASSERT_TRUE(grammar.parse(statementOf(text), &indices)) << grammar.error();
    ASSERT_EQ(grammar.kind(), Kind::polygon);
    EXPECT_EQ(grammar.stroke(), c.stroke);
  }
}

// Indices are read up to seven digits at a time where eight bytes follow,
// else digit by digit: every length, in every form and place of a statement,
// gives the index written, and a byte just past '0' or '9' (or one that
// carries when added to) ends no index.
TEST(ObjStatementGrammar, IndicesOfEveryLengthAreTheNumbersWritten) {
  const std::string digits = "98765432109";
  for (size_t length = 1; length <= 10; ++length) {
    SCOPED_TRACE(testing::Message() << length << " digits");
    const std::string word = digits.substr(0, length);
    const auto index = static_cast<int64_t>(std::stoll(word));
    if (index > ObjStatementGrammar::largestIndex) continue;
    const std::string padded = "000" + word;
    const std::string text =
        "f " + word + " " + padded + "/1 -" + word + "//2 " + word + "/3/4 " + word + "\n";
    ObjStatementGrammar grammar("t.obj");
    std::vector<int64_t> indices;
    ASSERT_TRUE(grammar.parse(statementOf(text), &indices)) << grammar.error();
    EXPECT_EQ(indices, (std::vector<int64_t>{index, index, -index, index, index}));
  }
  for (const char* after : {":", "\x2F\x2F", "\xFA", "\xFF", "a", "\x40"}) {
    SCOPED_TRACE(testing::Message() << "after the digits: " << static_cast<int>(after[0] & 0xff));
    const std::string text = std::string("f 12") + after + "3 4 5 6 7\n";
    ObjStatementGrammar grammar("t.obj");
    std::vector<int64_t> indices;
    if (after[0] == '/') {
      // "12//3": point 12 with normal 3.
      ASSERT_TRUE(grammar.parse(statementOf(text), &indices)) << grammar.error();
      EXPECT_EQ(indices, (std::vector<int64_t>{12, 4, 5, 6, 7}));
    } else {
      EXPECT_FALSE(grammar.parse(statementOf(text), &indices));
      EXPECT_EQ(grammar.error().rfind("t.obj:7: malformed point reference \"12", 0), 0u)
          << grammar.error();
    }
  }
}

// Out-of-range coordinates saturate as strtod's do, whatever their sign and
// the way they are written.
TEST(ObjStatementGrammar, NumbersBeyondDoublePrecisionSaturate) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* word;
    double value;
  } cases[] = {
      {"1e400", inf},
      {"-1e400", -inf},
      {"1e-400", 0.0},
      {"-1e-400", -0.0},
      {"0.0001e-320", 0.0},
      {"12345e305", inf},
      {"000.000000001e320", inf},
      {"1.5", 1.5},
      {"+2", 2.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const double value = ObjStatementGrammar::numberAt(c.word);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(std::signbit(value), std::signbit(c.value));
  }
}

// The number as from_chars alone reads it, '+' taken off first: the plain
// path that numberAt's own for short decimals must agree with bit for bit.
double fromCharsAlone(std::string_view word) {
  if (!word.empty() && word[0] == '+') word.remove_prefix(1);
  double value = 0;
  std::from_chars(word.data(), word.data() + word.size(), value);
  return value;
}

// Decimals as exporters write them, short and long (up to the 15 digits of
// the fast path and beyond it), with and without sign, point and exponent,
// and words that end after the number: numberAt gives the very bits that
// from_chars does.
TEST(ObjStatementGrammar, ShortDecimalsReadAsFromCharsReadsThem) {
  const char* edges[] = {"0",
                         "-0",
                         "-0.0000",
                         "+0.5",
                         ".5",
                         "-.25",
                         "5.",
                         "1.5.3",
                         "1.5/2",
                         "0.1",
                         "0.3",
                         "123456789012345",
                         "1234567890123456",
                         "0.123456789012345",
                         "9.99999999999999",
                         "000000000000000012",
                         "1.25e3",
                         "1.25E-3",
                         "7e",
                         "0x1p3"};
  for (const char* word : edges) {
    SCOPED_TRACE(word);
    const double value = ObjStatementGrammar::numberAt(word);
    const double plain = fromCharsAlone(word);
    EXPECT_EQ(std::memcmp(&value, &plain, sizeof value), 0) << value << " against " << plain;
  }
  std::mt19937_64 random(17);
  for (int n = 0; n < 200000; ++n) {
    // Up to 17 digits, the point anywhere among them or absent, a sign now and then.
    const int digits = 1 + static_cast<int>(random() % 17);
    const int point = static_cast<int>(random() % (digits + 2));
    std::string word = random() % 3 == 0 ? "-" : "";
    for (int d = 0; d < digits; ++d) {
      if (d == point) word += '.';
      word += static_cast<char>('0' + random() % 10);
    }
    SCOPED_TRACE(word);
    const double value = ObjStatementGrammar::numberAt(word);
    const double plain = fromCharsAlone(word);
    ASSERT_EQ(std::memcmp(&value, &plain, sizeof value), 0) << value << " against " << plain;
  }
}

}  // namespace

}  // namespace tool
