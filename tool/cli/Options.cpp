/*
 * Turns argv into an Options value in two stages: a loop that reads the words one by one, then
 * checks that need the whole command line to be known. A word that is an option goes through
 * takeOption, which finds its row in OptionTable, settles where its value comes from and lets the
 * row's own function store it. The loop's index is shared by pointer, so that a value taken from
 * the next word is not read again as an input. A vector of use counts, indexed like
 * OptionTable::all(), travels beside the options for the later checks. The first failure ends
 * parsing with its message. The text of --help is put together here too, from fixed parts and the
 * table.
 */
#include "tool/cli/Options.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

#include "tool/cli/OptionTable.h"

namespace tool {

namespace {

using Value = OptionDescriptor::Value;
using Repeats = OptionDescriptor::Repeats;

// The value of `option`, given as `arg` at argv[*i] (`attached`: the text
// after its '=', or -j8's digits), advancing *i past a value taken from
// the next word. A failure when a required value is missing.
Outcome<void> valueOf(const OptionDescriptor& option, const char* arg, const char* attached,
                      int argc, const char* const* argv, int* i, const char** value) {
  *value = attached;
  // Attached text wins, and the next word is then left alone. An option that takes no value leaves
  // here with a null one; takeOption has already refused any text attached to it.
  if (attached != nullptr || option.value == Value::none) return {};
  const bool next = *i + 1 < argc;
  if (option.value == Value::optional) {
    if (!next) return {};
    // The row's function judges whether the next word belongs to the option. With one like
    // WeldDistance::takesWord, the word 0.01 is taken (unless a file has that name), while
    // model.obj stays in place and the loop reads it as an input. It may also refuse a word that
    // could be meant either way.
    Outcome<bool> taken = option.takesWord(option.name(), argv[*i + 1]);
    if (!taken) return std::move(taken).failure();
    // The index moves onto the value itself; the loop's own ++i then steps past it.
    if (*taken) *value = argv[++*i];
    return {};
  }
  // The spelling as given, up to any '='.
  if (!next) return Failure::ofInput(std::string(arg, std::strcspn(arg, "=")) + " needs a value");
  *value = argv[++*i];
  return {};
}

// The option at argv[*i], read into `options` and counted in `given`.
Outcome<void> takeOption(int argc, const char* const* argv, int* i, Options* options,
                         std::vector<unsigned>* given) {
  const char* arg = argv[*i];
  const char* attached = nullptr;
  const int index = OptionTable::find(arg, &attached);
  if (index < 0) return Failure::ofInput(std::string("unknown option \"") + arg + "\"");
  // One index serves both the row and its counter in `given`, so the two must keep the same length
  // and order. The increment below stands first in its condition and therefore counts repeatable
  // options too, which wasGiven relies on.
  const OptionDescriptor& option = OptionTable::all()[static_cast<size_t>(index)];
  // An option of one value given again would silently replace the first.
  if ((*given)[static_cast<size_t>(index)]++ > 0 && option.repeats == Repeats::refused) {
    return Failure::ofInput(std::string(option.name()) + " is given twice; give it once");
  }
  // This has to come before valueOf, which would hand the attached text on as the value without
  // looking at the option's kind.
  if (option.value == Value::none && attached != nullptr) {
    return Failure::ofInput(std::string(option.name()) + " takes no value");
  }
  const char* value = nullptr;
  Outcome<void> valued = valueOf(option, arg, attached, argc, argv, i, &value);
  if (!valued) return valued;
  // `value` is still null for an option that takes none and for an optional value that was not
  // given, so the readers of such rows must accept null.
  return option.take(option.name(), value, options);
}

// Whether the option spelled `spelling` was given.
bool wasGiven(const std::vector<unsigned>& given, const char* spelling) {
  // The count belongs to the row, so any spelling of the option counts as a use. indexOf requires
  // an existing option: a spelling renamed in the table must be renamed in the calls here as well.
  return given[OptionTable::indexOf(spelling)] > 0;
}

// What the options must agree on once all are read.
Outcome<void> checkAgreement(const Options& options, const std::vector<unsigned>& given) {
  // The checks run in order and the first to fail gives the message, so a command line with
  // several conflicts reports them one run at a time.
  const auto refuse = [](const std::string& message) { return Failure::ofInput(message); };
  if (options.inputs.empty()) return refuse("no input file given");
  const bool several = options.inputs.size() > 1;
  if (options.inPlace && !options.output.empty()) {
    return refuse("give either -o FILE or --in-place, not both");
  }
  // Past this check at most one of the three destinations is set. Having none is allowed: such a
  // run writes no result.
  if (!options.outDir.empty() && (options.inPlace || !options.output.empty())) {
    return refuse("give one of -o FILE, --out-dir DIR and --in-place");
  }
  // This also refuses "-o -" with several inputs, since "-" is an output name like any other here.
  if (several && !options.output.empty()) {
    return refuse("-o names one output file; for several inputs give --out-dir DIR or --in-place");
  }
  // Standard input is read once, and has no name to write under in a folder.
  const auto fromStandardInput = std::count(options.inputs.begin(), options.inputs.end(), "-");
  // The comparison is with the exact word "-", so a file of that name can still be given as "./-".
  if (fromStandardInput > 1) return refuse("standard input (\"-\") can be read once only");
  if (fromStandardInput > 0 && !options.outDir.empty()) {
    return refuse(
        "--out-dir writes each input under its own name; standard input has none (give -o)");
  }
  // Standard output takes one thing: the mesh, or a listing.
  if (options.output == "-" && (options.parts || options.report == "-")) {
    // When both --parts and "--report -" clash with "-o -", the message names --parts alone.
    return refuse(std::string("-o - writes the mesh to standard output; ") +
                  (options.parts ? "--parts" : "--report -") + " cannot go there too");
  }
  if (options.parts && options.report == "-") {
    return refuse(
        "--report - writes the report to standard output; --parts cannot go there too (give "
        "--report FILE)");
  }
  // The use count is asked, not the field: json is also the default, so "--report-format json"
  // would look the same as no option at all.
  if (wasGiven(given, "--report-format") && options.report.empty()) {
    return refuse("--report-format needs --report FILE");
  }
  // The picture's settings mean nothing without the picture.
  if (options.preview.empty()) {
    // As with the report's format, the counts show that a setting was typed even when it equals
    // its default.
    for (const char* name : {"--preview-size", "--view", "--up"}) {
      if (wasGiven(given, name)) {
        return refuse(std::string(name) + " needs --preview FILE.png (it sets up the picture)");
      }
    }
  }
  return {};
}

// The format a report's name gives by its extension (.json, .csv, in any
// case); false when it gives none.
bool formatNamed(const std::string& name, ReportFormat* format) {
  const size_t dot = name.rfind('.');
  // A dot counts only in the last component of the path. In "out.v2/report" the last dot has a
  // slash after it, so the name gives no format.
  if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos) return false;
  std::string extension = name.substr(dot + 1);
  // The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
  // of a non-ASCII name can have where char is signed.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // With any other extension `*format` keeps the value it came with.
  if (extension == "json") *format = ReportFormat::json;
  if (extension == "csv") *format = ReportFormat::csv;
  return extension == "json" || extension == "csv";
}

// The report's format follows its name; a --report-format that says
// otherwise is refused rather than let write one format under the other's
// name.
Outcome<void> chooseReportFormat(Options* options, const std::vector<unsigned>& given) {
  ReportFormat named = ReportFormat::json;
  // A name such as "-" or "report.txt" says nothing, so the format stays as --report-format set
  // it, or at the default json. Without a report the empty name ends here as well.
  if (!formatNamed(options->report, &named)) return {};
  // Only a format that was typed can contradict the name. "--report parts.csv" alone meets the
  // default json here and simply becomes CSV below.
  if (wasGiven(given, "--report-format") && options->reportFormat != named) {
    // With two formats, the one typed must be the opposite of the one named, so a single flag
    // words both halves of the message. A third format would need this rewritten.
    const bool csv = named == ReportFormat::csv;
    return Failure::ofInput("--report " + options->report + ": the name says " +
                            (csv ? "CSV" : "JSON") + ", but --report-format says " +
                            (csv ? "json" : "csv") +
                            "; give the report a name of its format, or leave --report-format "
                            "out");
  }
  options->reportFormat = named;
  return {};
}

}  // namespace

