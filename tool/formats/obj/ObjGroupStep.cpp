/*
 * Decides, statement by statement, what an OBJ copy writes: other lines go out byte for byte,
 * while group lines are kept, dropped or inserted so that the faces stand under their mesh tags.
 * takeAny() takes the statements in file order with one State, whose current is the tag in force
 * in the output, and finish() then checks the polygon count. Certain dropped group lines are
 * remembered, since leaving them out could make the copy look like another format or merge two
 * line endings.
 */
#include "tool/formats/obj/ObjGroupStep.h"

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
  // The blank after the letter is required, so `vt` and `vn` do not count, and a group held before
  // them is written back.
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

// Whether the statement's line ending is a lone CR.
bool endsInLoneCr(const ObjStatement& statement) {
  // CRLF gives a length of two and an unended last line zero, so *eol is read only when it exists.
  return statement.end - statement.eol == 1 && *statement.eol == '\r';
}

}  // namespace

Outcome<void> ObjGroupStep::takeAny(const ObjStatement& statement, State* state,
                                    std::string* out) const {
  ObjWords words(statement);
  switch (Grammar::kindAt(statement, &words)) {
    case Grammar::Kind::group:
      // A dropped line returns before append(), so the State still describes the last line
      // actually written.
      if (!keepGroup(Grammar::groupTag(words), statement, state)) return {};
      break;
    case Grammar::Kind::polygon: {
      Outcome<void> grouped = groupFace(statement, state, out);
      if (!grouped) return grouped;
      break;
    }
    default:
      keepHeldGroupBeforeForm(statement, state, out);
      keepGroupBeforeBlankLine(statement, state, out);
      break;
  }
  append(statement, state, out);
  return {};
}

Outcome<void> ObjGroupStep::finish(const State& state) const {
  if (state.polygon != mesh_.polygonCount()) return Failure::ofRun(changedWhileWorkedOn(name_));
  return {};
}

bool ObjGroupStep::keepGroup(const std::optional<std::string_view>& name,
                             const ObjStatement& statement, State* state) const {
  int32_t id = standin::TagTable::none;
  if (name) {
    id = mesh_.tags().find(*name);
    if (id == standin::TagTable::none) id = unknownTag;
  }
  // A group line is worth keeping only if it names the next face's tag and is not already in
  // force: with `g a`, `g b` and then a face tagged b, `g a` goes and `g b` stays. Without the
  // stated test, a first group line equal to current's starting value would be lost.
  const bool drop = state->polygon >= mesh_.polygonCount() || id != mesh_.tagId(state->polygon) ||
                    (state->stated && id == state->current);
  // A line kept only because of the guard may name another tag than the next face's; groupFace()
  // then sees that current differs and writes the right group.
  if (drop && !formHeadGuarded(*state)) {
    holdFirstGroup(statement, id, state);
    holdGroupAfterLoneCr(statement, id, state);
    return false;
  }
  state->current = id;
  state->stated = true;
  return true;
}

Outcome<void> ObjGroupStep::groupFace(const ObjStatement& statement, State* state,
                                      std::string* out) const {
  if (state->polygon >= mesh_.polygonCount()) return Failure::ofRun(changedWhileWorkedOn(name_));
  const int32_t id = mesh_.tagId(state->polygon);
  if (id != state->current) {
    const std::string_view ending = ObjGroupLine::endingBefore(statement, lineEnding_);
    const size_t before = out->size();
    ObjGroupLine::append(mesh_.tag(state->polygon), ending, out);
    state->written += out->size() - before;
    state->endsInLoneCr = ending == "\r";
    state->afterLoneCr.clear();
    state->current = id;
    state->stated = true;
  }
  ++state->polygon;
  return {};
}

void ObjGroupStep::holdFirstGroup(const ObjStatement& statement, int32_t id, State* state) {
  if (!atHead(*state) || !state->held.empty()) return;
  state->held.assign(statement.begin, statement.end);
  state->heldId = id;
}

void ObjGroupStep::keepHeldGroupBeforeForm(const ObjStatement& statement, State* state,
                                           std::string* out) {
  if (!atHead(*state) || state->held.empty()) return;
  if (beginsAsObj(statement) && !startsWithByteOrderMark(statement)) return;
  put(state->held, state, out);
  // The held group need not suit the next face, so its id becomes current and groupFace() adds a
  // new statement where the two differ.
  state->current = state->heldId;
  state->stated = true;
}

void ObjGroupStep::holdGroupAfterLoneCr(const ObjStatement& statement, int32_t id, State* state) {
  // Take a line ending in a lone CR, a dropped group, then a line that is just LF: with the group
  // gone, CR and LF would meet and read as one CRLF, losing the blank line.
  if (!state->endsInLoneCr || !state->afterLoneCr.empty()) return;
  state->afterLoneCr.assign(statement.begin, statement.end);
  state->afterLoneCrId = id;
}

void ObjGroupStep::keepGroupBeforeBlankLine(const ObjStatement& statement, State* state,
                                            std::string* out) const {
  if (state->afterLoneCr.empty() || statement.begin == statement.end || *statement.begin != '\n') {
    return;
  }
  const std::string& held = state->afterLoneCr;
  const standin::TagTable& tags = mesh_.tags();
  // Restating the tag in force changes no face's group, and the new line ends in LF or CRLF
  // because a lone CR would again join the LF after it. An id outside the table has no text to
  // restate, so the held line goes back as it was and its id takes over.
  if (state->current == standin::TagTable::none ||
      (state->current >= 0 && state->current < tags.size())) {
    const bool crLf = held.size() >= 2 && held.compare(held.size() - 2, 2, "\r\n") == 0;
    const std::string* tag =
        state->current == standin::TagTable::none ? nullptr : &tags.text(state->current);
    put(ObjGroupLine::of(tag, crLf ? "\r\n" : "\n"), state, out);
  } else {
    put(held, state, out);
    state->current = state->afterLoneCrId;
  }
  state->stated = true;
}

void ObjGroupStep::append(const ObjStatement& statement, State* state, std::string* out) {
  // The head is told past a byte-order mark, as the formats' tests tell it.
  const bool mark = statement.end - statement.begin == 3 && startsWithByteOrderMark(statement);
  if (state->written == 0 && mark) {
    state->markBytes = 3;
  } else if (atHead(*state)) {
    state->formHead = startsWithForm(statement) || isBlank(statement);
  }
  state->endsInLoneCr = endsInLoneCr(statement);
  // Once any line is written the held group no longer sits right after the lone CR, so takeAny()
  // must use it before calling append().
  state->afterLoneCr.clear();
  put(statement.bytes(), state, out);
}

}  // namespace tool
