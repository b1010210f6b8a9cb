#include "tool/formats/obj/ObjReader.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "threads/ThreadPool.h"
#include "tool/formats/obj/ObjChunkParser.h"
#include "tool/formats/obj/ObjStatementCuts.h"
#include "tool/process/ProcessMemory.h"

namespace tool {

namespace {

ObjAssembler::Options assemblerOptions(const ObjReader::Options& options) {
  ObjAssembler::Options assembler;
  assembler.positions = options.positions;
  assembler.limit = options.limit;
  assembler.expectedBytes = options.size;
  assembler.pool = options.pool;
  assembler.threads = options.threads;
  return assembler;
}

}  // namespace

ObjReader::ObjReader(std::string name, standin::Mesh* mesh, const Options& options)
    : name_(std::move(name)),
      options_(options),
      stretchBytes_(options.threads * options.chunkBytes),
      assembler_(name_, mesh, assemblerOptions(options)) {
  assert(options.threads > 0 && options.chunkBytes > 0 && "a read takes bytes on a thread");
  // A smaller input is one stretch, its end seen at the first read.
  if (options.size > 0) stretchBytes_ = std::min<uint64_t>(stretchBytes_, options.size + 1);
  if (options_.pool == nullptr) options_.threads = 1;
}

Outcome<void> ObjReader::read(ByteSource& source, const ProgressCallback& progress) {
  const bool parallel = options_.threads > 1;
  Stretch current;  // the stretch being parsed
  Stretch next;     // the one after it, read meanwhile on several threads (else unused)
  uint64_t done = 0;
  // A task of the pool reads the next stretch (declared last, it is waited for first).
  threads::ThreadPool::Task reading;
  readOn(source, &current, 0);
  for (;;) {
    if (!current.failed.empty()) {
      return Failure::ofInput(
          ObjFault{assembler_.nextLine(), "cannot read: " + current.failed}.message(name_));
    }
    // Whole statements of the stretch; a statement longer than it widens it.
    const size_t end = current.atEnd
                           ? current.filled
                           : ObjStatementCuts::lastEnd(current.bytes.data(), current.filled);
    if (end == 0 && !current.atEnd) {
      current.bytes.resize(widened(current.bytes.size(), done));
      readOn(source, &current, current.filled);
      continue;
    }
    const bool last = current.atEnd;
    if (!last && parallel) {
      reading = options_.pool->start(
          [this, &source, &current, &next, end] { readNext(source, current, end, &next); });
    }
    const Outcome<void> taken = take(current, end, done);
    if (!last && parallel) reading.wait();
    if (!taken) return taken;
    done += end;
    if (progress) progress(done, std::max(done, options_.size));
    if (last) break;
    if (parallel) {
      std::swap(current, next);
      continue;
    }
    // One thread reads on in the same buffer, the statement it ends in moved to the front.
    const size_t kept = current.filled - end;
    std::memmove(current.bytes.data(), current.bytes.data() + end, kept);
    readOn(source, &current, kept);
  }
  // The chunks were parsed into the worker threads' memory, freed now.
  if (parallel) ProcessMemory::releaseFree();
  return assembler_.finish();
}

size_t ObjReader::widened(size_t size, uint64_t done) const {
  // The input's rest and a byte to see its end, where its size is known and
  // more than is read, when that is less than twice the room.
  const size_t twice = 2 * size;
  if (options_.size <= done || options_.size - done + 1 <= size) return twice;
  const uint64_t rest = std::max<uint64_t>(options_.size - done + 1, size + stretchBytes_);
  return static_cast<size_t>(std::min<uint64_t>(rest, twice));
}

void ObjReader::readOn(ByteSource& source, Stretch* stretch, size_t kept) {
  if (stretch->bytes.size() < kept + stretchBytes_) stretch->bytes.resize(kept + stretchBytes_);
  const size_t room = stretch->bytes.size() - kept;
  Outcome<size_t> got = source.read(stretch->bytes.data() + kept, room);
  if (!got) {
    stretch->failed = std::move(got).failure().message;
    return;
  }
  stretch->filled = kept + *got;
  stretch->atEnd = *got < room;
  hash_.add(stretch->bytes.data() + kept, *got);
}

void ObjReader::readNext(ByteSource& source, const Stretch& current, size_t end, Stretch* next) {
  const size_t kept = current.filled - end;
  if (next->bytes.size() < kept + stretchBytes_) next->bytes.resize(kept + stretchBytes_);
  std::memcpy(next->bytes.data(), current.bytes.data() + end, kept);
  next->failed.clear();
  readOn(source, next, kept);
}

Outcome<void> ObjReader::take(const Stretch& stretch, size_t end, uint64_t done) {
  // A chunk per thread, parsed at once, then added in order.
  const char* data = stretch.bytes.data();
  const auto cuts = ObjStatementCuts::pieces(data, end, options_.threads);
  std::vector<ObjChunk>& chunks = chunks_;
  chunks.resize(cuts.size());
  const auto parse = [&](size_t begin, size_t stop) {
    for (size_t k = begin; k < stop; ++k) {
      const auto [from, to] = cuts[k];
      ObjChunkParser::parse(data + from, to - from, done + from, done == 0 && from == 0,
                            options_.positions, &chunks[k]);
    }
  };
  if (options_.threads > 1) {
    options_.pool->forEachRange(chunks.size(), options_.threads, parse);
  } else {
    parse(0, chunks.size());
  }
  return assembler_.add(chunks);
}

}  // namespace tool
