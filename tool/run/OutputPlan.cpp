#include "tool/run/OutputPlan.h"

#include <cerrno>
#include <cstring>

#include "tool/files/FileStatus.h"
#include "tool/files/OutputTarget.h"
#include "tool/formats/FormatRegistry.h"

namespace tool {

namespace {

using Target = OutputPlan::Target;

// What a path names on the disk. A file that exists is known by its
// identity; one that does not exist yet by the identity of the nearest
// folder above it that does, and the rest of the path below that folder
// (its name, and the folders still to be made, such as a new --out-dir).
struct Place {
  bool known = false;     // false: not even a folder above it could be told
  FileIdentity identity;  // of the file, or of the folder; set when `known`
  std::string rest;       // the path below that folder; empty: the file exists
};

bool samePlace(const Place& a, const Place& b) {
  return a.known && b.known && a.identity == b.identity && a.rest == b.rest;
}

// One file the call reads or writes, as the checks and their messages see it.
struct Named {
  std::string shown;  // as messages name it; empty: nothing is read or written there
  std::string what;   // what it is, before `shown` in messages ("the input file"); may be empty
  Place place;        // where it is on the disk
};

// "the input file a.obj", "the preview p.png", "standard output".
std::string described(const Named& named) {
  return named.what.empty() ? named.shown : named.what + " " + named.shown;
}

// `name` in the form in which names are compared: in one letter case, as
// the system folds it, when `caseBlind`.
std::string comparedName(const std::string& name, bool caseBlind) {
  return caseBlind ? Paths::caseFolded(name) : name;
}

// `path` as the system will take it once the folders still to be made
// are: the nearest folder above it that exists, and the components below
// that folder with "." dropped and each ".." taking back the component
// before it (a folder to be made, never a link); a ".." above them all
// stays, for the system to take from that folder.
struct Planned {
  std::string folder;              // exists; "." for the working folder
  std::vector<std::string> below;  // the rest, from the folder down; empty: the folder itself

