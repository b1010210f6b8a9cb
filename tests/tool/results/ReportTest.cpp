// The report's texts for scripts: figures in plain digits, in both forms.
#include "tool/results/Report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/TestSupport.h"
#include "tool/results/RunResultFactory.h"

namespace tool {

namespace {

// True when `text` holds a number with an exponent ("5e+05", "1e-05").
bool hasExponent(const std::string& text) {
  for (size_t at = 1; at + 1 < text.size(); ++at) {
    const bool digitBefore = text[at - 1] >= '0' && text[at - 1] <= '9';
    const char after = text[at + 1];
    if (digitBefore && (text[at] == 'e' || text[at] == 'E') &&
        (after == '+' || after == '-' || (after >= '0' && after <= '9'))) {
      return true;
    }
  }
  return false;
}

}  // namespace

// A long, thin triangle far out, and a small one near the origin:
//
//   2 (500000, 2000000, 0)
//   |  `.
//   0----1 (500002, 0, 0)        3 (0, 0, -0.00001)  4 (0.00002, 0, 0)  5 (0, 0.00004, 0)
//
// Every coordinate, area and centroid is written in plain digits, as the
// manual promises (the shortest decimal gave 5e+05 and -1e-05); a centroid keeps the digits its
// positions give it.
TEST(Report, WritesFiguresInPlainDigits) {
  standin::Mesh mesh = testsupport::meshFrom("0 1 2; 3 4 5");
  const std::vector<double> positions = {500000, 0,    0, 500002, 0, 0,    500000, 2000000, 0, 0, 0,
                                         -1e-5,  2e-5, 0, -1e-5,  0, 4e-5, -1e-5};
  const RunResult result = RunResultFactory::fromPartNumbers(mesh, {1, 2}, positions);
  ReportEntry entry;
  entry.input = "far.obj";
  entry.format = "OBJ";
  const struct {
    ReportFormat format;
    const char* what;
    std::vector<std::string> said;
  } cases[] = {
      {ReportFormat::json,
       "json",
       {"\"bbox\": {\"min\": [500000, 0, 0], \"max\": [500002, 2000000, 0]}",
        "\"area\": 2000000, \"centroid\": [500000.666666667, 666666.666666667, 0]",
        "\"bbox\": {\"min\": [0, 0, -0.00001], \"max\": [0.00002, 0.00004, -0.00001]}"}},
      {ReportFormat::csv,
       "csv",
       {"far.obj,1,,1,1,3,500000,0,0,500002,2000000,0,1,2000000,500000.666666667,666666.666666667,"
        "0,",
        "far.obj,2,,1,1,3,0,0,-0.00001,0.00002,0.00004,-0.00001,1,"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string text = Report(c.format).entry(entry, result);
    for (const std::string& said : c.said) EXPECT_NE(text.find(said), std::string::npos) << text;
    EXPECT_FALSE(hasExponent(text)) << text;
  }
}

// Figures beyond the digits a double holds are its shortest digits padded
// with zeros, as the manual says, not every digit of the binary value
// (1e23 is 99999999999999991611392 to the last digit):
//
//   2 (0, 1e23)              5 (0, 1e150)
//   |  `.                    |  `.
//   0----1 (1e23, 0)         3----4 (1e150, 0)          6----7 (1e300, 0)
TEST(Report, WritesLargeFiguresAsTheirShortestDigits) {
  standin::Mesh mesh = testsupport::meshFrom("0 1 2; 3 4 5; 6 7");
  const std::vector<double> positions = {0,     0, 0, 1e23, 0,     0, 0, 1e23, 0, 0,     0, 0,
                                         1e150, 0, 0, 0,    1e150, 0, 0, 0,    0, 1e300, 0, 0};
  const RunResult result = RunResultFactory::fromPartNumbers(mesh, {1, 2, 3}, positions);
  ReportEntry entry;
  entry.input = "huge.obj";
  entry.format = "OBJ";
  const std::string e23 = "1" + std::string(23, '0');
  const std::string e150 = "1" + std::string(150, '0');
  const std::string text = Report(ReportFormat::json).entry(entry, result);
  for (const std::string& said :
       {"\"max\": [" + e23 + ", " + e23 + ", 0]", "\"area\": 5" + std::string(45, '0') + ",",
        "\"max\": [" + e150 + ", " + e150 + ", 0]", "\"area\": 5" + std::string(299, '0') + ",",
        "\"max\": [1" + std::string(300, '0') + ", 0, 0]"}) {
    EXPECT_NE(text.find(said), std::string::npos) << said << "\nin\n" << text;
  }
}

}  // namespace tool
