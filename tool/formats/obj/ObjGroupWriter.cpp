#include "tool/formats/obj/ObjGroupWriter.h"
#include "tool/files/Failure.h"

#include <cstring>

#include "tool/formats/obj/ObjGroupLine.h"
#include "tool/formats/obj/ObjStatementGrammar.h"

namespace tool {

namespace {

using Grammar = ObjStatementGrammar;

bool startsWithForm(const ObjStatement& statement) {
  return statement.end - statement.begin >= 4 && std::memcmp(statement.begin, "FORM", 4) == 0;
}

// Whether a file may begin with this line and still be told from other
// formats as OBJ, whatever follows: a point, polygon or group statement or
// a comment. Any other line (blank space, a word such as "solid", "ply",
// "OFF" or a "<" or "{") may begin another format's signature.
bool beginsAsObj(const ObjStatement& statement) {
  const char* p = statement.begin;
  const ptrdiff_t size = statement.end - p;
  if (size >= 1 && *p == '#') return true;
  if (size < 2 || std::strchr("vfplg", *p) == nullptr) return false;
  return p[1] == ' ' || p[1] == '\t';
}

// Whether the line is blank space alone, which a format's test skips.
bool isBlank(const ObjStatement& statement) {
  for (const char* p = statement.begin; p != statement.end; ++p) {
    if (std::strchr(" \t\r\n\v\f", *p) == nullptr) return false;
  }
  return true;
}

// A UTF-8 byte-order mark, which a reader skips only at the very start.
bool startsWithByteOrderMark(const ObjStatement& statement) {
  return statement.end - statement.begin >= 3 &&
         std::memcmp(statement.begin, "\xEF\xBB\xBF", 3) == 0;
}

}  // namespace

ObjGroupWriter::ObjGroupWriter(const standin::Mesh& mesh, const std::string& name,
                               const std::string& lineEnding, std::ostream* out)
    : ObjGroupWriter(mesh, name, lineEnding, out, State()) {}

ObjGroupWriter::ObjGroupWriter(const standin::Mesh& mesh, const std::string& name,
                               const std::string& lineEnding, std::ostream* out, const State& from)
    : mesh_(mesh), name_(name), lineEnding_(lineEnding), out_(out), state_(from) {
  if (out_ != nullptr) pending_.reserve(flushBytes + (1 << 16));
}

bool ObjGroupWriter::take(const ObjStatement& statement, std::string* fault) {
  ObjWords words(statement);
  switch (Grammar::kindAt(statement, &words)) {
    case Grammar::Kind::group:
      if (!keepGroup(Grammar::groupTag(words), statement)) return true;
      break;
    case Grammar::Kind::polygon:
      if (!groupFace(statement, fault)) return false;
      break;
    default:
      keepHeldGroupBeforeForm(statement);
      keepGroupBeforeBlankLine(statement);
      break;
  }
  append(statement);
  return true;
}

bool ObjGroupWriter::finish(std::string* error) {
  out_->write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  if (state_.polygon != mesh_.polygonCount()) {
    *error = changedWhileWorkedOn(name_);
    return false;
  }
  if (!*out_) {
    *error = "cannot write the output";
    return false;
  }
  return true;
}

ObjGroupWriter::State ObjGroupWriter::state() const {
  State now = state_;
  now.written = written();
  return now;
}

bool ObjGroupWriter::keepGroup(const std::optional<std::string_view>& name,
                               const ObjStatement& statement) {
  const standin::Mesh& mesh = mesh_;
  int32_t id = standin::TagTable::none;
  if (name) {
    id = mesh.tags().find(*name);
    if (id == standin::TagTable::none) id = unknownTag;
  }
  const bool drop = state_.polygon >= mesh.polygonCount() || id != mesh.tagId(state_.polygon) ||
                    (state_.stated && id == state_.current);
  if (drop && !formHeadGuarded()) {
    holdFirstGroup(statement, id);
    holdGroupAfterLoneCr(statement, id);
    return false;
  }
  state_.current = id;
  state_.stated = true;
  return true;
}

bool ObjGroupWriter::groupFace(const ObjStatement& statement, std::string* fault) {
  const standin::Mesh& mesh = mesh_;
  if (state_.polygon >= mesh.polygonCount()) {
    *fault = changedWhileWorkedOn(name_);
    return false;
  }
  const int32_t id = mesh.tagId(state_.polygon);
  if (id != state_.current) {
    const std::string_view ending =
        statement.eol != statement.end ? statement.lineEnding() : lineEnding_;
    pending_ += ObjGroupLine::of(mesh.tag(state_.polygon), ending);
    state_.endsInLoneCr = ending == "\r";
    state_.afterLoneCr.clear();
    state_.current = id;
    state_.stated = true;
  }
  ++state_.polygon;
  return true;
}

void ObjGroupWriter::holdFirstGroup(const ObjStatement& statement, int32_t id) {
  if (!atHead() || !state_.held.empty()) return;
  state_.held.assign(statement.begin, statement.end);
  state_.heldId = id;
}

void ObjGroupWriter::keepHeldGroupBeforeForm(const ObjStatement& statement) {
  if (!atHead() || state_.held.empty()) return;
  if (beginsAsObj(statement) && !startsWithByteOrderMark(statement)) return;
  pending_ += state_.held;
  state_.current = state_.heldId;
  state_.stated = true;
}

void ObjGroupWriter::holdGroupAfterLoneCr(const ObjStatement& statement, int32_t id) {
  if (!state_.endsInLoneCr || !state_.afterLoneCr.empty()) return;
  state_.afterLoneCr.assign(statement.begin, statement.end);
  state_.afterLoneCrId = id;
}

void ObjGroupWriter::keepGroupBeforeBlankLine(const ObjStatement& statement) {
  if (state_.afterLoneCr.empty() || statement.begin == statement.end || *statement.begin != '\n') {
    return;
  }
  const std::string& held = state_.afterLoneCr;
  const standin::TagTable& tags = mesh_.tags();
  if (state_.current == standin::TagTable::none ||
      (state_.current >= 0 && state_.current < tags.size())) {
    const bool crLf = held.size() >= 2 && held.compare(held.size() - 2, 2, "\r\n") == 0;
    const std::string* tag =
        state_.current == standin::TagTable::none ? nullptr : &tags.text(state_.current);
    pending_ += ObjGroupLine::of(tag, crLf ? "\r\n" : "\n");
  } else {
    pending_ += held;
    state_.current = state_.afterLoneCrId;
  }
  state_.stated = true;
}

void ObjGroupWriter::append(const ObjStatement& statement) {
  // The head is told past a byte-order mark, as the formats' tests tell it.
  const bool mark = statement.end - statement.begin == 3 && startsWithByteOrderMark(statement);
  if (written() == 0 && mark) {
    state_.markBytes = 3;
  } else if (atHead()) {
    state_.formHead = startsWithForm(statement) || isBlank(statement);
  }
  state_.endsInLoneCr = statement.lineEnding() == "\r";
  state_.afterLoneCr.clear();
  pending_.append(statement.begin, statement.end);
  if (out_ == nullptr || pending_.size() < flushBytes) return;
  out_->write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
  state_.written += pending_.size();
  pending_.clear();
}

bool ObjGroupWriter::sameChoices(const State& a, const State& b) {
  if (a.polygon != b.polygon || a.current != b.current || a.stated != b.stated ||
      a.endsInLoneCr != b.endsInLoneCr || a.afterLoneCr != b.afterLoneCr ||
      a.afterLoneCrId != b.afterLoneCrId) {
    return false;
  }
  if (a.written >= headGuardBytes && b.written >= headGuardBytes) return true;
  return a.written == b.written && a.formHead == b.formHead && a.markBytes == b.markBytes &&
         a.held == b.held && a.heldId == b.heldId;
}

}  // namespace tool
