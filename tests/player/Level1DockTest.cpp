// The first level's dock: the gate doors open for the player walking through and close behind, with their
// shimmer; the background drifts when the camera moves.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"
#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/ParticleSystem.h"

namespace orbit::test {
namespace {

class Level1DockTest : public PlayerWorld {
protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    world().LoadSceneNow("Level_1");
    Step(2);
  }
  Player& ThePlayer() { return *world().FindObjectOfType<Player>(); }
};

TEST_F(Level1DockTest, TheMiddleGateOpensForThePlayerAndClosesBehind) {
  Animator* door = world().Find("Station/Gate/Door_1")->GetComponent<Animator>();
  ParticleSystem* shimmer = world().Find("Dock/Gates/Sensor_1")->GetComponent<ParticleSystem>();
  ASSERT_NE(door, nullptr);
  ASSERT_NE(shimmer, nullptr);
  Transform& panel = world().Find("Station/Gate/Door_1/PanelL")->transform();
  const Vec3 shut = panel.localPosition();
  ThePlayer().MyTransform().SetPosition(Vec3(-15, 0, 0));
  RunFor(0.6);
  EXPECT_TRUE(door->IsLastState("door"));
  EXPECT_TRUE(shimmer->isPlaying());
  EXPECT_GT(shimmer->particleCount(), 0);
  EXPECT_GT(glm::length(panel.localPosition() - shut), 1.0f) << "the panel slides aside";
  ThePlayer().MyTransform().SetPosition(Vec3(-10, 0, 0));
  RunFor(0.6);
  EXPECT_TRUE(door->IsLastState("door_close"));
  EXPECT_FALSE(shimmer->isPlaying());
  EXPECT_LT(glm::length(panel.localPosition() - shut), 1e-3f);
}

TEST_F(Level1DockTest, TheBackgroundDriftsAgainstTheCamera) {
  Transform& debris = world().Find("Background/Layer_Debris")->transform();
  Transform& cam = Camera::Main(world())->transform();
  RunFor(1);
  const Vec3 before = debris.position();
  const Vec3 camBefore = cam.position();
  ThePlayer().MyTransform().SetPosition(ThePlayer().MyTransform().position() + Vec3(6, 0, 0));
  RunFor(3);
  const float camMoved = cam.position().x - camBefore.x;
  ASSERT_GT(camMoved, 3.0f) << "the camera follows the player";
  const Vec3 moved = debris.position() - before;
  // Its factor is 0.3 and it follows in full at 60 frames a second.
  EXPECT_NEAR(moved.x, -camMoved * 0.3f, 0.05f);
  EXPECT_NEAR(moved.y, 0, 1e-4f);
}

}  // namespace
}  // namespace orbit::test
