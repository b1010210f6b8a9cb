// AtomicOutput: an output file that appears whole or not at all.
//
// The tool writes files of hundreds of megabytes and may replace its own
// input; a full disk or a failure half-way must never leave a truncated
// file behind. The output is written to a temporary file in the target's
// folder (so that the rename stays on one file system) and renamed over the
// target only when everything has been written and flushed.
#pragma once

#include <fstream>
#include <string>

namespace tool {

class AtomicOutput {
 public:
  AtomicOutput() = default;
  // Removes the temporary file unless commit() succeeded.
  ~AtomicOutput();

  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // Creates the temporary file for `target`. False with `*error` set when
  // the folder does not take it.
  bool open(const std::string& target, std::string* error);
  // Where to write; valid between open() and commit().
  std::ostream& stream() { return stream_; }
  // Closes the temporary file and renames the temporary file onto the target, which
  // keeps the permissions of the file it replaces (or the usual ones for a
  // new file). False with `*error` set, and the temporary file removed, on
  // any failure.
  bool commit(std::string* error);

 private:
  void discard();

  std::string target_;     // the file to create or replace
  std::string temporary_;  // the file written; empty when there is none
  std::ofstream stream_;   // open on temporary_ between open() and commit()
};

}  // namespace tool
