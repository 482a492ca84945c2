// A level-like world for benchmarks: walkers that are navigation agents and trigger bodies, crossing volumes.
#pragma once
#include <cmath>
#include <string>

namespace orbit::bench {

// About 6 square units of floor per walker and one volume per ten, so density stays as the count grows.
inline std::string WalkerWorld(int walkers) {
  const float side = std::sqrt(float(walkers) * 6.0f) + 4.0f;
  std::string s = R"({"objects":[{"name":"Floor","behaviours":[{"type":"NavSurface","fields":{"center":[0,-0.05,0],"size":[)" +
                  std::to_string(side) + ",0.1," + std::to_string(side) + R"(]}}]})";
  const int cols = int(std::ceil(std::sqrt(float(walkers))));
  const float spacing = (side - 4) / float(cols);
  for (int i = 0; i < walkers; ++i) {
    const float x = -side / 2 + 2 + spacing * (float(i % cols) + 0.5f);
    const float z = -side / 2 + 2 + spacing * (float(i / cols) + 0.5f);
    const std::string pos = "[" + std::to_string(x) + ",0," + std::to_string(z) + "]";
    const std::string far = "[" + std::to_string(-x) + ",0," + std::to_string(z) + "]";
    s += R"(,{"name":"W)" + std::to_string(i) + R"(","tag":"Client","position":)" + pos +
         R"(,"behaviours":[{"type":"NavAgent","fields":{"speed":1.5,"avoidancePriority":)" + std::to_string(10 + i % 69) +
         R"(}},{"type":"Wander","fields":{"waypoints":[)" + far + "," + pos +
         R"(]}},{"type":"Collider","fields":{"shape":"capsule","radius":0.3,"height":1.6,"center":[0,0.8,0]}}]})";
    if (i % 10 == 0)
      s += R"(,{"name":"V)" + std::to_string(i) + R"(","position":)" + pos +
           R"(,"behaviours":[{"type":"Collider","fields":{"isTrigger":true,"size":[1.5,2,1.5],"center":[0,1,0]}},{"type":"Tally"}]})";
  }
  return s + "]}";
}

}  // namespace orbit::bench
