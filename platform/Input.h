// Named input axes ("Horizontal", "Vertical") that every input source feeds, and buttons pressed this frame.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbit {

class Input {
public:
  float GetAxis(std::string_view name) const {
    for (auto& a : axes_)
      if (a.first == name) return a.second;
    return 0.0f;
  }
  void SetAxis(std::string_view name, float value) {
    for (auto& a : axes_)
      if (a.first == name) {
        a.second = value;
        return;
      }
    axes_.emplace_back(std::string(name), value);
  }
  const std::vector<std::pair<std::string, float>>& axes() const { return axes_; }

  // True during the one frame the button went down ("Cancel": Escape or the phone's back key).
  bool GetButtonDown(std::string_view name) const {
    for (auto& b : down_)
      if (b.first == name) return b.second;
    return false;
  }
  // The runner sets a press before a frame and clears it after.
  void SetButtonDown(std::string_view name, bool down) {
    for (auto& b : down_)
      if (b.first == name) {
        b.second = down;
        return;
      }
    if (down) down_.emplace_back(std::string(name), true);
  }

private:
  std::vector<std::pair<std::string, float>> axes_;
  std::vector<std::pair<std::string, bool>> down_;
};

}  // namespace orbit
