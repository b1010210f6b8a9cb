/*
 * Describes the command line's options as one constant table of records and answers lookups on it.
 * An argument goes to find(), which returns the matching record's index and, when a value is
 * attached to the argument, a pointer to it. The record's `take` function then checks the value
 * and stores it in Options, or returns a failure whose message begins with the option's name. The
 * small readers above the table are shared by the records, and helpText() prints the same records,
 * so an option is added or changed in one place. Indexes from find() and indexOf() are positions
 * in the vector that all() returns.
 */
#include "tool/cli/OptionTable.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tool/cli/Options.h"
#include "tool/cli/WeldDistance.h"

namespace tool {

namespace {

using Value = OptionDescriptor::Value;
using Repeats = OptionDescriptor::Repeats;

// Bounds a --select number by its 32-bit type alone, because the option reader knows no mesh.
// Whether the mesh has such a face is for Selection::apply to decide.
constexpr uint64_t largestFace = UINT32_MAX;
constexpr uint64_t largestLayer = INT32_MAX;

// A file name (a folder's for --out-dir) that must not be empty.
Outcome<void> takePath(const char* name, const char* value, std::string* path) {
  // `value` is dereferenced at once, so this reader suits options whose value is required, not
  // flags or optional values. An argument such as "--output=" arrives here as an empty string and
  // is refused before *path changes.
  if (*value == '\0') {
    // Both options lack a short name, so `name` is their long spelling and the comparison holds.
    // If either gets a short name, messages will carry that one and it must be compared here too.
    const bool folder = std::strcmp(name, "--out-dir") == 0 || std::strcmp(name, "--split") == 0;
    return Failure::ofInput(std::string(name) +
                            (folder ? " needs a folder name" : " needs a file name"));
  }
  *path = value;
  return {};
}

// A count from 1 to `most`, of `what`, for option `name`.
Outcome<void> takeCount(const char* name, const char* what, unsigned most, const char* value,
                        unsigned* count) {
  unsigned taken = 0;
  const char* p = value;
  // Stopping once `taken` exceeds `most` keeps the multiplication from overflowing, however many
  // digits follow. With a `most` of 16, "1700" goes 1, 17 and stops there, with "00" unread. This
  // needs most * 10 + 9 to fit in an unsigned.
  while (*p >= '0' && *p <= '9' && taken <= most)
    taken = taken * 10 + static_cast<unsigned>(*p++ - '0');
  // In order: no digit at the start ("", "-3", "+3"), something left after the digits ("4x"),
  // zero, and too large. Leading zeros pass, so "007" is 7. *count is written only after these
  // tests.
  if (p == value || *p != '\0' || taken == 0 || taken > most) {
    return Failure::ofInput(std::string(name) + ": \"" + value + "\" is not a number of " + what +
                            " from 1 to " + std::to_string(most));
  }
  *count = taken;
  return {};
}

// --weld's distance; none given is 0, points at one position.
Outcome<void> takeDistance(const char* name, const char* value, Options* options) {
  if (value != nullptr) {
    // The parser gets both fields because DIST may be a plain distance or, with a percent sign, a
    // share of the model's size.
    return WeldDistance::parse(name, value, &options->weld, &options->weldRelative);
  }
  // Reached when --weld stands without a value. weldRelative is left as it was; zero stays zero
  // whether read as a distance or as a share.
  options->weld = 0;
  return {};
}

// "json" or "csv".
Outcome<void> takeReportFormat(const char* name, const char* value, Options* options) {
  // The match is exact, so "JSON" is refused. Whether the format contradicts the report's file
  // name is not looked at here, since --report may come later on the command line.
  if (std::strcmp(value, "json") == 0) {
    options->reportFormat = ReportFormat::json;
  } else if (std::strcmp(value, "csv") == 0) {
    options->reportFormat = ReportFormat::csv;
  } else {
    return Failure::ofInput(std::string(name) + ": \"" + value + "\" is not json or csv");
  }
  return {};
}

// A list of ranges of numbers from 1 to `largest`, added to `*list`.
Outcome<void> takeRanges(const char* name, const char* value, uint64_t largest, RangeList* list) {
  // Parsing into a local list first means that a faulty value leaves *list as it was.
  RangeList ranges;
  const Outcome<void> parsed = ranges.parse(value, largest);
  if (!parsed) return Failure::ofInput(std::string(name) + ": " + parsed.failure().message);
  // Appending instead of assigning lets a repeated option add up: --select 1-100 --select 250
  // leaves both ranges in the list.
  list->append(ranges);
  return {};
}

// One of the picture's settings, read by `parse` of PreviewOptions.
Outcome<void> takePreviewSetting(
    const char* name, const char* value, Options* options,
    Outcome<void> (preview::PreviewOptions::*parse)(const std::string&)) {
  // `parse` is a pointer to a member function, called on the one PreviewOptions object inside
  // *options. --preview-size, --view and --up therefore fill the same object, in any order.
  // `value` becomes a std::string here and so must not be null.
  const Outcome<void> parsed = (options->previewOptions.*parse)(value);
  if (parsed) return {};
  return Failure::ofInput(std::string(name) + ": " + parsed.failure().message);
}

// A flag's reader: the option sets `member`.
template <bool Options::*member>
Outcome<void> setFlag(const char* /*name*/, const char* /*value*/, Options* options) {
  // Having the member as a template argument makes each instance a plain function that fits the
  // `take` pointer. Setting true twice changes nothing, which is why the flags can be marked
  // addUp. A value is ignored here, so refusing "--parts=5" is up to the caller.
  options->*member = true;
  return {};
}

// Fields are given by position, in the order OptionDescriptor declares them. A record with one
// help form leaves the second zeroed, its `form` null, and helpText() skips it. The lambdas must
// capture nothing, or they would not convert to function pointers. The order here is the order of
// --help. The vector is filled by dynamic initialization, so a static initializer in another
// source file must not rely on it.
const std::vector<OptionDescriptor> table = {
    {"-o",
     "--output",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) { return takePath(name, v, &o->output); },
     {{"FILE",
       "write the result to FILE (written beside it under a\n"
       "temporary name, then renamed: a failure leaves no\n"
       "half-written file); \"-o -\" writes standard output"}}},
    {nullptr,
     "--in-place",
     Value::none,
     Repeats::addUp,
     false,
     nullptr,
     setFlag<&Options::inPlace>,
     {{"",
       "replace INPUT with the result (the same way); a file\n"
       "the run does not change is left untouched"}}},
    {nullptr,
     "--out-dir",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) { return takePath(name, v, &o->outDir); },
     {{"DIR",
       "write each result to DIR under its input's name (DIR\n"
       "is made, with its parents, when missing)\n"
       "Without -o, --out-dir or --in-place nothing is\n"
       "written; the summary shows what the run would do.\n"
       "The output keeps the input's format: an output\n"
       "named .obj for an LWO2 input (or .lwo for OBJ) is\n"
       "refused; other formats are written as OBJ (x.ply:\n"
       "DIR/x.obj)."}}},
    {nullptr,
     "--split",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) { return takePath(name, v, &o->split); },
     {{"DIR",
       "write each part of every input as an OBJ file of its\n"
       "own: the parts of a/x.obj go to DIR/x/, each named\n"
       "after the part (AutoPart00001.obj, wheel.obj, ...),\n"
       "with the points, texture points and normals its\n"
       "faces use; names unfit for a file are made fit, and\n"
       "a name taken gets -2, -3, ... (LWO2 inputs too:\n"
       "points and polygons only). DIR is made when missing"}}},
    {"-j",
     "--jobs",
     Value::required,
     Repeats::refused,
     true,
     nullptr,
     [](const char* name, const char* v, Options* o) {
       // "-j8", "-j 8" and "--jobs=8" all end here with "8"; find() cuts the attached digits off
       // the first.
       return takeCount(name, "files", maxJobs, v, &o->jobs);
     },
     {{"N", "with several inputs, run N files at once (default 1)"}}},
    {nullptr,
     "--threads",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) {
       return takeCount(name, "threads", maxThreads, v, &o->threads);
     },
     {{"N",
       "read, prepare and write each file on N threads (default:\n"
       "the cores available, shared among the files run at\n"
       "once); the plug-in itself runs on one, as in Modeler,\n"
       "and the output is the same whatever N"}}},
    {nullptr,
     "--huge-pages",
     Value::none,
     Repeats::addUp,
     false,
     nullptr,
     setFlag<&Options::hugePages>,
     {{"",
       "keep the stand-in host's records in transparent huge\n"
       "pages where the system offers them (Linux); faster on\n"
       "large meshes where huge pages are at hand, slower\n"
       "where the system must first make them (see the\n"
       "performance notes)"}}},
    {nullptr,
     "--select",
     Value::required,
     Repeats::addUp,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) {
       return takeRanges(name, v, largestFace, &o->selectFaces);
     },
     {{"RANGES",
       "run on these faces only: 1-based face numbers in file\n"
       "order, such as 1-100,250 (repeatable)"}}},
    {nullptr,
     "--select-group",
     Value::required,
     Repeats::addUp,
     false,
     nullptr,
     [](const char*, const char* v, Options* o) -> Outcome<void> {
       // The name is stored as given, without a check that any polygon carries it. It is not split
       // at commas either, so several names take several uses of the option.
       o->selectGroups.emplace_back(v);
       return {};
     },
     {{"NAME",
       "run on the faces whose part is NAME before the run\n"
       "(\"default\": those without one); repeatable, any of\n"
       "the names. With --select, faces must match both.\n"
       "Faces not selected keep their part names but still\n"
       "connect the selected ones."}}},
    {nullptr,
     "--layers",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) {
       // Shares its reader with --select, but a second --layers is refused by its record, so the
       // list comes from one value.
       return takeRanges(name, v, largestLayer, &o->layers);
     },
     {{"LIST",
       "foreground layers, such as 1,3-4 (default: all);\n"
       "every OBJ face is on layer 1; LWO2 layers are\n"
       "numbered as Modeler shows them, from 1; a list\n"
       "that holds no polygon is refused"}}},
    {nullptr,
     "--weld",
     Value::optional,
     Repeats::refused,
     false,
     WeldDistance::takesWord,
     takeDistance,
     {{"[DIST]",
       "before the run, present points of one layer that lie\n"
       "within DIST of each other (at one position without\n"
       "DIST), or are linked through a chain of such points,\n"
       "as one point to the plug-in, as merging points in\n"
       "Modeler first would; the file keeps every point,\n"
       "only part names change. DIST is decimal (0.001,\n"
       "1e-4), or a share of the model's size: 0.1% is a\n"
       "thousandth of its bounding box's diagonal. Give\n"
       "--weld=DIST: the word after a bare --weld is its\n"
       "distance only when it begins as a number does and\n"
       "no file has that name (one that is both is refused)"}}},
    {nullptr,
     "--rename-all",
     Value::none,
     Repeats::addUp,
     false,
     nullptr,
     setFlag<&Options::renameAll>,
     {{"",
       "replace the part names of all selected polygons,\n"
       "yours too (by default only automatic names and\n"
       "polygons without one are renamed)"}}},
    {nullptr,
     "--parts",
     Value::none,
     Repeats::addUp,
     false,
     nullptr,
     setFlag<&Options::parts>,
     {{"",
       "list every part name with its polygon count on\n"
       "standard output (with several inputs, each table\n"
       "under its file's name)"}}},
    {nullptr,
     "--report",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) { return takePath(name, v, &o->report); },
     {{"FILE",
       "write what the run found to FILE (\"-\": standard\n"
       "output) for scripts: per file its exit status (and\n"
       "message, when it failed) and part count; every part\n"
       "with its number, name, polygons, selected polygons,\n"
       "points, bounding box, layer, area, centroid and the\n"
       "names its polygons carry with their counts; and the\n"
       "part names of your own. Its \"version\" is 2; the\n"
       "schema is in the manual (docs/tool.md). A name ending\n"
       "in .csv gives CSV, .json JSON"}}},
    {nullptr,
     "--report-format",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     takeReportFormat,
     {{"json|csv",
       "the report's form, for a name of neither ending or\n"
       "\"-\" (default json; csv gives a row per part, and one\n"
       "per file that failed); one that its name contradicts\n"
       "is refused"}}},
    {nullptr,
     "--timings",
     Value::none,
     Repeats::addUp,
     false,
     nullptr,
     setFlag<&Options::timings>,
     {{"",
       "show how long reading, the run and writing took,\n"
       "and the peak memory after each"}}},
    {nullptr,
     "--preview",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) { return takePath(name, v, &o->preview); },
     {{"FILE.png",
       "after the run, draw the mesh into a PNG picture, each\n"
       "part in its own colour and polygons whose part name\n"
       "you gave (and the run kept) in a muted colour per\n"
       "name, with a legend of the biggest parts"},
      {"DIR/",
       "the same for every input (one or several, -j too): a\n"
       "picture each in DIR, named after its input (a/x.obj:\n"
       "DIR/x.png); DIR is made when missing, and an existing\n"
       "folder needs no trailing '/'. Two inputs of one name\n"
       "are refused before any file is read"}}},
    {nullptr,
     "--preview-size",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) {
       return takePreviewSetting(name, v, o, &preview::PreviewOptions::parseSize);
     },
     {{"WxH",
       "the picture's size in pixels (default 1024x768; each\n"
       "side 16 to 8192)"}}},
    {nullptr,
     "--view",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) {
       return takePreviewSetting(name, v, o, &preview::PreviewOptions::parseView);
     },
     {{"front|side|top|iso",
       "where the picture looks from (default iso, a\n"
       "three-quarter view from the front, right and above)"}}},
    {nullptr,
     "--up",
     Value::required,
     Repeats::refused,
     false,
     nullptr,
     [](const char* name, const char* v, Options* o) {
       return takePreviewSetting(name, v, o, &preview::PreviewOptions::parseUp);
     },
     {{"y|z",
       "which axis of the mesh points up in the picture\n"
       "(default y, as Modeler and most OBJ files have it;\n"
       "z for meshes made Z up)"}}},
    // A wrapper script gives its default module first; the user's own
    // --module after it then counts.
    {nullptr,
     "--module",
     Value::required,
     Repeats::lastCounts,
     false,
     nullptr,
     [](const char*, const char* v, Options* o) -> Outcome<void> {
       // Plain assignment makes the last use count: --module a --module b leaves b. An empty value
       // is stored as given.
       o->modulePath = v;
       return {};
     },
     {{"PATH",
       "the plug-in module to load (default: the module built\n"
       "beside this program)"}}},
    {"-h",
     "--help",
     Value::none,
     Repeats::addUp,
     false,
     nullptr,
     setFlag<&Options::help>,
     {{"", "show this text"}}},
    {nullptr,
     "--version",
     Value::none,
     Repeats::addUp,
     false,
     nullptr,
     setFlag<&Options::version>,
     {{"", "show the version"}}},
};

