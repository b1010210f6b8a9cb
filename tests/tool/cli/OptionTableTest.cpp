// The table of options against itself, --help and the manual: each spelling
// names one option, each form --help shows says what the parser takes, and
// --help and the manual's table of options list exactly the table's options.
#include "tool/cli/OptionTable.h"

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

#include "tool/cli/Options.h"

namespace tool {

namespace {

using Value = OptionDescriptor::Value;

// Every spelling of the table.
std::set<std::string> tableSpellings() {
  std::set<std::string> spellings;
  for (const OptionDescriptor& option : OptionTable::all()) {
    spellings.insert(option.longName);
    if (option.shortName != nullptr) spellings.insert(option.shortName);
  }
  return spellings;
}

// The words of `text` that begin as an option does ("-o", "--weld"),
// after a blank or a backquote, up to a blank or a mark that ends them.
std::set<std::string> optionWords(const std::string& text) {
  std::set<std::string> words;
  for (size_t at = text.find('-'); at != std::string::npos; at = text.find('-', at + 1)) {
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '`') continue;
    const size_t end = text.find_first_of(" `,=|\n", at);
    const std::string word = text.substr(at, end - at);
    const size_t name = word.compare(0, 2, "--") == 0 ? 2 : 1;
    if (word.size() > name && std::isalpha(static_cast<unsigned char>(word[name]))) {
      words.insert(word);
    }
    if (end == std::string::npos) break;
    at = end - 1;
  }
  return words;
}

// The spellings --help's option lines begin with ("  -o, --output FILE",
// "      --in-place"): the words before the text column.
std::set<std::string> helpSpellings(const std::string& usage) {
  const size_t start = usage.find("\nOptions:\n");
  const size_t end = usage.find("\n\n", start + 1);
  std::istringstream lines(usage.substr(start + 10, end - start - 10));
  std::string first;
  for (std::string line; std::getline(lines, line);) {
    if (line.compare(0, 3, "  -") == 0 || line.compare(0, 8, "      --") == 0) {
      first += line.substr(0, OptionTable::helpColumn) + "\n";
    }
  }
  return optionWords(first);
}

// The spellings in the first column of the manual's table of options.
std::set<std::string> manualSpellings(const std::string& manual) {
  const size_t start = manual.find("| Option | What it does |");
  const size_t end = manual.find("\n\n", start);
  std::istringstream rows(manual.substr(start, end - start));
  std::string first;
  for (std::string row; std::getline(rows, row);) {
    if (row.compare(0, 3, "| `") == 0) first += row.substr(0, row.find(" | ", 1)) + "\n";
  }
  return optionWords(first);
}

}  // namespace

TEST(OptionTable, EverySpellingIsFoundAsItselfAndWithItsValue) {
  std::set<std::string> seen;
  for (size_t k = 0; k < OptionTable::all().size(); ++k) {
    const OptionDescriptor& option = OptionTable::all()[k];
    SCOPED_TRACE(option.longName);
    ASSERT_NE(option.take, nullptr);
    EXPECT_EQ(option.takesWord != nullptr, option.value == Value::optional);
    for (const char* spelling : {option.shortName, option.longName}) {
      if (spelling == nullptr) continue;
      EXPECT_TRUE(seen.insert(spelling).second) << spelling << " names two options";
      const char* value = nullptr;
      EXPECT_EQ(OptionTable::find(spelling, &value), static_cast<int>(k));
      EXPECT_EQ(value, nullptr);
      const std::string given = std::string(spelling) + "=x1";
      EXPECT_EQ(OptionTable::find(given.c_str(), &value), static_cast<int>(k));
      EXPECT_STREQ(value, "x1");
      EXPECT_EQ(OptionTable::indexOf(spelling), k);
    }
  }
}

// A spelling that only begins as an option does is none of them.
TEST(OptionTable, LongerOrShorterWordsAreNoSpelling) {
  for (const char* word : {"--selectx", "--sel", "--preview-", "-oout.obj", "-jx", "--", "-",
                           "--help-me", "-J8", "--weld0.1"}) {
    SCOPED_TRACE(word);
    const char* value = nullptr;
    EXPECT_EQ(OptionTable::find(word, &value), -1);
  }
  const char* value = nullptr;
  EXPECT_EQ(OptionTable::find("--select-group=a", &value), OptionTable::indexOf("--select-group"));
  EXPECT_EQ(OptionTable::find("-j16", &value), OptionTable::indexOf("--jobs"));
  EXPECT_STREQ(value, "16");
}

// The placeholder --help shows says what the parser takes: nothing for a
// flag, "[...]" for an optional value, a word for a required one.
TEST(OptionTable, HelpFormsSayWhetherTheOptionTakesAValue) {
  for (const OptionDescriptor& option : OptionTable::all()) {
    SCOPED_TRACE(option.longName);
    ASSERT_NE(option.help[0].form, nullptr);
    for (const OptionDescriptor::Help& help : option.help) {
      if (help.form == nullptr) continue;
      const std::string form = help.form;
      EXPECT_EQ(form.empty(), option.value == Value::none) << form;
      EXPECT_EQ(!form.empty() && form.front() == '[' && form.back() == ']',
                option.value == Value::optional)
          << form;
      std::istringstream lines(help.text);
      for (std::string line; std::getline(lines, line);) {
        EXPECT_LE(OptionTable::helpColumn + line.size(), OptionTable::helpWidth) << line;
      }
    }
  }
}

TEST(OptionTable, HelpListsEveryOptionAndNoOther) {
  EXPECT_EQ(helpSpellings(usageText()), tableSpellings());
  // Every option word anywhere in --help is one of the table's.
  for (const std::string& word : optionWords(usageText())) {
    SCOPED_TRACE(word);
    EXPECT_EQ(tableSpellings().count(word), 1u);
  }
}

TEST(OptionTable, ManualListsEveryOptionAndNoOther) {
  std::ifstream in(std::string(AUTOPARTS_SOURCE_DIR) + "/docs/tool.md");
  ASSERT_TRUE(in.good());
  const std::string manual{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(manualSpellings(manual), tableSpellings());
  // The options the manual says are refused when given twice are those
  // the table refuses a second use of.
  const std::string opening = "An option that takes one value (";
  const size_t start = manual.find(opening);
  ASSERT_NE(start, std::string::npos);
  const size_t end = manual.find(')', start);
  std::set<std::string> refused;
  for (const OptionDescriptor& option : OptionTable::all()) {
    if (option.repeats == OptionDescriptor::Repeats::refused) refused.insert(option.name());
  }
  EXPECT_EQ(optionWords(manual.substr(start + opening.size(), end - start - opening.size())),
            refused);
}

}  // namespace tool
