// Opening links: which ones are accepted, the handler started without a shell and reaped, headless recording.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/Log.h"
#include "platform/Types.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

TEST(UrlOpener, OpensOnlyWebAndMailLinksWithoutControlCharacters) {
  struct Case {
    const char* url;
    bool accepted;
  };
  for (const Case& c : {
           Case{"https://play.google.com/store/apps/details?id=com.orbitinn.hotel", true},
           Case{"mailto:feedback@orbit-inn.example?subject=Hotel Suggestions?&body=The game is good but...", true},
           Case{"http://play.google.com/store", false},  // not secure
           Case{"file:///etc/passwd", false},
           Case{"javascript:alert(1)", false},
           Case{"--help", false},  // would be read as an option by the handler
           Case{"https://", false},
           Case{"mailto:", false},
           Case{"", false},
           Case{"https://a.example/\nrm -rf ~", false},
           Case{"HTTPS://a.example", false},
       }) {
    EXPECT_EQ(UrlOpener::Acceptable(c.url), c.accepted) << c.url;
  }
  EXPECT_FALSE(UrlOpener::Acceptable("https://a.example/" + std::string(5000, 'x')));
}

TEST(UrlOpener, AHeadlessWorldRecordsAndLogsWhatItWouldOpenAndTheDumpListsIt) {
  World world;
  UrlOpener& links = world.Service<UrlOpener>();
  EXPECT_FALSE(world.Dump().contains("linksOpened"));  // runs that open nothing keep their shape
  world.Step(30);
  Log::StartCapture();
  EXPECT_TRUE(links.Open("https://play.google.com/store/apps/details?id=x.y"));
  EXPECT_FALSE(links.Open("file:///etc/passwd"));
  const auto lines = Log::StopCapture();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("https://play.google.com/store/apps/details?id=x.y"), std::string::npos);
  EXPECT_NE(lines[1].find("refused"), std::string::npos);
  ASSERT_EQ(links.opened().size(), 1u);
  const Json dumped = world.Dump()["linksOpened"];
  ASSERT_EQ(dumped.size(), 1u);
  EXPECT_EQ(dumped[0]["url"], "https://play.google.com/store/apps/details?id=x.y");
  EXPECT_EQ(dumped[0]["launched"], false);
  EXPECT_NEAR(dumped[0]["time"].get<double>(), 0.5, 1e-9);
}

// Children of this process that have exited and not been reaped.
int Zombies() {
  int n = 0;
  const std::string me = std::to_string(getpid());
  for (auto& e : std::filesystem::directory_iterator("/proc")) {
    std::ifstream stat(e.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // pid (comm) state ppid ...: comm may hold spaces, so read after the last ')'.
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state, ppid;
    rest >> state >> ppid;
    if (ppid == me && state == "Z") ++n;
  }
  return n;
}

TEST(UrlOpener, TheHandlerGetsTheLinkAsOneArgumentNoShellReadsItAndTheChildIsReaped) {
  ScratchDir dir;
  const std::string out = dir.path() + "/args";
  World world;
  UrlOpener& links = world.Service<UrlOpener>();
  links.mode = UrlOpener::Mode::system;
  // A stand-in handler that waits for a go file, then writes its arguments one a line; a shell would have run the
  // link's $(...) and ;. The go file is made only after Open returns, so an Open that waited for its handler
  // would never return.
  const std::string go = dir.path() + "/go";
  links.handler = {"/bin/sh", "-c",
                   "while [ ! -e \"$1\" ]; do sleep 0.01; done; shift; "
                   "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\" && mv \"$0.tmp\" \"$0\"",
                   out, go};
  const std::string url = "mailto:a@b.example?subject=Hotel Suggestions?&body=$(touch " + dir.path() +
                          "/pwned); touch " + dir.path() + "/pwned2";
  ASSERT_TRUE(links.Open(url));
  EXPECT_TRUE(links.opened().back().launched);
  EXPECT_TRUE(ReadText(out).empty());
  std::ofstream(go).put('\n');
  for (int i = 0; i < 3000 && ReadText(out).empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(ReadText(out), url + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/pwned"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() + "/pwned2"));
  int zombies = 1;
  for (int i = 0; i < 3000 && (zombies = Zombies()) > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(zombies, 0);
}

TEST(UrlOpener, AHandlerThatCannotStartIsLoggedAndTheGameGoesOn) {
  World world;
  UrlOpener& links = world.Service<UrlOpener>();
  links.mode = UrlOpener::Mode::system;
  links.handler = {"/nonexistent/orbit-no-such-handler"};
  Log::StartCapture();
  EXPECT_TRUE(links.Open("https://a.example/store/apps/details?id=x"));
  const auto lines = Log::StopCapture();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("could not start"), std::string::npos) << lines[0];
  EXPECT_FALSE(links.opened().back().launched);
  EXPECT_EQ(links.failureCount(), 1u) << "the game is told, to say so";
  EXPECT_EQ(links.lastFailure(), "https://a.example/store/apps/details?id=x");
}

// xdg-open without a browser starts and then fails: that is told on a later main-thread frame, a success never.
TEST(UrlOpener, AHandlerThatEndsInFailureIsToldOnALaterFrame) {
  World world;
  UrlOpener& links = world.Service<UrlOpener>();
  links.mode = UrlOpener::Mode::system;
  links.handler = {"/bin/true"};
  ASSERT_TRUE(links.Open("https://a.example/ok"));
  links.handler = {"/bin/false"};
  ASSERT_TRUE(links.Open("https://a.example/no-browser"));
  EXPECT_TRUE(links.opened().back().launched);
  EXPECT_EQ(links.failureCount(), 0u) << "not known yet: the handler runs on";
  for (int i = 0; i < 3000 && links.failureCount() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    world.Step(1, 1.0 / 60);
  }
  EXPECT_EQ(links.failureCount(), 1u);
  EXPECT_EQ(links.lastFailure(), "https://a.example/no-browser");
}

}  // namespace
}  // namespace orbit::test
