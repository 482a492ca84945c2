// Scene props through the real loop: drifting background layers, doors that open for characters, self-removal.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/Animator.h"
#include "platform/ParticleSystem.h"
#include "ui/Door.h"
#include "ui/ParallaxBackGround.h"

namespace orbit::test {
namespace {

// Two layers with factors 0.5 and 0, and a third without a factor.
std::string Backdrop(float smoothing) {
  // The layers list is longer than parallaxFactors, so the loaded component has to cope with a
  // missing entry at the end. std::to_string writes a plain decimal such as 1.000000, which is
  // valid JSON.
  return R"({"objects":[
    {"name":"Cam","tag":"MainCamera","position":[0,10,-10],"behaviours":[{"type":"Camera"}]},
    {"name":"Near","position":[0,-5,20]},{"name":"Still","position":[3,-5,20]},{"name":"Spare","position":[6,-5,20]},
    {"name":"Sky","behaviours":[{"type":"ParallaxBackGround","fields":{"layers":["Near","Still","Spare"],
      "parallaxFactors":[0.5,0],"smoothing":)" + std::to_string(smoothing) + "}}]}]}";
}

class ParallaxTest : public WorldTest {};

TEST_F(ParallaxTest, LayersDriftAgainstTheCameraInTheGroundPlane) {
  struct Case {
    const char* name;
    float smoothing;
    Vec3 cameraMove;
    // With factor 0.5 and smoothing 1, a camera step of 1 along x gives a full offset of -0.5. The
    // share applied in one frame is 1 x 0.02, so the layer moves -0.01.
    Vec3 nearMove;  // of the layer with factor 0.5, in that frame of 0.02 s
  };
  const Case cases[] = {
      {"a partial follow", 1, {1, 0, 0}, {-0.01f, 0, 0}},
      {"a full follow once smoothing x frame time reaches 1", 50, {1, 0, -2}, {-0.5f, 0, 1}},
      {"beyond 1 it is clamped", 500, {1, 0, 0}, {-0.5f, 0, 0}},
      {"vertical motion leaves the height", 50, {0, 3, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh world for each case puts the camera and the layers back at the positions in the
    // snippet.
    Reset();
    Load(Backdrop(c.smoothing));
    // The starting position is read after two settled frames, so the difference below holds only
    // what the camera move causes.
    Step(2, 0.02);
    const Vec3 near = Find("Near")->transform().position();
    Transform& cam = Find("Cam")->transform();
    // The camera jumps between frames, so the single step that follows sees the whole move at
    // once.
    cam.SetPosition(cam.position() + c.cameraMove);
    Step(1, 0.02);
    const Vec3 moved = Find("Near")->transform().position() - near;
    EXPECT_NEAR(moved.x, c.nearMove.x, 1e-5f);
    EXPECT_NEAR(moved.y, c.nearMove.y, 1e-5f);
    EXPECT_NEAR(moved.z, c.nearMove.z, 1e-5f);
    EXPECT_EQ(Find("Still")->transform().position(), Vec3(3, -5, 20));
    EXPECT_EQ(Find("Spare")->transform().position(), Vec3(6, -5, 20)) << "a layer without a factor stays";
    // The next frame without camera motion moves nothing.
    const Vec3 after = Find("Near")->transform().position();
    Step(1, 0.02);
    EXPECT_EQ(Find("Near")->transform().position(), after);
    // The snippet never sets cam, so finding the camera's name in the dump shows that the
    // behaviour picked it up by itself.
    const Json f = world().DumpObject(*Find("Sky"))["behaviours"][0]["fields"];
    EXPECT_EQ(f["cam"], "Cam");
    EXPECT_EQ(f["smoothing"], c.smoothing);
  }
}

// A door volume with its animator and effect; bodies with the three character tags and one other tag stand
// outside, and are walked in and out.
constexpr const char* kDoorway = R"({"objects":[
  {"name":"Door","position":[0,0,0],"behaviours":[
    {"type":"Collider","fields":{"isTrigger":true,"size":[2,2,2],"center":[0,1,0]}},
    {"type":"Animator","fields":{"states":["door","door_close"]}},
    {"type":"ParticleSystem","fields":{"looping":true,"rateOverTime":10,"burstCount":0}},
    {"type":"Door","fields":{"myAnim":"Door","myPS":"Door"}}]},
  {"name":"Guest","tag":"Client","position":[10,0,0],"behaviours":[{"type":"Collider","fields":{"shape":"sphere","radius":0.3}}]},
  {"name":"Player","tag":"Player","position":[10,0,3],"behaviours":[{"type":"Collider","fields":{"shape":"sphere","radius":0.3}}]},
  {"name":"Staff","tag":"Helper","position":[10,0,6],"behaviours":[{"type":"Collider","fields":{"shape":"sphere","radius":0.3}}]},
  {"name":"Ship","tag":"Ship","position":[10,0,9],"behaviours":[{"type":"Collider","fields":{"shape":"sphere","radius":0.3}}]}
]})";

class DoorTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    Load(kDoorway);
    anim = Get<Animator>("Door");
    fx = Get<ParticleSystem>("Door");
    Step(2);
  }
  // Places the body directly at the target, with no path in between, then runs three frames so
  // that the trigger contact and the door's reaction are done before the caller checks.
  void Move(const char* who, Vec3 to) {
    Find(who)->transform().SetPosition(to);
    Step(3);
  }
  Animator* anim = nullptr;
  ParticleSystem* fx = nullptr;
};

// The door keeps no count of who is inside. The openings run Guest, Player, Staff; the closings
// run Guest, then Player while Staff is still in the volume, which makes two plays of door_close.
TEST_F(DoorTest, CharactersOpenItAndTheFirstToLeaveClosesIt) {
  Move("Guest", Vec3(0, 1, 0));
  EXPECT_TRUE(anim->IsLastState("door"));
  EXPECT_TRUE(fx->isPlaying());
  Move("Player", Vec3(0.5f, 1, 0));
  EXPECT_EQ(anim->PlayCount("door"), 2) << "every entry opens it again";
  Move("Guest", Vec3(10, 0, 0));
  EXPECT_TRUE(anim->IsLastState("door_close")) << "closed though the player is still inside";
  EXPECT_FALSE(fx->isPlaying());
  Move("Staff", Vec3(-0.5f, 1, 0));
  EXPECT_TRUE(anim->IsLastState("door"));
  Move("Player", Vec3(10, 0, 3));
  EXPECT_EQ(anim->PlayCount("door_close"), 2);
}

// Ship passes through the same volume as the characters, so only its tag can explain why no
// animation was played. Clearing myPS then checks that entering and leaving still drive the
// animator when there is no effect.
TEST_F(DoorTest, OtherBodiesDoNothingAndTheEffectIsOptional) {
  Move("Ship", Vec3(0, 1, 0));
  Move("Ship", Vec3(10, 0, 9));
  EXPECT_EQ(anim->playCount(), 0);
  EXPECT_FALSE(fx->isPlaying());
  Get<Door>("Door")->myPS = nullptr;
  Move("Guest", Vec3(0, 1, 0));
  Move("Guest", Vec3(10, 0, 0));
  EXPECT_TRUE(anim->IsLastState("door_close"));
}

class DestroyScriptTest : public WorldTest {};

TEST_F(DestroyScriptTest, ObjectsRemoveThemselvesAfterTheirTime) {
  Load(R"({"objects":[{"name":"Now","behaviours":[{"type":"DestroyScript","fields":{"time":0}}]},
    {"name":"Later","behaviours":[{"type":"DestroyScript","fields":{"time":0.5}}]},
    {"name":"Marks","behaviours":[{"type":"DependentUseObject"},{"type":"ShowCamera"},{"type":"PlaceReady"}]}]})");
  // The clock stands at about 0.017 s after this frame, 0.417 s after the next run and 0.617 s
  // after the last, so the checks fall on both sides of the 0.5 s limit.
  Step(1);
  EXPECT_EQ(Find("Now"), nullptr) << "time 0: gone at the end of the first frame";
  EXPECT_NE(Find("Later"), nullptr);
  RunFor(0.4);
  EXPECT_NE(Find("Later"), nullptr);
  RunFor(0.2);
  EXPECT_EQ(Find("Later"), nullptr);
  // Markers load, have no fields and stay.
  const Json marks = world().DumpObject(*Find("Marks"))["behaviours"];
  // An assertion that stops the test here keeps the loop from passing on an empty or short list.
  ASSERT_EQ(marks.size(), 3u);
  for (const Json& b : marks) EXPECT_TRUE(b["fields"].empty()) << b["type"];
}

}  // namespace
}  // namespace orbit::test