// Inputs and options may be mixed in any order, because nothing is compared between them until the
// loop is done.
Outcome<Options> parseOptions(int argc, const char* const* argv) {
  Options options;
  bool optionsEnd = false;
  std::vector<unsigned> given(OptionTable::all().size(), 0);  // uses of each option so far
  // argv[0] is the program's name. takeOption may advance `i` inside the body, so an iteration can
  // use up two words.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Plain words are the input files; "--" ends the options.
    if (optionsEnd || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
      // "-" alone lands here as the name of standard input. After "--" so does every word, which
      // lets a file called "-odd.obj" be given. An empty word counts as an input too.
      options.inputs.emplace_back(arg);
      continue;
    }
    // Only the first "--" gets this far; a second one is already a plain word and becomes an
    // input.
    if (std::strcmp(arg, "--") == 0) {
      optionsEnd = true;
      continue;
    }
    if (Outcome<void> taken = takeOption(argc, argv, &i, &options, &given); !taken) {
      return std::move(taken).failure();
    }
  }
  // Leaving before the checks lets "--help" work without an input file. The loop has finished by
  // now, so an unknown or malformed option still fails even beside --help.
  if (options.help || options.version) return options;
  if (Outcome<void> agree = checkAgreement(options, given); !agree) {
    return std::move(agree).failure();
  }
  // This comes last because it may change reportFormat, and by now a typed --report-format is
  // known to have a report to go with.
  if (Outcome<void> format = chooseReportFormat(&options, given); !format) {
    return std::move(format).failure();
  }
  return options;
}

