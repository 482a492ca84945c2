// Helpers for writing scene snippets in tests: behaviour fields with defaults and overrides.
#pragma once
#include <map>
#include <string>

namespace orbit::test {

constexpr double kStep = 0.02;  // frames of exactly one physics step

using Fields = std::map<std::string, std::string>;  // field name -> JSON value

inline std::string FieldsJson(Fields defaults, const Fields& overrides) {
  for (auto& [k, v] : overrides) defaults[k] = v;
  std::string s = "{";
  for (auto& [k, v] : defaults) s += (s.size() > 1 ? ",\"" : "\"") + k + "\":" + v;
  return s + "}";
}

}  // namespace orbit::test
