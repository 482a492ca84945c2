// Object templates: definitions in a scene file that the game copies at run time.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "platform/Prefab.h"

namespace orbit {

struct Template {
  std::string name;
  std::string file;
  nlohmann::ordered_json definition;
};

}  // namespace orbit