// The manual's parts before and after the options' table: what the tool
// does and reads; then what it prints, examples and the exit statuses.
constexpr const char* usageIntroduction =
    R"(Usage: autoparts [OPTIONS] INPUT...   (INPUT "-": standard input)

Runs the VeskAutoParts plug-in on a mesh file, as LightWave Modeler would:
the polygons are divided into connected parts (polygons that share a point,
directly or through other polygons), the parts are numbered in file order,
and every selected polygon gets the part name AutoPart00001, AutoPart00002,
... as its PART tag. Part names that you gave are kept: only polygons with no
part name, or with one beginning with "AutoPart", are renamed.

Formats: Wavefront OBJ (.obj) and LightWave objects (LWO2, .lwo); the
format is told from the file's content.
In an OBJ file a polygon's part is its group: `g wheel` puts the faces after
it in part "wheel" (of several names, the first counts); faces outside any
group or in group "default" have no part name. On writing, only the group
lines change: every face is put in the group that names its part, faces
without one after a bare `g`. Every other line (points, UVs, normals,
materials, smoothing groups, comments, line endings) is kept byte for byte,
and faces are never reordered, merged, split or dropped. Faces of one or two
points and `p` and `l` statements count as polygons; a face may use points
given before or after it (negative numbers count back from the last point
given before the face).
In an LWO2 object a polygon's part is its PART polygon tag. Polygons of
every kind (faces, curves, patches, subdivision patches, metaballs, bones)
are read in file order, layer by layer. On writing, only the TAGS list
(new names added after the existing ones) and the PART tags of the POLS
chunks in which a part name changed are rewritten; surfaces, vertex maps
and every other chunk are kept byte for byte. The older LWOB objects are
not read: save them from Modeler 6 or later first.
Other formats (OFF, PLY, STL, glTF, FBX, COLLADA, 3DS and the rest that
assimp reads) are read through assimp, where the tool is built with it:
each face is one polygon as the file has it, points are shared as the file
shares them (in STL, FBX, 3DS and COLLADA files, corners at one position
are one point), and no part names are read. Such a file is written as OBJ
only: give -o FILE.obj.

)";
// usageText puts the options' table just before this part. The raw literals are printed as they
// stand, line breaks and columns included, and the characters )" would end one early.
constexpr const char* usageSummary = R"(
The summary goes to standard error, one per input file: points, polygons,
parts found, polygons named, part names of your own kept; when two parts
get one five-digit name (part 100001 is named as part 1) it warns that
names repeat, and when points lie exactly where other points are, so that
merging them would join parts, it says so. Listings (--parts, --report -)
go to standard output, one of them at a time. Progress is shown on a
terminal when a step takes more than a moment. Errors name the file and
line (the byte offset in an LWO2 object). With several inputs a failing
file does not stop the others.

)";
// Unlike the options' table, these examples and statuses follow nothing in the code, so a change
// to an option or an exit status must be made here by hand.
constexpr const char* usageExamples = R"(Examples:
  autoparts model.obj                      what a run would do; nothing written
  autoparts model.obj -o parts.obj         the result in a new file
  autoparts --in-place car.lwo --parts     replace the file; list its parts
  autoparts model.obj --select-group default --in-place
                                           name only faces without a part
  autoparts model.obj --report - | jq '.parts | length'
                                           the number of parts, for a script
  autoparts -j 8 --out-dir done/ scans/*.obj
                                           a folder of files, eight at once
  autoparts model.obj --preview parts.png --up z
                                           a picture of a Z-up model
  autoparts -j 4 scans/*.obj --preview pictures/
                                           a picture of every file
  autoparts scan.obj --weld=0.01% -o parts.obj
                                           parts of a mesh saved unwelded,
                                           points within a ten-thousandth
                                           of its size merged for the run
  autoparts model.obj --report parts.csv   the parts as a spreadsheet

Exit status (with several inputs, the highest of them):
  0  success
  1  the run failed or the output could not be written (the input is fine)
  2  bad command line, or an input that cannot be read or is not a valid
     mesh file (a malformed statement, a face index out of range, a file
     that is not text); nothing is written
  3  the plug-in module will not load
)";

// helpText's std::string has to be one of the first two operands: two const char* values cannot be
// added.
std::string usageText() {
  return usageIntroduction + OptionTable::helpText() + usageSummary + usageExamples;
}

}  // namespace tool
