// ObjGroupWriter: the writer's pass over an OBJ input, which copies every
// statement as read and rewrites only the group statements from the
// mesh's tags.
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
// The writer runs over the whole input in order, or over one piece of it
// from a given state (the piece writer's), keeping its output.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "standin/Mesh.h"
#include "tool/formats/obj/ObjStatementReader.h"

namespace tool {

class ObjGroupWriter {
 public:
  // Where the writer stands: the state its choice of group statements needs.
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

  // Hands its output on to `out` in large pieces; with `out` null it keeps
  // it all (output()), for a piece formed on its own from state `from`.
  // Writes the statements of the input read into `mesh`, named `name` in
  // messages; new lines end with `lineEnding` where the face after them has
  // none. Each must outlive the writer.
  ObjGroupWriter(const standin::Mesh& mesh, const std::string& name, const std::string& lineEnding,
                 std::ostream* out);
  ObjGroupWriter(const standin::Mesh& mesh, const std::string& name, const std::string& lineEnding,
                 std::ostream* out, const State& from);

  // Takes the input's next statement; false with `*fault` set when the
  // input no longer matches the mesh.
  bool take(const ObjStatement& statement, std::string* fault);

  // Hands on the rest; false with `*error` set when faces are missing or
  // the output failed.
  bool finish(std::string* error);

  // Where the output stands: what the next statement's choices depend on.
  State state() const;
  // The output kept when there is no stream to hand it to.
  std::string& output() { return pending_; }

  // Whether a writer entering a piece in state `a` chooses as in state `b`:
  // the same polygon and group in force, and the head of the output (where
  // the FORM guard and the held groups matter) behind both or the same.
  static bool sameChoices(const State& a, const State& b);

 private:
  static constexpr int32_t unknownTag = -2;      // a group no polygon's tag names
  static constexpr size_t flushBytes = 1 << 20;  // output handed on in pieces of about this size

  uint64_t written() const { return state_.written + pending_.size(); }
  // Nothing written but a byte-order mark, which the formats' tests skip.
  bool atHead() const { return written() == state_.markBytes; }

  // A group statement is kept only where it names the tag of the face that
  // follows and that tag is not in force already. False when dropped.
  bool keepGroup(const std::optional<std::string_view>& name, const ObjStatement& statement);

  // A new group statement before a face whose tag is not the one in force.
  bool groupFace(const ObjStatement& statement, std::string* fault);

  // The FORM guard. A file's format is told from its first bytes, and an
  // IFF file (LWO2) begins with "FORM"; an OBJ text that begins so must not
  // be made to look like one, nor stop looking like itself, by dropping a
  // group statement near its head, nor may one that begins with blank space
  // be made to begin with another format's word. True while no group may be
  // dropped: the output begins with "FORM" or a blank line and its first
  // bytes are not yet all written.
  bool formHeadGuarded() const { return state_.formHead && written() < headGuardBytes; }
  // A group dropped before anything was written, for keepHeldGroupBeforeForm.
  void holdFirstGroup(const ObjStatement& statement, int32_t id);
  // A first line that is not a point, polygon, group or comment (such as
  // "FORM", "solid" or blank space), or that begins with a byte-order mark
  // that was not the input's first bytes, gets back the group dropped
  // before it.
  void keepHeldGroupBeforeForm(const ObjStatement& statement);

  // A line that ends in a lone CR and a blank line after it must not meet
  // where a group between them is dropped: they would read as one CR LF.
  // The group dropped there is held until the next line shows whether it
  // is blank.
  void holdGroupAfterLoneCr(const ObjStatement& statement, int32_t id);
  // A blank line after the held group gets a group line back in its
  // place: one that repeats the group in force (so it changes no face's
  // tag), with the held line's ending; the held line as written when the
  // group in force is not a tag.
  void keepGroupBeforeBlankLine(const ObjStatement& statement);

  // The statement's bytes as read, handed on in large pieces.
  void append(const ObjStatement& statement);

  const standin::Mesh& mesh_;      // whose tags are written
  const std::string& name_;        // the input, for messages
  const std::string& lineEnding_;  // of new lines after a face without one
  std::ostream* out_;              // where; null: the output stays in pending_
  State state_;                    // where the output stands; written: bytes handed to out_ or
                                   // before this writer
  std::string pending_;            // output not yet handed to out_
};

}  // namespace tool
