#include "tool/formats/obj/ObjRescanner.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "threads/ThreadPool.h"
#include "tool/files/FileStatus.h"
#include "tool/files/InputFile.h"
#include "tool/formats/obj/ContentHash.h"
#include "tool/formats/obj/ObjStatementCuts.h"
#include "tool/formats/obj/ObjStatementGrammar.h"

namespace tool {

namespace {

using Grammar = ObjStatementGrammar;

// Appends a point statement's three coordinates (a fourth number, the
// weight, and colours are not needed) to *xyz; false when it has fewer
// than three numbers. Other statements add nothing.
bool pointCoordinates(const ObjStatement& statement, std::vector<double>* xyz) {
  ObjWords words(statement);
  if (Grammar::kindAt(statement, &words) != Grammar::Kind::point) return true;
  for (int axis = 0; axis < 3; ++axis) {
    const std::string_view word = words.next();
    if (!Grammar::startsWithNumber(word)) return false;
    xyz->push_back(Grammar::numberAt(word));
  }
  return true;
}

}  // namespace

std::string ObjRescanner::changed() const {
  return changedWhileWorkedOn(source_.name);
}

Outcome<void> ObjRescanner::rewindUnchanged() const {
  const Outcome<FileStatus> status = source_.input->statusNow();
  if (!status) {
    return Failure::ofRun(
        source_.name +
        ": cannot tell whether it changed before reading it again: " + status.failure().message);
  }
  if (static_cast<size_t>(status->size) != source_.size || status->modified != source_.modified) {
    return Failure::ofRun(changed());
  }
  // A failure to go back is the run's: the file was read once already.
  Outcome<void> rewound = source_.input->rewind();
  if (!rewound) return Failure::ofRun(std::move(rewound).failure().message);
  return {};
}

Outcome<void> ObjRescanner::readable() const {
  if (!source_.released) return {};
  return Failure::ofRun(source_.name + ": cannot read it again: the file was let go");
}

Outcome<void> ObjRescanner::passEnded(const ObjStatementReader& reader) const {
  if (!reader.error().empty()) return Failure::ofRun(reader.error());
  // Whatever was made of changed bytes is discarded with the failure.
  if (reader.contentHash() != source_.contentHash) return Failure::ofRun(changed());
  return {};
}

// The pass's state: its threads, the pieces' coordinates (their room kept
// from one stretch to the next) and the coordinates placed so far.
struct ObjRescanner::PositionsPass {
  threads::ThreadPool* pool;                // null: the calling thread alone
  unsigned threads;                         // pieces per stretch, >= 1
  std::vector<std::vector<double>> pieces;  // per piece of the stretch, its coordinates
  std::vector<double>* xyz;                 // the coordinates placed, in order
};

Outcome<std::vector<double>> ObjRescanner::positions(uint32_t points, threads::ThreadPool* pool,
                                                     unsigned threads) const {
  Outcome<void> ready = readable();
  if (!ready) return std::move(ready).failure();
  std::vector<double> xyz;
  xyz.reserve(size_t{3} * points);
  PositionsPass pass{pool, pool == nullptr ? 1u : std::max(threads, 1u), {}, &xyz};
  // Bytes in memory are one stretch; a file is read again a stretch at a time.
  bool ok = true;
  if (source_.input == nullptr) {
    ok = stretchPositions(source_.bytes, source_.size, 0, &pass);
  } else {
    Outcome<void> read = filePositions(&pass);
    if (!read) return std::move(read).failure();
  }
  // Reading found three numbers on every point: otherwise the bytes changed since.
  if (!ok || xyz.size() != size_t{3} * points) return Failure::ofRun(changed());
  return xyz;
}

Outcome<void> ObjRescanner::filePositions(PositionsPass* pass) const {
  // The same open file from its start; it must still hold the bytes read.
  Outcome<void> rewound = rewindUnchanged();
  if (!rewound) return rewound;
  ByteSource& bytes = source_.input->bytes();
  ContentHash hash;
  // A stretch per thread, or the whole file and a byte to see its end where that is less.
  std::vector<char> stretch(std::min(pass->threads * chunkBytes, source_.size + 1));
  size_t kept = 0;  // bytes of a statement the last stretch ended in, at the front
  uint64_t done = 0;
  for (bool atEnd = false; !atEnd;) {
    if (stretch.size() < kept + chunkBytes) stretch.resize(2 * stretch.size());
    Outcome<size_t> got = bytes.read(stretch.data() + kept, stretch.size() - kept);
    if (!got) {
      return Failure::ofRun(source_.name + ": cannot read it again: " + got.failure().message);
    }
    hash.add(stretch.data() + kept, *got);
    atEnd = *got == 0;
    const size_t filled = kept + *got;
    // Whole statements of it parsed; the one it ends in waits for the next.
    const size_t end = atEnd ? filled : ObjStatementCuts::lastEnd(stretch.data(), filled);
    if (!stretchPositions(stretch.data(), end, done, pass)) return Failure::ofRun(changed());
    done += end;
    kept = filled - end;
    std::memmove(stretch.data(), stretch.data() + end, kept);
  }
  // Whatever was made of changed bytes is discarded with the failure.
  if (hash.value() != source_.contentHash) return Failure::ofRun(changed());
  return {};
}

bool ObjRescanner::stretchPositions(const char* data, size_t end, uint64_t done,
                                    PositionsPass* pass) const {
  if (end == 0) return true;
  // A piece per thread, parsed at once.
  const auto cuts = ObjStatementCuts::pieces(data, end, pass->threads);
  pass->pieces.resize(std::max(pass->pieces.size(), cuts.size()));
  std::vector<uint8_t> whole(cuts.size(), 1);
  const auto parse = [&](size_t begin, size_t stop) {
    for (size_t k = begin; k < stop; ++k) {
      // The piece's own vector while it grows: the pieces' entries share cache lines.
      const auto [from, to] = cuts[k];
      std::vector<double> xyz = std::move(pass->pieces[k]);
      xyz.clear();
      ObjStatementReader reader(data + from, to - from, source_.name, done + from == 0,
                                done + from);
      ObjStatement statement;
      bool points = true;
      while (points && reader.next(&statement)) points = pointCoordinates(statement, &xyz);
      pass->pieces[k] = std::move(xyz);
      whole[k] = points;
    }
  };
  if (pass->pool != nullptr && cuts.size() > 1) {
    pass->pool->forEachRange(cuts.size(), cuts.size(), parse);
  } else {
    parse(0, cuts.size());
  }
  // The pieces' coordinates in file order.
  for (size_t k = 0; k < cuts.size(); ++k) {
    if (whole[k] == 0) return false;
    pass->xyz->insert(pass->xyz->end(), pass->pieces[k].begin(), pass->pieces[k].end());
  }
  return true;
}

}  // namespace tool
