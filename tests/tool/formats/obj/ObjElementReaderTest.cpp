// ObjElementReader: texture points and normals that a file's corners name
// but the file lacks, told with their line as points are.
#include "tool/formats/obj/ObjElementReader.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

#include "tool/formats/obj/ObjDocument.h"

namespace tool {

// Feeds small OBJ texts through readBytes and objStatements and checks the outcome, message and
// exit status together. An empty expected message marks a text that must be read.
TEST(ObjElementReader, ElementsTheFileLacksAreToldWithTheirLine) {
  struct Case {
    const char* what;
    const char* text;
    const char* message;  // empty: the file is read
  };
  // A positive number is held against the whole file's count, so a face may name a texture point
  // defined below it. A negative one counts back from its own line: -2 after one normal reaches
  // before the first. Of several bad lines the first is told, whether its number is larger or
  // smaller than the later ones.
  const Case cases[] = {
      {"AllThere", "v 0 0 0\nvt 0 0\nvn 0 0 1\nf 1/1/1 1/-1/-1 1//1\n", ""},
      {"DefinedAfterTheFace", "v 0 0 0\nf 1/2\nvt 0 0\nvt 1 1\n", ""},
      {"TexturePointPastTheLast", "v 0 0 0\nvt 0 0\nf 1/1\nf 1/3\nf 1/2\n",
       "t.obj:4: texture point 3 is out of range: the file has 1 texture point"},
      {"TheFirstLinePastTheLastIsTold", "v 0 0 0\nvt 0 0\nf 1/3\nf 1/9\n",
       "t.obj:3: texture point 3 is out of range: the file has 1 texture point"},
      {"NormalBeforeTheFirst", "v 0 0 0\nvn 0 0 1\nf 1//-2\n",
       "t.obj:3: normal -2 is out of range: 1 normal is defined before this line"},
      {"NormalPastTheLast", "v 0 0 0\nf 1//1\n",
       "t.obj:2: normal 1 is out of range: the file has 0 normals"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto documentRead = ObjDocument::readBytes(c.text, std::strlen(c.text), "t.obj");
    // ASSERT ends the test here, since value() below needs a successful read.
    ASSERT_TRUE(documentRead.ok()) << documentRead.failure().message;
    const auto document = std::move(documentRead).value();
    const Outcome<ObjElements> elements = document->objStatements();
    EXPECT_EQ(elements.ok(), *c.message == '\0');
    // Success stands as an empty message, so one comparison serves both kinds of case.
    EXPECT_EQ(elements ? std::string() : elements.failure().message, c.message);
    EXPECT_EQ(elements ? exitSuccess : elements.failure().status,
              *c.message == '\0' ? exitSuccess : exitFailure);
  }
}

}  // namespace tool
