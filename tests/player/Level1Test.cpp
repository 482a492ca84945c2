// The first level as shipped: walking with the stick, filling the stack at the O2 spot, emptying it in the bin.
#include <gtest/gtest.h>

#include "PlayerScene.h"
#include "platform/Camera.h"
#include "player/Bin.h"
#include "player/ItemGiver.h"

namespace orbit::test {
namespace {

class Level1Test : public PlayerWorld {
protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    world().LoadSceneNow("Level_1");
  }
  Player& ThePlayer() { return *world().FindObjectOfType<Player>(); }
  const Json* DumpedField(const char* type, const char* field) {
    dump_ = world().Dump();
    for (auto& o : dump_["objects"])
      for (auto& b : o["behaviours"])
        if (b["type"] == type) return &b["fields"][field];
    return nullptr;
  }
  Json dump_;
};

TEST_F(Level1Test, HoldingTheStickRightForOneSecondWalks33AlongTheCamerasFlattenedRight) {
  // The input hook feeds the axes per physics step, as a scripted run does: right from 0 s, released at 1 s.
  world().inputHook = [this](double t) { world().input().SetAxis("Horizontal", t < 1.0 - 1e-6 ? 1.0f : 0.0f); };
  Camera* cam = Camera::Main(world());
  ASSERT_NE(cam, nullptr);
  Vec3 right = cam->transform().right();
  right.y = 0;
  right = glm::normalize(right);
  const Vec3 start = ThePlayer().MyTransform().position();
  RunFor(1.5);
  const Vec3 moved = ThePlayer().MyTransform().position() - start;
  EXPECT_NEAR(glm::dot(moved, right), 3.3f, 0.05f);
  EXPECT_NEAR(glm::length(moved - right * glm::dot(moved, right)), 0, 0.01f);
  const Json* speed = DumpedField("Player", "playerCurrentSpeed");
  ASSERT_NE(speed, nullptr);
  EXPECT_EQ(speed->get<double>(), 0.0);
}

TEST_F(Level1Test, StandingOnTheO2SpotFillsTheStackAndTheBinEmptiesIt) {
  Step(2);
  Player& p = ThePlayer();
  p.MyTransform().SetPosition(world().FindObjectOfType<ItemGiver>()->transform().position());
  RunFor(3);
  EXPECT_GT(p.playerAmountToCarry, 0);
  EXPECT_EQ(p.o2Amount, p.playerAmountToCarry);
  int shown = 0;
  for (auto& pack : p.o2Packs) shown += pack->activeSelf() ? 1 : 0;
  EXPECT_EQ(shown, p.playerAmountToCarry);

  Bin* bin = world().FindObjectOfType<Bin>();
  const Collider* volume = bin->gameObject().GetComponent<Collider>();
  p.MyTransform().SetPosition(bin->transform().TransformPoint(volume->center) - Vec3(0, 1, 0));
  RunFor(3);
  EXPECT_EQ(p.o2Amount, 0);
}

}  // namespace
}  // namespace orbit::test
