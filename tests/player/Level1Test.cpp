// The first level as shipped: walking with the stick, filling the stack at the O2 spot, emptying it in the bin, and its staff places.
#include <gtest/gtest.h>

#include "support/game/GameScenes.h"
#include "core/DataToSave.h"
#include "economy/ObjectsToCreate.h"
#include "economy/Upgrade.h"
#include "level/LevelManager.h"
#include "platform/Camera.h"
#include "player/Bin.h"
#include "player/ItemGiver.h"
#include "staff/Helper.h"
#include "guests/Job.h"

#include <map>
#include <set>

namespace orbit::test {
namespace {

// Loads Level_1 itself instead of a built scene and checks that its objects work together. Two
// tests play it: one feeds the stick and measures the walk, the other puts the player on the O2
// spot and then in the bin and compares the carried count with the visible packs. The last reads
// the level as loaded, without a step, and ties the order of the places to the staff objects they
// bring in.
class Level1Test : public PlayerWorld {
protected:
  void SetUp() override {
    PlayerWorld::SetUp();
    world().LoadSceneNow("Level_1");
  }
  Player& ThePlayer() { return *world().FindObjectOfType<Player>(); }
  // Returns a pointer into dump_, which is a member so that the result outlives the call; the next
  // call replaces the dump and leaves older pointers invalid. The first behaviour of the type
  // wins, and null means there is none.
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
  // Dropping the height and normalizing again gives a unit vector on the floor, so the dot product
  // below is a distance in units.
  right.y = 0;
  right = glm::normalize(right);
  const Vec3 start = ThePlayer().MyTransform().position();
  // One second of stick and half a second after release, so the distance and the stop are both
  // covered.
  RunFor(1.5);
  const Vec3 moved = ThePlayer().MyTransform().position() - start;
  EXPECT_NEAR(glm::dot(moved, right), 3.3f, 0.05f);
  // Removes the part along the right vector; what remains is sideways drift.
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

TEST_F(Level1Test, ThePlaceChainReachesEveryPlaceInThreeStagesEachEndedByItsPricestLevelPad) {
  // Saved entries belong to places by index: the first ten must never move, later ones only append.
  const char* order[] = {"Place_ReceptionDesk1", "Place_Room1",          "Place_Room2",         "Place_O2Bay",
                         "Place_ReceptionDesk2", "Place_ReceptionDesk3", "Place_Receptionist1", "Place_Cleaner1",
                         "Place_Loader1",        "Place_CleanerSpeed1"};
  LevelManager& lm = *world().FindObjectOfType<LevelManager>();
  ASSERT_GT(lm.allObjectsToSave.size(), std::size(order));
  for (size_t i = 0; i < std::size(order); ++i)
    EXPECT_EQ(lm.allObjectsToSave[i]->gameObject().name, order[i]) << i;

  std::vector<ObjectsToCreate*> places;
  for (auto& d : lm.allObjectsToSave) places.push_back(d->gameObject().GetComponent<ObjectsToCreate>());
  auto padOf = [](const ObjectsToCreate* p) {
    Object* target = p->targetObjectPrefab.Get();
    Upgrade* u = target ? target->GetComponent<Upgrade>() : nullptr;
    return u && u->upgradeType == Upgrade::UpgradeType::level ? u : nullptr;
  };
  // Every place but the first is revealed by exactly one other, and each builds its own inactive object.
  std::map<const Object*, int> revealedBy;
  std::set<const Object*> targets;
  int staffOf[3] = {}, padsOf[4] = {};
  for (ObjectsToCreate* p : places) {
    ASSERT_NE(p, nullptr);
    Object* target = p->targetObjectPrefab.Get();
    ASSERT_NE(target, nullptr) << p->gameObject().Path();
    EXPECT_FALSE(target->activeSelf()) << target->Path();
    EXPECT_TRUE(targets.insert(target).second) << target->Path() << " is built by two places";
    if (Helper* h = target->GetComponent<Helper>()) ++staffOf[int(h->helperType)];
    if (Upgrade* u = target->GetComponent<Upgrade>()) ++padsOf[int(u->upgradeType)];
    for (auto& next : p->objectsToCreateNext)
      if (next && next->GetComponent<ObjectsToCreate>()) ++revealedBy[next.Get()];
  }
  EXPECT_TRUE(Find("Places/Place_ReceptionDesk1")->activeSelf());
  for (size_t i = 1; i < places.size(); ++i) {
    EXPECT_EQ(revealedBy[&places[i]->gameObject()], 1) << places[i]->gameObject().Path();
    EXPECT_FALSE(places[i]->gameObject().activeSelf()) << places[i]->gameObject().Path();
  }
  EXPECT_EQ(staffOf[int(Helper::HelperType::receptionist)], 3);
  EXPECT_GE(staffOf[int(Helper::HelperType::cleaner)], 2);
  EXPECT_GE(staffOf[int(Helper::HelperType::loader)], 2);
  for (int kind = 0; kind < 4; ++kind) EXPECT_GT(padsOf[kind], 0) << "pad kind " << kind;
  EXPECT_EQ(padsOf[int(Upgrade::UpgradeType::level)], 3);

  // Stages: what the first place leads to short of a level pad, then what each pad leads to. Each stage ends in
  // one level pad, the dearest place of its stage, and the goals add up to every place, so the bar fills at each.
  std::vector<ObjectsToCreate*> frontier{places[0]};
  int goal = lm.maxObjectToUnlock, built = 0;
  for (int stage = 1; stage <= 3; ++stage) {
    std::vector<ObjectsToCreate*> members;
    Upgrade* pad = nullptr;
    ObjectsToCreate* padPlace = nullptr;
    while (!frontier.empty()) {
      ObjectsToCreate* p = frontier.back();
      frontier.pop_back();
      members.push_back(p);
      if (Upgrade* u = padOf(p)) {
        EXPECT_EQ(pad, nullptr) << "two level pads in stage " << stage;
        pad = u;
        padPlace = p;
        continue;
      }
      for (auto& next : p->objectsToCreateNext)
        if (auto* n = next ? next->GetComponent<ObjectsToCreate>() : nullptr) frontier.push_back(n);
    }
    ASSERT_NE(pad, nullptr) << "stage " << stage;
    EXPECT_EQ(pad->levelNumber, stage);
    built += int(members.size());
    EXPECT_EQ(built, goal) << "the bar is full when stage " << stage << "'s pad is bought";
    for (ObjectsToCreate* m : members)
      if (m != padPlace) {
        EXPECT_LT(m->startPrice, padPlace->startPrice) << m->gameObject().Path();
      }
    goal += pad->maxObjectToUnlock;
    for (auto& next : padPlace->objectsToCreateNext)
      if (auto* n = next ? next->GetComponent<ObjectsToCreate>() : nullptr) frontier.push_back(n);
  }
  EXPECT_TRUE(frontier.empty()) << "nothing after the last stage";
  EXPECT_EQ(built, int(places.size()));
  EXPECT_EQ(goal, built) << "the last pad adds nothing: the bar ends full";

  // Each desk's receptionist stands in its check-in volume and is the job's own staff member.
  for (int n = 1; n <= 3; ++n) {
    const std::string member = "Hotel/Receptionist" + std::to_string(n), job = "Guests/Desk" + std::to_string(n) + "/Job";
    Object* r = Find(member);
    ASSERT_NE(r, nullptr) << member;
    ASSERT_NE(r->GetComponent<Helper>(), nullptr) << member;
    EXPECT_EQ(r->GetComponent<Helper>()->behaviour, Helper::Behaviour::wait) << member;
    const Collider* volume = Find(job)->GetComponent<Collider>();
    EXPECT_TRUE(volume->Contains(r->transform().position() + Vec3(0, 0.5f, 0))) << member;
    EXPECT_EQ(Find(job)->GetComponent<Job>()->myHelper.Get(), r->GetComponent<Helper>()) << job;
  }
}

}  // namespace
}  // namespace orbit::test
