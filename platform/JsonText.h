// Parsing JSON text from outside with an error that says where the text went wrong.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

namespace orbit {

// A discarded value when the text is not JSON; error then reads "not valid JSON (line L, column C: what)".
template <class J = nlohmann::json>
J ParseJsonText(const std::string& text, std::string* error) {
  try {
    return J::parse(text);
  } catch (const nlohmann::json::exception& e) {  // a syntax error, or a number too large for a double
    if (error) {
      std::string what = e.what();
      // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." without the library's prefix.
      const std::string at = "parse error at ";
      if (auto p = what.find(at); p != std::string::npos) what = what.substr(p + at.size());
      else if (auto q = what.find("] "); q != std::string::npos) what = what.substr(q + 2);
      *error = "not valid JSON (" + what + ")";
    }
    return J(nlohmann::json::value_t::discarded);
  }
}

}  // namespace orbit
