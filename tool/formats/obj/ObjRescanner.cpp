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

bool ObjRescanner::rescan(const std::function<bool(const ObjStatement&)>& visit,
                          std::string* error) const {
  if (source_.released) {
    *error = source_.name + ": cannot read it again: the file was let go";
    return false;
  }
  if (source_.input == nullptr) {
    ObjStatementReader reader(source_.bytes, source_.size, source_.name);
    ObjStatement statement;
    while (reader.next(&statement)) {
      if (!visit(statement)) return false;
    }
    return true;
  }
  // The same open file from its start; it must still hold the bytes read.
  if (!rewindUnchanged(error)) return false;
  ObjStatementReader reader(source_.input->bytes(), source_.name);
  ObjStatement statement;
  bool ok = true;
  while (ok && reader.next(&statement)) ok = visit(statement);
  if (ok && !reader.error().empty()) {
    *error = reader.error();
    ok = false;
  }
  // Whatever was made of changed bytes is discarded with the failure.
  if (ok && reader.contentHash() != source_.contentHash) {
    *error = changed();
    ok = false;
  }
  return ok;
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
