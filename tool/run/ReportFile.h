// ReportFile: the call's --report, written once every file has run.
//
// The report holds the entries of the files that ran, in input order, and
// is written whole or not at all: to standard output ("-") or, through a
// temporary file renamed over it, to the file the output plan checked.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "tool/cli/Options.h"
#include "tool/files/Failure.h"
#include "tool/files/FileStreambuf.h"
#include "tool/run/OutputPlan.h"

namespace tool {

class ReportFile {
 public:
  // Writes the report of `entries` (one per input, empty for a file that
  // failed) as `options` ask: to `out`, standard output, whose buffer
  // `outBuffer` keeps the reason of a failed write, or to `target`, the
  // planned file of options.report (through its folder held open, never
  // over an input). A failure (status 1) when it cannot be written;
  // memory that runs out while the report is put together is one too,
  // nothing of it written.
  static Outcome<void> write(const Options& options, const OutputPlan::Target& target,
                             const std::vector<std::string>& entries, std::ostream& out,
                             const FileStreambuf& outBuffer);

 private:
  static Outcome<void> writeWhole(const Options& options, const OutputPlan::Target& target,
                                  const std::vector<std::string>& entries, std::ostream& out,
                                  const FileStreambuf& outBuffer);
};

}  // namespace tool
