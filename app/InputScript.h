// Scripted joystick input: entries take effect from their game time on and hold until the next one.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace orbit {

class InputScript {
public:
  struct Entry {
    double at;
    float horizontal;
    float vertical;
  };
  // Scripts are hand-written or recorded; anything larger is a mistake (or a device like /dev/zero).
  static constexpr size_t kMaxInputFile = 16u << 20;
  // Throws std::runtime_error with a message that names the file.
  static InputScript Load(const std::string& file);
  static InputScript Parse(const std::string& text, const std::string& name);
  // The entry in force at game time t, or null before the first one.
  const Entry* At(double t) const;
  const std::vector<Entry>& entries() const { return entries_; }

private:
  std::vector<Entry> entries_;
};

}  // namespace orbit
