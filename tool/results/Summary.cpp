#include "tool/results/Summary.h"

#include <algorithm>
#include <cstring>
#include <iomanip>
#include <utility>

#include "detection/AutomaticName.h"
#include "tool/terminal/TerminalText.h"

namespace tool {

namespace {

// "1 polygon", "2 polygons".
std::string counted(uint64_t count, const char* one, const char* many) {
  // Zero takes the plural too: "0 polygons".
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A name from the file as shown: escaped for a terminal.
std::string shown(const std::string& text, bool terminal) {
  return terminal ? TerminalText::escaped(text) : text;
}

}  // namespace

Summary::Summary(const RunResult& result) : result_(result) {
  findSharedNames();
  findSharedUserNames();
}

bool Summary::userNamesBlockedAll() const {
  const RunResult& r = result_;
  return r.selectedPolygons() > 0 && r.named() == 0 && r.userKept() == r.selectedPolygons();
}

void Summary::findSharedUserNames() {
  // Per tag after the run: its row among the shared user names, if it is one.
  const RunResult& r = result_;
  const standin::TagTable& table = r.tagsAfter();
  std::vector<uint32_t> row(static_cast<size_t>(table.size()), UINT32_MAX);
  for (const RunResult::Name& name : r.names()) {
    if (name.automatic || name.parts < 2) continue;
    row[static_cast<size_t>(table.find(name.text))] =
        static_cast<uint32_t>(sharedUserNames_.size());
    sharedUserNames_.push_back({name.text, {}});
  }
  if (sharedUserNames_.empty()) return;
  // Each part lists each of its names once, parts in ascending order.
  for (const RunResult::Part& part : r.parts()) {
    for (uint32_t k = 0; k < part.nameCount; ++k) {
      const uint32_t at = row[static_cast<size_t>(r.partNames()[part.firstName + k].tag)];
      if (at != UINT32_MAX) sharedUserNames_[at].parts.push_back(part.number);
    }
  }
}

// Goes over the polygons twice: the first pass marks the automatic tags that have both a second
// part and an unselected polygon, the second collects the parts of those tags. Both marks must be
// complete before collecting, because the polygon that settles one may come last.
void Summary::findSharedNames() {
  // Per tag: whether it is automatic, the first part seen under it, and
  // whether a second part or an unselected polygon carries it too.
  const RunResult& r = result_;
  const standin::TagTable& table = r.tagsAfter();
  const auto tags = static_cast<size_t>(table.size());
  std::vector<int8_t> automatic(tags, -1);  // -1: not yet told
  // 0 means no part seen yet, which works because a covered polygon's part number is at least 1.
  std::vector<uint32_t> firstPart(tags, 0);
  std::vector<uint8_t> several(tags, 0), unselected(tags, 0);
  std::vector<std::pair<int32_t, uint32_t>> found;  // (tag, part) of the tags with several
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t polygon = 0; polygon < r.polygonCount(); ++polygon) {
      const int32_t id = r.tagAfter(polygon);
      if (id == standin::TagTable::none || !r.covered(polygon)) continue;
      const auto tag = static_cast<size_t>(id);
      // The name is tested once per tag, not per polygon, since many polygons can share a tag.
      if (automatic[tag] < 0) automatic[tag] = isAutomaticName(table.text(id).c_str());
      if (automatic[tag] == 0) continue;
      const uint32_t part = r.part(polygon);
      if (pass == 1) {
        if (several[tag] != 0 && unselected[tag] != 0) found.emplace_back(id, part);
        continue;
      }
      if (!r.selected(polygon)) unselected[tag] = 1;
      if (firstPart[tag] == 0) firstPart[tag] = part;
      if (part != firstPart[tag]) several[tag] = 1;
    }
    // With no tag on a second part there is nothing to collect, so the second pass is skipped.
    if (pass == 0 && std::find(several.begin(), several.end(), 1) == several.end()) return;
  }
  // Each such tag once, with its parts in order.
  std::sort(found.begin(), found.end());
  // Polygons of tag 3 in parts 5, 2 and 5 give (3,5), (3,2), (3,5); sorted and made unique they
  // are (3,2), (3,5).
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (const auto& [id, part] : found) {
    // Sorting put the pairs of one tag side by side, so comparing with the last name is enough to
    // tell when a new entry starts.
    if (sharedNames_.empty() || sharedNames_.back().name != table.text(id)) {
      sharedNames_.push_back({table.text(id), {}});
    }
    sharedNames_.back().parts.push_back(part);
  }
}

namespace {

// A warning per name on several parts, the first few, each with the first
// few of its parts and `why`; then how many names more, as `more` says.
void printNamesOnSeveralParts(std::ostream& out, const std::vector<Summary::SharedName>& names,
                              const char* why, const char* more, bool terminal) {
  constexpr size_t namesShown = 8;
  constexpr size_t partsShown = 8;
  for (size_t n = 0; n < names.size() && n < namesShown; ++n) {
    const Summary::SharedName& shared = names[n];
    out << "autoparts: warning: " << shown(shared.name, terminal) << " stands on "
        << shared.parts.size() << " parts (";
    for (size_t p = 0; p < shared.parts.size() && p < partsShown; ++p) {
      out << (p == 0 ? "" : ", ") << shared.parts[p];
    }
    if (shared.parts.size() > partsShown)
      out << " and " << shared.parts.size() - partsShown << " more";
    out << "): " << why << "\n";
  }
  if (names.size() > namesShown) {
    out << "autoparts: warning: and " << names.size() - namesShown << " more " << more
        << " stand on several parts\n";
  }
}

}  // namespace

