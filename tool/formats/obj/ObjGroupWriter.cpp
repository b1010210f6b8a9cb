#include "tool/formats/obj/ObjGroupWriter.h"

#include <optional>
#include <utility>

#include "tool/formats/obj/ObjGroupStep.h"
#include "tool/formats/obj/ObjRescanner.h"

namespace tool {

Outcome<void> ObjGroupWriter::write(std::ostream& out) const {
  const ObjGroupStep step(mesh_, source_.name, lineEnding_);
  ObjGroupStep::State state;
  std::string pending;  // output not yet handed to `out`
  pending.reserve(flushBytes + (size_t{1} << 16));
  // Every statement stepped in order, the output handed on once a piece is full.
  std::optional<Failure> fault;
  Outcome<void> read = ObjRescanner(source_).rescan([&](const ObjStatement& statement) {
    Outcome<void> taken = step.take(statement, &state, &pending);
    if (!taken) {
      fault = std::move(taken).failure();
      return false;
    }
    if (pending.size() >= flushBytes) {
      out.write(pending.data(), static_cast<std::streamsize>(pending.size()));
      pending.clear();
    }
    return true;
  });
  if (fault) return std::move(*fault);
  if (!read) return read;
  out.write(pending.data(), static_cast<std::streamsize>(pending.size()));
  // Every polygon written, and the stream still good.
  Outcome<void> finished = step.finish(state);
  if (!finished) return finished;
  if (!out) return Failure::ofRun("cannot write the output");
  return {};
}

}  // namespace tool
