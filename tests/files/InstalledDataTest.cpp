// An installed game finds its data from its own place, with no environment; ORBIT_ASSETS still overrides it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/GameRun.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

namespace fs = std::filesystem;

// Builds a throwaway install tree, with the binary under games and its data under
// share/games/orbit-inn, then runs that copy once per case and learns from its log which data
// directory it chose.
TEST(InstalledData, TheBinaryReadsTheDataBesideItsPrefixUnlessOverridden) {
  ScratchDir root;
  const std::string prefix = root / "opt/orbit";
  fs::create_directories(prefix + "/games");
  fs::copy_file(ORBIT_BINARY, prefix + "/games/orbit-inn");
  const fs::path sourceAssets = fs::path(ORBIT_ASSET_DIR);
  // The recursive copy creates only the last directory of its target, so the parent has to exist
  // first.
  fs::create_directories(prefix + "/share/games");
  fs::copy(sourceAssets, prefix + "/share/games/orbit-inn", fs::copy_options::recursive);
  const std::string installed = prefix + "/share/games/orbit-inn";
  struct Case {
    const char* what;
    const char* assets;  // ORBIT_ASSETS, or null for none
    std::string expected;
  };
  const Case cases[] = {
      {"installed", nullptr, installed},
      {"override", ORBIT_ASSET_DIR, sourceAssets.string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir data;
    // Unsetting the variable keeps a value inherited from the test's own environment from deciding
    // the installed case.
    const std::string env = c.assets ? std::string("ORBIT_ASSETS='") + c.assets + "' " : std::string("env -u ORBIT_ASSETS ");
    // Redirections apply left to right: stderr joins the test's output, and only the game's stdout
    // is discarded.
    const std::string cmd = env + "'" + prefix + "/games/orbit-inn' --headless --run-for 3 --data-dir '" + data.path() +
                            "' 2>&1 >/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const std::string log = ReadText(data / "orbit-inn.log");
    // The newline makes the whole path match, not just the start of a longer one.
    EXPECT_NE(log.find("Game data from " + c.expected + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("stepNum_1"), std::string::npos) << "the boot scene did not run\n" << log;
  }
}

}  // namespace
}  // namespace orbit::test
