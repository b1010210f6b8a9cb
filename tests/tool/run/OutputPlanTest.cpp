// The plan of what a call writes, made over a folder of its own: files that
// are one file on the disk whatever their spelling are refused, each target
// is checked as a file to write, and a result's problem stays its input's.
#include "tool/run/OutputPlan.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/CommandLine.h"
#include "tests/support/WorkingFolder.h"
#include "tool/files/FileIdentity.h"
#include "tool/files/FileStatus.h"
#include "tool/files/Paths.h"

namespace tool {

namespace {

namespace fs = std::filesystem;

// The folder each case runs in, as the tool runs in the user's:
//
//   a.obj  b.obj  r.json  sub/  od/  x/A.obj  y/a.obj
//   lnk.obj -> a.obj   linked -> sub   ol/a.obj -> ../b.obj   (links where the system makes them)
class OutputPlanFolder : public testing::Test {
 protected:
  void SetUp() override {
    folder_.emplace("autoparts-plan");
    for (const char* folder : {"sub", "od", "x", "y", "ol"}) fs::create_directories(folder);
    for (const char* file : {"a.obj", "b.obj", "r.json", "x/A.obj", "y/a.obj"}) {
      std::ofstream(file) << "v 0 0 0\n";
    }
    std::error_code failed;
    fs::create_symlink("a.obj", "lnk.obj", failed);
    if (!failed) fs::create_directory_symlink("sub", "linked", failed);
    if (!failed) fs::create_symlink("../b.obj", "ol/a.obj", failed);
    links_ = !failed;
  }
  void TearDown() override { folder_.reset(); }

  // The options of the command line `line` (words apart by blanks).
  static Options optionsOf(const std::string& line) {
    const testsupport::CommandLine words(line);
    Outcome<Options> parsed = parseOptions(words.argc(), words.argv());
    EXPECT_TRUE(parsed.ok()) << parsed.failure().message;
    return parsed ? std::move(*parsed) : Options();
  }

  // The plan of `options` with `settings`, into `*plan`: the status of
  // make()'s failure with `*error` its message, or exitSuccess.
  static int make(const Options& options, const OutputPlan::Settings& settings, OutputPlan* plan,
                  std::string* error) {
    Outcome<OutputPlan> made = OutputPlan::make(options, settings);
    if (!made) {
      *error = made.failure().message;
      return made.failure().status;
    }
    *plan = std::move(*made);
    return exitSuccess;
  }
  static int make(const Options& options, OutputPlan* plan, std::string* error) {
    return make(options, OutputPlan::Settings(), plan, error);
  }
  // The same for the plan's folders.
  static int makeFolders(OutputPlan& plan, std::string* error) {
    const Outcome<void> made = plan.makeFolders();
    if (made) return exitSuccess;
    *error = made.failure().message;
    return made.failure().status;
  }
  // A target's status (exitSuccess when it can be written) and message.
  static int statusOf(const OutputPlan::Target& target) {
    return target.failure ? target.failure->status : int{exitSuccess};
  }
  static std::string errorOf(const OutputPlan::Target& target) {
    return target.failure ? target.failure->message : std::string();
  }

  // A descriptor open on `file` as a redirection would open it; -1 for none.
  static int opened(const char* file, int flags) {
    return file == nullptr ? -1 : ::open(file, flags);
  }