// Whether `arg` is `spelling`, alone or followed by "=VALUE" (`*value`
// then set past the '=').
bool spells(const char* arg, const char* spelling, const char** value) {
  // Records without a short name pass null here, which strlen must not get.
  if (spelling == nullptr) return false;
  const size_t length = std::strlen(spelling);
  if (std::strncmp(arg, spelling, length) != 0) return false;
  // *value points into `arg` and is written only on a match. "--weld=" yields an empty string
  // while "--weld" leaves null, so a value given empty differs from none given.
  if (arg[length] == '=') *value = arg + length + 1;
  // The character after the spelling decides between names that begin alike: "--report-format"
  // starts with "--report", but the next character is '-', so it does not match that shorter
  // option. This keeps the table's order free of such concerns.
  return arg[length] == '\0' || arg[length] == '=';
}

// One form's lines, the spellings in the first column.
void appendHelp(const OptionDescriptor& option, const OptionDescriptor::Help& help,
                std::string* text) {
  // The six spaces are as wide as "  -o, ", so the long names line up whether or not there is a
  // short one.
  std::string spellings = option.shortName != nullptr
                              ? std::string("  ") + option.shortName + ", " + option.longName
                              : std::string("      ") + option.longName;
  // The placeholder counts in the width tested below. "  -o, --output FILE" is 19 characters, so
  // its text begins on the same line when helpColumn is at least 21, which leaves a gap of two
  // spaces or more.
  if (*help.form != '\0') spellings += std::string(" ") + help.form;
  *text += spellings;
  // The text beside the spellings when they leave room, under them otherwise.
  if (spellings.size() + 2 <= OptionTable::helpColumn) {
    *text += std::string(OptionTable::helpColumn - spellings.size(), ' ');
  } else {
    *text += "\n" + std::string(OptionTable::helpColumn, ' ');
  }
  for (const char* c = help.text; *c != '\0'; ++c) {
    *text += *c;
    // Indenting after each newline lets the table's texts go without padding of their own. A text
    // that ended in a newline would leave a line of spaces.
    if (*c == '\n') *text += std::string(OptionTable::helpColumn, ' ');
  }
  *text += '\n';
}

}  // namespace

