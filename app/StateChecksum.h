// A checksum of the simulation state, kept per field so a replay can name what went different first.
#pragma once
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace orbit {

class World;
struct TypeInfo;

// Walks what the simulation part of the dump shows (time, scene, preferences, links asked for, every object and
// behaviour field but those that only draw: models, effects, layout, colours, poses), without building the dump.
// A change of looks alone leaves it as it was, so older recordings still replay. Each field name ("Client.state", "Object.position") gets one hash over its values in
// every object, in dump order; the total hashes those in turn. Equal totals mean equal simulation dumps.
class StateChecksum {
public:
  struct Field {
    std::string name;
    uint64_t hash;
  };
  uint64_t total = 0;
  std::vector<Field> fields;  ///< In the order the walk first meets them.

  void Compute(World& world);

private:
  size_t Slot(const std::string& name);
  size_t TypeSlots(const TypeInfo& type);

  std::unordered_map<const TypeInfo*, size_t> typeSlots_;  // first slot of a type: "enabled", then its fields
  std::vector<std::string> names_;                         // every slot seen so far; kept between computes
  std::vector<uint64_t> hashes_;
  std::vector<bool> seen_;
};

// Lower-case hex digits, and back; false for anything else. Totals are written in 16 digits; a field's hash in 8
// (its two halves folded), enough to tell which field changed at half the size.
std::string HashHex(uint64_t h, int digits = 16);
bool ParseHashHex(const std::string& text, uint64_t& out, size_t digits = 16);
inline uint64_t FieldHash(uint64_t h) { return (h ^ (h >> 32)) & 0xffffffffull; }

}  // namespace orbit
