// Several files in one call: every message line names its file, and a
// file's lines stay together whatever order the files finish in.
#include "tool/run/Batch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "threads/ThreadPool.h"

namespace tool {

namespace {

const char* const names[] = {"a.obj", "b.obj", "c.obj", "d.obj"};

// A file's run: a summary, a warning and the outcome, written in pieces,
// and a listing; file 1 fails with status 2.
int fakeRun(size_t index, std::ostream& messages, std::ostream& data) {
  if (index == 1) {
    messages << "autoparts: --select: face 5 does not exist\n";
    return 2;
  }
  messages << "autoparts: " << names[index] << " (OBJ): 3 points\n  parts found      " << index
           << "\nautoparts: warning: x stands on 2 parts\n";
  messages << "autoparts: nothing written\n";
  data << names[index] << ":\n  part  polygons\n";
  return 0;
}

// The lines of `text`.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(Batch, EveryMessageLineOfSeveralFilesNamesItsFile) {
  // The pool's workers as the tool gives them, fewer than the files at
  // once, and none: files no worker takes run on the calling thread.
  const struct {
    unsigned jobs;
    unsigned workers;
  } cases[] = {{1, 0}, {2, 1}, {4, 3}, {4, 1}, {4, 0}};
  for (const auto& c : cases) {
    const unsigned jobs = c.jobs;
    SCOPED_TRACE("jobs " + std::to_string(jobs) + ", workers " + std::to_string(c.workers));
    std::ostringstream messages;
    std::ostringstream data;
    threads::ThreadPool pool(c.workers);
    Batch batch(pool, jobs, messages, data, [](size_t index) { return std::string(names[index]); });
    EXPECT_EQ(batch.run(4, fakeRun), 2);
    const std::vector<std::string> lines = linesOf(messages.str());
    ASSERT_EQ(lines.size(), 13u) << messages.str();
    // Each line names one file; each file's lines come together, in their order.
    std::string order;
    for (size_t k = 0; k < lines.size(); ++k) {
      const std::string& line = lines[k];
      const std::string name = line.substr(11, 5);
      ASSERT_EQ(line.rfind("autoparts: " + name, 0), 0u) << line;
      if (k == 0 || lines[k - 1].substr(11, 5) != name) order += name[0];
    }
    EXPECT_EQ(order.size(), 4u) << messages.str();
    const std::string text = messages.str();
    EXPECT_NE(text.find("autoparts: b.obj: --select: face 5 does not exist\n"), std::string::npos);
    EXPECT_NE(text.find("autoparts: c.obj (OBJ): 3 points\nautoparts: c.obj:  parts found      2\n"
                        "autoparts: c.obj: warning: x stands on 2 parts\n"
                        "autoparts: c.obj: nothing written\n"),
              std::string::npos)
        << text;
    // Listings are left as they are.
    EXPECT_NE(data.str().find("c.obj:\n  part  polygons\n"), std::string::npos) << data.str();
  }
}

// One file: its lines as it wrote them, as the single-file summary shows them.
TEST(Batch, OneFilesMessagesAreLeftAsTheyAre) {
  std::ostringstream messages;
  std::ostringstream data;
  threads::ThreadPool pool(3);
  Batch batch(pool, 4, messages, data, [](size_t index) { return std::string(names[index]); });
  EXPECT_EQ(batch.run(1, fakeRun), 0);
  EXPECT_EQ(messages.str(),
            "autoparts: a.obj (OBJ): 3 points\n  parts found      0\n"
            "autoparts: warning: x stands on 2 parts\nautoparts: nothing written\n");
}

}  // namespace tool
