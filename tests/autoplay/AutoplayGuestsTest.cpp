// The bot in a small hotel with a guest: it works the desk, cleans the room, fetches an O2 pack for the O2 pod
// and collects what the jobs paid, all through the stick.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/game/GameScenes.h"
#include "app/Autoplay.h"
#include "app/Observer.h"
#include "player/ItemGiver.h"

namespace orbit::test {
namespace {

using B = Client::Behaviour;

class AutoplayGuestsTest : public GuestWorld {
protected:
  void LoadWithBot(GuestLevel l) {
    Scene s = GuestScene(l);
    // The guest scene plus what a player needs: a camera to walk relative to, a floor, and an O2 pick-up spot.
    s.Add(Obj("Cam").Tag("MainCamera").At({0, 15, -30}).Turned({50, 0, 0}).With("Camera"));
    s.Add(NavFloor("Floor", {0, -0.05f, -4}, {40, 0.1f, 50}));
    s.Add(Obj("O2Spot")
              .At({11, 0, -9})
              .With("ItemGiver", {{"totalTime", 0.3}})
              .With("Collider", TriggerBox({0, 1, 0}, {1.8f, 2, 1.8f})));
    Load(s);
    bot_ = std::make_unique<Autoplay>(world());
    watch_ = std::make_unique<Observer>(world());
    world().inputHook = [this](double t) {
      watch_->Sample(t);
      bot_->Think(t);
      world().input().SetAxis("Horizontal", bot_->horizontal());
      world().input().SetAxis("Vertical", bot_->vertical());
    };
    Physics(6);
  }
  std::unique_ptr<Autoplay> bot_;
  std::unique_ptr<Observer> watch_;
};

TEST_F(AutoplayGuestsTest, ServesTheGuestCleansTheRoomLoadsTheO2PodAndCollectsEveryPile) {
  GuestLevel l;
  l.o2 = true;
  LoadWithBot(l);
  Client& g = SpawnOne();
  ASSERT_TRUE(Until([&] { return g.roomKeysAmount > 0; }, 60)) << bot_->Describe();
  ASSERT_TRUE(Until([&] { return g.behaviour == B::podO2Job; }, 60)) << bot_->Describe();
  // The O2 pod's job waits for a pack: the bot fetches one and brings it.
  ASSERT_TRUE(Until([&] { return job("O2Bay/O2Pod").TimeIsUp(); }, 60)) << bot_->Describe();
  ASSERT_TRUE(Until([&] { return job("Room1/Pod").TimeIsUp() && job("Room1/Lamp").TimeIsUp(); }, 60))
      << bot_->Describe();
  ASSERT_TRUE(Until([&] {
    return pileOf("Desk1").itemAmount == 0 && pileOf("Room1/Pod").itemAmount == 0 &&
           pileOf("O2Bay/O2Pod").itemAmount == 0;
  }, 60)) << bot_->Describe();
  EXPECT_EQ(player().o2Amount, 0) << "it fetched only what was waiting";
  const Observer::Snapshot& s = watch_->now();
  EXPECT_EQ(s.guestsServed, 1);
  EXPECT_GT(s.earned, 0);
  EXPECT_EQ(s.collected, s.earned);
  EXPECT_EQ(watch_->ledgerError(), 0);
}

}  // namespace
}  // namespace orbit::test
