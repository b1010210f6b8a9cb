// libFuzzer target: one whole activation of the built module on a mesh made
// from the input, checked against an independent reference.
//
// The input decides everything the host can show the plug-in: the points
// and their layers, which layers the scans cover, what the buffers of
// points outside them hold (so a polygon may name a point whose index is
// out of range, or aliases another point's), polygons of any size with
// repeated points, the selection, and PART tags of every kind: none, empty,
// short, the prefix alone, the prefix in other letter case, the prefix
// followed by anything. The run must end the edit once with no error and
// leave exactly the reference's point indices, part numbers and tags; any
// difference aborts with a description.
#include <fuzzer/FuzzedDataProvider.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "standin/Host.h"
#include "standin/Mesh.h"
#include "standin/Module.h"
#include "tests/reliability/ReferenceActivation.h"

namespace {

constexpr uint32_t maxPoints = 300;
constexpr uint32_t maxPolygons = 400;

std::unique_ptr<standin::Module> module;  // loaded once, by LLVMFuzzerInitialize

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "activation differs from the reference: %s\n", what.c_str());
  std::abort();
}

// "AutoPart" with at least one letter in the other case.
std::string prefixInOtherCase(FuzzedDataProvider& in) {
  std::string text = "AutoPart";
  const auto flips = in.ConsumeIntegral<uint8_t>() | 1u;
  for (size_t i = 0; i < text.size(); ++i) {
    if (((flips >> i) & 1u) == 0) continue;
    const auto c = static_cast<unsigned char>(text[i]);
    text[i] = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
  }
  return text;
}

std::optional<std::string> tagFrom(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0:
      return std::nullopt;
    case 1:
      return std::string();
    case 2:
      return in.ConsumeRandomLengthString(7);
    case 3:
      return std::string("AutoPart");
    case 4:
      return "AutoPart" + in.ConsumeRandomLengthString(16);
    case 5:
      return prefixInOtherCase(in) + in.ConsumeRandomLengthString(8);
    case 6:
      return "AutoPart" + std::to_string(in.ConsumeIntegralInRange<uint32_t>(0, 99999));
    default:
      return in.ConsumeRandomLengthString(24);
  }
}

uint32_t presetFrom(FuzzedDataProvider& in, uint32_t points) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return 0;
    case 1:
      return in.ConsumeIntegralInRange<uint32_t>(0, points);
    case 2:
      return UINT32_MAX;
    default:
      return in.ConsumeIntegral<uint32_t>();
  }
}

standin::Mesh meshFrom(FuzzedDataProvider& in) {
  standin::Mesh mesh;
  const auto points = in.ConsumeIntegralInRange<uint32_t>(0, maxPoints);
  for (uint32_t p = 0; p < points; ++p) {
    mesh.addPoint(in.ConsumeBool() ? 2 : 1);
    if (in.ConsumeBool()) mesh.presetPointBuffer(p, presetFrom(in, points));
  }
  const auto polygons = in.ConsumeIntegralInRange<uint32_t>(0, maxPolygons);
  std::vector<uint32_t> corners;
  for (uint32_t q = 0; q < polygons && in.remaining_bytes() > 0; ++q) {
    // Mostly small polygons, now and then a long one; none without points to name.
    uint32_t size = in.ConsumeIntegralInRange<uint32_t>(0, 9);
    if (size == 9) size = in.ConsumeIntegralInRange<uint32_t>(9, 600);
    if (points == 0) size = 0;
    corners.resize(size);
    for (uint32_t& corner : corners) corner = in.ConsumeIntegralInRange<uint32_t>(0, points - 1);
    const bool selected = in.ConsumeBool();
    const int32_t layer = in.ConsumeBool() ? 2 : 1;
    const std::optional<std::string> tag = tagFrom(in);
    mesh.addPolygon(corners.data(), size, selected, tag, layer);
  }
  return mesh;
}

void cover(FuzzedDataProvider& in, standin::Host& host) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      host.setAllLayersForeground();
      break;
    case 1:
      host.setForegroundLayers({1});
      break;
    case 2:
      host.setForegroundLayers({2});
      break;
    default:
      host.setForegroundLayers({});
      break;
  }
}

std::string describe(const std::optional<std::string>& tag) {
  return tag ? "\"" + *tag + "\"" : "(none)";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  std::string error;
  module = standin::Module::load(AUTOPARTS_MODULE_PATH, &error);
  if (module == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  standin::Mesh mesh = meshFrom(in);
  standin::Host host(mesh);
  cover(in, host);
  // The host's other flag bits beside each selection, from what the input has left: the
  // plug-in must read the selection bit alone.
  for (uint32_t q = 0; q < mesh.polygonCount() && in.remaining_bytes() > 0; ++q) {
    const int others = in.ConsumeIntegralInRange<int>(0, 7) << 1;
    mesh.setFlags(q, (mesh.flags(q) & EDFLAG_SELECTED) | others);
  }
  const ReferenceActivation expected(mesh, host);

  const standin::ActivationReport report = host.activate(*module);

  // One edit, ended with no error and kept.
  if (report.returned != 0 || report.doneCalls != 1 || report.doneError != EDERR_NONE ||
      !report.committed || report.calls.refused != 0) {
    fail("returned " + std::to_string(report.returned) + ", done " +
         std::to_string(report.doneCalls) + " times with " + std::to_string(report.doneError) +
         ", " + std::to_string(report.calls.refused) + " calls refused");
  }
  // Only the members it uses: the host's others are not the plug-in's business.
  if (report.calls.unused != 0) {
    fail(std::to_string(report.calls.unused) + " calls of unused members, the first " +
         report.firstUnused);
  }
  if (report.calls.polTag != expected.named) {
    fail(std::to_string(report.calls.polTag) + " tags written, " + std::to_string(expected.named) +
         " expected");
  }
  // Point indices, part numbers and tags, element by element.
  for (uint32_t p = 0; p < mesh.pointCount(); ++p) {
    if (host.pointBuffer(p) != expected.pointBuffers[p]) {
      fail("point " + std::to_string(p) + " holds " + std::to_string(host.pointBuffer(p)) +
           ", expected " + std::to_string(expected.pointBuffers[p]));
    }
  }
  for (uint32_t q = 0; q < mesh.polygonCount(); ++q) {
    if (host.polygonBuffer(q) != expected.parts[q]) {
      fail("polygon " + std::to_string(q) + " is in part " + std::to_string(host.polygonBuffer(q)) +
           ", expected " + std::to_string(expected.parts[q]));
    }
    const std::string* tag = mesh.tag(q);
    const std::optional<std::string> actual = tag ? std::optional<std::string>(*tag) : std::nullopt;
    if (actual != expected.tags[q]) {
      fail("polygon " + std::to_string(q) + " tagged " + describe(actual) + ", expected " +
           describe(expected.tags[q]));
    }
  }
  return 0;
}
