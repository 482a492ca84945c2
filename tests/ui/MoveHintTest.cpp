// The drag-to-move hint: shown on a first launch until the player's first move, never after, nor in creative mode.
#include <gtest/gtest.h>

#include "platform/Screen.h"
#include "support/game/GameScenes.h"
#include "support/ScratchDir.h"
#include "ui/MoveHint.h"

namespace orbit::test {
namespace {

// Boots a small world with a player, a level manager and one hint object, then drives it with
// stick input and physics steps to see which of the hint's two child objects is active. Each Boot
// resets the world over the same scratch directory, so preferences.json carries the state across
// and a second Boot stands for a restart. Deleting that file between boots gives a fresh
// installation again.
class MoveHintTest : public PlayerWorld {
protected:
  void Boot(bool creative = false, bool keyboard = false) {
    WorldOptions o;
    o.dataDir = dir.path();
    Reset(o);
    // Set between Reset and Load: the flag must be on the new world before the hint starts.
    world().Service<Screen>().keyboard = keyboard;
    Load(Scene({Rig(), PlayerObject(), LevelManagerObject(creative),
                Obj("Hint")
                    .With("MoveHint", {{"hint", "Hint/Group"}, {"keysHint", "Hint/Keys"}})
                    .Child(Obj("Group").Active(false))
                    .Child(Obj("Keys").Active(false))}));
    Physics(1);
  }
  bool HintShown() { return Find("Hint/Group")->activeSelf(); }
  bool KeysHintShown() { return Find("Hint/Keys")->activeSelf(); }
  ScratchDir dir;
};

TEST_F(MoveHintTest, ShownUntilTheFirstMoveAndNeverAgainAfterARestart) {
  Boot();
  EXPECT_TRUE(HintShown());
  Physics(100);
  EXPECT_TRUE(HintShown()) << "standing still keeps it";
  Stick(0, 1);
  Physics(10);
  EXPECT_FALSE(HintShown());
  // A second Preferences over the same file sees only what has reached the disk, not the running
  // world's memory.
  EXPECT_EQ(Preferences(dir / "preferences.json").GetInt(MoveHint::kKey), 1) << "saved at once";
  Stick(0, 0);
  Physics(50);
  EXPECT_FALSE(HintShown());

  Boot();
  EXPECT_FALSE(HintShown());
}

// A keyboard player is told that keys and gamepads walk too, not only dragging.
TEST_F(MoveHintTest, OnADesktopTheHintThatNamesTheKeysShowsInsteadAndGoesTheSameWay) {
  Boot(false, true);
  EXPECT_TRUE(KeysHintShown());
  EXPECT_FALSE(HintShown());
  Stick(1, 0);
  Physics(10);
  EXPECT_FALSE(KeysHintShown());
  EXPECT_FALSE(HintShown());
  Boot(false, false);
  EXPECT_FALSE(KeysHintShown()) << "moved once: neither shows again";
  // Forgets the move made above; otherwise the touch screen hint would stay hidden for that reason
  // alone.
  std::filesystem::remove(dir / "preferences.json");
  Boot(false, false);
  EXPECT_TRUE(HintShown());
  EXPECT_FALSE(KeysHintShown()) << "a touch screen keeps the drag hint";
}

TEST_F(MoveHintTest, AnAppClosedBeforeTheFirstMoveShowsItAgainAndCreativeModeNever) {
  Boot();
  Physics(20);
  Boot();
  EXPECT_TRUE(HintShown());
  std::filesystem::remove(dir / "preferences.json");
  Boot(true);
  EXPECT_FALSE(HintShown());
}

}  // namespace
}  // namespace orbit::test
