#include "bench/obj/TinyobjParse.h"

#include <tiny_obj_loader.h>

#include <vector>

bool TinyobjParse::run(const std::string& path, Counts* counts) {
  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn;
  std::string err;
  const bool ok = tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, path.c_str(), nullptr,
                                   /*triangulate=*/false);
  if (counts != nullptr) {
    counts->points = attrib.vertices.size() / 3;
    counts->faces = 0;
    for (const auto& shape : shapes) counts->faces += shape.mesh.num_face_vertices.size();
  }
  return ok;
}
