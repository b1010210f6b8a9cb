// The command line read into Options: every option of the table reaches its
// field in each of its spellings, a value that is wrong is refused with the
// option's name, and the repeat rule of each option holds.
#include "tool/cli/Options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "tests/support/CommandLine.h"
#include "tool/cli/OptionTable.h"

namespace tool {

namespace {

// Parses `line` (after argv[0]) into `*options`; false with `*error` set to
// the message of parseOptions' failure, which is the command line's (status 2).
bool parse(const std::string& line, Options* options, std::string* error) {
  const testsupport::CommandLine words(line);
  Outcome<Options> parsed = parseOptions(words.argc(), words.argv());
  if (!parsed) {
    EXPECT_EQ(parsed.failure().status, exitBadInput);
    *error = parsed.failure().message;
    return false;
  }
  *options = std::move(*parsed);
  return true;
}

// A command line that sets one option, and what the option must have set.
struct Reach {
  const char* line;
  std::function<bool(const Options&)> set;
};

const Reach reaches[] = {
    {"in.obj -o out.obj", [](const Options& o) { return o.output == "out.obj"; }},
    {"in.obj --output=out.obj", [](const Options& o) { return o.output == "out.obj"; }},
    {"in.obj --in-place", [](const Options& o) { return o.inPlace; }},
    {"a.obj b.obj --out-dir done", [](const Options& o) { return o.outDir == "done"; }},
    {"a.obj b.obj --split parts/", [](const Options& o) { return o.split == "parts/"; }},
    {"a.obj -j 3", [](const Options& o) { return o.jobs == 3; }},
    {"a.obj -j8", [](const Options& o) { return o.jobs == 8; }},
    {"a.obj --jobs=12", [](const Options& o) { return o.jobs == 12; }},
    {"a.obj --threads 5", [](const Options& o) { return o.threads == 5; }},
    {"a.obj --huge-pages", [](const Options& o) { return o.hugePages; }},
    {"a.obj --select 2-4 --select 9",
     [](const Options& o) { return o.selectFaces.contains(3) && o.selectFaces.contains(9); }},
    {"a.obj --select-group wheel --select-group=rim",
     [](const Options& o) {
       return o.selectGroups == std::vector<std::string>{"wheel", "rim"};
     }},
    {"a.obj --layers 1,3-4",
     [](const Options& o) { return o.layers.contains(4) && !o.layers.contains(2); }},
    {"a.obj --weld", [](const Options& o) { return o.weld == 0; }},
    {"a.obj --weld 0.25", [](const Options& o) { return o.weld == 0.25; }},
    {"a.obj --rename-all", [](const Options& o) { return o.renameAll; }},
    {"a.obj --parts", [](const Options& o) { return o.parts; }},
    {"a.obj --report r.json", [](const Options& o) { return o.report == "r.json"; }},
    {"a.obj --report r --report-format csv",
     [](const Options& o) { return o.reportFormat == ReportFormat::csv; }},
    {"a.obj --timings", [](const Options& o) { return o.timings; }},
    {"a.obj --preview p.png", [](const Options& o) { return o.preview == "p.png"; }},
    {"a.obj --preview p.png --preview-size 64x32",
     [](const Options& o) { return o.previewOptions.width == 64; }},
    {"a.obj --preview p.png --view top",
     [](const Options& o) { return o.previewOptions.view == preview::PreviewView::top; }},
    {"a.obj --preview p.png --up z",
     [](const Options& o) { return o.previewOptions.up == preview::PreviewUp::z; }},
    {"a.obj --module first.so --module m.so",
     [](const Options& o) { return o.modulePath == "m.so"; }},
    {"-h", [](const Options& o) { return o.help; }},
    {"--help", [](const Options& o) { return o.help; }},
    {"--version", [](const Options& o) { return o.version; }},
};

}  // namespace

// Each case sets its option; read without that option the field keeps its
// default, so an option the table accepts but no reader fills is caught.
TEST(Options, EveryOptionReachesItsField) {
  for (const Reach& r : reaches) {
    SCOPED_TRACE(r.line);
    Options options;
    std::string error;
    ASSERT_TRUE(parse(r.line, &options, &error)) << error;
    EXPECT_TRUE(r.set(options));
    EXPECT_FALSE(r.set(Options{}));
  }
}

// A row added to the table without a case above fails here, naming it.
TEST(Options, EverySpellingOfTheTableHasItsCase) {
  std::set<std::string> used;
  for (const Reach& r : reaches) {
    const testsupport::CommandLine words(r.line);
    for (int i = 1; i < words.argc(); ++i) {
      const char* value = nullptr;
      const int index = OptionTable::find(words.argv()[i], &value);
      if (index < 0) continue;
      const OptionDescriptor& option = OptionTable::all()[static_cast<size_t>(index)];
      const std::string word = words.argv()[i];
      used.insert(word.compare(0, 2, "--") == 0 ? option.longName : option.shortName);
    }
  }
  for (const OptionDescriptor& option : OptionTable::all()) {
    SCOPED_TRACE(option.longName);
    EXPECT_EQ(used.count(option.longName), 1u);
    if (option.shortName != nullptr) {
      EXPECT_EQ(used.count(option.shortName), 1u);
    }
  }
}

TEST(Options, WrongCommandLinesAreRefusedNamingTheOption) {
  const struct {
    const char* line;
    const char* message;
  } cases[] = {
      {"a.obj --colour", "unknown option \"--colour\""},
      {"a.obj --sel 1", "unknown option \"--sel\""},
      {"a.obj --output", "--output needs a value"},
      {"a.obj --report-format", "--report-format needs a value"},
      {"a.obj --parts=yes", "--parts takes no value"},
      {"a.obj -o a.obj --output=b.obj", "-o is given twice; give it once"},
      {"a.obj -j2 --jobs 3", "-j is given twice; give it once"},
      {"a.obj --weld 1 --weld=2", "--weld is given twice; give it once"},
      {"a.obj --jobs=0", "-j: \"0\" is not a number of files from 1 to 64"},
      {"a.obj -j 3x", "-j: \"3x\" is not a number of files from 1 to 64"},
      {"a.obj --threads 1025", "--threads: \"1025\" is not a number of threads from 1 to 1024"},
      {"a.obj --output=", "-o needs a file name"},
      {"a.obj --out-dir=", "--out-dir needs a folder name"},
      {"a.obj --split=", "--split needs a folder name"},
      {"a.obj --split a --split b", "--split is given twice; give it once"},
      {"a.obj --layers 2-1", "--layers: \"2-1\" runs backwards"},
      {"a.obj --preview p.png --view back", "--view: "},
      {"a.obj --report r --report-format xml", "--report-format: \"xml\" is not json or csv"},
      {"a.obj --report-format csv", "--report-format needs --report FILE"},
      {"a.obj --up z", "--up needs --preview FILE.png (it sets up the picture)"},
      {"--parts", "no input file given"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Options options;
    std::string error;
    EXPECT_FALSE(parse(c.line, &options, &error));
    EXPECT_EQ(error.compare(0, std::strlen(c.message), c.message), 0) << error;
  }
}

// The report's format follows its name; --report-format chooses it for a
// name that gives none, and one the name contradicts is refused.
TEST(Options, ReportFormatFollowsTheReportsName) {
  const struct {
    const char* line;
    const char* format;  // "json", "csv", or null: refused
  } cases[] = {
      {"a.obj --report parts.csv", "csv"},
      {"a.obj --report PARTS.CSV", "csv"},
      {"a.obj --report parts.json", "json"},
      {"a.obj --report r.csv --report-format csv", "csv"},
      {"a.obj --report r.json --report-format json", "json"},
      {"a.obj --report parts.txt", "json"},
      {"a.obj --report parts.txt --report-format csv", "csv"},
      {"a.obj --report - --report-format csv", "csv"},
      {"a.obj --report csv", "json"},
      {"a.obj --report d.csv/parts --report-format json", "json"},
      {"a.obj --report parts.csv --report-format json", nullptr},
      {"a.obj --report x.json --report-format csv", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Options options;
    std::string error;
    const bool parsed = parse(c.line, &options, &error);
    EXPECT_EQ(parsed, c.format != nullptr) << error;
    if (parsed) {
      EXPECT_EQ(options.reportFormat == ReportFormat::csv, std::strcmp(c.format, "csv") == 0);
    }
  }
  Options options;
  std::string error;
  EXPECT_FALSE(parse("a.obj --report parts.csv --report-format json", &options, &error));
  EXPECT_EQ(error,
            "--report parts.csv: the name says CSV, but --report-format says json; give the "
            "report a name of its format, or leave --report-format out");
}

// --weld with its distance in each form; a share of the model's size is
// told apart from a plain distance.
TEST(Options, WeldTakesItsDistanceInEveryForm) {
  const struct {
    const char* line;
    double weld;
    bool relative;
    std::vector<std::string> inputs;
  } cases[] = {
      {"a.obj", -1, false, {"a.obj"}},
      {"a.obj --weld", 0, false, {"a.obj"}},
      {"--weld a.obj", 0, false, {"a.obj"}},
      {"a.obj --weld=0.5", 0.5, false, {"a.obj"}},
      {"a.obj --weld 2e-3", 0.002, false, {"a.obj"}},
      {"a.obj --weld=0.1%", 0.1, true, {"a.obj"}},
      {"--weld 5% a.obj", 5, true, {"a.obj"}},
      {"--weld -- 0.5", 0, false, {"0.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    Options options;
    std::string error;
    ASSERT_TRUE(parse(c.line, &options, &error)) << error;
    EXPECT_EQ(options.weld, c.weld);
    EXPECT_EQ(options.weldRelative, c.relative);
    EXPECT_EQ(options.inputs, c.inputs);
  }
}

// After "--" every word is an input, one that begins with '-' too; "-" is
// standard input, and repeated flags or lists are no error.
TEST(Options, PlainWordsAndWordsAfterTheEndOfOptionsAreInputs) {
  Options options;
  std::string error;
  ASSERT_TRUE(parse("--parts - --parts -- -o --weld", &options, &error)) << error;
  EXPECT_EQ(options.inputs, (std::vector<std::string>{"-", "-o", "--weld"}));
  EXPECT_TRUE(options.output.empty());
  EXPECT_LT(options.weld, 0);
}

}  // namespace tool
