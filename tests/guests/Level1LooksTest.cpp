// The first level's characters as drawn: every guest's and the player's model turns its head bone as the code
// turns the look's head, and a walk that changes direction shows the head leading the body.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/game/GameScenes.h"
#include "platform/Math.h"
#include "platform/Model.h"
#include "platform/ModelData.h"
#include "player/Player.h"
#include "staff/Helper.h"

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

// Where a character's hands are in the carry clip: the middle of the vertices skinned to each forearm's lower end.
std::pair<Vec3, Vec3> CarryHands(const ModelData& m) {
  std::vector<ModelLocal> pose = m.RestPose();
  m.Sample(m.FindClip("carry"), 0, true, pose);
  std::vector<glm::mat4> world(m.nodes.size());
  m.WorldMatrices(pose, world);
  const ModelSkin& skin = m.skins[0];
  Vec3 hand[2] = {Vec3(0), Vec3(0)};
  int count[2] = {0, 0};
  for (size_t j = 0; j < skin.joints.size(); ++j) {
    const std::string& name = m.nodes[size_t(skin.joints[j])].name;
    const int side = name == "ForeArm.R" ? 0 : name == "ForeArm.L" ? 1 : -1;
    if (side < 0) continue;
    const glm::mat4 s = world[size_t(skin.joints[j])] * skin.inverseBind[j];
    for (const ModelMesh& mesh : m.meshes)
      for (const ModelPrimitive& p : mesh.primitives)
        for (const ModelVertex& v : p.vertices)
          if (v.joints[0] == j && v.weights[0] > 0.99f && v.position.y < 0.79f) {
            hand[side] += Vec3(s * glm::vec4(v.position, 1));
            ++count[side];
          }
  }
  return {hand[0] / float(std::max(count[0], 1)), hand[1] / float(std::max(count[1], 1))};
}

// The packs a character carries are held in its hands and stand apart, one above the other.
TEST_F(Level1LooksTest, CarriedPacksAreHeldInTheCarryPosesHandsAndStandApart) {
  std::string error;
  auto pack = LoadModelFile(std::string(ORBIT_ASSET_DIR) + "/models/o2_pack.glb", &error);
  ASSERT_TRUE(pack) << error;
  Vec3 lo(1e9f), hi(-1e9f);
  for (const ModelMesh& mesh : pack->meshes)
    for (const ModelPrimitive& p : mesh.primitives)
      for (const ModelVertex& v : p.vertices) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
      }
  auto check = [&](const std::string& who, const std::string& look, const std::vector<Ref<Object>>& packs) {
    SCOPED_TRACE(who);
    auto m = LoadModelFile(std::string(ORBIT_ASSET_DIR) + "/models/" + look + ".glb", &error);
    ASSERT_TRUE(m) << error;
    const auto [right, left] = CarryHands(*m);
    ASSERT_GE(packs.size(), 2u);
    for (size_t i = 0; i < packs.size(); ++i) {
      const Transform& t = packs[i]->transform();
      ASSERT_NE(packs[i]->GetComponent<Model>(), nullptr);
      EXPECT_EQ(packs[i]->GetComponent<Model>()->model, "o2_pack");
      if (i == 0) {
        // The lowest is gripped at its sides: the hands at its height, just outside its faces, in front of the body.
        const Vec3 at = t.localPosition();
        for (Vec3 hand : {right, left}) {
          EXPECT_NEAR(hand.y, at.y, 0.1f);
          EXPECT_NEAR(std::abs(hand.x - at.x), hi.x, 0.1f);
          EXPECT_NEAR(hand.z, at.z, 0.1f);
        }
      } else {
        const float gap = t.localPosition().y - packs[i - 1]->transform().localPosition().y - (hi.y - lo.y);
        EXPECT_GT(gap, 0.0f) << "pack " << i << " touches the one below";
      }
    }
  };
  Player& p = *world().FindObjectOfType<Player>();
  check("player", "player", p.o2Packs);
  int loaders = 0;
  world().ForEach<Helper>([&](Helper& h) {
    if (h.helperType != Helper::HelperType::loader) return;
    check(h.gameObject().Path(), BodyModel(h.transform())->model, h.o2Packs);
    ++loaders;
  });
  EXPECT_GE(loaders, 1);
}

}  // namespace
}  // namespace orbit::test
