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
}

void Summary::countParts(const standin::Mesh& mesh, const standin::Host& host,
                         const standin::ActivationReport& report) {
  // Parts: the highest part number in the polygons' buffers.
  const bool buffers = report.polygonBufferBytes >= 4;
  for (uint32_t polygon = 0; polygon < polygons_; ++polygon) {
    if (!host.polygonCovered(polygon)) continue;
    if (buffers) partsFound_ = std::max<uint64_t>(partsFound_, host.polygonBuffer(polygon));
    if (mesh.selected(polygon)) ++selected_;
  }
}

void Summary::countNames(const standin::Mesh& mesh, const std::vector<int32_t>& tagsBefore,
                         const standin::TagTable& tableBefore, const standin::Host& host,
                         const standin::ActivationReport& report) {
  // Names given and kept among the selected polygons: a user's name is kept
  // when the polygon still carries it (--rename-all replaces them too).
  const bool buffers = report.polygonBufferBytes >= 4;
  std::vector<uint8_t> userNameSeen(static_cast<size_t>(tableBefore.size()), 0);
  std::vector<uint8_t> partNamed(static_cast<size_t>(partsFound_) + 1, 0);
  for (uint32_t polygon = 0; polygon < polygons_; ++polygon) {
    if (!mesh.selected(polygon) || !host.polygonCovered(polygon)) continue;
    const int32_t before = tagsBefore[polygon];
    const std::string* after = mesh.tag(polygon);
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
    uint8_t& given = nameGiven[part % (distinctNames + 1)];
    if (given == 1) ++repeatedNames_;
    given = given == 0 ? 1 : 2;
  }
}

void Summary::listTags(const standin::Mesh& mesh) {
  // Every tag after the run, with its polygon count.
  std::vector<int64_t> row(static_cast<size_t>(mesh.tags().size()), -1);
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

void Summary::print(std::ostream& out, const std::string& name, const char* format,
                    bool terminal) const {
  out << "autoparts: " << shown(name, terminal) << " (" << format
      << "): " << counted(points_, "point", "points") << ", "
      << counted(polygons_, "polygon", "polygons") << ", " << selected_ << " selected\n"
      << "  parts found      " << partsFound_ << "\n"
      << "  polygons named   " << named_ << "\n"
      << "  user tags kept   " << counted(userKept_, "polygon", "polygons") << " in "
      << counted(userNames_, "name", "names") << "\n";
  if (repeatedNames_ > 0) {
    out << "autoparts: warning: " << partsFound_
        << " parts found, but part names keep five digits, so they repeat from there on "
           "(part 100000 is AutoPart00000, part 100001 is AutoPart00001 like part 1)\n";
  }
}

void Summary::printParts(std::ostream& out, bool terminal) const {
  size_t width = std::strlen("(no part name)");
  for (const auto& part : parts_) width = std::max(width, shown(part.first, terminal).size());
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
  out << std::right;
}

}  // namespace tool
