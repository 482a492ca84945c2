// The rating flow in the shipped level: asked once, the two stages, each star, the review or the feedback mail,
// the settings' rate button, and scripted clicks of a headless run.
#include <gtest/gtest.h>

#include <filesystem>

#include "ReviewDouble.h"
#include "analytics/AnalyticsSupport.h"
#include "core/CoreTestSupport.h"
#include "core/SoundManager.h"
#include "economy/ObjectsToCreate.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/GameConfig.h"
#include "platform/Preferences.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "platform/UrlOpener.h"
#include "support/GameRun.h"
#include "ui/UI_Manager.h"

namespace orbit::test {
namespace {

constexpr const char* kRate = "Dialogs/RateUI";
constexpr const char* kStars = "Dialogs/RateUI/Panel/Stars";
constexpr const char* kOk = "Dialogs/RateUI/Panel/OkButton";
constexpr const char* kBadRate = "Dialogs/BadRateUI";

std::string Star(int n) { return std::string(kStars) + "/Star" + std::to_string(n); }

class RatingFlowTest : public CoreTest {
protected:
  // Boots as the app does, with the analytics events recorded, and waits until the level has started.
  void Boot() {
    events = new RecordingEvents(log);
    world().Service<AnalyticsServices>().Use(std::unique_ptr<EventAnalytics>(events));
    world().LoadSceneNow("Level_0");
    ASSERT_TRUE(RunUntil([&] { return world().activeScene() == "Level_1" && !world().sceneChangePending(); }, 10));
    Step(3);
  }
  UI_Manager& Hud() { return *UI_Manager::instance.Get(); }
  bool Shown(const std::string& path) { return Find(path)->activeInHierarchy(); }
  void Click(const std::string& path) { ASSERT_TRUE(Get<UiButton>(path)->Click()) << path; }
  AudioSource& Efx() { return *SoundManager::instance->efxSource.Get(); }
  std::vector<std::string> Links() {
    std::vector<std::string> out;
    for (auto& o : world().Service<UrlOpener>().opened()) out.push_back(o.url);
    return out;
  }
  const GameSettings& Settings() { return world().Service<GameConfig>().settings(); }
  int StoredRated() {
    Preferences p(dir / "preferences.json");
    p.Load();
    return p.values().count("rated") ? p.values().at("rated") : -1;
  }
  // The level's first rater place appearing, as it does once the first pod room is built.
  void RaterPlaceAppears() {
    Find("Places/Place_Room2")->SetActive(true);
    Step();
  }
  CallLog log;
  RecordingEvents* events = nullptr;
};

TEST_F(RatingFlowTest, TheFirstRaterPlaceAsksOnceAndNoLaterOneOrRestartAsksAgain) {
  Boot();
  EXPECT_FALSE(world().preferences().HasKey("rated"));
  const auto pops = Get<Animator>(kRate)->PlayCount("Icon_pop_up");
  RaterPlaceAppears();
  EXPECT_TRUE(Shown(kRate));
  EXPECT_EQ(Get<Animator>(kRate)->PlayCount("Icon_pop_up"), pops + 1);
  EXPECT_EQ(Efx().playingClip(), SoundManager::instance->win);
  EXPECT_EQ(StoredRated(), 1);  // stored and saved as the question opens, whatever comes of it
  // The first stage: the question and its OK, no stars yet.
  EXPECT_TRUE(Shown(kOk));
  EXPECT_FALSE(Shown(kStars));
  Hud().Back();
  EXPECT_FALSE(Shown(kRate));

  Get<ObjectsToCreate>("Places/Place_O2Bay")->gameRater = true;
  Find("Places/Place_O2Bay")->SetActive(true);
  Step();
  EXPECT_FALSE(Shown(kRate));

  world().SendQuit();
  ResetWorld();
  Boot();
  RaterPlaceAppears();
  EXPECT_FALSE(Shown(kRate));
}

TEST_F(RatingFlowTest, EachStarFillsUpToItselfLocksTheRowReportsItselfAndClosesTheDialogHalfASecondLater) {
  for (int n = 1; n <= 5; ++n) {
    SCOPED_TRACE("star " + std::to_string(n));
    std::filesystem::remove(dir / "preferences.json");  // a fresh installation each time
    ResetWorld();
    log = CallLog{};
    Boot();
    Hud().ShowRateUI();
    Click(kOk);
    Step();  // a finger's next touch comes a frame later at the soonest
    EXPECT_TRUE(Shown(kStars));
    EXPECT_FALSE(Shown(kOk));
    Click(Star(n));
    EXPECT_EQ(Hud().rateStarNumber, n);
    for (int i = 1; i <= 5; ++i) {
      EXPECT_EQ(Get<UiImage>(Star(i))->sprite, i <= n ? "star" : "starEmpty") << i;
      EXPECT_FALSE(Get<UiButton>(Star(i))->interactable) << i;
    }
    EXPECT_FALSE(Get<UiButton>(Star(1))->Click());  // only one star can be pressed
    // Feedback for 1 to 3 opens at the press; 4 and 5 go to the review instead.
    EXPECT_EQ(Shown(kBadRate), n <= 3);
    EXPECT_EQ(log.Of("event:stars_"), std::vector<std::string>{std::to_string(n)});
    Step(29);
    EXPECT_TRUE(Shown(kRate));
    Step();
    EXPECT_FALSE(Shown(kRate));
    EXPECT_EQ(Shown(kBadRate), n <= 3);
    // On a desktop the review is refused, so a high rating lands on the store page, once.
    Step(5);
    EXPECT_EQ(Links(), n >= 4 ? std::vector<std::string>{Settings().storePage} : std::vector<std::string>{});
  }
}

TEST_F(RatingFlowTest, FiveStarsWithAPreparedReviewLaunchItAndOpenNoPage) {
  ReviewScript script;
  script.Install(world());
  Boot();
  Hud().ShowRateUI();
  Click(kOk);
  Step();
  const auto plays = Efx().playCount();
  Click(Star(5));
  EXPECT_EQ(Efx().playCount(), plays + 2);  // the press, then the drop of the review
  EXPECT_EQ(Efx().playingClip(), SoundManager::instance->dropItem);
  RunFor(1);
  EXPECT_EQ(script.calls, (std::vector<std::string>{"create", "request", "launch 1"}));
  EXPECT_TRUE(Links().empty());
  EXPECT_FALSE(Shown(kRate));
}

TEST_F(RatingFlowTest, SendingFeedbackMailsTheTeamWithTwoClicksAndLaterJustCloses) {
  Boot();
  Hud().OpenBadRateQuestionUI();
  auto plays = Efx().playCount();
  Click(kBadRate + std::string("/Panel/MailButton"));
  EXPECT_EQ(Efx().playCount(), plays + 2);  // send, then close
  EXPECT_FALSE(Shown(kBadRate));
  EXPECT_EQ(Links(), std::vector<std::string>{"mailto:" + Settings().feedbackAddress +
                                              "?subject=Hotel Suggestions?&body=The game is good but..."});
  Hud().OpenBadRateQuestionUI();
  plays = Efx().playCount();
  Click(kBadRate + std::string("/Panel/CloseButton"));
  EXPECT_EQ(Efx().playCount(), plays + 1);
  EXPECT_FALSE(Shown(kBadRate));
  EXPECT_EQ(Links().size(), 1u);
}

TEST_F(RatingFlowTest, TheSettingsRateButtonOpensTheStorePageAtAnyTime) {
  Boot();
  world().preferences().SetInt("rated", 1);
  Hud().ShowSettingsUI();
  Hud().SetLanguage();
  Click("Dialogs/SettingsUI/Panel/RateButton");
  EXPECT_EQ(Links(), std::vector<std::string>{Settings().storePage});
  EXPECT_FALSE(Shown("Dialogs/SettingsUI/Panel/LanguageWindow"));
  EXPECT_TRUE(Shown("Dialogs/SettingsUI"));
}

}  // namespace
}  // namespace orbit::test
