// The eight characters that begin every automatic part name. A PART tag
// that begins with them (in this letter case) is the plug-in's own and is
// renamed on every run; any other tag is a user's and is kept.
#pragma once

inline constexpr char prefix[] = "AutoPart";
inline constexpr unsigned prefixLength = sizeof prefix - 1;
static_assert(prefixLength == 8, "part names are the prefix and five digits");
