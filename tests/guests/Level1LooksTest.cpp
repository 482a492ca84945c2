// The first level's characters as drawn: every guest's and the player's model turns its head bone as the code
// turns the look's head, and a walk that changes direction shows the head leading the body.
#include <gtest/gtest.h>

#include <string>

#include "GuestScene.h"
#include "platform/Math.h"
#include "platform/Model.h"
#include "platform/ModelData.h"
#include "player/Player.h"

namespace orbit::test {
namespace {

class Level1LooksTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    world().LoadSceneNow("Level_1");
  }
  // The Model below a look's body, the one that draws the character.
  Model* BodyModel(Transform& root) {
    Object* m = world().Find(root.gameObject().Path() + "/Body/Model");
    return m ? m->GetComponent<Model>() : nullptr;
  }
};

TEST_F(Level1LooksTest, EveryGuestsAndThePlayersHeadBoneFollowsTheHeadTheCodeTurns) {
  int guests = 0;
  auto check = [&](Transform& root, Transform* head) {
    SCOPED_TRACE(root.gameObject().Path());
    Model* m = BodyModel(root);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(m->boneSource.Get(), head);
    std::string error;
    auto data = LoadModelFile(std::string(ORBIT_ASSET_DIR) + "/models/" + m->model + ".glb", &error);
    ASSERT_TRUE(data) << error;
    EXPECT_GE(data->FindNode(m->bone), 0) << "the model has no bone \"" << m->bone << "\"";
  };
  world().ForEach<Client>([&](Client& c) {
    check(c.MyTransform(), c.headTransform.Get());
    ++guests;
  });
  EXPECT_GE(guests, 21);
  Player& p = *world().FindObjectOfType<Player>();
  check(p.MyTransform(), p.headTransform.Get());

  // The stick swung from right to left: the head comes round faster than the body, so for a while it leads, and
  // the bone shows it; once the walk is straight again the two agree.
  world().inputHook = [this](double t) { world().input().SetAxis("Horizontal", t < 0.8 ? 1.0f : -1.0f); };
  Model& m = *BodyModel(p.MyTransform());
  float most = 0;
  RunUntil([&] {
    const Transform& head = *p.headTransform.Get();
    const Quat want = Math::RotateTowards(Math::Identity(), glm::inverse(m.transform().rotation()) * head.rotation(),
                                          m.boneLimit);
    EXPECT_LT(Math::Angle(m.boneTurn(), want), 0.1f);
    most = std::max(most, Math::Angle(m.boneTurn(), Math::Identity()));
    return false;
  }, 1.6);
  EXPECT_GT(most, 20.0f) << "the head never led the body round the turn";
  RunFor(1.0);
  EXPECT_LT(Math::Angle(m.boneTurn(), Math::Identity()), 1.0f);
}

}  // namespace
}  // namespace orbit::test
