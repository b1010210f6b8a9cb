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
#include <vector>

#include "tool/results/RunResult.h"

namespace tool {

class Summary {
 public:
  // The summary of `result`, which it reads when printing: `result` must
  // outlive it.
  explicit Summary(const RunResult& result);

  // Prints the summary of the file `name` (format `format`), for the user.
  // The warning that five-digit names repeat comes only when the run gave
  // one name to two parts; those of names on several parts, and of a run
  // that the user's names kept from naming anything, with the way out.
  // With `terminal`, names from the file are escaped (TerminalText).
  void print(std::ostream& out, const std::string& name, const char* format,
             bool terminal = false) const;
  // Prints every part name after the run with its polygon count, a table
  // for --parts; names escaped with `terminal`.
  void printParts(std::ostream& out, bool terminal = false) const;

  // An automatic name that, after the run, stands on polygons of several
  // parts, some of them not selected (an earlier run's name they kept).
  struct SharedName {
    std::string name;             // the automatic name
    std::vector<uint32_t> parts;  // the parts it stands on, ascending; two or more
  };
  const std::vector<SharedName>& sharedNames() const { return sharedNames_; }
  // The user's names that stand on several parts after the run (exporters
  // put every face in a group of their own, `g pCube1`), each with those
  // parts, in order of first use: kept, they keep the parts from names of
  // their own.
  const std::vector<SharedName>& sharedUserNames() const { return sharedUserNames_; }
  // Whether the user's names kept every selected polygon from being named:
  // some were selected, none was named, each keeps a name of the user's.
  bool userNamesBlockedAll() const;

 private:
  void findSharedNames();
  void findSharedUserNames();
  void printSharedNames(std::ostream& out, bool terminal) const;
  void printUserNames(std::ostream& out, bool terminal) const;

  const RunResult& result_;                  // what the run found; outlives the summary
  std::vector<SharedName> sharedNames_;      // in order of their tags' first use in the table
  std::vector<SharedName> sharedUserNames_;  // in order of first use in the polygon order
};

}  // namespace tool