const std::vector<OptionDescriptor>& OptionTable::all() {
  return table;
}

// Returns -1 for whatever matches no record, an input file and a mistyped option alike; the caller
// tells them apart. `arg` must outlive *value, which points into it.
int OptionTable::find(const char* arg, const char** value) {
  *value = nullptr;
  for (size_t k = 0; k < table.size(); ++k) {
    // A record with digitsAttached needs a short name of two characters, because the test passes
    // it to strncmp without a null check and looks for the digit at arg[2]. "-j8x" is found with
    // the value "8x", which takeCount then refuses; "-jx" is not found.
    const OptionDescriptor& option = table[k];
    // -j8: the digits are the value.
    if (option.digitsAttached && std::strncmp(arg, option.shortName, 2) == 0 && arg[2] >= '0' &&
        arg[2] <= '9') {
      *value = arg + 2;
      return static_cast<int>(k);
    }
    // A spelling that fails leaves *value null, so trying the short name first cannot disturb the
    // long one. The option's kind is not consulted, so a flag with "=VALUE" is found as well.
    if (spells(arg, option.shortName, value) || spells(arg, option.longName, value)) {
      return static_cast<int>(k);
    }
  }
  return -1;
}

// Finds a record by its bare spelling, short or long, for code that names an option itself. Unlike
// find(), it does not accept "=VALUE" or attached digits.
size_t OptionTable::indexOf(const char* spelling) {
  for (size_t k = 0; k < table.size(); ++k) {
    const OptionDescriptor& option = table[k];
    if (std::strcmp(option.longName, spelling) == 0 ||
        (option.shortName != nullptr && std::strcmp(option.shortName, spelling) == 0)) {
      return k;
    }
  }
  // With assertions disabled, an unknown spelling gives index 0, the record of --output.
  assert(false && "indexOf is asked for an option of the table");
  return 0;
}

std::string OptionTable::helpText() {
  std::string text = "Options:\n";
  for (const OptionDescriptor& option : table) {
    for (const OptionDescriptor::Help& help : option.help) {
      // Null marks an unused entry, while a flag's form is the empty string and is printed.
      // --preview has two forms and so appears twice, its spelling repeated before "FILE.png" and
      // "DIR/".
      if (help.form != nullptr) appendHelp(option, help, &text);
    }
  }
  return text;
}

}  // namespace tool
