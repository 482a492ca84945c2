// Scripted joystick input: entries take effect from their game time on and hold until the next one.
#pragma once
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
