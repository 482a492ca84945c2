// The game's settings file: what it accepts, what it refuses and says, and a run that will not start with a bad one.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/GameConfig.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"
#include "support/GameRun.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

// Checks the settings from three sides: the shipped file as the GameConfig service loads it, texts
// given straight to GameConfig::Parse, and the game binary started with a bad file. Parse returns
// the settings, or nothing and a message in the string passed to it. What it accepts has to suit
// UrlOpener too, which opens the store page and the mail link made from the address, so some tests
// ask both classes. At start a refusal ends the process with status 1.
TEST(GameConfig, TheShippedFileNamesAStorePageAndAMailbox) {
  World world;
  const GameConfig& config = world.Service<GameConfig>();
  EXPECT_EQ(config.error(), "");
  EXPECT_TRUE(config.settings().storePage.starts_with("https://"));
  EXPECT_NE(config.settings().storePage.find("/store/apps/details?id="), std::string::npos);
  EXPECT_NE(config.settings().feedbackAddress.find('@'), std::string::npos);
}

TEST(GameConfig, AddressesOfTheWrongFormAndUnknownKeysAreRefusedByName) {
  // The two good halves: a case that keeps just one of them can be refused only for what stands in
  // place of the other.
  const std::string mail = R"("feedbackAddress": "team@studio.example")";
  const std::string store = R"("storePage": "https://play.google.com/store/apps/details?id=com.studio.game")";
  struct Case {
    std::string text;
    const char* error;  // empty: accepted
  };
  // The long address has 4050 + 15 = 4065 characters, itself under 4096; it is refused because the
  // mail link made from it is longer. Messages are matched by part, so a case may give only the
  // key.
  for (const Case& c : {
           Case{"{" + store + ", " + mail + "}", ""},
           Case{"{\"comment\": \"x\", " + store + ", " + mail + "}", ""},
           Case{"{" + mail + "}", "\"storePage\" is missing"},
           Case{"{" + store + "}", "\"feedbackAddress\" is missing"},
           Case{"{" + store + ", " + mail + ", \"storePgae\": \"\"}", "unknown key \"storePgae\""},
           Case{R"({"storePage": "http://play.google.com/store/apps/details?id=a", )" + mail + "}", "\"storePage\""},
           Case{R"({"storePage": "https://play.google.com/store/apps/details?id=a&x=1", )" + mail + "}", "\"storePage\""},
           Case{R"({"storePage": "https://play.google.com/other?id=a", )" + mail + "}", "\"storePage\""},
           Case{R"({"storePage": 5, )" + mail + "}", "expected a string"},
           // The mail link appends its own query: an address that could end or change it is no address.
           Case{"{" + store + R"(, "feedbackAddress": "team@studio.example?cc=x@y.example"})", "\"feedbackAddress\""},
           Case{"{" + store + R"(, "feedbackAddress": "Team <team@studio.example>"})", "\"feedbackAddress\""},
           Case{"{" + store + R"(, "feedbackAddress": "team"})", "\"feedbackAddress\""},
           Case{"{" + store + R"(, "feedbackAddress": "a@b@studio.example"})", "\"feedbackAddress\""},
           // Checked as the links they become, which the opener caps at 4096 characters.
           Case{R"({"storePage": "https://play.google.com/store/apps/details?id=)" + std::string(5000, 'a') + "\", " +
                    mail + "}",
                "\"storePage\": the link would be refused (longer than 4096"},
           Case{"{" + store + R"(, "feedbackAddress": ")" + std::string(4050, 'a') + "@studio.example\"}",
                "\"feedbackAddress\": the link would be refused"},
           Case{"[]", "expected an object"},
           Case{"{", "not valid JSON"},
       }) {
    // Fresh for each case, so a message left by the one before cannot match.
    std::string error;
    const auto s = GameConfig::Parse(c.text, &error);
    // Both accepted texts hold the same two values, so the expected settings can be written out
    // here.
    if (*c.error == 0) {
      ASSERT_TRUE(s) << c.text << ": " << error;
      EXPECT_EQ(s->feedbackAddress, "team@studio.example");
      EXPECT_EQ(s->storePage, "https://play.google.com/store/apps/details?id=com.studio.game");
      // A page or address taken at load must not be turned down at the tap, so both links are put
      // to the opener's own test.
      EXPECT_TRUE(UrlOpener::Acceptable(s->storePage));
      EXPECT_TRUE(UrlOpener::Acceptable(GameConfig::MailLink(s->feedbackAddress)));
    } else {
      EXPECT_FALSE(s) << c.text;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.text << ": " << error;
    }
  }
}

// At the opener's limit a store page is taken at start and opened at the tap; one character more, neither.
TEST(GameConfig, TheCheckAtStartAndTheOpenerAgreeAtTheLengthLimit) {
  const std::string prefix = "https://play.google.com/store/apps/details?id=";
  for (size_t length : {UrlOpener::kMaxLength, UrlOpener::kMaxLength + 1}) {
    // The prefix has 46 characters, so at the limit of 4096 the id is 4050 letters long, and 4051
    // on the second pass.
    const std::string page = prefix + std::string(length - prefix.size(), 'a');
    // The error pointer may be null when only the outcome is wanted.
    const bool taken = GameConfig::Parse(R"({"storePage": ")" + page + R"(", "feedbackAddress": "a@b.example"})", nullptr)
                           .has_value();
    EXPECT_EQ(taken, length == UrlOpener::kMaxLength) << length;
    // A plain World records the link instead of starting a handler, so Open launches nothing here.
    World world;
    EXPECT_EQ(world.Service<UrlOpener>().Open(page), taken) << length;
  }
}

TEST(GameConfig, ARunWithABrokenSettingsFileStopsAtStartNamingTheFile) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.path() + "/assets/scenes");
  // An empty but valid scene, so that a missing one cannot be the reason the run stops.
  WriteText(dir.path() + "/assets/scenes/Level_0.json", R"({"objects": []})");
  // The address is left out; the message has to name both the missing key and the file.
  WriteText(dir.path() + "/assets/config.json", R"({"storePage": "https://x.example/store/apps/details?id=a"})");
  // The asset folder comes from the environment, which RunGame does not set.
  RunResult r{};
  // The assignment in front sets the variable for this one command. stderr is sent to the pipe
  // before stdout is dropped; the other way round nothing would reach r.err.
  const std::string cmd = "ORBIT_ASSETS='" + dir.path() + "/assets' '" + std::string(ORBIT_BINARY) +
                          "' --headless --run-for 1 --data-dir '" + dir.path() + "/data' 2>&1 >/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.err.append(buf, n);
  const int st = pclose(p);
  // WIFEXITED comes first, since WEXITSTATUS means nothing after a signal and a crash must not
  // count as a refusal.
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 1) << r.err;
  EXPECT_NE(r.err.find("config.json"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("\"feedbackAddress\" is missing"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace orbit::test
