// The first level as shipped: walking with the stick, filling the stack at the O2 spot, emptying it in the bin, and its staff places.
#include <gtest/gtest.h>

#include "PlayerScene.h"
#include "core/DataToSave.h"
#include "core/LevelManager.h"
#include "economy/ObjectsToCreate.h"
#include "economy/Upgrade.h"
#include "platform/Camera.h"
#include "player/Bin.h"
#include "player/ItemGiver.h"
#include "staff/Helper.h"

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
  Step(1);
  Object* maxTag = Find("Feedback/MaxTag");
  EXPECT_TRUE(maxTag->activeSelf());  // a full stack says so over the player's head
  EXPECT_GT(maxTag->transform().position().y, p.MyTransform().position().y + 2);

  Bin* bin = world().FindObjectOfType<Bin>();
  const Collider* volume = bin->gameObject().GetComponent<Collider>();
  p.MyTransform().SetPosition(bin->transform().TransformPoint(volume->center) - Vec3(0, 1, 0));
  RunFor(3);
  EXPECT_EQ(p.o2Amount, 0);
  EXPECT_FALSE(maxTag->activeSelf());
}

TEST_F(Level1Test, StaffPlacesComeAfterTheSixSavedPlacesAndEachHiresItsInactiveMember) {
  // Saved entries belong to places by index: the first six must never move.
  const char* order[] = {"Place_ReceptionDesk1", "Place_Room1",          "Place_Room2",   "Place_O2Bay",
                         "Place_ReceptionDesk2", "Place_ReceptionDesk3", "Place_Receptionist1", "Place_Cleaner1",
                         "Place_Loader1",        "Place_CleanerSpeed1"};
  LevelManager& lm = *world().FindObjectOfType<LevelManager>();
  ASSERT_EQ(lm.allObjectsToSave.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i)
    EXPECT_EQ(lm.allObjectsToSave[i]->gameObject().name, order[i]) << i;

  struct Hire {
    const char* place;
    const char* member;
    int type;  // a Helper::HelperType, or -1 for an upgrade pad
  };
  const Hire hires[] = {{"Places/Place_Receptionist1", "Hotel/Receptionist1", int(Helper::HelperType::receptionist)},
                        {"Places/Place_Cleaner1", "Hotel/Cleaner1", int(Helper::HelperType::cleaner)},
                        {"Places/Place_Loader1", "Hotel/Loader1", int(Helper::HelperType::loader)},
                        {"Places/Place_CleanerSpeed1", "Hotel/CleanerSpeed1", -1}};
  for (const Hire& h : hires) {
    Object* member = Find(h.member);
    ASSERT_NE(member, nullptr) << h.member;
    EXPECT_FALSE(member->activeSelf()) << h.member;
    EXPECT_FALSE(Find(h.place)->activeSelf()) << h.place;
    EXPECT_EQ(Find(h.place)->GetComponent<ObjectsToCreate>()->targetObjectPrefab.Get(), member) << h.place;
    if (h.type < 0) {
      EXPECT_NE(member->GetComponent<Upgrade>(), nullptr) << h.member;
    } else {
      Helper* helper = member->GetComponent<Helper>();
      ASSERT_NE(helper, nullptr) << h.member;
      EXPECT_EQ(int(helper->helperType), h.type) << h.member;
      EXPECT_TRUE(member->CompareTag("Helper")) << h.member;
    }
  }
  // The receptionist stands in desk 1's job, where the desk counts staff.
  EXPECT_LT(glm::distance(Find("Hotel/Receptionist1")->transform().position(),
                          Find("Guests/Desk1/Job")->transform().position()),
            0.3f);
}

}  // namespace
}  // namespace orbit::test
