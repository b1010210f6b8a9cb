/*
 * Turns the command line into an Options record in one pass over the arguments, then checks what
 * several options must agree on. Each argument is tried as a plain word, then as a switch without
 * a value, then through valueOf(), which also moves the loop's index past a value standing in an
 * argument of its own. The given array, indexed by singleValuedIndex(), carries what was seen from
 * the loop to checkAgreement(). The first problem ends the parse with false and a message, leaving
 * the record partly filled. The help text is kept by hand beside the parser, so a change to an
 * option touches both.
 */
#include "tool/Options.h"

#include <cstdint>
#include <cstring>

namespace tool {

namespace {

// Limits handed to RangeList::parse(): 4294967295 for faces and 2147483647 for layers, the
// greatest values of an unsigned and a signed 32-bit integer.
constexpr uint64_t largestFace = UINT32_MAX;
constexpr uint64_t largestLayer = INT32_MAX;

// "--name=value" or "--name value": the value of option `name` at argv[*i],
// advancing *i past it. Null when argv[*i] is not that option.
const char* valueOf(const char* name, int argc, const char* const* argv, int* i,
                    std::string* error) {
  const char* arg = argv[*i];
  const size_t length = std::strlen(name);
  // This compares a prefix only; the character after it decides below whether the whole name
  // matched.
  if (arg == nullptr || std::strncmp(arg, name, length) != 0) return nullptr;
  // "--up=z" gives "z". "--up=" gives an empty string, not null, so the option counts as present
  // and its own branch judges the empty value.
  if (arg[length] == '=') return arg + length + 1;
  // "--preview-size" tried as "--preview" stops here at the '-', so the order in which
  // parseOptions() tries the names does not matter. "-ofile" is likewise not taken as -o.
  if (arg[length] != '\0') return nullptr;
  // Null with the message set: the caller goes on through the remaining names, matches none, and
  // reports this message in its last branch in place of "unknown option".
  if (*i + 1 >= argc) {
    *error = std::string(name) + " needs a value";
    return nullptr;
  }
  // The next argument is taken whatever it looks like: "-o --parts" names an output file
  // "--parts". The caller's loop then continues after it.
  ++*i;
  return argv[*i];
}

// Options that take one value: a second one would silently replace the
// first, so it is refused. Each entry lists the option's spellings.
// --module is not among them: a wrapper script gives its default module
// first, and the user's own --module after it then counts.
struct SingleValued {
  // The second is null for an option with one spelling. The first is the one named in messages, so
  // a repeated --output is reported as -o.
  const char* names[2];
};
// The position in this table is the option's index in the given array, and both spellings of one
// option share it.
constexpr SingleValued singleValued[] = {
    {{"-o", "--output"}},  {{"--preview", nullptr}}, {{"--preview-size", nullptr}},
    {{"--view", nullptr}}, {{"--up", nullptr}},      {{"--layers", nullptr}},
};

// The index in singleValued of the option that `arg` ("--name" or
// "--name=value") gives, or -1 when it is none of them.
int singleValuedIndex(const char* arg) {
  // The name ends at '=' or at the end of the string: 6 characters for both "--view" and
  // "--view=top".
  const size_t length = std::strcspn(arg, "=");
  for (size_t k = 0; k < sizeof singleValued / sizeof singleValued[0]; ++k) {
    for (const char* name : singleValued[k].names) {
      // The equal lengths keep "--preview" from matching "--preview-size"; strncmp is needed
      // because a value may follow the name in arg.
      if (name != nullptr && std::strlen(name) == length && std::strncmp(arg, name, length) == 0) {
        return static_cast<int>(k);
      }
    }
  }
  return -1;
}

// What the options must agree on once all are read; false with `*error` set.
bool checkAgreement(const Options& options, bool inputGiven, const bool given[],
                    std::string* error) {
  if (!inputGiven) {
    *error = "no input file given";
    return false;
  }
  // An empty output means that none was given, as parseOptions() refuses an empty file name.
  if (options.inPlace && !options.output.empty()) {
    *error = "give either -o FILE or --in-place, not both";
    return false;
  }
  // The picture's settings mean nothing without the picture.
  if (options.preview.empty()) {
    // Each name listed here must also stand in singleValued: otherwise the index would be -1 and
    // the lookup below would read before the array.
    for (const char* name : {"--preview-size", "--view", "--up"}) {
      if (given[singleValuedIndex(name)]) {
        *error = std::string(name) + " needs --preview FILE.png (it sets up the picture)";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

bool parseOptions(int argc, const char* const* argv, Options* options, std::string* error) {
  // Kept apart from options->input, so that an empty argument still counts as the input file and a
  // second one is refused.
  bool inputGiven = false;
  bool optionsEnd = false;
  bool given[sizeof singleValued / sizeof singleValued[0]] = {};  // single-valued options seen
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    const char* value = nullptr;
    std::string problem;
    // A plain word is the input file; "--" ends the options.
    if (optionsEnd || arg[0] != '-' || std::strcmp(arg, "-") == 0) {
      // A lone "-" also counts as a plain word, and after "--" so does a name such as "-odd.obj".
      if (inputGiven) {
        *error = std::string("one input file only (\"") + options->input + "\" and \"" + arg +
                 "\" given)";
        return false;
      }
      options->input = arg;
      inputGiven = true;
      continue;
    }
    // An option of one value given again.
    const int single = singleValuedIndex(arg);
    // Tested before the value is read, so a repeat is refused even with the same value, and "-o a
    // --output=a" counts as a repeat too.
    if (single >= 0 && given[single]) {
      *error = std::string(singleValued[single].names[0]) + " is given twice; give it once";
      return false;
    }
    if (single >= 0) given[single] = true;
    if (std::strcmp(arg, "--") == 0) {
      // From here on every argument is a plain word, a second "--" included.
      optionsEnd = true;
    } else if (std::strcmp(arg, "-h") == 0 || std::strcmp(arg, "--help") == 0) {
      // Parsing goes on, so a bad argument after --help still makes the call fail.
      options->help = true;
    } else if (std::strcmp(arg, "--version") == 0) {
      options->version = true;
    } else if (std::strcmp(arg, "--in-place") == 0) {
      options->inPlace = true;
    } else if (std::strcmp(arg, "--parts") == 0) {
      options->parts = true;
    } else if (std::strcmp(arg, "--timings") == 0) {
      options->timings = true;
    } else if ((value = valueOf("-o", argc, argv, &i, &problem)) != nullptr ||
               (value = valueOf("--output", argc, argv, &i, &problem)) != nullptr) {
      // Reached by "--output=" or by an empty argument after -o. Refusing it here lets an empty
      // string stand for "no output" later.
      if (*value == '\0') {
        *error = "-o needs a file name";
        return false;
      }
      options->output = value;
    } else if ((value = valueOf("--preview", argc, argv, &i, &problem)) != nullptr) {
      if (*value == '\0') {
        *error = "--preview needs a file name";
        return false;
      }
      // Never empty, for the same reason as the output name; checkAgreement() relies on that to
      // tell whether a picture was asked for.
      options->preview = value;
    } else if ((value = valueOf("--preview-size", argc, argv, &i, &problem)) != nullptr) {
      // The value is checked at once, even if --preview has not come yet. Whether it came at all
      // is asked after the loop, so the options may stand in any order.
      if (!options->previewOptions.parseSize(value, &problem)) {
        *error = "--preview-size: " + problem;
        return false;
      }
    } else if ((value = valueOf("--view", argc, argv, &i, &problem)) != nullptr) {
      if (!options->previewOptions.parseView(value, &problem)) {
        *error = "--view: " + problem;
        return false;
      }
    } else if ((value = valueOf("--up", argc, argv, &i, &problem)) != nullptr) {
      if (!options->previewOptions.parseUp(value, &problem)) {
        *error = "--up: " + problem;
        return false;
      }
    } else if ((value = valueOf("--module", argc, argv, &i, &problem)) != nullptr) {
      // Each further --module overwrites the one before, so the last one counts.
      options->modulePath = value;
    } else if ((value = valueOf("--select-group", argc, argv, &i, &problem)) != nullptr) {
      // The name is kept as given, with no test for an empty or repeated one.
      options->selectGroups.emplace_back(value);
    } else if ((value = valueOf("--select", argc, argv, &i, &problem)) != nullptr) {
      // Parsed into a list of its own and appended only on success, so "--select 1-3 --select 7"
      // collects both and a malformed value adds nothing to the faces gathered before it.
      RangeList faces;
      if (!faces.parse(value, largestFace, &problem)) {
        *error = "--select: " + problem;
        return false;
      }
      // Repeated --select options add up.
      options->selectFaces.append(faces);
    } else if ((value = valueOf("--layers", argc, argv, &i, &problem)) != nullptr) {
      // Parsed straight into the options, with no list between, because a second --layers has
      // already been refused.
      if (!options->layers.parse(value, largestLayer, &problem)) {
        *error = "--layers: " + problem;
        return false;
      }
    } else {
      *error = problem.empty() ? std::string("unknown option \"") + arg + "\"" : problem;
      return false;
    }
    if (!problem.empty()) {
      *error = problem;
      return false;
    }
  }
  // Asking for the help or the version needs no input file, so the checks on agreement are
  // skipped.
  if (options->help || options->version) return true;
  return checkAgreement(*options, inputGiven, given, error);
}

// The defaults and limits quoted in the text, such as 1024x768 and 16 to 8192, are plain words
// here, not taken from the code that applies them; a change there has to be repeated in this text.
std::string usageText() {
  // In a raw string, line breaks, quotes and backslashes stand as typed. The text begins right
  // after the opening parenthesis, so no blank line comes first, and it must not contain a closing
  // parenthesis followed directly by a double quote, which would end it.
  return R"(Usage: autoparts [OPTIONS] INPUT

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
                       half-written file)
      --in-place       replace INPUT with the result (the same way)
                       Without -o or --in-place nothing is written; the
                       summary shows what the run would do.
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
                       numbered as Modeler shows them, from 1
      --parts          list every part name with its polygon count
      --timings        show how long reading, the run and writing took,
                       and the peak memory after each
      --preview FILE.png
                       after the run, draw the mesh into a PNG picture, each
                       part in its own colour and polygons whose part name
                       you gave (and the run kept) in a muted colour per
                       name, with a legend of the biggest parts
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

The summary goes to standard error: points, polygons, parts found, polygons
named, part names of your own kept; past 99,999 parts it warns that the
five-digit names repeat. Progress is shown on a terminal when a
run takes more than a moment. Errors name the file and line (the byte
offset in an LWO2 object).

Exit status:
  0  success
  1  the run failed or the output could not be written (the input is fine)
  2  bad command line, or an input that cannot be read or is not a valid
     mesh file (a malformed statement, a face index out of range, a file
     that is not text); nothing is written
  3  the plug-in module will not load
)";
}

}  // namespace tool
