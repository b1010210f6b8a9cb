// --weld's distance: what the command line may write, the word after a
// bare --weld against the files that exist, and the plain digits the
// summary shows.
#include "tool/cli/WeldDistance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace tool {

namespace fs = std::filesystem;

namespace {

const char* const notADistance = "\" is not a distance (a number, 0 or more, such as 0.001)";

}  // namespace

TEST(WeldDistance, DecimalNumbersAndSharesAreTakenTheRestRefused) {
  const struct {
    const char* text;
    double value;  // negative: refused
    bool relative;
    const char* why;  // the refusal's end, after the quoted text
  } cases[] = {
      {"0.001", 0.001, false, ""},
      {"1e-4", 1e-4, false, ""},
      {"2.E+1", 20, false, ""},
      {".5", 0.5, false, ""},
      {"7", 7, false, ""},
      {"0", 0, false, ""},
      {"-0", 0, false, ""},
      {"+0.25", 0.25, false, ""},
      {"0.1%", 0.1, true, ""},
      {"150%", 150, true, ""},
      {"1e308", 1e308, false, ""},
      {"2.2250738585072014e-308", DBL_MIN, false, ""},
      {"0e-999", 0, false, ""},
      // What strtod takes but a distance is not.
      {"0x10", -1, false, notADistance},
      {"0x1p-3", -1, false, notADistance},
      {"inf", -1, false, notADistance},
      {"nan", -1, false, notADistance},
      {"infinity", -1, false, notADistance},
      {"1e999", -1, false, notADistance},
      {"-1", -1, false, notADistance},
      {"-0.5%", -1, false, notADistance},
      {"", -1, false, notADistance},
      {"%", -1, false, notADistance},
      {"1%%", -1, false, notADistance},
      {"1e", -1, false, notADistance},
      {"1e-4x", -1, false, notADistance},
      {"1..2", -1, false, notADistance},
      {" 1", -1, false, notADistance},
      {"1 ", -1, false, notADistance},
      // Too small to tell from 0, yet not 0: it would silently merge at one position.
      {"1e-400", -1, false, "\" is too small a distance to hold apart from 0"},
      {"4e-320", -1, false, "\" is too small a distance to hold apart from 0"},
      {"1e-400%", -1, false, "\" is too small a distance to hold apart from 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    double value = -2;
    bool relative = !c.relative;
    const Outcome<void> parsed = WeldDistance::parse("--weld", c.text, &value, &relative);
    const bool taken = parsed.ok();
    const std::string error = taken ? std::string() : parsed.failure().message;
    EXPECT_EQ(taken, c.value >= 0) << error;
    if (taken) {
      EXPECT_EQ(value, c.value);
      EXPECT_FALSE(std::signbit(value));
      EXPECT_EQ(relative, c.relative);
    } else {
      EXPECT_EQ(error.rfind(std::string("--weld: \"") + c.text + c.why, 0), 0u) << error;
      EXPECT_EQ(value, -2);
    }
  }
}

// Decimal digits without an exponent, the shortest that read back, or
// rounded to the digits asked for.
TEST(WeldDistance, PlainDigitsHaveNoExponent) {
  const struct {
    double value;
    int significant;
    const char* text;
  } cases[] = {
      {0, 0, "0"},
      {-0.0, 0, "0"},
      {1, 0, "1"},
      {0.001, 0, "0.001"},
      {1e-5, 0, "0.00001"},
      {0.0005, 0, "0.0005"},
      {123.456, 0, "123.456"},
      {2.5e6, 0, "2500000"},
      {-1.25, 0, "-1.25"},
      {1e21, 0, "1000000000000000000000"},
      {0.1 + 0.2, 0, "0.30000000000000004"},
      {0.1 + 0.2, 6, "0.3"},
      {2.2360679774997896, 6, "2.23607"},
      {0.022360679774997897, 6, "0.0223607"},
      {123456789, 3, "123000000"},
      {9.9999999, 3, "10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(WeldDistance::plainDigits(c.value, c.significant), c.text);
  }
  // The largest distance comes out whole: a 1 and 308 zeros.
  EXPECT_EQ(WeldDistance::plainDigits(1e308), "1" + std::string(308, '0'));
}

// The word after a bare --weld is its distance when it begins as a number
// does and names no file; a file's name is an input, and a word that is a
// distance and a file too is refused rather than guessed.
TEST(WeldDistance, WordAfterABareWeldIsADistanceOnlyWhenNoFileHasItsName) {
  const fs::path folder =
      fs::temp_directory_path() / ("weld-words-" + std::to_string(std::random_device{}()));
  fs::create_directories(folder);
  for (const char* name : {"01_body.obj", "0.5", "2e3%"})
    std::ofstream(folder / name) << "v 0 0 0\n";
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  const struct {
    const char* word;
    bool taken;
    bool refused;
  } cases[] = {
      {"0.001", true, false},       {"1e-4x", true, false}, {"-1", true, false},
      {".5", true, false},          {"0x10", true, false},  {"01_body.obj", false, false},
      {"in.obj", false, false},     {"-o", false, false},   {"-", false, false},
      {"0.5", false, true},         {"2e3%", false, true},  {"./0.5", false, false},
      {"02_body.obj", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    const Outcome<bool> takes = WeldDistance::takesWord("--weld", c.word);
    EXPECT_EQ(takes.ok(), !c.refused);
    const bool taken = takes ? *takes : !c.taken;
    const std::string error = takes ? std::string() : takes.failure().message;
    if (c.refused) {
      EXPECT_EQ(error, std::string("--weld ") + c.word + ": " + c.word +
                           " is a file too; give --weld=" + c.word + " for the distance, or ./" +
                           c.word + " for the file");
    } else {
      EXPECT_EQ(taken, c.taken);
      EXPECT_EQ(error, "");
    }
  }
  fs::current_path(before);
  fs::remove_all(folder);
}

}  // namespace tool
