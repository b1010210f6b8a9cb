// ProgressCallback: how a long step tells how far it has come.
//
// Readers, writers and the run take one of these and call it now and then
// with the work done so far and the whole (bytes or items, 0 when the whole
// is not known). The tool's Progress line is one receiver; an empty
// callback is never called, so a step without a receiver pays nothing.
#pragma once

#include <cstdint>
#include <functional>

namespace tool {

using ProgressCallback = std::function<void(uint64_t done, uint64_t total)>;

}  // namespace tool
