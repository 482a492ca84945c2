// Shared pieces of the fuzz targets: a scratch data directory that lives as long as the fuzzer.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace orbit::fuzz {

inline const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string tmpl = (std::filesystem::temp_directory_path() / "orbit-fuzz-XXXXXX").string();
    return std::string(::mkdtemp(tmpl.data()));
  }();
  return dir;
}

inline void WriteFile(const std::string& path, const char* data, size_t size) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(data, std::streamsize(size));
}

// Empties the scratch directory between inputs, so one input's files never meet the next.
inline void ClearScratch() {
  std::error_code ec;
  for (auto& e : std::filesystem::directory_iterator(ScratchDir(), ec)) std::filesystem::remove_all(e.path(), ec);
}

}  // namespace orbit::fuzz
