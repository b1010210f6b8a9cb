// ObjGroupStep: what the writer of an OBJ document writes for each
// statement of its input, which it copies as read save for the group
// statements, rewritten from the mesh's tags.
//
// One step takes the state the output stands in and the input's next
// statement, appends the bytes written for it and moves the state past
// it; nothing else is kept between statements, so that a pass is the step
// from the first statement to the last (ObjGroupWriter) and any part of it
// can be checked on its own.
//
// Each face is put under the group that names its tag after the run:
// where a face's tag differs from the group in force, `g NAME` (a bare `g`
// for no tag) is written just before it, with the face's own line ending.
// An original group statement stays as it was written when it names the
// tag of the face that follows it; the others are dropped, save where that
// would change how the file reads:
//   - the FORM guard: a file's format is told from its first bytes (an IFF
//     file, LWO2, begins with "FORM"; an STL with "solid", a PLY with
//     "ply", past any blank space); an OBJ text must not be made to look
//     like another format, nor stop looking like itself, by dropping a
//     group statement near its head: a group before a first line that is
//     not a point, polygon, group or comment stays, and none is dropped
//     from the first bytes of an output that begins with "FORM" or blank;
//   - a line ended by a lone CR must not meet a blank line after it, which
//     would read as one CR LF: a group line that changes no tag stays.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "standin/Mesh.h"
#include "tool/files/Failure.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace tool {

class ObjGroupStep {
 public:
  // Where the output stands: all that the choices for the next statement
  // depend on. A pass begins from State().
  struct State {
    uint32_t polygon = 0;        // polygons written so far
    int32_t current = -1;        // the tag of the group in force (TagTable::none: none)
    bool stated = false;         // a group statement has been written
    uint64_t written = 0;        // bytes of output so far
    bool formHead = false;       // the output begins with "FORM" or a blank line
    uint64_t markBytes = 0;      // the byte-order mark it begins with: 0 or 3 bytes
    std::string held;            // a group dropped while nothing was written
    int32_t heldId = -1;         // its tag
    bool endsInLoneCr = false;   // the output so far ends in a line ending that is a lone CR
    std::string afterLoneCr;     // a group dropped just after it, kept if a blank line follows
    int32_t afterLoneCrId = -1;  // its tag
  };
  // No group statement is dropped from the first bytes of an output that
  // begins with "FORM" or a blank line: the bytes by which formats are told
  // stay as read.
  static constexpr uint64_t headGuardBytes = 16;

  // Steps over the statements of the input read into `mesh`, named `name`
  // in messages; new lines end with `lineEnding` where the face after them
  // has none. Each must outlive the step.
  ObjGroupStep(const standin::Mesh& mesh, const std::string& name, const std::string& lineEnding)
      : mesh_(mesh), name_(name), lineEnding_(lineEnding) {}

  // Appends to `*out` the bytes written for `statement`, the input's next
  // after `*state`, and moves `*state` past it. A failure (the input changed
  // while it was being worked on) when the input holds more polygons than
  // the mesh; `*state` and `*out` are then of no use. Inline for the
  // statements most of a file is, points and faces under the group in force
  // past the output's head, which it copies at once; the rest it hands to
  // takeAny().
  Outcome<void> take(const ObjStatement& statement, State* state, std::string* out) const;
  // The same step for any statement, by the rules alone.
  Outcome<void> takeAny(const ObjStatement& statement, State* state, std::string* out) const;

  // After the input's last statement: a failure unless every polygon of the
  // mesh was written.
  Outcome<void> finish(const State& state) const;

 private:
  static constexpr int32_t unknownTag = -2;  // a group no polygon's tag names

  // A group statement is kept only where it names the tag of the face that
  // follows and that tag is not in force already. False when dropped.
  bool keepGroup(const std::optional<std::string_view>& name, const ObjStatement& statement,
                 State* state) const;
  // A new group statement before a face whose tag is not the one in force.
  Outcome<void> groupFace(const ObjStatement& statement, State* state, std::string* out) const;

  // The FORM guard. A file's format is told from its first bytes, and an
  // IFF file (LWO2) begins with "FORM"; an OBJ text that begins so must not
  // be made to look like one, nor stop looking like itself, by dropping a
  // group statement near its head, nor may one that begins with blank space
  // be made to begin with another format's word. True while no group may be
  // dropped: the output begins with "FORM" or a blank line and its first
  // bytes are not yet all written.
  static bool formHeadGuarded(const State& state) {
    return state.formHead && state.written < headGuardBytes;
  }
  // Nothing written but a byte-order mark, which the formats' tests skip.
  static bool atHead(const State& state) { return state.written == state.markBytes; }
  // A group dropped before anything was written, for keepHeldGroupBeforeForm.
  static void holdFirstGroup(const ObjStatement& statement, int32_t id, State* state);
  // A first line that is not a point, polygon, group or comment (such as
  // "FORM", "solid" or blank space), or that begins with a byte-order mark
  // that was not the input's first bytes, gets back the group dropped
  // before it.
  static void keepHeldGroupBeforeForm(const ObjStatement& statement, State* state,
                                      std::string* out);

  // A line that ends in a lone CR and a blank line after it must not meet
  // where a group between them is dropped: they would read as one CR LF.
  // The group dropped there is held until the next line shows whether it
  // is blank.
  static void holdGroupAfterLoneCr(const ObjStatement& statement, int32_t id, State* state);
  // A blank line after the held group gets a group line back in its
  // place: one that repeats the group in force (so it changes no face's
  // tag), with the held line's ending; the held line as written when the
  // group in force is not a tag.
  void keepGroupBeforeBlankLine(const ObjStatement& statement, State* state,
                                std::string* out) const;

  // The statement's bytes as read, after the output's head is noted.
  static void append(const ObjStatement& statement, State* state, std::string* out);
  // Bytes of the output that are no statement of the input.
  static void put(std::string_view bytes, State* state, std::string* out) {
    out->append(bytes);
    state->written += bytes.size();
  }

  const standin::Mesh& mesh_;      // whose tags are written
  const std::string& name_;        // the input, for messages
  const std::string& lineEnding_;  // of new lines after a face without one
};

inline Outcome<void> ObjGroupStep::take(const ObjStatement& statement, State* state,
                                        std::string* out) const {
  // A point or a face by its keyword, past the head, with no group held after a lone CR.
  const char* p = statement.begin;
  const size_t size = static_cast<size_t>(statement.end - p);
  if (size < 2 || (p[1] != ' ' && p[1] != '\t') || atHead(*state) || !state->afterLoneCr.empty()) {
    return takeAny(statement, state, out);
  }
  if (p[0] == 'f' || p[0] == 'p' || p[0] == 'l') {
    // A face under the group in force needs no statement before it.
    if (state->polygon >= mesh_.polygonCount() || mesh_.tagId(state->polygon) != state->current) {
      return takeAny(statement, state, out);
    }
    ++state->polygon;
  } else if (p[0] != 'v') {
    return takeAny(statement, state, out);
  }
  state->endsInLoneCr = statement.end - statement.eol == 1 && *statement.eol == '\r';
  put(std::string_view(p, size), state, out);
  return {};
}

}  // namespace tool
