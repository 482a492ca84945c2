// The review requester against a scripted review service: preparation, launch, and every fallback to the store page.
#include <gtest/gtest.h>

#include "ReviewDouble.h"
#include "platform/GameConfig.h"
#include "platform/UrlOpener.h"
#include "support/WorldFixture.h"
#include "ui/PlayGamesController.h"

namespace orbit::test {
namespace {

using Calls = std::vector<std::string>;

// Drives the review requester frame by frame against a scripted service and judges it by two
// records: the calls the script received, in order, and the links the world opened. The script
// must be set up before Start, because the controller creates its client and sends its first
// request while Start steps the world. Each later RateAndReview needs frames stepped before its
// result shows, since answers arrive in a later frame.
class ReviewControllerTest : public WorldTest {
protected:
  void Start() {
    script.Install(world());
    Load(R"({"objects": [{"name": "Review", "behaviours": [{"type": "PlayGamesController"}]}]})");
    Step(3);  // started, asked, answered
    controller = PlayGamesController::instance.Get();
    ASSERT_TRUE(controller);
  }
  std::vector<std::string> Links() {
    std::vector<std::string> out;
    for (auto& o : world().Service<UrlOpener>().opened()) out.push_back(o.url);
    return out;
  }
  std::string StorePage() { return world().Service<GameConfig>().settings().storePage; }
  ReviewScript script;
  PlayGamesController* controller = nullptr;
};

// One client serves both launches. The second launch finds no information left, so it requests
// again, gets token 2 and launches with that; its two answers in turn are why it is given more
// frames.
TEST_F(ReviewControllerTest, APreparedReviewIsLaunchedOnceThenTheNextLaunchPreparesAgain) {
  Start();
  EXPECT_TRUE(controller->hasReviewInfo());
  controller->RateAndReview();
  Step(2);
  EXPECT_FALSE(controller->hasReviewInfo());  // used up by the launch
  controller->RateAndReview();
  Step(4);
  EXPECT_EQ(script.calls, (Calls{"create", "request", "launch 1", "request", "launch 2"}));
  EXPECT_TRUE(Links().empty());
  EXPECT_EQ(world().Service<ReviewService>().clientsCreated(), 1);
}

TEST_F(ReviewControllerTest, EachFailureItIsToldOfOpensTheStorePageAndAFailedStartShowsNothing) {
  struct Case {
    const char* what;
    std::deque<int> infoErrors, launchErrors;
    Calls calls;
    size_t storePages;
  };
  const Case cases[] = {
      {"prepared, launched", {}, {}, {"create", "request", "launch 1"}, 0},
      {"failed at start, prepared when launching", {reviewUnavailable}, {}, {"create", "request", "request", "launch 1"}, 0},
      {"failed at start and forced", {reviewUnavailable, reviewUnavailable}, {}, {"create", "request", "request", "launch none"}, 1},
      {"launch failed", {}, {reviewUnavailable}, {"create", "request", "launch 1"}, 1},
      // The controller opens the page for each failure it is told of; the desktop service answers a launch
      // without information with 0 so that this cannot happen there.
      {"forced failed, then the launch without information failed", {7, 7}, {7}, {"create", "request", "request", "launch none"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset();
    // Comes before the error lists are filled, which it would wipe, and before Start, which ties
    // the script to the world again.
    script = ReviewScript{};
    script.infoErrors = c.infoErrors;
    script.launchErrors = c.launchErrors;
    Start();
    EXPECT_TRUE(Links().empty());  // nothing visible before a launch, whatever the start's answer
    controller->RateAndReview();
    Step(5);
    EXPECT_EQ(script.calls, c.calls);
    EXPECT_FALSE(controller->hasReviewInfo());
    // The page's address repeated storePages times; 0 gives an empty list, so an unexpected page
    // fails too.
    EXPECT_EQ(Links(), std::vector<std::string>(c.storePages, StorePage()));
  }
}

TEST_F(ReviewControllerTest, ALaunchStopsThePreparationStillWaitingAndItsLateAnswerChangesNothing) {
  script.hold = true;
  Start();
  // Taken before the launch, so that the later check still concerns the first preparation.
  const Sequence pending = controller->pendingPreparation();
  EXPECT_TRUE(world().SequenceRunning(pending));
  controller->RateAndReview();
  EXPECT_FALSE(world().SequenceRunning(pending));
  EXPECT_EQ(script.calls, (Calls{"create", "request", "request"}));
  // Cleared first, because the launch that follows the release is answered through the same switch
  // and would otherwise be held back.
  script.hold = false;
  script.Release();  // the stopped one's answer (token 1) first, then the forced one's (token 2)
  Step(4);
  // Token 2 shows that the forced request's answer was used; token 1 here would mean the stopped
  // preparation still counted.
  EXPECT_EQ(script.calls, (Calls{"create", "request", "request", "launch 2"}));
  EXPECT_FALSE(controller->hasReviewInfo());
  EXPECT_TRUE(Links().empty());
}

// Does not use Start, which would install the script in place of the world's own service.
TEST_F(ReviewControllerTest, TheDesktopServiceRefusesSoALaunchOpensTheStorePageOnce) {
  Load(R"({"objects": [{"name": "Review", "behaviours": [{"type": "PlayGamesController"}]}]})");
  Step(3);
  controller = PlayGamesController::instance.Get();
  ASSERT_TRUE(controller);
  EXPECT_FALSE(controller->hasReviewInfo());
  EXPECT_TRUE(Links().empty());
  controller->RateAndReview();
  Step(4);
  EXPECT_EQ(Links(), std::vector<std::string>{StorePage()});
}

TEST_F(ReviewControllerTest, ASecondCopyDestroysItselfAndTheFirstSurvivesSceneChanges) {
  Start();
  world().RegisterSceneSource("Again", R"({"objects": [{"name": "Review", "behaviours": [{"type": "PlayGamesController"}]}]})");
  world().LoadScene("Again");
  Step(3);
  EXPECT_EQ(PlayGamesController::instance.Get(), controller);
  // The instance check alone would miss a second copy that stayed alive without replacing the
  // first, hence the count.
  int copies = 0;
  world().ForEach<PlayGamesController>([&](PlayGamesController&) { ++copies; });
  EXPECT_EQ(copies, 1);
}

}  // namespace
}  // namespace orbit::test
