/*
 * Turns an activation report into one failure message for the file, ruling out causes in turn:
 * memory, an edit never begun, an edit never ended, and last the error code itself. The order
 * matters, because the code explains the discard only once the earlier cases are excluded. Running
 * out of memory in the tool has its own messages, split by whether the result had been written.
 */
#include "tool/run/EditFailure.h"

namespace tool {

Failure EditFailure::of(const standin::ActivationReport& report, const std::string& input) {
  // Memory that ran out in the plug-in is told as the file's out of memory.
  const EDError error = report.doneError;
  if (error == EDERR_NOMEMORY) {
    return Failure::ofRun(input +
                          ": out of memory in the plug-in: the file needs more than the system "
                          "gives; nothing was changed or written");
  }
  // An edit never begun or never ended is kept by no host, whatever its code.
  if (report.beginSelm < 0) {
    return Failure::ofRun(input + ": the plug-in began no edit (its activation returned " +
                          std::to_string(report.returned) + "); nothing was changed or written");
  }
  // An edit was begun if control gets here, so no done call means it stayed open.
  if (report.doneCalls == 0) {
    return Failure::ofRun(input +
                          ": the plug-in returned with its edit still open (no done call the "
                          "host took), so the host kept none of it; nothing was changed or "
                          "written");
  }
  // The number is printed beside the name because codes without a case all read "unknown error".
  return Failure::ofRun(input + ": the plug-in discarded its edit (error " + std::to_string(error) +
                        ", " + errorName(error) + "); nothing was changed or written");
}

Failure EditFailure::outOfMemory(const std::string& input) {
  return Failure::ofRun(input +
                        ": out of memory: the file needs more than the system gives; its result "
                        "was not written");
}

Failure EditFailure::outOfMemoryAfterWriting(const std::string& input, const std::string& output) {
  return Failure::ofRun(input +
                        ": out of memory: the file needs more than the system gives; its result "
                        "was written to " +
                        output + ", but not what the run found");
}

const char* EditFailure::errorName(EDError error) {
  switch (error) {
    // Not reached from of(), which returns its own message for this code earlier.
    case EDERR_NOMEMORY:
      return "no memory";
    case EDERR_BADLAYER:
      return "bad layer";
    case EDERR_BADSURFACE:
      return "bad surface";
    case EDERR_USERABORT:
      return "user abort";
    case EDERR_BADARGS:
      return "bad arguments";
    case EDERR_BADVMAP:
      return "bad vertex map";
    default:
      return "unknown error";
  }
}

}  // namespace tool