  // The folder and the rest, as the system takes a path.
  std::string path() const {
    std::string joined = folder;
    for (const std::string& component : below) joined += "/" + component;
    return joined;
  }
};

Planned plannedOf(const std::string& path) {
  Planned planned;
  std::vector<std::string> upwards;  // the components below the folder found, last first
  std::string folder = path;
  FileStatus status;
  for (;;) {
    // Separators at the end name no component: "new/" is "new".
    while (folder.size() > 1 && Paths::nameStart(folder) == folder.size()) folder.pop_back();
    const size_t start = Paths::nameStart(folder);
    upwards.push_back(folder.substr(start));
    folder = start == 0 ? "." : folder.substr(0, start);
    if (start == 0 || FileStatus::of(folder, true, &status)) break;
  }
  planned.folder = folder;
  for (auto component = upwards.rbegin(); component != upwards.rend(); ++component) {
    if (component->empty() || *component == ".") continue;
    if (*component == ".." && !planned.below.empty() && planned.below.back() != "..") {
      planned.below.pop_back();
    } else {
      planned.below.push_back(*component);
    }
  }
  return planned;
}

// Where `path` is, by one rule whether or not its folders exist yet: the
// file it names once the folders to be made are (through a `..` after
// them too), known by its identity; or, where there is none, the nearest
// folder above it that exists, by its identity, and the names below it.
Place placeOf(const std::string& path, bool caseBlind) {
  Place place;
  FileStatus status;
  std::string named = path;
  // A ".." above the folders to be made is taken from the folder found, once.
  for (int round = 0;; ++round) {
    if (FileStatus::of(named, true, &status)) {
      place.known = FileIdentity::of(named, &place.identity);
      return place;
    }
    const Planned planned = plannedOf(named);
    if (round == 0 && !planned.below.empty() && planned.below.front() == "..") {
      named = planned.path();
      continue;
    }
    if (planned.below.empty() || FileStatus::of(planned.path(), true, &status)) {
      place.known = FileIdentity::of(planned.path(), &place.identity);
      return place;
    }
    place.known = FileIdentity::of(planned.folder, &place.identity);
    for (const std::string& component : planned.below) {
      place.rest += (place.rest.empty() ? "" : "/") + component;
    }
    place.rest = comparedName(place.rest, caseBlind);
    return place;
  }
}

// The path to check and write for `path`: itself where its folder exists;
// else with the folders still to be made taken as made where that leads
// to a folder that exists (new/../a.obj is ./a.obj); else itself, a new
// file in a new folder.
std::string plannedPath(const std::string& path) {
  const size_t nameStart = Paths::nameStart(path);
  FileStatus status;
  if (nameStart == 0 || FileStatus::of(path.substr(0, nameStart), true, &status)) return path;
  const Planned planned = plannedOf(path);
  if (planned.below.empty()) return path;
  const std::string resolved = planned.path();
  const size_t start = Paths::nameStart(resolved);
  return FileStatus::of(resolved.substr(0, start), true, &status) ? resolved : path;
}

// Where the file open at `fd` is, when it is a regular file; a pipe, a
// terminal or a device is no file the call could lose.
Place placeOfStream(int fd) {
  Place place;
  FileStatus status;
  if (FileStatus::of(fd, &status) && status.regular) {
    place.known = FileIdentity::of(fd, &place.identity);
  }
  return place;
}

// Where the result of `input` goes: -o, the input itself, or --out-dir
// (where a file in a format the tool writes as OBJ gets ".obj" for its
// extension: a/x.ply: DIR/x.obj).
std::string outputOf(const Options& options, const std::string& input) {
  if (options.inPlace) return input;
  if (!options.outDir.empty()) {
    const bool slash = options.outDir.back() == '/' || options.outDir.back() == '\\';
    std::string name = input.substr(Paths::nameStart(input));
    const DocumentFormat* named = formatNamedBy(name);
    if (named != nullptr && writtenAsObj(*named)) name = name.substr(0, name.rfind('.')) + ".obj";
    return options.outDir + (slash ? "" : "/") + name;
  }
  return options.output;
}

// The name of `input` without its folders and its extension.
std::string stemOf(const std::string& input) {
  std::string name = input.substr(Paths::nameStart(input));
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name.erase(dot);
  return name;
}

// `name` in the folder `folder`, given with or without a separator at its end.
std::string inFolder(const std::string& folder, const std::string& name) {
  const bool slash = folder.back() == '/' || folder.back() == '\\';
  return folder + (slash ? "" : "/") + name;
}

// The picture of `input` in the --preview folder: its name with ".png" for
// its extension (a/x.obj: DIR/x.png).
std::string pictureOf(const std::string& folder, const std::string& input) {
  return inFolder(folder, stemOf(input)) + ".png";
}

// The folder of input `input`'s parts in the --split folder: its name
// without its extension (a/x.obj: DIR/x).
std::string splitFolderOf(const std::string& folder, const std::string& input) {
  return inFolder(folder, stemOf(input));
}

// Whether --preview names a folder: it ends in a separator, or is one.
bool previewIsFolder(const std::string& preview) {
  if (preview.empty()) return false;
  if (preview.back() == '/' || preview.back() == '\\') return true;
  FileStatus status;
  return FileStatus::of(preview, true, &status) && status.folder;
}

// Whether `path` ends in ".png", in any letter case.
bool namesPng(const std::string& path) {
  return path.size() >= 4 && comparedName(path.substr(path.size() - 4), true) == ".PNG";
}

// Every file of the call, read or written, as the checks compare them.
struct Files {
  std::vector<Named> inputs;    // in the options' order
  std::vector<Named> results;   // each input's result file; `shown` empty where none
  std::vector<Named> previews;  // the pictures, one or one per input; empty when not asked for
  Named report;                 // the same; standard output is `standardOutput`
  Named standardOutput;         // `shown` empty when the call writes nothing there
  std::vector<Named> splits;    // each input's --split folder; empty when not asked for
  bool inPlace = false;         // each result is its own input
};

Files filesOf(const Options& options, const OutputPlan::Settings& settings,
              const std::vector<Target>& outputs, const std::vector<Target>& previews,
              const std::vector<Target>& splits) {
  const bool caseBlind = settings.caseBlindNames;
  Files files;
  files.inPlace = options.inPlace;
  for (size_t k = 0; k < options.inputs.size(); ++k) {
    const std::string& input = options.inputs[k];
    if (input == "-") {
      files.inputs.push_back({"standard input", "", placeOfStream(settings.standardInput)});
    } else {
      files.inputs.push_back({input, "the input file", placeOf(input, caseBlind)});
    }
    const std::string& output = outputs[k].path;
    const bool file = !output.empty() && output != "-" && !outputs[k].failure;
    files.results.push_back(file ? Named{output, "the output file", placeOf(output, caseBlind)}
                                 : Named{});
  }
  for (const Target& preview : previews) {
    files.previews.push_back({preview.path, "the preview", placeOf(preview.path, caseBlind)});
  }
  if (!options.report.empty() && options.report != "-") {
    files.report = {options.report, "the report", placeOf(options.report, caseBlind)};
  }
  if (options.output == "-" || options.report == "-" || options.parts) {
    files.standardOutput = {"standard output", "", placeOfStream(settings.standardOutput)};
  }
  for (const Target& split : splits) {
    files.splits.push_back({split.path, "the --split folder", placeOf(split.path, caseBlind)});
  }
  return files;
}

// No two inputs' results in one file, which runs at once would write over
// each other (by --out-dir, or by --in-place with one file given twice).
std::string resultsApart(const Options& options, const Files& files) {
  for (size_t second = 1; second < files.results.size(); ++second) {
    for (size_t first = 0; first < second; ++first) {
      if (files.results[second].shown.empty() || files.results[first].shown.empty() ||
          !samePlace(files.results[first].place, files.results[second].place)) {
        continue;
      }
      return options.inputs[first] + " and " + options.inputs[second] +
             " would both be written to " + files.results[second].shown +
             "; give each file once, or run them in two calls";
    }
  }
  return {};
}

// No two inputs' pictures in one file of the --preview folder (a/x.obj and
// b/x.obj, or x.obj and x.lwo, would both be drawn to DIR/x.png).
std::string picturesApart(const Options& options, const Files& files) {
  for (size_t second = 1; second < files.previews.size(); ++second) {
    for (size_t first = 0; first < second; ++first) {
      if (!samePlace(files.previews[first].place, files.previews[second].place)) continue;
      return options.inputs[first] + " and " + options.inputs[second] + " would both be drawn to " +
             files.previews[second].shown +
             "; give each file once, or run the files of one name in two calls";
    }
  }
  return {};
}

// No result over an input other than its own under --in-place.
std::string resultsOffInputs(const Files& files) {
  for (size_t result = 0; result < files.results.size(); ++result) {
    const Named& written = files.results[result];
    for (size_t input = 0; input < files.inputs.size(); ++input) {
      if (written.shown.empty() || (files.inPlace && input == result) ||
          !samePlace(written.place, files.inputs[input].place)) {
        continue;
      }
      const bool own = input == result;
      const bool standardInput = files.inputs[input].what.empty();
      std::string advice = "give --in-place to replace it, or another output file";
      if (own && standardInput) advice = "give another output file";
      if (!own) {
        advice = "the result of " + files.inputs[result].shown +
                 " would replace it: give --out-dir another folder";
      }
      return written.shown + ": is " + described(files.inputs[input]) + "; " + advice;
    }
  }
  return {};
}

// The message for `written` meeting the first of `others` it would write
// over; empty when it meets none (or is not written).
std::string meeting(const Named& written, const std::vector<const Named*>& others,
                    const std::string& advice) {
  if (written.shown.empty()) return {};
  for (const Named* other : others) {
    if (!other->shown.empty() && samePlace(written.place, other->place)) {
      return written.shown + ": is " + described(*other) + "; " + advice;
    }
  }
  return {};
}

// The pictures, the report and standard output, each over none of the
// inputs, the results and the ones before it.
std::string othersApart(const Files& files) {
  std::vector<const Named*> before;
  for (const Named& input : files.inputs) before.push_back(&input);
  for (const Named& result : files.results) before.push_back(&result);
  struct Check {
    const Named* written;
    const char* advice;
  };
  std::vector<Check> checks;
  for (const Named& preview : files.previews) {
    checks.push_back({&preview, "give --preview a file of its own"});
  }
  checks.push_back({&files.report, "give --report a file of its own"});
  checks.push_back({&files.standardOutput, "send standard output to another file"});
  for (const Check& check : checks) {
    std::string message = meeting(*check.written, before, check.advice);
    if (!message.empty()) return message;
    before.push_back(check.written);
  }
  return {};
}

// No two inputs' parts in one folder (a/x.obj and b/x.obj would both be
// split into DIR/x).
std::string splitsApart(const Options& options, const Files& files) {
  for (size_t second = 1; second < files.splits.size(); ++second) {
    for (size_t first = 0; first < second; ++first) {
      if (!samePlace(files.splits[first].place, files.splits[second].place)) continue;
      return options.inputs[first] + " and " + options.inputs[second] +
             " would both be split into " + files.splits[second].shown +
             "; give each file once, or run the files of one name in two calls";
    }
  }
  return {};
}

// No file the call reads or writes is a --split folder or stands in one,
// where a part's file could take its name.
std::string splitsClear(const Options& options, const Files& files, bool caseBlind) {
  std::vector<const Named*> others;
  for (const Named& input : files.inputs) others.push_back(&input);
  for (const Named& result : files.results) others.push_back(&result);
  for (const Named& preview : files.previews) others.push_back(&preview);
  others.push_back(&files.report);
  for (const Named* other : others) {
    // Standard input has no folder; a file not written has no name.
    if (other->shown.empty() || other->what.empty()) continue;
    const size_t nameStart = Paths::nameStart(other->shown);
    const Place folder =
        placeOf(nameStart == 0 ? "." : other->shown.substr(0, nameStart), caseBlind);
    for (size_t k = 0; k < files.splits.size(); ++k) {
      const Named& split = files.splits[k];
      const bool is = samePlace(other->place, split.place);
      if (!is && !samePlace(folder, split.place)) continue;
      return other->shown + (is ? ": is " : ": is in ") + split.shown +
             ", the folder --split writes the parts of " + options.inputs[k] +
             " to; give --split another folder";
    }
  }
  return {};
}

// A file the call will write, as OutputTarget finds it at its planned
// path; in a folder still to be made (`inNewFolder`, and no folder that
// exists after a `..`) it is a new file, which that folder takes.
Target targetOf(const std::string& path, bool inNewFolder) {
  Target target;
  target.path = path;
  const std::string planned = plannedPath(path);
  const size_t nameStart = Paths::nameStart(planned);
  FileStatus folder;
  target.file = planned;
  if (inNewFolder && nameStart > 0 &&
      !FileStatus::of(planned.substr(0, nameStart), true, &folder)) {
    return target;
  }
  Outcome<std::string> checked = OutputTarget::check(planned);
  if (checked) {
    target.file = std::move(checked).value();
  } else {
    target.failure = std::move(checked).failure();
  }
  return target;
}

// The result of every input, as a path: none, "-", a file to check, or
// one that cannot be (standard input under --in-place).
std::vector<Target> resultPaths(const Options& options) {
  std::vector<Target> outputs;
  for (const std::string& input : options.inputs) {
    Target target;
    target.path = target.file = outputOf(options, input);
    if (options.inPlace && input == "-") {
      target.failure =
          Failure::ofInput("--in-place replaces an input file; standard input is none (give -o)");
    }
    outputs.push_back(target);
  }
  return outputs;
}

// The picture's target: a PNG name, and a file that may be written.
Target previewTarget(const std::string& path, bool inNewFolder) {
  if (!namesPng(path)) {
    Target target;
    target.path = path;
    target.failure =
        Failure::ofInput(path + ": the preview is a PNG picture; give a file name ending in .png");
    return target;
  }
  return targetOf(path, inNewFolder);
}

// The pictures --preview asks for, as paths: none, one file, or one per
// input in a folder; a failure ends the call.
Outcome<std::vector<Target>> previewPaths(const Options& options) {
  std::vector<Target> previews;
  if (options.preview.empty()) return previews;
  if (!previewIsFolder(options.preview)) {
    if (options.inputs.size() > 1) {
      return Failure::ofInput(
          "--preview draws one picture; give it with one input file, or give a folder "
          "(--preview DIR/) for a picture per file");
    }
    previews.emplace_back();
    previews.back().path = previews.back().file = options.preview;
    return previews;
  }
  for (const std::string& input : options.inputs) {
    if (input == "-") {
      return Failure::ofInput("--preview " + options.preview +
                              " names each picture after its input; standard input has none "
                              "(give --preview FILE.png)");
    }
    previews.emplace_back();
    previews.back().path = previews.back().file = pictureOf(options.preview, input);
  }
  return previews;
}

// The folders --split writes each input's parts to, as paths: none, or one
// per input; a failure ends the call.
Outcome<std::vector<Target>> splitPaths(const Options& options) {
  std::vector<Target> splits;
  if (options.split.empty()) return splits;
  FileStatus status;
  if (FileStatus::of(options.split, true, &status) && !status.folder) {
    return Failure::ofInput("--split " + options.split + ": is " +
                            FileStatus::kindOf(options.split) + ", not a folder");
  }
  for (const std::string& input : options.inputs) {
    if (input == "-") {
      return Failure::ofInput("--split " + options.split +
                              " names each input's folder of parts after it; standard input has "
                              "none (give the file's name)");
    }
    Target split;
    split.path = split.file = splitFolderOf(options.split, input);
    // An existing one must be a folder the user may write in.
    if (FileStatus::of(split.path, true, &status)) {
      if (!status.folder) {
        split.failure = Failure::ofInput("--split " + options.split + ": " + split.path + " is " +
                                         FileStatus::kindOf(split.path) +
                                         ", not a folder for the parts of " + input);
      } else if (!Paths::writable(split.path)) {
        split.failure = Failure::ofRun("--split " + options.split + ": " + split.path +
                                       ": cannot write in the folder: " + std::strerror(errno));
      }
    }
    splits.push_back(split);
  }
  return splits;
}

// The identities of the files that exist among `files` (inputs, results,
// pictures, the report, standard input and output when they are files).
std::vector<FileIdentity> guardedOf(const Files& files) {
  std::vector<const Named*> all;
  for (const Named& input : files.inputs) all.push_back(&input);
  for (const Named& result : files.results) all.push_back(&result);
  for (const Named& preview : files.previews) all.push_back(&preview);
  all.push_back(&files.report);
  all.push_back(&files.standardOutput);
  std::vector<FileIdentity> guarded;
  for (const Named* named : all) {
    if (!named->shown.empty() && named->place.known && named->place.rest.empty()) {
      guarded.push_back(named->place.identity);
    }
  }
  return guarded;
}

// Why the folder `path` (missing) cannot be made: a component of it is a
// symbolic link that leads nowhere (the system would find the name taken);
// empty when none is.
std::string brokenLinkOnTheWay(const std::string& path) {
  std::string component = path;
  FileStatus status;
  for (;;) {
    while (component.size() > 1 && Paths::nameStart(component) == component.size()) {
      component.pop_back();
    }
    if (FileStatus::of(component, true, &status)) return {};
    const bool loop = errno == ELOOP;
    if (FileStatus::of(component, false, &status) && status.link) {
      return component +
             (loop ? " is a symbolic link in a loop (following it leads back to a link already "
                     "passed)"
                   : " is a symbolic link to a folder that does not exist") +
             ": make the folder it names first, or give another";
    }
    const size_t start = Paths::nameStart(component);
    if (start == 0) return {};
    component.erase(start);
  }
}

// Gives each target the identities of the inputs it must not replace (an
// --in-place result checks instead that it is still its own input, read).
void keepInputsOff(const Files& files, const std::vector<Target*>& targets) {
  std::vector<FileIdentity> inputs;
  for (const Named& input : files.inputs) {
    if (input.place.known && input.place.rest.empty()) inputs.push_back(input.place.identity);
  }
  for (Target* target : targets) target->keepOff = inputs;
}

// The pictures and the report end the call when one cannot be written,
// and so do the folders of parts when one cannot take them: the first one's failure.
Outcome<void> wholesUsable(const Target& report, const std::vector<Target>& previews,
                           const std::vector<Target>& splits) {
  std::vector<const Target*> wholes;
  for (const Target& preview : previews) wholes.push_back(&preview);
  wholes.push_back(&report);
  for (const Target& split : splits) wholes.push_back(&split);
  for (const Target* whole : wholes) {
    if (whole->failure) return *whole->failure;
  }
  return {};
}

// Two of the call's files that meet refuse the whole call.
Outcome<void> filesApart(const Options& options, const Files& files, bool caseBlind) {
  for (const std::string& message :
       {resultsApart(options, files), picturesApart(options, files), resultsOffInputs(files),
        othersApart(files), splitsApart(options, files), splitsClear(options, files, caseBlind)}) {
    if (!message.empty()) return Failure::ofInput(message);
  }
  return {};
}

}  // namespace

Outcome<OutputPlan> OutputPlan::make(const Options& options, const Settings& settings) {
  OutputPlan plan;
  Outcome<NewFolders> folders = plan.planFolders(options);
  if (!folders) return std::move(folders).failure();
  // Which files meet, before any is looked at as a target.
  plan.outputs_ = resultPaths(options);
  Outcome<std::vector<Target>> previews = previewPaths(options);
  if (!previews) return std::move(previews).failure();
  plan.previews_ = std::move(*previews);
  Outcome<std::vector<Target>> splits = splitPaths(options);
  if (!splits) return std::move(splits).failure();
  plan.splits_ = std::move(*splits);
  const Files files = filesOf(options, settings, plan.outputs_, plan.previews_, plan.splits_);
  plan.guarded_ = guardedOf(files);
  Outcome<void> apart = filesApart(options, files, settings.caseBlindNames);
  if (!apart) return std::move(apart).failure();
  plan.checkTargets(options, *folders, settings.caseBlindNames);
  // No rename onto an input: each target knows the inputs' identities.
  keepInputsOff(files, plan.files());
  plan.openFolders();
  Outcome<void> usable = wholesUsable(plan.report_, plan.previews_, plan.splits_);
  if (!usable) return std::move(usable).failure();
  return plan;
}

Outcome<OutputPlan::NewFolders> OutputPlan::planFolders(const Options& options) {
  // A missing --out-dir is made once the plan is made (its files are new files then).
  NewFolders folders;
  FileStatus folder;
  folders.outDir = !options.outDir.empty() && !FileStatus::of(options.outDir, true, &folder);
  if (!options.outDir.empty() && !folders.outDir && !folder.folder) {
    return Failure::ofInput("--out-dir " + options.outDir + ": is " +
                            FileStatus::kindOf(options.outDir) + ", not a folder");
  }
  // A missing --preview folder is made with it.
  FileStatus previewFolder;
  folders.preview =
      previewIsFolder(options.preview) && !FileStatus::of(options.preview, true, &previewFolder);
  foldersToMake_.clear();
  if (folders.outDir) foldersToMake_.push_back({"--out-dir", options.outDir});
  if (folders.preview) foldersToMake_.push_back({"--preview", options.preview});
  // A missing --split folder too.
  FileStatus splitFolder;
  if (!options.split.empty() && !FileStatus::of(options.split, true, &splitFolder)) {
    foldersToMake_.push_back({"--split", options.split});
  }
  for (const Folder& made : foldersToMake_) {
    const std::string broken = brokenLinkOnTheWay(made.path);
    if (!broken.empty()) return Failure::ofInput(made.option + " " + made.path + ": " + broken);
  }
  return folders;
}

void OutputPlan::checkTargets(const Options& options, const NewFolders& folders, bool caseBlind) {
  // Each target on its own: a result's problem is its input's alone.
  for (Target& output : outputs_) {
    if (!output.path.empty() && output.path != "-" && !output.failure) {
      output = targetOf(output.path, folders.outDir);
    }
  }
  const auto inFolderToMake = [&](const std::string& path) {
    const size_t nameStart = Paths::nameStart(path);
    return folders.outDir &&
           samePlace(placeOf(nameStart == 0 ? "." : path.substr(0, nameStart), caseBlind),
                     placeOf(options.outDir, caseBlind));
  };
  for (Target& preview : previews_) {
    preview = previewTarget(preview.path, folders.preview || inFolderToMake(preview.path));
  }
  report_ = Target();
  if (options.report == "-") report_.path = report_.file = "-";
  if (!options.report.empty() && options.report != "-") {
    report_ = targetOf(options.report, inFolderToMake(options.report));
  }
}

std::vector<OutputPlan::Target*> OutputPlan::files() {
  std::vector<Target*> targets;
  const auto isFile = [](const Target& target) {
    return !target.path.empty() && target.path != "-" && !target.failure;
  };
  for (Target& output : outputs_) {
    if (isFile(output)) targets.push_back(&output);
  }
  for (Target& preview : previews_) {
    if (isFile(preview)) targets.push_back(&preview);
  }
  if (isFile(report_)) targets.push_back(&report_);
  return targets;
}

void OutputPlan::openFolders() {
  for (Target* target : files()) {
    if (target->folder != nullptr) continue;
    // A folder still to be made is opened once it is.
    const size_t nameStart = Paths::nameStart(target->file);
    const std::string folder = nameStart == 0 ? "." : target->file.substr(0, nameStart);
    FileStatus status;
    if (!FileStatus::of(folder, true, &status)) continue;
    target->folder = OutputFolder::open(folder);
    if (target->folder == nullptr) {
      target->failure =
          Failure::ofRun(target->path + ": cannot open its folder: " + std::strerror(errno));
    }
  }
  // An input's folder of parts that is there is held itself; one that is
  // not yet is made and opened by the run that writes the parts.
  for (Target& split : splits_) {
    FileStatus status;
    if (split.folder != nullptr || split.failure || !FileStatus::of(split.file, true, &status)) {
      continue;
    }
    split.folder = OutputFolder::open(split.file);
    if (split.folder == nullptr) {
      split.failure = Failure::ofRun("--split: " + split.path +
                                     ": cannot open the folder: " + std::strerror(errno));
    }
  }
}

Outcome<void> OutputPlan::makeFolders() {
  for (const Folder& folder : foldersToMake_) {
    const Outcome<void> made = Paths::makeFolders(folder.path);
    if (!made) {
      return Failure::ofRun(folder.option + " " + folder.path +
                            ": cannot create the folder: " + made.failure().message);
    }
  }
  // The report's, the pictures' and the parts' folders end the call; a result's its input's run.
  openFolders();
  return wholesUsable(report_, previews_, splits_);
}

}  // namespace tool
