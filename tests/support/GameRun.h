// Running the built game as a child process and reading the dump it writes.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "support/ScratchDir.h"

namespace orbit::test {

struct RunResult {
  int status;       // exit status; -1 when the game did not exit by itself
  std::string err;  // what it wrote to stderr
};

// Runs the game binary of this build with the given (shell-quoted) arguments; stdout is dropped.
inline RunResult RunGame(const std::string& args) {
  const std::string cmd = std::string("'") + ORBIT_BINARY + "' " + args + " 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return {-1, "cannot start " + cmd};
  std::string out;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  int st = pclose(p);
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, out};
}

// A dump file, read by object path.
struct GameDump {
  nlohmann::json doc;
  explicit GameDump(const std::string& file) : doc(nlohmann::json::parse(ReadText(file))) {}
  // The object at path; a test failure and an empty object when there is none.
  const nlohmann::json& Object(const std::string& path) const {
    for (auto& o : doc["objects"])
      if (o["path"] == path) return o;
    ADD_FAILURE() << "no object " << path;
    static const nlohmann::json none = nlohmann::json::object();
    return none;
  }
  // A field of the object's behaviour of that type; null when either is missing.
  nlohmann::json Field(const std::string& path, const std::string& type, const std::string& field) const {
    const nlohmann::json& o = Object(path);
    if (o.contains("behaviours"))
      for (auto& b : o["behaviours"])
        if (b["type"] == type && b["fields"].contains(field)) return b["fields"][field];
    return nullptr;
  }
  bool Active(const std::string& path) const { return Object(path).value("active", false); }
  std::string Text(const std::string& path) const {
    nlohmann::json t = Field(path, "UiText", "text");
    return t.is_string() ? t.get<std::string>() : std::string();
  }
};

}  // namespace orbit::test
