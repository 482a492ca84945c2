// A session played in a real window with real keys, drags and clicks, recorded, replays headless to the same state.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

namespace fs = std::filesystem;

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// scripts/window-session.sh drives the window on a private Xvfb through xdotool: it walks onto the first place,
// opens the settings, turns the sound off and on, switches to German and back, drags the floating joystick and
// resizes the window; then it replays the recording headless and compares the two dumps byte for byte.
TEST(WindowReplay, AWindowedSessionReplaysHeadlessToTheStateItEndedIn) {
  const fs::path script = fs::path(__FILE__).parent_path().parent_path().parent_path() / "scripts/window-session.sh";
  ASSERT_EQ(std::system("command -v Xvfb >/dev/null && command -v xdotool >/dev/null"), 0)
      << "needs Xvfb and xdotool (scripts/install-deps.sh installs them)";
  ScratchDir out;
  const std::string cmd = "bash '" + script.string() + "' '" + ORBIT_BINARY + "' '" + out.path() + "' 30 > '" +
                          (out / "result.txt") + "' 2>&1";
  const int status = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << ReadText(out / "result.txt");
  const std::string recording = ReadText(out / "session.jsonl");
  EXPECT_GE(Count(recording, "[\"click\""), 3) << "the settings, the sound toggle and the languages were clicked";
  EXPECT_GE(Count(recording, "\"axes\""), 2) << "keys and the drag moved the stick";
  EXPECT_GE(Count(recording, "\"screen\""), 3) << "the window was resized and back";
}

}  // namespace
}  // namespace orbit::test
