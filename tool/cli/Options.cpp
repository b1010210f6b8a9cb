/*
 * Turns the command line into an Options record in one pass over the arguments, then checks that
 * the options given fit together. Each argument is tried in a fixed order: input file, end of
 * options, repeated single-value option, flag, --weld, and last the options that take a value.
 * Helpers that use up the next argument move the caller's index, so the loop goes on behind it. A
 * failure returns false with a message in `*error`, and the record may then be partly filled. The
 * usage text is a literal of its own, separate from the tables that drive the parsing.
 */
#include "tool/cli/Options.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace tool {

namespace {

// The highest number --select takes. The mesh is not read yet at this point, so its own face count
// cannot be the limit here.
constexpr uint64_t largestFace = UINT32_MAX;
constexpr uint64_t largestLayer = INT32_MAX;

// "--name=value" or "--name value": the value of option `name` at argv[*i],
// advancing *i past it. Null when argv[*i] is not that option.
const char* valueOf(const char* name, int argc, const char* const* argv, int* i,
                    std::string* error) {
  const char* arg = argv[*i];
  const size_t length = std::strlen(name);
  // Compares the start only; the character after the name then tells "=value", an exact match and
  // a longer option apart.
  if (arg == nullptr || std::strncmp(arg, name, length) != 0) return nullptr;
  if (arg[length] == '=') return arg + length + 1;
  // A longer option that begins with this name: "--preview-size" tried against "--preview" has '-'
  // here, so it is no match.
  if (arg[length] != '\0') return nullptr;
  // The result is null here as for no match, so callers tell the two apart by whether `*error` was
  // set.
  if (*i + 1 >= argc) {
    *error = std::string(name) + " needs a value";
    return nullptr;
  }
  // Whatever comes next is the value, even with a leading dash; that is how "-o -" names standard
  // output.
  ++*i;
  return argv[*i];
}

// Options that take one value: a second one would silently replace the
// first, so it is refused. Each entry lists the option's spellings.
// --module is not among them: a wrapper script gives its default module
// first, and the user's own --module after it then counts.
struct SingleValued {
  // The second entry is null for an option with one spelling; the first is the one shown when the
  // option is given twice.
  const char* names[2];
};
// An entry's place is its index in the `given` array, shared by both spellings, so "-o a --output
// b" counts as given twice. checkAgreement looks up --report-format, --preview-size, --view and
// --up here and uses the result as an index unchecked, so these must stay listed: a failed lookup
// gives -1.
constexpr SingleValued singleValued[] = {
    {{"-o", "--output"}},          {{"--preview", nullptr}},
    {{"--preview-size", nullptr}}, {{"--view", nullptr}},
    {{"--up", nullptr}},           {{"--layers", nullptr}},
    {{"--report", nullptr}},       {{"--report-format", nullptr}},
    {{"--out-dir", nullptr}},      {{"-j", "--jobs"}},
    {{"--threads", nullptr}},      {{"--weld", nullptr}},
};

// The index in singleValued of the option that `arg` ("--name" or
// "--name=value") gives, or -1 when it is none of them.
int singleValuedIndex(const char* arg) {
  // "-j8" is -j with its value.
  const bool jobs = std::strncmp(arg, "-j", 2) == 0 && arg[2] >= '0' && arg[2] <= '9';
  // The length of the name without its value: 6 for "--view=top", 2 for "-j8".
  const size_t length = jobs ? 2 : std::strcspn(arg, "=");
  for (size_t k = 0; k < sizeof singleValued / sizeof singleValued[0]; ++k) {
    for (const char* name : singleValued[k].names) {
      // Equal length is needed besides equal text, or the shortened "--pre" would pass as
      // "--preview".
      if (name != nullptr && std::strlen(name) == length && std::strncmp(arg, name, length) == 0) {
        return static_cast<int>(k);
      }
    }
  }
  return -1;
}

// Options without a value; false when `arg` is none of them.
bool takeFlag(const char* arg, Options* options) {
  // Pairs each spelling with the member it sets, so a new flag needs its field in Options and a
  // row here for each spelling.
  const struct {
    const char* name;
    bool Options::*flag;
  } flags[] = {
      {"-h", &Options::help},
      {"--help", &Options::help},
      {"--version", &Options::version},
      {"--in-place", &Options::inPlace},
      {"--parts", &Options::parts},
      {"--timings", &Options::timings},
      {"--rename-all", &Options::renameAll},
      {"--huge-pages", &Options::hugePages},
  };
  for (const auto& flag : flags) {
    // The whole argument must match, so "--parts=yes" is not taken here and ends as an unknown
    // option.
    if (std::strcmp(arg, flag.name) == 0) {
      options->*flag.flag = true;
      return true;
    }
  }
  return false;
}

// The options that take a value, in every spelling.
constexpr const char* valueOptions[] = {
    "-o",        "--output", "--preview", "--preview-size",
    "--view",    "--up",     "--module",  "--select-group",
    "--select",  "--layers", "--report",  "--report-format",
    "--out-dir", "-j",       "--jobs",    "--threads",
};

// The value of whichever value option argv[*i] is, with `*name` set to its
// spelling; null when it is none (or its value is missing: `*problem` set).
const char* valueOfAny(int argc, const char* const* argv, int* i, const char** name,
                       std::string* problem) {
  // The first spelling that fits ends the search, and so does a missing value, which valueOf
  // reports as null with a message. `*problem` has to be empty on entry, or the first option tried
  // would look as if its value were missing.
  for (const char* option : valueOptions) {
    const char* value = valueOf(option, argc, argv, i, problem);
    if (value != nullptr || !problem->empty()) {
      *name = option;
      return value;
    }
  }
  // -j8, as make takes it.
  if (std::strncmp(argv[*i], "-j", 2) == 0 && argv[*i][2] >= '0' && argv[*i][2] <= '9') {
    *name = "-j";
    // The digits stand in the same argument, so *i stays where it is. valueOf turned this form
    // down, since a digit follows the name where it wants '=' or the end.
    return argv[*i] + 2;
  }
  return nullptr;
}

// A file name (a folder's for --out-dir) that must not be empty.
bool takePath(const char* name, const char* value, std::string* path, std::string* error) {
  // Reached by "--output=" or by an empty quoted argument. checkAgreement reads an empty path as
  // an option not given, so an empty value let through would be ignored without a word.
  if (*value == '\0') {
    const bool folder = std::strcmp(name, "--out-dir") == 0;
    *error = std::string(name) + (folder ? " needs a folder name" : " needs a file name");
    return false;
  }
  *path = value;
  return true;
}

// A count from 1 to `most`, of `what`, for option `name`.
bool takeCount(const char* name, const char* what, unsigned most, const char* value,
               unsigned* count, std::string* error) {
  unsigned taken = 0;
  const char* p = value;
  // Stops once the number passes `most`, so a long row of digits does not go on multiplying. If
  // `most` were 64, "999" would stop at 99 with a digit left over, and the test below would refuse
  // it.
  while (*p >= '0' && *p <= '9' && taken <= most)
    taken = taken * 10 + static_cast<unsigned>(*p++ - '0');
  // In turn: no digit at all, something after the digits as in "4x", zero, and too large. `*count`
  // is written after this test, so a refused value leaves it as it was.
  if (p == value || *p != '\0' || taken == 0 || taken > most) {
    *error = std::string(name) + ": \"" + value + "\" is not a number of " + what + " from 1 to " +
             std::to_string(most);
    return false;
  }
  *count = taken;
  return true;
}

// Whether `arg` begins as a number does (a digit, or a sign or point and a
// digit or point): what --weld takes as its optional distance rather than
// as an input file or the next option.
bool looksLikeNumber(const char* arg) {
  const auto digitOrPoint = [](char c) { return (c >= '0' && c <= '9') || c == '.'; };
  if (digitOrPoint(arg[0])) return true;
  // "-1" counts as a number, so takeDistance gets it and refuses it with a message about
  // distances; "-o" does not, and stays for the option loop.
  return (arg[0] == '-' || arg[0] == '+') && digitOrPoint(arg[1]);
}

// --weld's distance: a whole finite number, 0 or more.
bool takeDistance(const char* value, double* distance, std::string* error) {
  char* end = nullptr;
  const double taken = std::strtod(value, &end);
  // The empty text needs its own test: strtod stops where it began, which is also the end, so
  // `*end` alone would let it pass as 0. A tail as in "0.1mm" leaves `*end` on 'm', and "inf",
  // "nan" or a number too large for a double fail isfinite.
  if (*value == '\0' || end == nullptr || *end != '\0' || !std::isfinite(taken) || taken < 0) {
    *error = std::string("--weld: \"") + value +
             "\" is not a distance (a number, 0 or more, such as 0.001)";
    return false;
  }
  *distance = taken;
  return true;
}

// --weld, --weld DIST or --weld=DIST at argv[*i], advancing *i past a
// distance taken; false when argv[*i] is not --weld or `*error` is set.
bool takeWeld(int argc, const char* const* argv, int* i, Options* options, std::string* error) {
  const char* arg = argv[*i];
  if (std::strncmp(arg, "--weld=", 7) == 0) return takeDistance(arg + 7, &options->weld, error);
  // False with `*error` still empty means another option, and the caller goes on trying; "--weldx"
  // also leaves here.
  if (std::strcmp(arg, "--weld") != 0) return false;
  // Set before looking for a distance, so a bare --weld ends as distance 0, which is points at one
  // position.
  options->weld = 0;
  // In "--weld model.obj" the next argument does not begin as a number, so it is left for the loop
  // to take as an input file.
  if (*i + 1 >= argc || !looksLikeNumber(argv[*i + 1])) return true;
  ++*i;
  return takeDistance(argv[*i], &options->weld, error);
}

// "json" or "csv".
bool parseReportFormat(const char* value, ReportFormat* format, std::string* problem) {
  // The case counts: "JSON" is refused.
  if (std::strcmp(value, "json") == 0) {
    *format = ReportFormat::json;
  } else if (std::strcmp(value, "csv") == 0) {
    *format = ReportFormat::csv;
  } else {
    *problem = std::string("\"") + value + "\" is not json or csv";
    return false;
  }
  return true;
}

// Reads the value of option `name` (any spelling) into `options`; false
// with `*error` set when the value is not one the option takes.
bool takeValue(const std::string& name, const char* value, Options* options, std::string* error) {
  // The parsers called further down describe a bad value here without naming the option, which is
  // put in front at the end. takePath and takeCount write the whole message to `*error`
  // themselves, so their results are returned at once.
  std::string problem;
  bool ok = true;
  // Both spellings pass "-o" on, so the message is the same whichever one the user typed.
  if (name == "-o" || name == "--output") return takePath("-o", value, &options->output, error);
  if (name == "--preview") return takePath("--preview", value, &options->preview, error);
  if (name == "--report") return takePath("--report", value, &options->report, error);
  if (name == "--out-dir") return takePath("--out-dir", value, &options->outDir, error);
  if (name == "-j" || name == "--jobs") {
    return takeCount("-j", "files", maxJobs, value, &options->jobs, error);
  }
  if (name == "--threads") {
    return takeCount("--threads", "threads", maxThreads, value, &options->threads, error);
  }
  if (name == "--module") {
    options->modulePath = value;
  } else if (name == "--select-group") {
    options->selectGroups.emplace_back(value);
  } else if (name == "--preview-size") {
    ok = options->previewOptions.parseSize(value, &problem);
  } else if (name == "--view") {
    ok = options->previewOptions.parseView(value, &problem);
  } else if (name == "--up") {
    ok = options->previewOptions.parseUp(value, &problem);
  } else if (name == "--report-format") {
    ok = parseReportFormat(value, &options->reportFormat, &problem);
  } else if (name == "--layers") {
    ok = options->layers.parse(value, largestLayer, &problem);
  } else if (name == "--select") {
    // Repeated --select options add up.
    RangeList faces;
    // Parsed into a list of its own and appended only on success, so a bad list leaves the faces
    // gathered so far alone. "--select 1-3 --select 7" ends as faces 1 to 3 and 7.
    ok = faces.parse(value, largestFace, &problem);
    if (ok) options->selectFaces.append(faces);
  }
  // For "--report-format=xml" this gives: --report-format: "xml" is not json or csv.
  if (!ok) *error = name + ": " + problem;
  return ok;
}

// What the options must agree on once all are read; false with `*error` set.
bool checkAgreement(const Options& options, const bool given[], std::string* error) {
  const auto refuse = [error](const std::string& message) {
    *error = message;
    return false;
  };
  // Can be judged only now, as inputs may stand before, between or after the options.
  if (options.inputs.empty()) return refuse("no input file given");
  const bool several = options.inputs.size() > 1;
  // Comes before the wider check below, so that this pair gets the message that names just these
  // two options.
  if (options.inPlace && !options.output.empty()) {
    return refuse("give either -o FILE or --in-place, not both");
  }
  if (!options.outDir.empty() && (options.inPlace || !options.output.empty())) {
    return refuse("give one of -o FILE, --out-dir DIR and --in-place");
  }
  // Past the two checks above, at most one of -o, --out-dir and --in-place is set.
  if (several && !options.output.empty()) {
    return refuse("-o names one output file; for several inputs give --out-dir DIR or --in-place");
  }
  // Standard input is read once, and has no name to write under in a folder.
  const auto fromStandardInput = std::count(options.inputs.begin(), options.inputs.end(), "-");
  // A "-" given after "--" counts as well, since both reach the inputs as the same text.
  if (fromStandardInput > 1) return refuse("standard input (\"-\") can be read once only");
  if (fromStandardInput > 0 && !options.outDir.empty()) {
    return refuse(
        "--out-dir writes each input under its own name; standard input has none (give -o)");
  }
  // Standard output takes one thing: the mesh, or a listing.
  if (options.output == "-" && (options.parts || options.report == "-")) {
    // If --parts and --report - both clash with the mesh, the message names --parts.
    return refuse(std::string("-o - writes the mesh to standard output; ") +
                  (options.parts ? "--parts" : "--report -") + " cannot go there too");
  }
  // The remaining pair: the mesh goes elsewhere, but two listings would mix in one stream.
  if (options.parts && options.report == "-") {
    return refuse(
        "--report - writes the report to standard output; --parts cannot go there too (give "
        "--report FILE)");
  }
  // Asks `given` and not the format itself, which is json both by default and when the user wrote
  // json.
  if (given[singleValuedIndex("--report-format")] && options.report.empty()) {
    return refuse("--report-format needs --report FILE");
  }
  // The picture's settings mean nothing without the picture.
  if (options.preview.empty()) {
    // Asked through `given` again, since these settings have defaults. The first one found, in
    // this order, is the one the message names.
    for (const char* name : {"--preview-size", "--view", "--up"}) {
      if (given[singleValuedIndex(name)]) {
        return refuse(std::string(name) + " needs --preview FILE.png (it sets up the picture)");
      }
    }
  }
  return true;
}

}  // namespace

