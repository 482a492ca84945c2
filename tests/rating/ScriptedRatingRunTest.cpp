// Headless runs rating through scripted clicks, the way a finger would: five stars, then two stars and feedback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/GameRun.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

std::string GoldenScript() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "core" / "golden_input.json").string();
}

TEST(ScriptedRatingRun, FiveStarsOpenTheStorePageAndTwoStarsMailTheTeam) {
  // The golden walk builds the first desk and the first pod room; the second room's place then asks.
  nlohmann::json walk = nlohmann::json::array();
  for (auto& e : nlohmann::json::parse(ReadText(GoldenScript())))
    if (e["at"].get<double>() < 12) walk.push_back(e);
  walk.push_back({{"at", 12}, {"horizontal", 0}, {"vertical", 0}});
  walk.push_back({{"at", 13}, {"click", "Dialogs/RateUI/Panel/OkButton"}});
  struct Case {
    int stars;
    std::vector<std::string> clicks;
    std::string link;
  };
  const Case cases[] = {
      {5, {}, "https://play.google.com/store/apps/details?id="},
      {2, {"Dialogs/BadRateUI/Panel/MailButton"}, "mailto:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stars) + " stars");
    ScratchDir data;
    nlohmann::json script = walk;
    script.push_back({{"at", 14}, {"click", "Dialogs/RateUI/Panel/Stars/Star" + std::to_string(c.stars)}});
    for (size_t i = 0; i < c.clicks.size(); ++i) script.push_back({{"at", 15 + double(i)}, {"click", c.clicks[i]}});
    WriteText(data / "input.json", script.dump());
    const RunResult r = RunGame("--headless --data-dir '" + data.path() + "' --input '" + (data / "input.json") +
                                "' --run-for 17 --dump '" + (data / "dump.json") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string log = ReadText(data / "orbit-inn.log");
    EXPECT_EQ(log.find("not clicked"), std::string::npos) << log;
    const GameDump dump(data / "dump.json");
    ASSERT_TRUE(dump.doc.contains("linksOpened")) << "the walk no longer reaches the rater place by 12 s?\n" << r.err;
    ASSERT_EQ(dump.doc["linksOpened"].size(), 1u) << dump.doc["linksOpened"];
    EXPECT_EQ(dump.doc["linksOpened"][0]["url"].get<std::string>().rfind(c.link, 0), 0u) << dump.doc["linksOpened"];
    EXPECT_NE(log.find(dump.doc["linksOpened"][0]["url"].get<std::string>()), std::string::npos);  // logged too
    EXPECT_EQ(dump.doc["preferences"]["rated"], 1);
    EXPECT_FALSE(dump.Active("Dialogs/RateUI"));
    EXPECT_FALSE(dump.Active("Dialogs/BadRateUI"));
    EXPECT_NE(ReadText(data / "analytics.jsonl").find("\"name\":\"stars_" + std::to_string(c.stars) + "\""),
              std::string::npos);
  }
}

TEST(ScriptedRatingRun, TheBotAnswersTheQuestionLikeAPlayerAndOpensNothing) {
  // Left open, the question covered the rest of every bot run; answered with a high star or by mail, a bot run
  // in a window would open a browser or a mail client.
  ScratchDir data;
  const RunResult r = RunGame("--headless --autoplay --data-dir '" + data.path() + "' --run-for 60 --dump '" +
                              (data / "dump.json") + "'");
  ASSERT_EQ(r.status, 0) << r.err;
  const GameDump dump(data / "dump.json");
  ASSERT_EQ(dump.doc["preferences"]["rated"], 1) << "the bot no longer reaches the rater place in a minute?";
  EXPECT_FALSE(dump.Active("Dialogs/RateUI"));
  EXPECT_FALSE(dump.Active("Dialogs/BadRateUI"));
  EXPECT_TRUE(!dump.doc.contains("linksOpened") || dump.doc["linksOpened"].empty()) << dump.doc["linksOpened"];
  EXPECT_NE(ReadText(data / "analytics.jsonl").find("\"name\":\"stars_1\""), std::string::npos);
}

}  // namespace
}  // namespace orbit::test
