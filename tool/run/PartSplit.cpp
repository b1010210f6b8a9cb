#include "tool/run/PartSplit.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "tool/files/AtomicOutput.h"
#include "tool/files/FileStatus.h"
#include "tool/files/OutputFolder.h"
#include "tool/files/OutputTarget.h"
#include "tool/files/PortableFileName.h"
#include "tool/formats/ObjPartWriter.h"
#include "tool/terminal/Progress.h"

namespace tool {

namespace {

const char extension[] = ".obj";
constexpr size_t extensionSize = sizeof extension - 1;

// `name` in `folder`, which may end in a separator.
std::string inFolder(const std::string& folder, const std::string& name) {
  const bool slash = !folder.empty() && (folder.back() == '/' || folder.back() == '\\');
  return folder + (slash ? "" : "/") + name;
}

}  // namespace

std::string PartSplit::partName(const RunResult& result, const RunResult::Part& part) {
  // The name on most of its polygons, the first used of those on as many.
  const RunResult::PartName* most = nullptr;
  for (uint32_t k = part.firstName; k < part.firstName + part.nameCount; ++k) {
    const RunResult::PartName& name = result.partNames()[k];
    if (most == nullptr || name.polygons > most->polygons) most = &name;
  }
  if (most != nullptr) return result.tagsAfter().text(most->tag);
  char number[32];
  std::snprintf(number, sizeof number, "part%05u", part.number);
  return number;
}

std::vector<std::string> PartSplit::fileNames(const std::vector<std::string>& names) {
  std::vector<std::string> files;
  std::unordered_set<std::string> taken;  // the names given, in the system's one case
  files.reserve(names.size());
  for (const std::string& name : names) {
    // The name itself, then with -2, -3, ... until one is free.
    std::string file;
    for (uint64_t round = 1;; ++round) {
      const std::string suffix = round == 1 ? "" : "-" + std::to_string(round);
      const size_t room = PortableFileName::longest - extensionSize - suffix.size();
      file = PortableFileName::of(name, room) + suffix + extension;
      if (taken.insert(Paths::caseFolded(file)).second) break;
    }
    files.push_back(file);
  }
  return files;
}

void PartSplit::gatherPolygons(std::vector<uint32_t>* starts,
                               std::vector<uint32_t>* polygons) const {
  // The parts' places by number, then each part's polygons counted and placed.
  const std::vector<RunResult::Part>& parts = result_.parts();
  const uint32_t highest = parts.empty() ? 0 : parts.back().number;
  std::vector<uint32_t> placeOfNumber(size_t{highest} + 1, 0);
  for (size_t k = 0; k < parts.size(); ++k)
    placeOfNumber[parts[k].number] = static_cast<uint32_t>(k);
  starts->assign(parts.size() + 1, 0);
  for (size_t k = 0; k < parts.size(); ++k) (*starts)[k + 1] = (*starts)[k] + parts[k].polygons;
  std::vector<uint32_t> next(starts->begin(), starts->end() - 1);
  polygons->assign(starts->back(), 0);
  for (uint32_t polygon = 0; polygon < result_.polygonCount(); ++polygon) {
    const uint32_t part = result_.part(polygon);
    if (part != 0) (*polygons)[next[placeOfNumber[part]]++] = polygon;
  }
}

Outcome<void> PartSplit::checkTargets(const std::vector<std::string>& paths) {
  files_.clear();
  std::vector<FileIdentity> existing;  // of the parts' files that exist
  for (const std::string& path : paths) {
    Outcome<std::string> checked = OutputTarget::check(path);
    if (!checked) return std::move(checked).failure();
    const std::string& file = *checked;
    // Through a link, no file of the call's and no other part's.
    FileIdentity identity;
    if (FileIdentity::of(file, &identity)) {
      const auto meets = [&identity](const std::vector<FileIdentity>& files) {
        return std::find(files.begin(), files.end(), identity) != files.end();
      };
      if (meets(guarded_) || meets(existing)) {
        return Failure::ofInput(
            path + ": is " +
            (meets(guarded_) ? "a file this call reads or writes" : "the file of another part") +
            ", through a link; give --split another folder, or remove the link");
      }
      existing.push_back(identity);
    }
    files_.push_back(file);
  }
  return {};
}

Outcome<void> PartSplit::writePart(ObjPartWriter& writer, const uint32_t* polygons, size_t count,
                                   size_t part, const std::string& name, const std::string& shown,
                                   std::vector<FileIdentity>* identities) {
  // A name the system takes for one written before is refused, never replaced.
  FileIdentity identity;
  const bool exists = FileIdentity::of(files_[part], &identity);
  if (exists && std::find(identities->begin(), identities->end(), identity) != identities->end()) {
    return Failure::ofRun(shown + ": the system takes this name and another part's as one file");
  }
  // In the held folder; a link there is written through to the file it names.
  AtomicOutput file;
  const bool linked = files_[part] != inFolder(folder_.file, name);
  Outcome<void> opened = linked ? file.open(files_[part], shown) : file.open(held_, name, shown);
  if (!opened) return opened;
  file.keepOff(guarded_);
  writer.write(polygons, count, file.stream());
  Outcome<void> committed =
      file.stream().flush() ? file.commit() : Failure::ofRun(file.writeError());
  if (!committed) {
    // A failed write is told by the system's reason, whatever the commit saw.
    return file.writeError().empty() ? committed : Failure::ofRun(file.writeError());
  }
  if (FileIdentity::of(files_[part], &identity)) identities->push_back(identity);
  return {};
}

std::string PartSplit::stopped(const std::string& reason, size_t done, size_t total) const {
  return reason + "; the split stopped there: " + std::to_string(done) + " of " +
         std::to_string(total) + " parts written to " + folder_.path;
}

std::string PartSplit::libraryFolder() const {
  namespace fs = std::filesystem;
  std::string folder = folder_.file;
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  std::error_code failure;
  const fs::path from = fs::absolute(fs::path(folder), failure).lexically_normal();
  if (failure) return {};
  const fs::path to = fs::absolute(fs::path(input_), failure).lexically_normal().parent_path();
  if (failure) return {};
  const fs::path between = to.lexically_relative(from);
  if (between.empty() || between == ".") return {};
  return between.generic_string() + "/";
}

Outcome<void> PartSplit::write(const std::vector<double>* positions, Progress& progress) {
  written_.clear();
  // Each part's file, checked before anything is made.
  std::vector<std::string> names;
  for (const RunResult::Part& part : result_.parts()) names.push_back(partName(result_, part));
  std::vector<std::string> paths;
  for (const std::string& name : fileNames(names)) paths.push_back(inFolder(folder_.file, name));
  FileStatus status;
  const bool folderExists =
      folder_.folder != nullptr || FileStatus::of(folder_.file, true, &status);
  if (folderExists) {
    Outcome<void> checked = checkTargets(paths);
    if (!checked) return checked;
  } else {
    files_ = paths;
  }
  // What every file takes from the document; a document that cannot give it is the input's fault.
  ObjPartWriter writer(document_);
  Outcome<void> prepared = writer.prepare(positions);
  if (!prepared) return Failure::ofInput(std::move(prepared).failure().message);
  writer.setLibraryFolder(libraryFolder());
  // The folder, held open from the plan, or made and held now.
  if (!folderExists) {
    const Outcome<void> made = Paths::makeFolders(folder_.file);
    if (!made)
      return Failure::ofRun(folder_.path + ": cannot create the folder: " + made.failure().message);
  }
  held_ = folder_.folder != nullptr ? folder_.folder : OutputFolder::open(folder_.file);
  if (held_ == nullptr) {
    return Failure::ofRun(folder_.path + ": cannot open the folder: " + std::strerror(errno));
  }
  // One file after the other, each whole or not at all.
  std::vector<uint32_t> starts;
  std::vector<uint32_t> polygons;
  gatherPolygons(&starts, &polygons);
  std::vector<FileIdentity> identities;  // of the files written
  progress.start("writing the parts to " + folder_.path);
  for (size_t k = 0; k < files_.size(); ++k) {
    const std::string shown = inFolder(folder_.path, paths[k].substr(Paths::nameStart(paths[k])));
    const std::string name = paths[k].substr(Paths::nameStart(paths[k]));
    Outcome<void> part = writePart(writer, polygons.data() + starts[k], starts[k + 1] - starts[k],
                                   k, name, shown, &identities);
    if (!part) {
      progress.finish();
      return Failure::ofRun(stopped(part.failure().message, k, files_.size()));
    }
    written_.push_back(shown);
    progress.update(k + 1, files_.size());
  }
  progress.finish();
  return {};
}

}  // namespace tool