// Adds to `*options` and does not clear it first, so the caller should pass a fresh record.
// Reading stops at the first bad argument, so one message is reported per call.
bool parseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  bool optionsEnd = false;
  bool given[sizeof singleValued / sizeof singleValued[0]] = {};  // single-valued options seen
  // Starts behind the program's name. takeWeld and valueOfAny also move `i` when they use up the
  // next argument, so a value taken that way is not looked at again as an option or an input.
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Plain words are the input files; "--" ends the options.
    if (optionsEnd || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
      // A lone "-" comes here and not to the options, as the name of standard input.
      options->inputs.emplace_back(arg);
      continue;
    }
    if (std::strcmp(arg, "--") == 0) {
      // What follows is input even with a leading dash: "-- -a.obj" reads the file -a.obj.
      optionsEnd = true;
      continue;
    }
    // An option of one value given again.
    const int single = singleValuedIndex(arg);
    // Tested before the value is read, so a repeat is reported as such even when its value is bad
    // or missing. "--jobs 2 -j4" is reported as -j, the first spelling in the table.
    if (single >= 0 && given[single]) {
      *error = std::string(singleValued[single].names[0]) + " is given twice; give it once";
      return false;
    }
    if (single >= 0) given[single] = true;
    if (takeFlag(arg, options)) continue;
    std::string problem;
    // --weld may stand without a value, so it is handled apart from the value options and is not
    // in their list. False can mean another option or a bad distance, and `problem` tells which.
    if (takeWeld(argc, argv, &i, options, &problem)) continue;
    if (!problem.empty()) {
      *error = problem;
      return false;
    }
    const char* name = nullptr;
    const char* value = valueOfAny(argc, argv, &i, &name, &problem);
    // With `problem` empty, no option has this name; otherwise the option is known and its value
    // is missing.
    if (value == nullptr) {
      *error = problem.empty() ? std::string("unknown option \"") + arg + "\"" : problem;
      return false;
    }
    // `name` is a spelling from valueOptions, so takeValue has to handle each entry of that list:
    // it returns true for a name it does not know, and the value would be dropped.
    if (!takeValue(name, value, options, error)) return false;
  }
  // Help and version need no input file, so the agreement checks are skipped. The loop has still
  // read every argument, so "--help --bogus" fails before this point.
  if (options->help || options->version) return true;
  return checkAgreement(*options, given, error);
}

