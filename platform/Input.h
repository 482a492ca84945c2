// Named input axes ("Horizontal", "Vertical") that every input source feeds.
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

private:
  std::vector<std::pair<std::string, float>> axes_;
};

}  // namespace orbit
