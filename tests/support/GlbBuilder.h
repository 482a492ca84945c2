// Builds small glTF binary files in tests: accessors over one buffer, a JSON chunk and a binary chunk.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace orbit::test {

class GlbBuilder {
public:
  using Json = nlohmann::json;
  Json json = {{"asset", {{"version", "2.0"}}}, {"bufferViews", Json::array()}, {"accessors", Json::array()}};
  std::vector<std::uint8_t> bin;

  // Appends the data as a new view and accessor; returns the accessor's index.
  int Accessor(const void* data, size_t bytes, int componentType, const char* type, size_t count) {
    while (bin.size() % 4) bin.push_back(0);
    json["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", bytes}});
    const auto* p = static_cast<const std::uint8_t*>(data);
    bin.insert(bin.end(), p, p + bytes);
    json["accessors"].push_back(
        {{"bufferView", json["bufferViews"].size() - 1}, {"componentType", componentType}, {"type", type}, {"count", count}});
    return int(json["accessors"].size() - 1);
  }
  template <class T>
  int Accessor(const std::vector<T>& v, int componentType, const char* type, size_t count) {
    return Accessor(v.data(), v.size() * sizeof(T), componentType, type, count);
  }

  // The file; without `withBin` the binary chunk is left out (the buffer then has no data).
  std::vector<std::uint8_t> Bytes(bool withBin = true) const {
    Json j = json;
    j["buffers"] = {{{"byteLength", bin.size()}}};
    return Pack(j, bin, withBin);
  }

  static std::vector<std::uint8_t> Pack(const Json& json, std::vector<std::uint8_t> bin, bool withBin = true) {
    std::string text = json.dump();
    while (text.size() % 4) text += ' ';
    while (bin.size() % 4) bin.push_back(0);
    std::vector<std::uint8_t> out;
    auto put = [&](const void* p, size_t n) {
      const auto* c = static_cast<const std::uint8_t*>(p);
      out.insert(out.end(), c, c + n);
    };
    auto put32 = [&](std::uint32_t v) { put(&v, 4); };
    put("glTF", 4);
    put32(2);
    put32(0);  // total length, below
    put32(std::uint32_t(text.size()));
    put32(0x4E4F534A);
    put(text.data(), text.size());
    if (withBin) {
      put32(std::uint32_t(bin.size()));
      put32(0x004E4942);
      put(bin.data(), bin.size());
    }
    const auto length = std::uint32_t(out.size());
    std::memcpy(out.data() + 8, &length, 4);
    return out;
  }

  // A cube of side `side` centred at `centre` (glTF axes), faces wound outward: 24 positions, normals, 36 indices.
  static void Cube(glm::vec3 centre, float side, std::vector<float>& pos, std::vector<float>& nrm,
                   std::vector<std::uint16_t>& idx) {
    for (int axis = 0; axis < 3; ++axis)
      for (float sign : {1.0f, -1.0f}) {
        glm::vec3 n(0), u(0), v(0);
        n[axis] = sign;
        u[(axis + 1) % 3] = 1;
        v[(axis + 2) % 3] = 1;
        if (sign < 0) std::swap(u, v);
        const auto base = std::uint16_t(pos.size() / 3);
        const glm::vec3 corners[4] = {n - u - v, n + u - v, n + u + v, n - u + v};
        for (const glm::vec3& c : corners) {
          const glm::vec3 p = centre + c * (side * 0.5f);
          pos.insert(pos.end(), {p.x, p.y, p.z});
          nrm.insert(nrm.end(), {n.x, n.y, n.z});
        }
        idx.insert(idx.end(), {base, std::uint16_t(base + 1), std::uint16_t(base + 2), base, std::uint16_t(base + 2),
                               std::uint16_t(base + 3)});
      }
  }
};

}  // namespace orbit::test
