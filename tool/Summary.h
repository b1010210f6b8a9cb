// Summary: what one run did to a mesh, for the user.
//
// After the run the tool tells the user how many points and polygons the
// file held, how many connected parts the plug-in found, how many polygons
// it named and how many kept a part name of the user's own, and on request
// every part name with its polygon count.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "standin/Host.h"
#include "standin/Mesh.h"

namespace tool {

class Summary {
 public:
  // Part numbers above this no longer show whole in their five-digit names.
  static constexpr uint64_t distinctNames = 99999;

  // The mesh before the run is `tagsBefore` (each polygon's tag id) over
  // `tableBefore`; `mesh` and `host` are as the run left them.
  Summary(const standin::Mesh& mesh, const std::vector<int32_t>& tagsBefore,
          const standin::TagTable& tableBefore, const standin::Host& host,
          const standin::ActivationReport& report);

  // Prints the summary of the file `name` (format `format`), for the user.
  // The warning that five-digit names repeat comes only when the run gave
  // one name to two parts. With `terminal`, names from the file are
  // escaped (TerminalText).
  void print(std::ostream& out, const std::string& name, const char* format,
             bool terminal = false) const;
  // Prints every part name after the run with its polygon count, a table
  // for --parts; names escaped with `terminal`.
  void printParts(std::ostream& out, bool terminal = false) const;

  uint64_t partsFound() const { return partsFound_; }
  uint64_t named() const { return named_; }
  // Automatic names given to more than one part (part numbers 100000 apart).
  uint64_t repeatedNames() const { return repeatedNames_; }

  // An automatic name that, after the run, stands on polygons of several
  // parts, some of them not selected (an earlier run's name they kept).
  struct SharedName {
    std::string name;             // the automatic name
    std::vector<uint32_t> parts;  // the parts it stands on, ascending; two or more
  };
  const std::vector<SharedName>& sharedNames() const { return sharedNames_; }

 private:
  void countParts(const standin::Mesh& mesh, const standin::Host& host,
                  const standin::ActivationReport& report);
  void countNames(const standin::Mesh& mesh, const std::vector<int32_t>& tagsBefore,
                  const standin::TagTable& tableBefore, const standin::Host& host,
                  const standin::ActivationReport& report);
  void listTags(const standin::Mesh& mesh);
  void findSharedNames(const standin::Mesh& mesh, const standin::Host& host,
                       const standin::ActivationReport& report);
  void printSharedNames(std::ostream& out, bool terminal) const;

  uint32_t points_ = 0;
  uint32_t polygons_ = 0;
  uint32_t selected_ = 0;       // polygons the run could name
  uint64_t partsFound_ = 0;     // the highest part number the plug-in gave
  uint64_t named_ = 0;          // selected polygons given an automatic name
  uint64_t userKept_ = 0;       // selected polygons that still carry a name of the user's
  uint64_t userNames_ = 0;      // distinct names among those
  uint64_t untagged_ = 0;       // polygons without a tag after the run
  uint64_t repeatedNames_ = 0;  // automatic names the run gave to more than one part
  std::vector<std::pair<std::string, uint64_t>> parts_;  // tag and polygons, in order of first use
  std::vector<SharedName> sharedNames_;  // in order of their tags' first use in the table
};

}  // namespace tool
