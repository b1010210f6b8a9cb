// The group statement the tool's OBJ writers write, and the part names it
// can hold.
#include "tool/formats/obj/ObjGroupLine.h"

#include <gtest/gtest.h>

#include <string>

namespace tool {

// Checks the group statement in both forms, returned by of and added by append, then which part
// names nameFault and breaksLine object to. Tables drive both tests, with a null pointer standing
// for no tag in the first and for no fault in the second.
TEST(ObjGroupLine, StatementNamesTheTagAndEndsAsAsked) {
  const std::string wheel = "wheel";
  const std::string rim = "rim\\";
  const struct {
    const char* what;
    const std::string* tag;
    const char* ending;
    const char* statement;
  } cases[] = {
      {"no tag", nullptr, "\n", "g\n"},
      {"a tag", &wheel, "\n", "g wheel\n"},
      {"CR LF", &wheel, "\r\n", "g wheel\r\n"},
      {"lone CR", nullptr, "\r", "g\r"},
      // A space keeps the backslash from joining the next line.
      {"a tag ending in a backslash", &rim, "\n", "g rim\\ \n"},
      {"no ending", &wheel, "", "g wheel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ObjGroupLine::of(c.tag, c.ending), c.statement);
    // The string starts with a face line, so an append that replaced the text instead of adding to
    // it would fail.
    std::string appended = "f 1\n";
    ObjGroupLine::append(c.tag, c.ending, &appended);
    EXPECT_EQ(appended, std::string("f 1\n") + c.statement);
  }
}

// A backslash is a fault only at the end of the name: "rim\\x" fits, "rim\\" does not.
TEST(ObjGroupLine, NameFaultSaysWhatCutsTheName) {
  const struct {
    const char* tag;
    const char* fault;  // null: the name fits
  } cases[] = {
      {"AutoPart00001", nullptr},
      {"rim\\x", nullptr},
      {"", "it is empty, which is no part name in OBJ"},
      {"default", "\"default\" is no part name in OBJ"},
      {"front wheel", "it holds a space"},
      {"a\tb", "it holds a tab"},
      {"a\nb", "it holds a line feed"},
      {"a\rb", "it holds a carriage return"},
      {"a\vb", "it holds a vertical tab or form feed"},
      {"a\fb", "it holds a vertical tab or form feed"},
      {"rim\\", "it ends in a backslash, which would join the next line to it"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    const char* fault = ObjGroupLine::nameFault(c.tag);
    if (c.fault == nullptr) {
      // The fault is streamed only when the check fails, and then it is not null.
      EXPECT_EQ(fault, nullptr) << fault;
    } else {
      ASSERT_NE(fault, nullptr);
      EXPECT_STREQ(fault, c.fault);
    }
  }
  // breaksLine is narrower than nameFault: a space is a fault in a name but does not break the
  // line, while a carriage return does so even as the last character.
  EXPECT_TRUE(ObjGroupLine::breaksLine("a\nb"));
  EXPECT_TRUE(ObjGroupLine::breaksLine("a\r"));
  EXPECT_FALSE(ObjGroupLine::breaksLine("front wheel"));
}

}  // namespace tool
