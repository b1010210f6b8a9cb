// OutputPlan: every file a call of the tool will write, decided from the
// options before any file is read.
//
// A call writes each input's result (-o FILE, --in-place, --out-dir DIR),
// the report, the preview (one file, or with --preview DIR/ a picture per
// input named after it, DIR/x.png for a/x.obj), each input's parts (with
// --split DIR, a file per part in a folder named after the input, DIR/x/
// for a/x.obj) and standard output (-o -, --report -, --parts).
// Each of them is matched against every input and against the others by
// what it names on the disk, not by its spelling: through symbolic links
// and `..`, and on Windows in any letter case. A file that exists is known
// by its identity (FileIdentity); a target that does not exist yet
// by its folder's identity and its name. Standard output and standard input
// count when they are regular files, so that `-o - >> in.obj` is caught as
// cat catches it. Two that meet refuse the whole call, exit status 2, with
// a message naming both, before anything is read or written:
//   - a result written over an input (other than its own, by --in-place),
//     or two results written to one file;
//   - two inputs' pictures in one file (a/x.obj and b/x.obj);
//   - the report or a picture written over an input, a result or each
//     other;
//   - standard output that is an input or one of the files written;
//   - two inputs' parts in one folder (a/x.obj and b/x.obj), or a file the
//     call reads or writes that is such a folder or stands in one, where a
//     part's file could take its name.
// The parts' own names come from the run; each is checked when they are
// known, against the files planned here too (guarded()).
// Then each target is checked as a file to write (OutputTarget): the
// report's and the pictures' problems end the call; a result's ends only
// its input's run, before any work on it, so that the other inputs run.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tool/cli/Options.h"
#include "tool/files/Failure.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/OutputFolder.h"
#include "tool/files/Paths.h"

namespace tool {

class OutputPlan {
 public:
  // What the plan compares the named files with, and how.
  struct Settings {
    int standardInput = 0;   // the descriptor an input "-" is read from
    int standardOutput = 1;  // the descriptor -o -, --report - and --parts write
    // Whether names of files that do not exist yet are compared without
    // letter case (the system's own rule, Paths::caseFolded).
    bool caseBlindNames = Paths::namesIgnoreCase();
  };

  // A folder the call makes, with the folders above it, once the plan is made.
  struct Folder {
    std::string option;  // the option that names it, for messages ("--out-dir")
    std::string path;    // as given
  };

  // One file the call writes.
  struct Target {
    std::string path;  // as given or as --out-dir makes it; "-": standard output; empty: none
    std::string file;  // what to write: `path`, or the file the link `path` names
    // Set when the target cannot be written: the status and the message
    // (naming `path`) that end its run or the call.
    std::optional<Failure> failure;
    // The folder of `file`, held open from the plan (for a folder the call
    // makes, from makeFolders()); null for standard output, no file, or a
    // target that cannot be written.
    std::shared_ptr<const OutputFolder> folder;
    // The inputs a rename onto `file` must never replace (every input but
    // its own under --in-place): their identities as the plan found them.
    std::vector<FileIdentity> keepOff;
  };

  // The plan of `options`, which parseOptions accepted; a failure ends the
  // call, nothing to be read or written.
  static Outcome<OutputPlan> make(const Options& options, const Settings& settings);
  static Outcome<OutputPlan> make(const Options& options) { return make(options, Settings()); }

  // Where the result of input `index` (in the options' order) goes: its
  // path empty when nothing is written; its failure set when that input's
  // run must end before any work.
  const Target& output(size_t index) const { return outputs_.at(index); }
  // The report (--report): path empty when not asked for.
  const Target& report() const { return report_; }
  // The picture of input `index` (--preview): path empty when not asked for.
  const Target& preview(size_t index) const {
    static const Target none;
    return previews_.empty() ? none : previews_.at(index);
  }
  // The folder of input `index`'s parts (--split): path empty when not asked
  // for; `folder` holds it open when it is there, else the run that writes
  // the parts makes it.
  const Target& split(size_t index) const {
    static const Target none;
    return splits_.empty() ? none : splits_.at(index);
  }
  // The identities of the files of the call that exist as the plan is made
  // (the inputs, the targets, standard input and output when they are
  // files): a part's file that turns out to be one of them is refused.
  const std::vector<FileIdentity>& guarded() const { return guarded_; }
  // The folders that do not exist yet, to be made before any file is written.
  const std::vector<Folder>& foldersToMake() const { return foldersToMake_; }
  // Makes those folders, and the folders above them, when missing, and
  // opens the folders of the targets in them: after every check of the
  // call, before any file is written. A failure (status 1, naming the
  // option and the folder) ends the call; so does a report, picture or
  // folder of parts whose folder cannot be opened.
  Outcome<void> makeFolders();

 private:
  // The folders of the options the call makes, for the targets in them.
  struct NewFolders {
    bool outDir = false;   // --out-dir is missing
    bool preview = false;  // --preview DIR/ is missing
  };

  std::vector<Target> outputs_;        // one per input, in the options' order
  Target report_;                      // writable once the plan is made, when asked for
  std::vector<Target> previews_;       // none, or one per input; each writable once made
  std::vector<Target> splits_;         // none, or one folder per input; each usable once made
  std::vector<FileIdentity> guarded_;  // the call's files that exist
  std::vector<Folder> foldersToMake_;  // missing --out-dir, --preview and --split folders

  // make()'s steps: the folders to make, refused where a link on their way
  // leads nowhere; then each result, picture and the report as a file to write.
  Outcome<NewFolders> planFolders(const Options& options);
  void checkTargets(const Options& options, const NewFolders& folders, bool caseBlind);
  // Every target of the plan that is a file to write.
  std::vector<Target*> files();
  // Opens the folder of each file to write whose folder is there and not
  // yet open; a folder that cannot be opened fails its target (its failure
  // set, naming it).
  void openFolders();
};

}  // namespace tool