void Summary::printSharedNames(std::ostream& out, bool terminal) const {
  // The names, then how to rename them all.
  if (sharedNames_.empty()) return;
  printNamesOnSeveralParts(out, sharedNames_,
                           "polygons the run did not select keep it from an earlier run",
                           "automatic names", terminal);
  out << "autoparts:   to rename them all, run again with them selected too (add --select-group "
      << shown(sharedNames_.front().name, terminal)
      << (sharedNames_.size() > 1 ? " and the others" : "")
      << "), or with no --select and --select-group\n";
}

void Summary::printUserNames(std::ostream& out, bool terminal) const {
  // The names, that nothing was named, then the way out.
  const bool blocked = userNamesBlockedAll();
  if (sharedUserNames_.empty() && !blocked) return;
  printNamesOnSeveralParts(out, sharedUserNames_,
                           "the run keeps the user's names, so those parts share it",
                           "names of the user's", terminal);
  if (blocked) {
    const uint32_t selected = result_.selectedPolygons();
    out << "autoparts: warning: no polygon was named: "
        << (selected == 1 ? std::string("the selected polygon keeps")
                          : "all " + std::to_string(selected) + " selected polygons keep")
        << " a part name of the user's\n";
  }
  // --rename-all renames selected polygons alone: where only others keep
  // the names, they must be selected too.
  if (!sharedUserNames_.empty() && result_.userKept() == 0) {
    out << "autoparts:   only polygons the run did not select keep "
        << (sharedUserNames_.size() > 1 ? "them" : "it")
        << ": to rename them too, run again with them selected and --rename-all (with "
           "--select-group "
        << shown(sharedUserNames_.front().name, terminal)
        << (sharedUserNames_.size() > 1 ? ", one --select-group for each of the others," : "")
        << " and --rename-all, without --select)\n";
    return;
  }
  // With no name on several parts, every part has names of its own already.
  out << (sharedUserNames_.empty()
              ? "autoparts:   each name of the user's is on one part alone; to replace "
                "them with automatic names, run again with --rename-all (it replaces the "
                "user's names of the selected polygons"
              : "autoparts:   to give each part a name of its own, run again with --rename-all "
                "(it replaces the user's names of the selected polygons");
  if (!sharedUserNames_.empty()) {
    out << "; with --select-group " << shown(sharedUserNames_.front().name, terminal)
        << " only those of that name";
  }
  out << ")\n";
}

void Summary::print(std::ostream& out, const std::string& name, const char* format,
                    bool terminal) const {
  const RunResult& r = result_;
  const size_t parts = r.parts().size();
  out << "autoparts: " << shown(name, terminal) << " (" << format
      << "): " << counted(r.pointCount(), "point", "points") << ", "
      << counted(r.polygonCount(), "polygon", "polygons") << ", " << r.selectedPolygons()
      << " selected\n"
      << "  parts found      " << parts << "\n"
      << "  polygons named   " << r.named() << "\n"
      << "  user tags kept   " << counted(r.userKept(), "polygon", "polygons") << " in "
      << counted(r.userNamesKept(), "name", "names") << "\n";
  if (r.repeatedNames() > 0) {
    out << "autoparts: warning: " << parts
        << " parts found, but part names keep five digits, so they repeat from there on "
           "(part 100000 is AutoPart00000, part 100001 is AutoPart00001 like part 1)\n";
  }
  printSharedNames(out, terminal);
  printUserNames(out, terminal);
}

void Summary::printParts(std::ostream& out, bool terminal) const {
  const std::vector<RunResult::Name>& names = result_.names();
  size_t width = std::strlen("(no part name)");
  for (const RunResult::Name& name : names) {
    // Measured on the text as shown, because escaping can make a name longer and the columns would
    // no longer line up. The size is in bytes, which is also what setw pads by.
    width = std::max(width, shown(name.text, terminal).size());
  }
  out << "  " << std::left << std::setw(static_cast<int>(width)) << "part"
      << "  polygons\n";
  for (const RunResult::Name& name : names) {
    // setw holds for one output only, so it is set again on each row, whereas std::left stays in
    // force.
    out << "  " << std::setw(static_cast<int>(width)) << shown(name.text, terminal) << "  "
        << name.polygons << "\n";
  }
  if (result_.untagged() > 0) {
    out << "  " << std::setw(static_cast<int>(width)) << "(no part name)"
        << "  " << result_.untagged() << "\n";
  }
  // The stream belongs to the caller, so left alignment must not stay behind for its later output.
  out << std::right;
}

}  // namespace tool
