// Scripted input: joystick entries take effect from their game time on and hold until the next one; clicks on
// interface elements and the back key happen once, at the first frame from their time on.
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
  // {"at": s, "click": "<object path>"} presses and lets go at the centre of that element; {"at": s, "key": "back"}
  // presses the back key (Escape).
  struct Action {
    double at;
    std::string click;  ///< Empty for the back key.
  };
  // Throws std::runtime_error with a message that names the file.
  static InputScript Load(const std::string& file);
  static InputScript Parse(const std::string& text, const std::string& name);
  // The entry in force at game time t, or null before the first one.
  const Entry* At(double t) const;
  const std::vector<Entry>& entries() const { return entries_; }
  const std::vector<Action>& actions() const { return actions_; }

private:
  std::vector<Entry> entries_;
  std::vector<Action> actions_;
};

}  // namespace orbit
