// PortableFileName: names from mesh files made fit to name a file on Linux,
// macOS and Windows alike.
#include "tool/files/PortableFileName.h"

#include <gtest/gtest.h>

#include <string>

namespace tool {

// Each case is checked three ways: the exact result, its length against the limit, and a second
// pass that must change nothing.
TEST(PortableFileName, MakesEveryNameFitForEverySystem) {
  struct Case {
    const char* what;
    std::string name;
    std::string fit;
    // Cases that give no limit of their own take the class's longest, which the case of 300 x's
    // shows to be 200.
    size_t limit = PortableFileName::longest;
  };
  // Limits count bytes: "ab\xc3\xa4" has 4, and a cut at 3 would split its last character, so "ab"
  // is left. Cutting "ab.cd" at 3 gives "ab.", whose final dot then becomes "_". Names with a zero
  // byte need an explicit length, or the string would end there. The "d" is written \x64 because a
  // hex escape would take a plain d as another digit.
  const Case cases[] = {
      {"AFitNameStaysAsItIs", "AutoPart00001", "AutoPart00001"},
      {"UnicodeStays", "r\xc3\xa4\x64 \xe8\xbd\xae", "r\xc3\xa4\x64 \xe8\xbd\xae"},
      {"Separators", "body/left\\door", "body_left_door"},
      {"CharactersWindowsRefuses", "a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h"},
      {"ControlBytes", std::string("tab\there\x01\x7f", 10), "tab_here__"},
      {"ZeroByte", std::string("a\0b", 3), "a_b"},
      {"BytesOfNoUtf8Character", "caf\xe9 \xc3", "caf_ _"},
      {"OverlongAndSurrogateForms", "\xc0\xaf\xed\xa0\x80", "_____"},
      {"Empty", "", "_"},
      {"Dot", ".", "_"},
      {"DotDot", "..", "__"},
      {"HiddenName", ".hidden", "_hidden"},
      {"TrailingDotsAndSpaces", "wheel. .", "wheel___"},
      {"DeviceName", "CON", "_CON"},
      {"DeviceNameInAnyCase", "nul", "_nul"},
      {"DeviceNameBeforeAnExtension", "aux.part", "_aux.part"},
      {"DeviceNameWithSpacesBeforeTheDot", "prn .x", "_prn .x"},
      {"NumberedDevices", "com7", "_com7"},
      {"SuperscriptDevices", "LPT\xc2\xb9", "_LPT\xc2\xb9"},
      {"NoDeviceWithMoreAfterIt", "console", "console"},
      {"NoDeviceWithTwoDigits", "com10", "com10"},
      {"LongNameCutAtTheLimit", std::string(300, 'x'), std::string(200, 'x')},
      {"LongNameCutAtACharactersEnd", "ab\xc3\xa4", "ab", 3},
      {"CutThatEndsInADot", "ab.cd", "ab_", 3},
      {"DeviceAtTheLimitMakesRoom", "CON", "_CO", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string fit = PortableFileName::of(c.name, c.limit);
    EXPECT_EQ(fit, c.fit);
    // size() is in bytes, as the limit is, and the "_" put before a device name counts too: "CON"
    // at 3 gives "_CO".
    EXPECT_LE(fit.size(), c.limit);
    // A fit name is a fixed point.
    EXPECT_EQ(PortableFileName::of(fit, c.limit), fit);
  }
}

}  // namespace tool
