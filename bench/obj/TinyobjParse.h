// TinyobjParse: the peer the OBJ benchmarks set the tool beside:
// tinyobjloader parsing a file once, each face as the file has it (no
// triangulation), into its own arrays.
#pragma once

#include <cstddef>
#include <string>

class TinyobjParse {
 public:
  struct Counts {
    size_t points = 0;  // coordinate triples read
    size_t faces = 0;   // faces of all the shapes
  };

  // Parses the OBJ file at `path`: true when tinyobjloader accepts it.
  // `*counts` (may be null) gets what it read, accepted or not.
  static bool run(const std::string& path, Counts* counts = nullptr);
};
