// Object templates: definitions in a scene file that the game copies at run time.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace orbit {

struct Template {
  std::string name;
  std::string file;
  nlohmann::ordered_json definition;
};

// A template field typed by the behaviour its root carries.
template <class T>
struct Prefab {
  const Template* tmpl = nullptr;
  explicit operator bool() const { return tmpl != nullptr; }
};

}  // namespace orbit
