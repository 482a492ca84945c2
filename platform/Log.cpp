// The console log.
#include "platform/Log.h"

#include <cstdio>
#include <cstdlib>

namespace orbit {
namespace {
// Sends each line to stderr unless quiet, and also to a buffer while capturing, so a quiet run can
// still be captured.
bool capturing = false;
std::vector<std::string> captured;
int quietState = -1;  // -1: not decided yet; read from the environment once
bool Quiet() {
  if (quietState < 0) {
    const char* q = std::getenv("ORBIT_LOG_QUIET");
    // Unset, empty or starting with 0 means not quiet; "1" silences stderr.
    quietState = (q && *q && *q != '0') ? 1 : 0;
  }
  return quietState == 1;
}
}  // namespace

void Log::Write(const std::string& line) {
  if (capturing) captured.push_back(line);
  if (!Quiet()) {
    std::fputs(line.c_str(), stderr);
    std::fputc('\n', stderr);
  }
}
void Log::StartCapture() { capturing = true; captured.clear(); }
std::vector<std::string> Log::StopCapture() {
  capturing = false;
  return std::move(captured);
}
const std::vector<std::string>& Log::Captured() { return captured; }
// Takes precedence over the environment, whether that was already read or not.
void Log::SetQuiet(bool quiet) { quietState = quiet ? 1 : 0; }

}  // namespace orbit
