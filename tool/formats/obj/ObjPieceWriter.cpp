#include "tool/formats/obj/ObjPieceWriter.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "threads/ThreadPool.h"
#include "tool/files/Descriptors.h"
#include "tool/formats/obj/ContentHash.h"
#include "tool/formats/obj/ObjRescanner.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace tool {

bool ObjPieceWriter::writeStretch(const char* begin, const char* end, bool start, State* state,
                                  std::string* out, std::string* fault) const {
  ObjGroupWriter writer(mesh_, source_.name, lineEnding_, nullptr, *state);
  writer.output().reserve(static_cast<size_t>(end - begin) + (1 << 16));
  ObjStatementReader reader(begin, static_cast<size_t>(end - begin), source_.name, start);
  ObjStatement statement;
  while (reader.next(&statement)) {
    if (!writer.take(statement, fault)) return false;
  }
  *state = writer.state();
  out->swap(writer.output());
  return true;
}

namespace {

// The output of one run of pieces written to the stream by a task of the
// pool while the next run is read and formed; one run at a time. A task no
// worker takes is written by the calling thread when it waits.
class WritingInTurn {
 public:
  WritingInTurn(std::ostream& out, threads::ThreadPool& pool) : out_(out), pool_(pool) {}
  ~WritingInTurn() { wait(); }
  WritingInTurn(const WritingInTurn&) = delete;
  WritingInTurn& operator=(const WritingInTurn&) = delete;

  // Once the run before is written, writes `outputs` in order.
  void start(std::vector<std::string>&& outputs) {
    wait();
    outputs_ = std::move(outputs);
    writing_ = pool_.start([this] { writeAll(); });
  }
  // Until the last run started is written.
  void wait() { writing_.wait(); }

 private:
  void writeAll() {
    // A fault of the stream is its own state, told once the writing is over.
    try {
      for (const std::string& output : outputs_) {
        out_.write(output.data(), static_cast<std::streamsize>(output.size()));
      }
    } catch (...) {
      out_.setstate(std::ios::badbit);
    }
  }

  std::ostream& out_;                  // where every run goes, in order
  threads::ThreadPool& pool_;          // whose task writes each run
  std::vector<std::string> outputs_;   // the run being written, piece after piece
  threads::ThreadPool::Task writing_;  // writing outputs_; empty when none is
};

}  // namespace

// What forming a run of pieces at once produced, one entry per piece of the run.
struct ObjPieceWriter::FormedPieces {
  explicit FormedPieces(size_t count)
      : outputs(count), entered(count), left(count), formed(count, 0) {}
  std::vector<std::string> outputs;  // the piece's output
  std::vector<State> entered;        // the state it was formed from
  std::vector<State> left;           // the state after it
  std::vector<uint8_t> formed;       // 1: formed from `entered` without a fault
};

bool ObjPieceWriter::write(std::ostream& out, std::string* error) const {
  // The same file, from its start; its pieces as read.
  const ObjRescanner input(source_);
  if (!input.rewindUnchanged(error)) return false;
  // The pieces look tags up on several threads: the table indexed first.
  mesh_.tags().indexForReaders();
  ContentHash hash;
  State state;  // where the output stands after the pieces formed
  std::vector<char> buffer;
  // Each run of pieces written while the next is read and formed.
  WritingInTurn writing(out, pool_);
  for (size_t first = 0; first < pieceStarts_.size(); first += threads_) {
    // Up to threads_ pieces at a time.
    const size_t last = std::min(pieceStarts_.size(), first + threads_);
    if (!readPieces(first, last, &buffer, error)) return false;
    hash.add(buffer.data(), buffer.size());
    FormedPieces formed(last - first);
    formAtOnce(first, buffer, &formed, state);
    if (!handOnInOrder(first, buffer, &formed, &state, error)) return false;
    writing.start(std::move(formed.outputs));
  }
  writing.wait();
  // Every byte as first read, every polygon written.
  if (hash.value() != source_.contentHash || state.polygon != mesh_.polygonCount()) {
    *error = input.changed();
    return false;
  }
  if (!out) {
    *error = "cannot write the output";
    return false;
  }
  return true;
}

