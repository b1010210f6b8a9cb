// Helpers shared by the tests: the built module, edits opened on the
// stand-in host outside any module, and the table of small shapes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/Host.h"
#include "standin/Mesh.h"
#include "standin/Module.h"

namespace testsupport {

// The module under test; fails the test when it does not load. It is the
// one built beside the tests, or the file that the environment variable
// AUTOPARTS_TEST_MODULE names when it is set (the 32-bit suite runs the
// module's tests on the Mac OS X i386 bundle that way).
std::unique_ptr<standin::Module> loadBuiltModule();
const char* builtModulePath();
// The machine word the module under test carries: the Mac's for a Mach-O
// bundle, this platform's otherwise.
uint32_t builtModuleMachine();

// Runs `body` inside an activation on `host`, with an edit opened by
// begin(4, 4, select); ends the edit with `doneError` and `doneSelm` afterwards.
standin::ActivationReport withEdit(standin::Host& host,
                                   const std::function<void(st_MeshEditOp*)>& body,
                                   EDError doneError = EDERR_NONE,
                                   EltOpSelect select = EDSELECT_USER,
                                   int doneSelm = EDDONE_CLEAR_SELECTION);

// A mesh written as text, one polygon per ';'-separated group of point
// numbers, e.g. "0 1 2; 2 3 4" (an empty group is a polygon without
// points). Points are 0..max used (or `pointCount` when larger).
standin::Mesh meshFrom(const std::string& polygons, uint32_t pointCount = 0);

// The table of small meshes that every record of the host must show alike,
// whichever way it is made: each kind of polygon list (none, quads alone,
// triangles alone, mixed sizes, lists longer than a record's own room),
// layers, selections, flags, types and surfaces, alone and mixed.
struct MeshShape {
  std::string name;
  standin::Mesh mesh;
};
std::vector<MeshShape> meshShapes();

// The part number in every polygon buffer, in polygon order.
std::vector<uint32_t> polygonBuffers(const standin::Host& host, uint32_t polygonCount);

// The PART tag of every polygon of `mesh`, in polygon order; empty where it has none.
std::vector<std::optional<std::string>> polygonTags(const standin::Mesh& mesh);

}  // namespace testsupport
