// The automatic part name: every name the plug-in writes is "AutoPart" and
// five digits. A PART tag that begins with the prefix (in this letter case)
// is the plug-in's own and is renamed on every run; any other tag is a
// user's and is kept. The namer, the tool's summary and preview and the
// benchmark all ask isAutomaticName, so the rule is written once.
#pragma once

#include <cstring>

inline constexpr char automaticNamePrefix[] = "AutoPart";
inline constexpr unsigned automaticNamePrefixLength = sizeof automaticNamePrefix - 1;
static_assert(automaticNamePrefixLength == 8, "part names are the prefix and five digits");

// Whether the zero-terminated `tag` (not null) begins with the prefix, the
// prefix alone included.
inline bool isAutomaticName(const char* tag) {
  return std::strncmp(tag, automaticNamePrefix, automaticNamePrefixLength) == 0;
}
