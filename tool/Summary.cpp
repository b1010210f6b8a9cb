/*
 * Counts what one run changed in a mesh and prints it for the user. The constructor does the
 * counting, comparing the finished mesh with the tags saved before the run and with the part
 * numbers the host holds; the print methods then format the stored results. The part count comes
 * first, because the name count sizes a table by the highest part number. Part numbers are 32-bit
 * values, so they are read only when the report gives at least four buffer bytes. Names from the
 * file are stored as they are and escaped at printing time.
 */
#include "tool/Summary.h"

#include <algorithm>
#include <cstring>
#include <iomanip>

#include "detection/AutomaticName.h"
#include "tool/TerminalText.h"

namespace tool {

namespace {

// "1 polygon", "2 polygons".
std::string counted(uint64_t count, const char* one, const char* many) {
  // Zero takes the plural: "0 polygons".
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

// A name from the file as shown: escaped for a terminal.
std::string shown(const std::string& text, bool terminal) {
  return terminal ? TerminalText::escaped(text) : text;
}

}  // namespace

Summary::Summary(const standin::Mesh& mesh, const std::vector<int32_t>& tagsBefore,
                 const standin::TagTable& tableBefore, const standin::Host& host,
                 const standin::ActivationReport& report)
    : points_(mesh.pointCount()), polygons_(mesh.polygonCount()) {
  countParts(mesh, host, report);
  countNames(mesh, tagsBefore, tableBefore, host, report);
  listTags(mesh);
  findSharedNames(mesh, host, report);
}

void Summary::countParts(const standin::Mesh& mesh, const standin::Host& host,
                         const standin::ActivationReport& report) {
  // Parts: the highest part number in the polygons' buffers.
  const bool buffers = report.polygonBufferBytes >= 4;
  for (uint32_t polygon = 0; polygon < polygons_; ++polygon) {
    if (!host.polygonCovered(polygon)) continue;
    if (buffers) partsFound_ = std::max<uint64_t>(partsFound_, host.polygonBuffer(polygon));
    // Reached for covered polygons only, so a selected polygon that the host leaves out is not
    // counted as one the run could name.
    if (mesh.selected(polygon)) ++selected_;
  }
}

void Summary::countNames(const standin::Mesh& mesh, const std::vector<int32_t>& tagsBefore,
                         const standin::TagTable& tableBefore, const standin::Host& host,
                         const standin::ActivationReport& report) {
  // Names given and kept among the selected polygons: a user's name is kept
  // when the polygon still carries it (--rename-all replaces them too).
  const bool buffers = report.polygonBufferBytes >= 4;
  // Indexed by tag id in the table from before the run, so a name kept on many polygons adds one
  // to userNames_.
  std::vector<uint8_t> userNameSeen(static_cast<size_t>(tableBefore.size()), 0);
  // Slot 0 takes the polygons without a part number; the count of repeated names below starts at 1
  // and passes over it.
  std::vector<uint8_t> partNamed(static_cast<size_t>(partsFound_) + 1, 0);
  for (uint32_t polygon = 0; polygon < polygons_; ++polygon) {
    if (!mesh.selected(polygon) || !host.polygonCovered(polygon)) continue;
    const int32_t before = tagsBefore[polygon];
    const std::string* after = mesh.tag(polygon);
    // `before` is tested against none first, since text() and the index below need a real id.
    // Texts are compared, not ids, so the test holds whatever ids the table after the run uses. A
    // user's name that the run replaced fails the last comparison and is counted as named in the
    // next branch.
    if (before != standin::TagTable::none && !isAutomaticName(tableBefore.text(before).c_str()) &&
        after != nullptr && *after == tableBefore.text(before)) {
      ++userKept_;
      if (userNameSeen[static_cast<size_t>(before)] == 0) ++userNames_;
      userNameSeen[static_cast<size_t>(before)] = 1;
    } else if (report.committed && after != nullptr && isAutomaticName(after->c_str())) {
      ++named_;
      const uint32_t part = buffers ? host.polygonBuffer(polygon) : 0;
      if (part <= partsFound_) partNamed[part] = 1;
    }
  }
  // Part numbers that differ by a multiple of 100000 are given one name.
  std::vector<uint8_t> nameGiven(distinctNames + 1, 0);
  for (uint64_t part = 1; part < partNamed.size(); ++part) {
    if (partNamed[part] == 0) continue;
    // The remainder by 100000 is the name's slot: parts 1, 100001 and 200001 share slot 1.
    uint8_t& given = nameGiven[part % (distinctNames + 1)];
    // Counted on the step from 1 to 2 only, so a name given to three parts still adds one.
    if (given == 1) ++repeatedNames_;
    given = given == 0 ? 1 : 2;
  }
}

void Summary::listTags(const standin::Mesh& mesh) {
  // Every tag after the run, with its polygon count.
  std::vector<int64_t> row(static_cast<size_t>(mesh.tags().size()), -1);
  // `row` maps a tag id to its place in parts_, -1 while unlisted. The list thus follows the order
  // in which polygons first use the tags, and a tag that no polygon carries is left out.
  for (uint32_t polygon = 0; polygon < polygons_; ++polygon) {
    const int32_t id = mesh.tagId(polygon);
    if (id == standin::TagTable::none) {
      ++untagged_;
      continue;
    }
    int64_t& at = row[static_cast<size_t>(id)];
    if (at < 0) {
      at = static_cast<int64_t>(parts_.size());
      parts_.emplace_back(mesh.tags().text(id), 0);
    }
    ++parts_[static_cast<size_t>(at)].second;
  }
}

void Summary::findSharedNames(const standin::Mesh& mesh, const standin::Host& host,
                              const standin::ActivationReport& report) {
  // Per tag: whether it is automatic, the first part seen under it, and
  // whether a second part or an unselected polygon carries it too.
  if (report.polygonBufferBytes < 4 || !report.committed) return;
  const auto tags = static_cast<size_t>(mesh.tags().size());
  std::vector<int8_t> automatic(tags, -1);  // -1: not yet told
  std::vector<uint32_t> firstPart(tags, 0);
  std::vector<uint8_t> several(tags, 0), unselected(tags, 0);
  std::vector<std::pair<int32_t, uint32_t>> found;  // (tag, part) of the tags with several
  // Two passes, since a tag's flags are settled only after the last polygon: if one name is on
  // parts 1 and 4, part 1 may be met before anything shows that the name is shared. The first pass
  // sets the flags, the second collects the parts.
  for (int pass = 0; pass < 2; ++pass) {
    for (uint32_t polygon = 0; polygon < polygons_; ++polygon) {
      const int32_t id = mesh.tagId(polygon);
      if (id == standin::TagTable::none || !host.polygonCovered(polygon)) continue;
      const auto tag = static_cast<size_t>(id);
      // Kept per tag, so the name is tested once and not again for each polygon that carries it.
      if (automatic[tag] < 0) automatic[tag] = isAutomaticName(mesh.tags().text(id).c_str());
      if (automatic[tag] == 0) continue;
      const uint32_t part = host.polygonBuffer(polygon);
      if (pass == 1) {
        if (several[tag] != 0 && unselected[tag] != 0) found.emplace_back(id, part);
        continue;
      }
      if (!mesh.selected(polygon)) unselected[tag] = 1;
      // 0 stands for no part seen yet.
      if (firstPart[tag] == 0) firstPart[tag] = part;
      if (part != firstPart[tag]) several[tag] = 1;
    }
    if (pass == 0 && std::find(several.begin(), several.end(), 1) == several.end()) return;
  }
  // Each such tag once, with its parts in order.
  std::sort(found.begin(), found.end());
  // One pair was gathered per polygon. unique drops only neighbours that are equal, so it relies
  // on the sort before it.
  found.erase(std::unique(found.begin(), found.end()), found.end());
  for (const auto& [id, part] : found) {
    // The pairs are sorted by tag, so a change of name starts a new entry and its parts arrive in
    // ascending order.
    if (sharedNames_.empty() || sharedNames_.back().name != mesh.tags().text(id)) {
      sharedNames_.push_back({mesh.tags().text(id), {}});
    }
    sharedNames_.back().parts.push_back(part);
  }
}

void Summary::printSharedNames(std::ostream& out, bool terminal) const {
  // A line per name, the first few of them, then how to rename them all.
  constexpr size_t namesShown = 8;
  constexpr size_t partsShown = 8;
  if (sharedNames_.empty()) return;
  for (size_t n = 0; n < sharedNames_.size() && n < namesShown; ++n) {
    const SharedName& shared = sharedNames_[n];
    out << "autoparts: warning: " << shown(shared.name, terminal) << " stands on "
        << shared.parts.size() << " parts (";
    for (size_t p = 0; p < shared.parts.size() && p < partsShown; ++p) {
      out << (p == 0 ? "" : ", ") << shared.parts[p];
    }
    // Ten parts print as the first eight, then "and 2 more".
    if (shared.parts.size() > partsShown)
      out << " and " << shared.parts.size() - partsShown << " more";
    out << "): polygons the run did not select keep it from an earlier run\n";
  }
  if (sharedNames_.size() > namesShown) {
    out << "autoparts: warning: and " << sharedNames_.size() - namesShown
        << " more automatic names stand on several parts\n";
  }
  out << "autoparts:   to rename them all, run again with them selected too (add --select-group "
      << shown(sharedNames_.front().name, terminal)
      << (sharedNames_.size() > 1 ? " and the others" : "")
      << "), or with no --select and --select-group\n";
}

void Summary::print(std::ostream& out, const std::string& name, const char* format,
                    bool terminal) const {
  out << "autoparts: " << shown(name, terminal) << " (" << format
      << "): " << counted(points_, "point", "points") << ", "
      << counted(polygons_, "polygon", "polygons") << ", " << selected_ << " selected\n"
      << "  parts found      " << partsFound_ << "\n"
      << "  polygons named   " << named_ << "\n"
      << "  user tags kept   " << counted(userKept_, "polygon", "polygons") << " in "
      << counted(userNames_, "name", "names") << "\n";
  // Tested on names given twice, not on the part count: a run that finds more than 99999 parts but
  // names few of them may repeat none.
  if (repeatedNames_ > 0) {
    out << "autoparts: warning: " << partsFound_
        << " parts found, but part names keep five digits, so they repeat from there on "
           "(part 100000 is AutoPart00000, part 100001 is AutoPart00001 like part 1)\n";
  }
  printSharedNames(out, terminal);
}

void Summary::printParts(std::ostream& out, bool terminal) const {
  size_t width = std::strlen("(no part name)");
  // Measured on the escaped text, since that is what gets printed; starting from the label for
  // untagged polygons keeps their row in line too.
  for (const auto& part : parts_) width = std::max(width, shown(part.first, terminal).size());
  // std::left stays in force on the stream, while setw holds for one item and so is set again in
  // each row.
  out << "  " << std::left << std::setw(static_cast<int>(width)) << "part"
      << "  polygons\n";
  for (const auto& part : parts_) {
    out << "  " << std::setw(static_cast<int>(width)) << shown(part.first, terminal) << "  "
        << part.second << "\n";
  }
  if (untagged_ > 0) {
    out << "  " << std::setw(static_cast<int>(width)) << "(no part name)"
        << "  " << untagged_ << "\n";
  }
  // Puts the caller's stream back to right alignment, so later padded output is not left-aligned.
  out << std::right;
}

}  // namespace tool