// Defaults and limits such as 1024x768 or json are typed into the text, so a change to them, or a
// new option, has to be made here too. The raw string keeps line breaks and columns as typed and
// ends at the first closing parenthesis directly followed by a double quote, so that pair must not
// occur inside the text.
std::string usageText() {
  return R"(Usage: autoparts [OPTIONS] INPUT...   (INPUT "-": standard input)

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
points and `p` and `l` statements count as polygons; a face may use only
points given before it (negative numbers count back from the last one).
In an LWO2 object a polygon's part is its PART polygon tag. Polygons of
every kind (faces, curves, patches, subdivision patches, metaballs, bones)
are read in file order, layer by layer. On writing, only the TAGS list
(new names added after the existing ones) and the PART tags of the POLS
chunks in which a part name changed are rewritten; surfaces, vertex maps
and every other chunk are kept byte for byte. The older LWOB objects are
not read: save them from Modeler 6 or later first.

Options:
  -o, --output FILE    write the result to FILE (written beside it under a
                       temporary name, then renamed: a failure leaves no
                       half-written file); "-o -" writes standard output
      --in-place       replace INPUT with the result (the same way); a file
                       the run does not change is left untouched
      --out-dir DIR    write each result to DIR under its input's name (DIR
                       is made, with its parents, when missing)
                       Without -o, --out-dir or --in-place nothing is
                       written; the summary shows what the run would do.
                       The output keeps the input's format: an output
                       named .obj for an LWO2 input (or .lwo for OBJ) is
                       refused.
  -j, --jobs N         with several inputs, run N files at once (default 1)
      --threads N      read, prepare and write each file on N threads (default:
                       the cores available, shared among the files run at
                       once); the plug-in itself runs on one, as in Modeler,
                       and the output is the same whatever N
      --huge-pages     keep the stand-in host's records in transparent huge
                       pages where the system offers them (Linux); faster on
                       large meshes where huge pages are at hand, slower
                       where the system must first make them (see the
                       performance notes)
      --select RANGES  run on these faces only: 1-based face numbers in file
                       order, such as 1-100,250 (repeatable)
      --select-group NAME
                       run on the faces whose part is NAME before the run
                       ("default": those without one); repeatable, any of
                       the names. With --select, faces must match both.
                       Faces not selected keep their part names but still
                       connect the selected ones.
      --layers LIST    foreground layers, such as 1,3-4 (default: all);
                       every OBJ face is on layer 1; LWO2 layers are
                       numbered as Modeler shows them, from 1; a list
                       that holds no polygon is refused
      --weld [DIST]    before the run, present points of one layer that lie
                       within DIST of each other (at one position without
                       DIST), or are linked through a chain of such points,
                       as one point to the plug-in, as merging points in
                       Modeler first would; the file keeps every point,
                       only part names change
      --rename-all     replace the part names of all selected polygons,
                       yours too (by default only automatic names and
                       polygons without one are renamed)
      --parts          list every part name with its polygon count on
                       standard output (with several inputs, each table
                       under its file's name)
      --report FILE    write what the run found to FILE ("-": standard
                       output) for scripts: per file its exit status (and
                       message, when it failed) and part count; every part
                       with its number, name, polygons, selected polygons,
                       points, bounding box, layer, area, centroid and the
                       names its polygons carry with their counts; and the
                       part names of your own. Its "version" is 2; the
                       schema is in the manual (docs/tool.md)
      --report-format json|csv
                       the report's form (default json; csv gives a row per
                       part, and one per file that failed)
      --timings        show how long reading, the run and writing took,
                       and the peak memory after each
      --preview FILE.png
                       after the run, draw the mesh into a PNG picture, each
                       part in its own colour and polygons whose part name
                       you gave (and the run kept) in a muted colour per
                       name, with a legend of the biggest parts
      --preview DIR/   the same for every input (one or several, -j too): a
                       picture each in DIR, named after its input (a/x.obj:
                       DIR/x.png); DIR is made when missing, and an existing
                       folder needs no trailing '/'. Two inputs of one name
                       are refused before any file is read
      --preview-size WxH
                       the picture's size in pixels (default 1024x768; each
                       side 16 to 8192)
      --view front|side|top|iso
                       where the picture looks from (default iso, a
                       three-quarter view from the front, right and above)
      --up y|z         which axis of the mesh points up in the picture
                       (default y, as Modeler and most OBJ files have it;
                       z for meshes made Z up)
      --module PATH    the plug-in module to load (default: the module built
                       beside this program)
  -h, --help           show this text
      --version        show the version

The summary goes to standard error, one per input file: points, polygons,
parts found, polygons named, part names of your own kept; when two parts
get one five-digit name (part 100001 is named as part 1) it warns that
names repeat, and when points lie exactly where other points are, so that
merging them would join parts, it says so. Listings (--parts, --report -)
go to standard output, one of them at a time. Progress is shown on a
terminal when a step takes more than a moment. Errors name the file and
line (the byte offset in an LWO2 object). With several inputs a failing
file does not stop the others.

Examples:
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

Exit status (with several inputs, the highest of them):
  0  success
  1  the run failed or the output could not be written (the input is fine)
  2  bad command line, or an input that cannot be read or is not a valid
     mesh file (a malformed statement, a face index out of range, a file
     that is not text); nothing is written
  3  the plug-in module will not load
)";
}

}  // namespace tool
