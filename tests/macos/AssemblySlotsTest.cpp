// The pointer slots of clang's i386 Darwin assembly moved into data, each
// under its own label, every reference renamed, and nothing else changed.
#include "macos/AssemblySlots.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What clang -S writes for a function that reaches the personality routine
// and a type's information indirectly (cut down to the lines that matter).
const std::string compiled =
    "\t.section\t__TEXT,__text,regular,pure_instructions\n"
    "_f:\n"
    "\t.cfi_personality 155, L___gxx_personality_v0$non_lazy_ptr\n"
    "\tmovl\tL__ZTISt9bad_alloc$non_lazy_ptr-L0$pb(%eax), %ecx\n"
    "\t.section\t__TEXT,__gcc_except_tab\n"
    "\t.long\tL__ZTISt9bad_alloc$non_lazy_ptr-Ltmp26\n"
    "\t.section\t__IMPORT,__pointers,non_lazy_symbol_pointers\n"
    "L__ZTISt9bad_alloc$non_lazy_ptr:\n"
    "\t.indirect_symbol\t__ZTISt9bad_alloc\n"
    "\t.long\t0\n"
    "L___gxx_personality_v0$non_lazy_ptr:\n"
    "\t.indirect_symbol\t___gxx_personality_v0\n"
    "\t.long\t0\n"
    "\n"
    ".subsections_via_symbols\n";

const std::string moved =
    "\t.section\t__TEXT,__text,regular,pure_instructions\n"
    "_f:\n"
    "\t.cfi_personality 155, l___gxx_personality_v0$slot\n"
    "\tmovl\tl__ZTISt9bad_alloc$slot-L0$pb(%eax), %ecx\n"
    "\t.section\t__TEXT,__gcc_except_tab\n"
    "\t.long\tl__ZTISt9bad_alloc$slot-Ltmp26\n"
    "\t.section\t__DATA,__data\n"
    "\t.p2align\t2\n"
    "l__ZTISt9bad_alloc$slot:\n"
    "\t.long\t__ZTISt9bad_alloc\n"
    "l___gxx_personality_v0$slot:\n"
    "\t.long\t___gxx_personality_v0\n"
    "\n"
    ".subsections_via_symbols\n";

}  // namespace

TEST(AssemblySlots, MovesEachSlotIntoDataUnderItsOwnLabelAndRenamesEveryReference) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"slots of a type and of the personality routine", compiled, moved},
      {"no slots: unchanged", "_g:\n\tretl\n", "_g:\n\tretl\n"},
      {"an empty file", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string out, error;
    ASSERT_TRUE(macos::AssemblySlots::rewrite(c.in, &out, &error)) << error;
    EXPECT_EQ(out, c.out);
  }
}

TEST(AssemblySlots, RefusesASlotThatIsNotLabelIndirectSymbolAndZero) {
  struct Case {
    const char* what;
    const char* slot;  // the lines after the section's
  };
  const Case cases[] = {
      {"no .indirect_symbol", "L_x$non_lazy_ptr:\n\t.long\t0\n\t.long\t0\n"},
      {"a value other than 0", "L_x$non_lazy_ptr:\n\t.indirect_symbol\t_x\n\t.long\t4\n"},
      {"cut short", "L_x$non_lazy_ptr:\n\t.indirect_symbol\t_x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string in =
        std::string("_f:\n\t.section\t__IMPORT,__pointers,non_lazy_symbol_pointers\n") + c.slot;
    std::string out, error;
    EXPECT_FALSE(macos::AssemblySlots::rewrite(in, &out, &error));
    EXPECT_EQ(error.rfind("3: a pointer slot", 0), 0u) << error;
  }
}