  std::optional<testsupport::WorkingFolder> folder_;  // this case's own, entered while it runs
  bool links_ = false;                                // the system made the symbolic links
};

struct RefusalCase {
  const char* name;
  const char* line;              // the command line
  const char* message;           // what the refusal says, whole
  bool links = false;            // the case needs the symbolic links
  const char* input = nullptr;   // the file standard input reads; null: none
  const char* output = nullptr;  // the file standard output appends to; null: none
  bool caseBlind = false;        // names of files not made yet compared without case
};

// Two of the call's files that are one: exit status 2, naming both.
const RefusalCase refusalCases[] = {
    {"ResultIsItsInput", "a.obj -o ./a.obj",
     "./a.obj: is the input file a.obj; give --in-place to replace it, or another output file"},
    {"ResultThroughDotDot", "a.obj -o sub/../a.obj",
     "sub/../a.obj: is the input file a.obj; give --in-place to replace it, or another output "
     "file"},
    {"ResultsOfOneName", "a.obj y/a.obj --out-dir od",
     "a.obj and y/a.obj would both be written to od/a.obj; give each file once, or run them in "
     "two calls"},
    {"OneInputTwiceInPlace", "a.obj ./a.obj --in-place",
     "a.obj and ./a.obj would both be written to ./a.obj; give each file once, or run them in two "
     "calls"},
    {"ResultIntoTheInputsFolder", "a.obj --out-dir sub/..",
     "sub/../a.obj: is the input file a.obj; give --in-place to replace it, or another output "
     "file"},
    // A folder still to be made: its results are told apart by the names below it.
    {"ResultsOfOneNameInAFolderToBeMade", "a.obj y/a.obj --out-dir new/er",
     "a.obj and y/a.obj would both be written to new/er/a.obj; give each file once, or run them "
     "in two calls"},
    {"ReportOverAResultInAFolderToBeMade", "a.obj --out-dir new --report new/./x/../a.obj",
     "new/./x/../a.obj: is the output file new/a.obj; give --report a file of its own"},
    // A `..` after folders still to be made leads where it will once they
    // are: one rule for every target, whether or not its folder exists.
    {"ResultBackOutOfAFolderToBeMade", "a.obj --out-dir new/..",
     "new/../a.obj: is the input file a.obj; give --in-place to replace it, or another output "
     "file"},
    {"ResultBackOutOfTwoFoldersToBeMade", "a.obj --out-dir new/sub/../../",
     "new/sub/../../a.obj: is the input file a.obj; give --in-place to replace it, or another "
     "output file"},
    {"ResultAboveTheFolderOfAFolderToBeMade", "a.obj --out-dir sub/new/../..",
     "sub/new/../../a.obj: is the input file a.obj; give --in-place to replace it, or another "
     "output file"},
    {"PictureOverItsInputBackOutOfAFolderToBeMade", "sub/a.png --preview sub/new/../",
     "sub/new/../a.png: is the input file sub/a.png; give --preview a file of its own"},
    {"ReportOverAPictureBackOutOfAFolderToBeMade", "a.obj --preview new/../ --report a.png",
     "a.png: is the preview new/../a.png; give --report a file of its own"},
    {"ResultThroughAFolderLinkAndAFolderToBeMade", "a.obj -o linked/new/../../a.obj",
     "linked/new/../../a.obj: is the input file a.obj; give --in-place to replace it, or another "
     "output file",
     true},
    // Pictures in a --preview folder, named after their inputs.
    {"PicturesOfOneName", "a.obj y/a.obj --preview pics/",
     "a.obj and y/a.obj would both be drawn to pics/a.png; give each file once, or run the files "
     "of one name in two calls"},
    {"PicturesOfOneNameInAFolderThatIs", "a.obj y/a.obj -j 2 --preview sub",
     "a.obj and y/a.obj would both be drawn to sub/a.png; give each file once, or run the files "
     "of one name in two calls"},
    {"PicturesOfOneNameAndTwoFormats", "b.obj sub/b.lwo --preview od",
     "b.obj and sub/b.lwo would both be drawn to od/b.png; give each file once, or run the files "
     "of one name in two calls"},
    {"PictureOverItsInput", "sub/a.png --preview sub/",
     "sub/a.png: is the input file sub/a.png; give --preview a file of its own"},
    {"ReportOverAPicture", "a.obj b.obj --preview od --report od/b.png",
     "od/b.png: is the preview od/b.png; give --report a file of its own"},
    {"ReportOverTheInput", "a.obj --report a.obj",
     "a.obj: is the input file a.obj; give --report a file of its own"},
    {"ReportOverTheInputReplacedInPlace", "--in-place a.obj --report sub/../a.obj",
     "sub/../a.obj: is the input file a.obj; give --report a file of its own"},
    {"ReportOverAResultNotMadeYet", "a.obj -o out.obj --report ./out.obj",
     "./out.obj: is the output file out.obj; give --report a file of its own"},
    {"ReportOverAResultInTheFolder", "a.obj b.obj --out-dir od --report sub/../od/b.obj",
     "sub/../od/b.obj: is the output file od/b.obj; give --report a file of its own"},
    {"PreviewOverTheInput", "a.obj --preview a.obj",
     "a.obj: is the input file a.obj; give --preview a file of its own"},
    {"PreviewOverTheResult", "a.obj -o o.obj --preview o.obj",
     "o.obj: is the output file o.obj; give --preview a file of its own"},
    {"ReportOverThePreview", "a.obj --preview p.png --report ./p.png",
     "./p.png: is the preview p.png; give --report a file of its own"},
    {"ReportThroughALink", "a.obj --report lnk.obj",
     "lnk.obj: is the input file a.obj; give --report a file of its own", true},
    {"ResultThroughALinkOverAnotherInput", "a.obj b.obj --out-dir ol",
     "ol/a.obj: is the input file b.obj; the result of a.obj would replace it: give --out-dir "
     "another folder",
     true},
    // `..` after a link goes up from where the link leads, as the system takes it.
    {"ResultThroughAFolderLinkAndDotDot", "a.obj -o linked/../a.obj",
     "linked/../a.obj: is the input file a.obj; give --in-place to replace it, or another output "
     "file",
     true},
    {"ListingIntoTheInput", "a.obj --parts",
     "standard output: is the input file a.obj; send standard output to another file", false,
     nullptr, "a.obj"},
    {"ResultToStandardOutputOnTheInput", "b.obj a.obj --in-place --report -",
     "standard output: is the input file a.obj; send standard output to another file", false,
     nullptr, "a.obj"},
    {"ListingIntoTheReport", "a.obj --parts --report r.json",
     "standard output: is the report r.json; send standard output to another file", false, nullptr,
     "r.json"},
    {"StandardOutputIsStandardInput", "- -o -",
     "standard output: is standard input; send standard output to another file", false, "a.obj",
     "a.obj"},
    {"ResultOverStandardInput", "- -o a.obj", "a.obj: is standard input; give another output file",
     false, "a.obj"},
    // Each input's folder of parts, named after it.
    {"PartsOfOneNameInOneFolder", "a.obj y/a.obj --split parts",
     "a.obj and y/a.obj would both be split into parts/a; give each file once, or run the files "
     "of one name in two calls"},
    {"PartsOfTwoFormatsInOneFolder", "sub/x.obj sub/x.lwo --split parts/",
     "sub/x.obj and sub/x.lwo would both be split into parts/x; give each file once, or run the "
     "files of one name in two calls"},
    {"ReportAmongTheParts", "a.obj --split parts --report parts/a/r.json",
     "parts/a/r.json: is in parts/a, the folder --split writes the parts of a.obj to; give "
     "--split another folder"},
    {"ResultAmongThePartsThroughDotDot", "a.obj --split . -o sub/../a/out.obj",
     "sub/../a/out.obj: is in ./a, the folder --split writes the parts of a.obj to; give --split "
     "another folder"},
    {"InputAmongTheParts", "x.obj x/A.obj --split .",
     "x/A.obj: is in ./x, the folder --split writes the parts of x.obj to; give --split another "
     "folder"},
    {"ResultIsAFolderOfParts", "a.obj --split od -o od/a",
     "od/a: is od/a, the folder --split writes the parts of a.obj to; give --split another "
     "folder"},
    {"SplitIntoAFile", "a.obj --split r.json", "--split r.json: is a regular file, not a folder"},
    {"SplitOfStandardInput", "- --split parts",
     "--split parts names each input's folder of parts after it; standard input has none (give "
     "the file's name)",
     false, "a.obj"},
    // Names that differ in case only, where the system takes them as one.
    {"PartsOfOneNameInAnyCase", "x/A.obj y/a.obj --split parts",
     "x/A.obj and y/a.obj would both be split into parts/a; give each file once, or run the files "
     "of one name in two calls",
     false, nullptr, nullptr, true},
    {"ResultsOfOneNameInAnyCase", "x/A.obj y/a.obj --out-dir od",
     "x/A.obj and y/a.obj would both be written to od/a.obj; give each file once, or run them in "
     "two calls",
     false, nullptr, nullptr, true},
    {"ReportOverAResultInAnyCase", "a.obj -o OUT.obj --report out.obj",
     "out.obj: is the output file OUT.obj; give --report a file of its own", false, nullptr,
     nullptr, true},
};

TEST_F(OutputPlanFolder, FilesThatAreOneFileRefuseTheCall) {
  for (const RefusalCase& c : refusalCases) {
    SCOPED_TRACE(c.name);
    if (c.links && !links_) continue;
    OutputPlan::Settings settings;
    settings.standardInput = opened(c.input, O_RDONLY);
    settings.standardOutput = opened(c.output, O_WRONLY | O_APPEND);
    settings.caseBlindNames = c.caseBlind;
    OutputPlan plan;
    std::string error;
    EXPECT_EQ(make(optionsOf(c.line), settings, &plan, &error), exitBadInput);
    EXPECT_EQ(error, c.message);
    for (const int fd : {settings.standardInput, settings.standardOutput}) {
      if (fd >= 0) ::close(fd);
    }
  }
}

// Files of one spelling apart, and standard output that the call does not
// write to or that is no input: a plan, each target the file to write.
TEST_F(OutputPlanFolder, FilesApartArePlanned) {
  struct Case {
    const char* name;
    const char* line;
    const char* output;              // the file standard output appends to; null: none
    std::vector<std::string> files;  // each input's file to write
  };
  const Case cases[] = {
      {"ResultReportAndPreview",
       "a.obj -o out.obj --report r2.json --preview p.png",
       nullptr,
       {"out.obj"}},
      {"ResultsInAFolder",
       "a.obj b.obj x/A.obj --out-dir od",
       nullptr,
       {"od/a.obj", "od/b.obj", "od/A.obj"}},
      {"InPlace", "a.obj b.obj --in-place --report r.json", nullptr, {"a.obj", "b.obj"}},
      // The letter case tells names apart where the system does.
      {"ResultsOfNamesInTwoCases",
       "x/A.obj y/a.obj --out-dir od",
       nullptr,
       {"od/A.obj", "od/a.obj"}},
      {"StandardOutputOnTheInputUnwritten", "a.obj -o out.obj", "a.obj", {"out.obj"}},
      {"StandardOutputOnAnotherFile", "a.obj -o -", "r.json", {"-"}},
      {"NothingWritten", "a.obj b.obj", nullptr, {"", ""}},
      // Made once the plan is made: its results are new files, not checked as targets yet.
      {"ResultsInAFolderToBeMade",
       "a.obj b.obj --out-dir new/er/",
       nullptr,
       {"new/er/a.obj", "new/er/b.obj"}},
      {"ReportAndPreviewInTheFolderToBeMade",
       "a.obj --out-dir new --report new/r.json --preview ./new/p.png",
       nullptr,
       {"new/a.obj"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputPlan::Settings settings;
    settings.caseBlindNames = false;
    settings.standardOutput = opened(c.output, O_WRONLY | O_APPEND);
    OutputPlan plan;
    std::string error;
    EXPECT_EQ(make(optionsOf(c.line), settings, &plan, &error), exitSuccess) << error;
    EXPECT_EQ(statusOf(plan.report()), exitSuccess) << errorOf(plan.report());
    EXPECT_EQ(statusOf(plan.preview(0)), exitSuccess) << errorOf(plan.preview(0));
    for (size_t k = 0; k < c.files.size(); ++k) {
      EXPECT_EQ(plan.output(k).file, c.files[k]);
      EXPECT_EQ(statusOf(plan.output(k)), exitSuccess) << errorOf(plan.output(k));
    }
    if (settings.standardOutput >= 0) ::close(settings.standardOutput);
  }
}

// --preview with a folder (ending in a separator, or one that is): a
// picture per input, named after it with ".png" for its extension; a
// folder that is not yet is made once the plan is made, --out-dir's too.
TEST_F(OutputPlanFolder, PicturesInAFolderArePlanned) {
  struct Case {
    const char* name;
    const char* line;
    std::vector<std::string> pictures;  // each input's picture
    std::vector<std::string> folders;   // the folders to make, as given
  };
  const Case cases[] = {
      {"OneFile", "a.obj --preview p.png", {"p.png"}, {}},
      {"AFolderThatIs",
       "a.obj x/b.obj r.json --preview sub",
       {"sub/a.png", "sub/b.png", "sub/r.png"},
       {}},
      {"OneInputInAFolder", "a.obj --preview sub/", {"sub/a.png"}, {}},
      {"AFolderToBeMade",
       "a.obj b.obj -j 2 --preview new/pics/",
       {"new/pics/a.png", "new/pics/b.png"},
       {"new/pics/"}},
      {"InTheOutputFolderToBeMade",
       "a.obj b.obj --out-dir new --preview new/",
       {"new/a.png", "new/b.png"},
       {"new", "new/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputPlan plan;
    std::string error;
    ASSERT_EQ(make(optionsOf(c.line), &plan, &error), exitSuccess) << error;
    for (size_t k = 0; k < c.pictures.size(); ++k) {
      EXPECT_EQ(plan.preview(k).path, c.pictures[k]);
      EXPECT_EQ(plan.preview(k).file, c.pictures[k]);
      EXPECT_EQ(statusOf(plan.preview(k)), exitSuccess) << errorOf(plan.preview(k));
    }
    std::vector<std::string> folders;
    for (const OutputPlan::Folder& folder : plan.foldersToMake()) folders.push_back(folder.path);
    EXPECT_EQ(folders, c.folders);
  }
}

// --split: a folder per input, named after it, in DIR; a DIR that is not
// yet is made once the plan is made, and an input's folder by its run. A
// folder that is there must be one, or the call ends before any work.
TEST_F(OutputPlanFolder, FoldersOfPartsArePlanned) {
  std::ofstream("sub/b") << "not a folder";
  struct Case {
    const char* name;
    const char* line;
    int status;                        // the plan's
    std::vector<std::string> folders;  // each input's folder of parts, when planned
    std::vector<std::string> made;     // the folders to make, as given
    const char* message;               // the refusal, whole; empty: none
  };
  const Case cases[] = {
      {"AFolderThatIs", "a.obj x/c.obj --split sub", 0, {"sub/a", "sub/c"}, {}, ""},
      {"AFolderToBeMade",
       "a.obj y/a.obj.obj --split new/parts/",
       0,
       {"new/parts/a", "new/parts/a.obj"},
       {"new/parts/"},
       ""},
      {"AnInputsFolderThatIsAFile",
       "b.obj --split sub",
       2,
       {},
       {},
       "--split sub: sub/b is a regular file, not a folder for the parts of b.obj"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputPlan plan;
    std::string error;
    EXPECT_EQ(make(optionsOf(c.line), &plan, &error), c.status);
    EXPECT_EQ(error, c.message);
    if (c.status != exitSuccess) continue;
    for (size_t k = 0; k < c.folders.size(); ++k) EXPECT_EQ(plan.split(k).path, c.folders[k]);
    std::vector<std::string> folders;
    for (const OutputPlan::Folder& folder : plan.foldersToMake()) folders.push_back(folder.path);
    EXPECT_EQ(folders, c.made);
    // Every file of the call that is there is guarded from the parts.
    EXPECT_FALSE(plan.guarded().empty());
  }
}

// A target that cannot take its result ends its own input's run (the
// others run); the report's and the preview's end the call.
TEST_F(OutputPlanFolder, TargetsThatCannotBeWrittenAreFound) {
  fs::create_directories("od/b.obj");
  struct Case {
    const char* name;
    const char* line;
    int call;      // the plan's status
    size_t input;  // the input whose target fails, when the call goes on
    int status;    // that target's status, or the call's
    const char* message;
  };
  const Case cases[] = {
      {"ResultIsAFolder", "a.obj b.obj --out-dir od", exitSuccess, 1, exitBadInput,
       "od/b.obj: is a folder, not a regular file; nothing was written (-o - writes to standard "
       "output)"},
      {"InPlaceStandardInput", "b.obj - --in-place", exitSuccess, 1, exitBadInput,
       "--in-place replaces an input file; standard input is none (give -o)"},
      {"ResultInAFolderThatIsNone", "a.obj -o none/out.obj", exitSuccess, 0, exitFailure,
       "none/out.obj: cannot create: No such file or directory"},
      {"ReportIsAFolder", "a.obj --report sub", exitBadInput, 0, exitBadInput,
       "sub: is a folder, not a regular file; nothing was written (-o - writes to standard "
       "output)"},
      {"PreviewIsNoPng", "a.obj --preview p.jpg", exitBadInput, 0, exitBadInput,
       "p.jpg: the preview is a PNG picture; give a file name ending in .png"},
      {"OutputFolderIsAFile", "a.obj --out-dir r.json", exitBadInput, 0, exitBadInput,
       "--out-dir r.json: is a regular file, not a folder"},
      {"OnePictureForSeveralInputs", "a.obj b.obj --preview p.png", exitBadInput, 0, exitBadInput,
       "--preview draws one picture; give it with one input file, or give a folder (--preview "
       "DIR/) for a picture per file"},
      {"PicturesOfStandardInput", "a.obj - --preview sub/", exitBadInput, 0, exitBadInput,
       "--preview sub/ names each picture after its input; standard input has none (give "
       "--preview FILE.png)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputPlan plan;
    std::string error;
    const Options options = optionsOf(c.line);
    EXPECT_EQ(make(options, &plan, &error), c.call);
    if (c.call != exitSuccess) {
      EXPECT_EQ(error, c.message);
      continue;
    }
    EXPECT_EQ(statusOf(plan.output(c.input)), c.status);
    EXPECT_EQ(errorOf(plan.output(c.input)), c.message);
    for (size_t k = 0; k < options.inputs.size(); ++k) {
      if (k == c.input) continue;
      EXPECT_EQ(statusOf(plan.output(k)), exitSuccess) << options.inputs[k];
    }
  }
}

// Each file to write holds its folder open from the plan on (a folder the
// call makes, once made), and knows the inputs its rename must not replace.
TEST_F(OutputPlanFolder, TargetsHoldTheirFoldersAndKnowTheInputs) {
  FileIdentity a;
  FileIdentity b;
  ASSERT_TRUE(FileIdentity::of(std::string("a.obj"), &a));
  ASSERT_TRUE(FileIdentity::of(std::string("b.obj"), &b));
  OutputPlan plan;
  std::string error;
  ASSERT_EQ(
      make(optionsOf("a.obj b.obj --out-dir od --report r2.json --preview new/"), &plan, &error),
      exitSuccess)
      << error;
  for (const OutputPlan::Target* target : {&plan.output(0), &plan.output(1), &plan.report()}) {
    SCOPED_TRACE(target->path);
    ASSERT_NE(target->folder, nullptr);
    EXPECT_EQ(target->keepOff, (std::vector<FileIdentity>{a, b}));
  }
  EXPECT_EQ(plan.output(0).folder->path(), "od/");
  // The pictures' folder is opened once it is made.
  EXPECT_EQ(plan.preview(0).folder, nullptr);
  ASSERT_EQ(makeFolders(plan, &error), exitSuccess) << error;
  ASSERT_NE(plan.preview(1).folder, nullptr);
  EXPECT_EQ(plan.preview(1).folder->path(), "new/");
  EXPECT_EQ(plan.preview(1).keepOff, (std::vector<FileIdentity>{a, b}));
#if !defined(_WIN32)
  // Renamed, the folder held is still the one its files go to.
  fs::rename("new", "moved");
  FileStatus status;
  std::ofstream("moved/seen.png") << "x";
  EXPECT_TRUE(plan.preview(1).folder->status("seen.png", true, &status));
#endif
}

// Links that lead nowhere, as a result or as a folder to make, are told as
// what they are: a link to nothing, or a loop of links.
//
//   loop.obj -> loop.obj   dangling -> nowhere/   ring -> ring/
TEST_F(OutputPlanFolder, LinksThatLeadNowhereAreToldAsSuch) {
  if (!links_) GTEST_SKIP() << "this system makes no symbolic links here";
  fs::create_symlink("loop.obj", "loop.obj");
  fs::create_directory_symlink("nowhere", "dangling");
  fs::create_directory_symlink("ring", "ring");
  const struct {
    const char* line;
    int call;  // the plan's status; exitSuccess: the result's own is refused
    const char* message;
  } cases[] = {
      {"a.obj -o loop.obj", exitSuccess,
       "loop.obj: is a symbolic link in a loop (following it leads back to a link already "
       "passed); nothing was written"},
      {"a.obj --out-dir dangling", exitBadInput,
       "--out-dir dangling: dangling is a symbolic link to a folder that does not exist: make "
       "the folder it names first, or give another"},
      {"a.obj --out-dir dangling/sub/", exitBadInput,
       "--out-dir dangling/sub/: dangling is a symbolic link to a folder that does not exist: "
       "make the folder it names first, or give another"},
      {"a.obj --preview ring/", exitBadInput,
       "--preview ring/: ring is a symbolic link in a loop (following it leads back to a link "
       "already passed): make the folder it names first, or give another"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    OutputPlan plan;
    std::string error;
    ASSERT_EQ(make(optionsOf(c.line), &plan, &error), c.call) << error;
    if (c.call != exitSuccess) {
      EXPECT_EQ(error, c.message);
      continue;
    }
    EXPECT_EQ(statusOf(plan.output(0)), exitBadInput);
    EXPECT_EQ(errorOf(plan.output(0)), c.message);
  }
}

// Where the system takes names in any case as one file (Windows), two
// spellings of one existing input are one file too.
TEST_F(OutputPlanFolder, NamesInAnyCaseAreOneFileWhereTheSystemSaysSo) {
  if (!Paths::namesIgnoreCase()) GTEST_SKIP() << "this system tells names apart by case";
  OutputPlan plan;
  std::string error;
  EXPECT_EQ(make(optionsOf("a.obj A.OBJ --in-place"), &plan, &error), exitBadInput);
  EXPECT_EQ(error,
            "a.obj and A.OBJ would both be written to A.OBJ; give each file once, or run them in "
            "two calls");
  EXPECT_EQ(make(optionsOf("a.obj --report A.obj"), &plan, &error), exitBadInput);
  EXPECT_EQ(error, "A.obj: is the input file a.obj; give --report a file of its own");
  // Letters beyond ASCII, in names not made yet, as the system folds them.
  EXPECT_EQ(make(optionsOf("x/\xC3\x84.obj y/\xC3\xA4.obj --out-dir od"), &plan, &error),
            exitBadInput);
  EXPECT_EQ(error,
            "x/\xC3\x84.obj and y/\xC3\xA4.obj would both be written to od/\xC3\xA4.obj; give each "
            "file once, or run them in two calls");
  EXPECT_EQ(make(optionsOf("a.obj -o \xCE\xA9.obj --report \xCF\x89.obj"), &plan, &error),
            exitBadInput);
  EXPECT_EQ(error,
            "\xCF\x89.obj: is the output file \xCE\xA9.obj; give --report a file of its own");
}

// Windows opens a device for its names in any folder, an extension after
// them or not: such a target is no file to replace, and is refused before
// anything is read instead of failing at the end.
TEST_F(OutputPlanFolder, WindowsDeviceNamesAreNoTargets) {
#if !defined(_WIN32)
  GTEST_SKIP() << "this system names its devices by path alone";
#endif
  const std::string device =
      ": is the name of a Windows device, not a regular file; nothing was written (-o - writes to "
      "standard output)";
  OutputPlan plan;
  std::string error;
  // A file's result fails that file.
  for (const char* name : {"NUL", "con.obj", "sub\\Aux.obj"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(make(optionsOf(std::string("a.obj -o ") + name), &plan, &error), exitSuccess)
        << error;
    EXPECT_EQ(statusOf(plan.output(0)), exitBadInput);
    EXPECT_EQ(errorOf(plan.output(0)), name + device);
  }
  // The call's one report or picture refuses the call.
  for (const char* option : {"--report sub\\Aux.json", "--preview COM1.png"}) {
    SCOPED_TRACE(option);
    EXPECT_EQ(make(optionsOf(std::string("a.obj ") + option), &plan, &error), exitBadInput);
    EXPECT_EQ(error, std::string(option).substr(std::string(option).find(' ') + 1) + device);
  }
}

}  // namespace

}  // namespace tool
