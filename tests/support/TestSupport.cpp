#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "standin/MachOImage.h"

namespace testsupport {

namespace {

thread_local const std::function<void(st_MeshEditOp*)>* editBody = nullptr;
thread_local EDError editDoneError = EDERR_NONE;
thread_local EltOpSelect editSelect = EDSELECT_USER;

int editActivation(int, GlobalFunc*, void* local, void*) {
  const auto begin = reinterpret_cast<MeshEditBegin>(local);
  st_MeshEditOp* op = begin(4, 4, editSelect);
  if (op == nullptr) return 1;
  (*editBody)(op);
  op->done(op->state, editDoneError, EDDONE_CLEAR_SELECTION);
  return 0;
}

}  // namespace

const char* builtModulePath() {
  const char* other = std::getenv("AUTOPARTS_TEST_MODULE");
  return other != nullptr && *other != '\0' ? other : AUTOPARTS_MODULE_PATH;
}

uint32_t builtModuleMachine() {
  return standin::MachOImage::isMachO(builtModulePath()) ? MOD_MACHINE_MACOSX_I386
                                                         : MOD_MACHINE_NATIVE;
}

std::unique_ptr<standin::Module> loadBuiltModule() {
  std::string error;
  auto module = standin::Module::load(builtModulePath(), &error);
  EXPECT_NE(module, nullptr) << error;
  return module;
}

standin::ActivationReport withEdit(standin::Host& host,
                                   const std::function<void(st_MeshEditOp*)>& body,
                                   EDError doneError, EltOpSelect select) {
  editBody = &body;
  editDoneError = doneError;
  editSelect = select;
  standin::ActivationReport report = host.activate(&editActivation);
  editBody = nullptr;
  return report;
}

standin::Mesh meshFrom(const std::string& polygons, uint32_t pointCount) {
  std::vector<std::vector<uint32_t>> lists;
  std::stringstream all(polygons);
  std::string group;
  uint32_t points = pointCount;
  while (std::getline(all, group, ';')) {
    std::stringstream numbers(group);
    std::vector<uint32_t> list;
    uint32_t number;
    while (numbers >> number) {
      list.push_back(number);
      if (number + 1 > points) points = number + 1;
    }
    lists.push_back(list);
  }
  standin::Mesh mesh;
  mesh.addPoints(points);
  for (const auto& list : lists) {
    mesh.addPolygon(list.data(), static_cast<uint32_t>(list.size()));
  }
  return mesh;
}

std::vector<uint32_t> polygonBuffers(const standin::Host& host, uint32_t polygonCount) {
  std::vector<uint32_t> parts(polygonCount);
  for (uint32_t q = 0; q < polygonCount; ++q) parts[q] = host.polygonBuffer(q);
  return parts;
}

std::vector<std::optional<std::string>> polygonTags(const standin::Mesh& mesh) {
  std::vector<std::optional<std::string>> tags(mesh.polygonCount());
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    if (mesh.tag(q) != nullptr) tags[q] = *mesh.tag(q);
  }
  return tags;
}

}  // namespace testsupport
