/*
 * Builds the whole report as one string before any of it goes out, so memory that runs out during
 * the building leaves standard output and the target untouched. write() only turns that exception
 * into a Failure; writeWhole() does the work.
 */
#include "tool/run/ReportFile.h"

#include <new>
#include <utility>

#include "tool/files/AtomicOutput.h"
#include "tool/files/Paths.h"
#include "tool/results/Report.h"
#include "tool/run/Messages.h"

namespace tool {

Outcome<void> ReportFile::write(const Options& options, const OutputPlan::Target& target,
                                const std::vector<std::string>& entries, std::ostream& out,
                                const FileStreambuf& outBuffer) {
  try {
    return writeWhole(options, target, entries, out, outBuffer);
  } catch (const std::bad_alloc&) {
    return Failure::ofRun(shownPath(options.report) +
                          ": out of memory: the report needs more than the system gives; it was "
                          "not written");
  }
}

Outcome<void> ReportFile::writeWhole(const Options& options, const OutputPlan::Target& target,
                                     const std::vector<std::string>& entries, std::ostream& out,
                                     const FileStreambuf& outBuffer) {
  const Report report(options.reportFormat);
  // The flag counts the inputs asked for, not the entries that hold text: two inputs of which one
  // failed still give true.
  const std::string text = report.document(entries, options.inputs.size() > 1);
  if (options.report == "-") {
    out << text << std::flush;
    // The flush above forces the text out now, so a failed write shows here. The buffer is asked
    // before the stream because it keeps the reason, while the stream's state only says that
    // something failed.
    if (outBuffer.failure() != 0) {
      return Failure::ofRun(standardOutputError(" the report", outBuffer.failure()));
    }
    if (out) return {};
    return Failure::ofRun("standard output: cannot write the report");
  }
  AtomicOutput output;
  const std::string name = target.file.substr(Paths::nameStart(target.file));
  Outcome<void> opened = target.folder != nullptr ? output.open(target.folder, name, options.report)
                                                  : output.open(target.file, options.report);
  if (!opened) return opened;
  // Has to come before commit(), which puts the file in place.
  output.keepOff(target.keepOff);
  output.stream() << text;
  return output.commit();
}

}  // namespace tool
