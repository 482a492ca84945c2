// A model's game-driven bone: the turn of its source relative to the model, held within the limit, worked out
// after every frame with no window.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/Math.h"
#include "platform/Model.h"

namespace orbit::test {
namespace {

// A look as the game builds one: the body turns the whole, the head object turns on its own.
constexpr const char* kLook = R"({"objects":[{"name":"Guest","children":[{"name":"Body","children":[
  {"name":"Head","position":[0,1.5,0]},
  {"name":"Model","behaviours":[{"type":"Model","fields":{"model":"guest","bone":"Head","boneSource":"Guest/Body/Head"}}]},
  {"name":"Plain","behaviours":[{"type":"Model","fields":{"model":"guest"}}]},
  {"name":"Lost","behaviours":[{"type":"Model","fields":{"model":"guest","bone":"Head","boneSource":null}}]}]}]}]})";

class ModelBoneTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    Load(kLook);
  }
  Transform& T(const char* path) { return Find(path)->transform(); }
  const Model& M(const char* name) { return *Get<Model>(std::string("Guest/Body/") + name); }
  float TurnYaw(const char* name) { return Math::EulerAngles(M(name).boneTurn()).y; }
};

TEST_F(ModelBoneTest, TheBoneTakesTheHeadsTurnRelativeToTheBodyWithinItsLimit) {
  struct Case {
    float body, head;  // world yaws, degrees
    float want;        // the bone's turn
  };
  for (Case c : {Case{0, 40, 40}, Case{90, 130, 40}, Case{-30, -80, -50}, Case{0, 120, 70}, Case{0, -150, -70},
                 Case{45, 45, 0}}) {
    T("Guest/Body").SetRotation(Math::Euler(0, c.body, 0));
    T("Guest/Body/Head").SetRotation(Math::Euler(0, c.head, 0));
    Step();
    float yaw = TurnYaw("Model");
    if (yaw > 180) yaw -= 360;
    EXPECT_NEAR(yaw, c.want, 0.05f) << "body " << c.body << ", head " << c.head;
  }
  // The body lying down (a guest asleep) with its head at rest turns nothing.
  T("Guest/Body").SetRotation(Math::Euler(-90, 30, 0));
  T("Guest/Body/Head").SetLocalRotation(Math::Identity());
  Step();
  EXPECT_LT(Math::Angle(M("Model").boneTurn(), Math::Identity()), 0.01f);

  // Without a bone, or without a source, the clips alone pose it.
  T("Guest/Body/Head").SetLocalRotation(Math::Euler(0, 50, 0));
  Step();
  EXPECT_EQ(M("Plain").boneTurn(), Math::Identity());
  EXPECT_EQ(M("Lost").boneTurn(), Math::Identity());
}

}  // namespace
}  // namespace orbit::test