bool ObjPieceWriter::readPieces(size_t first, size_t last, std::vector<char>* buffer,
                                std::string* error) const {
  const uint64_t from = pieceStarts_[first].first;
  const uint64_t to = last < pieceStarts_.size() ? pieceStarts_[last].first : source_.size;
  buffer->resize(static_cast<size_t>(to - from));
  const int64_t got = Descriptors::readFully(source_.input->fd(), buffer->data(), buffer->size());
  if (got < 0) {
    *error = source_.name + ": cannot read it again: " + std::strerror(errno);
    return false;
  }
  // Fewer bytes than were read at first: the file was cut since.
  if (static_cast<size_t>(got) != buffer->size()) {
    *error = ObjRescanner(source_).changed();
    return false;
  }
  return true;
}

std::pair<const char*, const char*> ObjPieceWriter::pieceBytes(const std::vector<char>& buffer,
                                                               size_t first, size_t piece) const {
  const uint64_t from = pieceStarts_[first].first;
  const uint64_t begin = pieceStarts_[piece].first - from;
  const uint64_t end =
      (piece + 1 < pieceStarts_.size() ? pieceStarts_[piece + 1].first : source_.size) - from;
  return std::make_pair(buffer.data() + begin, buffer.data() + end);
}

void ObjPieceWriter::formAtOnce(size_t first, const std::vector<char>& buffer, FormedPieces* formed,
                                const State& state) const {
  // Each piece entered where the one before it most likely ends: after its
  // last polygon, under that polygon's group; the first where `state` stands.
  const size_t count = formed->outputs.size();
  for (size_t k = 0; k < count; ++k) {
    const uint32_t polygon = pieceStarts_[first + k].second;
    State& entered = formed->entered[k];
    if (k == 0) {
      entered = state;
    } else {
      entered.polygon = polygon;
      entered.stated = polygon > 0;
      entered.current = polygon > 0 && polygon <= mesh_.polygonCount() ? mesh_.tagId(polygon - 1)
                                                                       : standin::TagTable::none;
      entered.written = ObjGroupWriter::headGuardBytes;
    }
  }
  // Every piece formed on a thread of its own; a fault leaves it unformed.
  pool_.forEachRange(count, threads_, [&](size_t begin, size_t end) {
    for (size_t k = begin; k < end; ++k) {
      formed->left[k] = formed->entered[k];
      std::string ignored;
      const auto piece = pieceBytes(buffer, first, first + k);
      formed->formed[k] = writeStretch(piece.first, piece.second, first + k == 0, &formed->left[k],
                                       &formed->outputs[k], &ignored)
                              ? 1
                              : 0;
    }
  });
}

bool ObjPieceWriter::handOnInOrder(size_t first, const std::vector<char>& buffer,
                                   FormedPieces* formed, State* state, std::string* error) const {
  // A piece entered other than its predecessor left is formed again.
  const size_t count = formed->outputs.size();
  for (size_t k = 0; k < count; ++k) {
    std::string& output = formed->outputs[k];
    State& left = formed->left[k];
    if (k > 0 && !ObjGroupWriter::sameChoices(formed->entered[k], *state)) formed->formed[k] = 0;
    if (formed->formed[k] == 0) {
      output.clear();
      left = *state;
      const auto piece = pieceBytes(buffer, first, first + k);
      std::string fault;
      if (!writeStretch(piece.first, piece.second, first + k == 0, &left, &output, &fault)) {
        *error = fault;
        return false;
      }
    } else if (k > 0) {
      left.written = state->written + output.size();
    }
    *state = left;
  }
  return true;
}

}  // namespace tool
