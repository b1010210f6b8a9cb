#include "tool/formats/obj/ObjRescanner.h"
#include "tool/files/Failure.h"

#include "tool/files/FileStatus.h"
#include "tool/files/InputFile.h"
#include "tool/formats/obj/ObjStatementGrammar.h"

namespace tool {

namespace {

using Grammar = ObjStatementGrammar;

}  // namespace

std::string ObjRescanner::changed() const {
  return changedWhileWorkedOn(source_.name);
}

bool ObjRescanner::rewindUnchanged(std::string* error) const {
  const Outcome<FileStatus> status = source_.input->statusNow();
  if (!status) {
    *error = source_.name + ": cannot tell whether it changed before reading it again: " +
             status.failure().message;
    return false;
  }
  if (static_cast<size_t>(status->size) != source_.size || status->modified != source_.modified) {
    *error = changed();
    return false;
  }
  Outcome<void> rewound = source_.input->rewind();
  if (!rewound) *error = rewound.failure().message;
  return rewound.ok();
}

bool ObjRescanner::readable(std::string* error) const {
  if (!source_.released) return true;
  *error = source_.name + ": cannot read it again: the file was let go";
  return false;
}

bool ObjRescanner::passEnded(const ObjStatementReader& reader, std::string* error) const {
  if (!reader.error().empty()) {
    *error = reader.error();
    return false;
  }
  // Whatever was made of changed bytes is discarded with the failure.
  if (reader.contentHash() != source_.contentHash) {
    *error = changed();
    return false;
  }
  return true;
}

bool ObjRescanner::positions(uint32_t points, std::vector<double>* xyz, std::string* error) const {
  xyz->clear();
  xyz->reserve(size_t{3} * points);
  std::string fault;
  const bool ok = rescan(
      [&](const ObjStatement& statement) {
        ObjWords words(statement);
        if (Grammar::kindAt(statement, &words) != Grammar::Kind::point) return true;
        // Three numbers; a fourth (the weight) and colours are not needed.
        for (int axis = 0; axis < 3; ++axis) {
          const std::string_view word = words.next();
          if (!Grammar::startsWithNumber(word)) {
            // Reading found three numbers on every point: the bytes changed since.
            fault = changed();
            return false;
          }
          xyz->push_back(Grammar::numberAt(word));
        }
        return true;
      },
      error);
  if (!fault.empty()) *error = fault;
  return ok;
}

}  // namespace tool
