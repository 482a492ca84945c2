// Rigid bodies through the real loop: force modes, gravity and drag, bodies that must not move, and the
// rising-then-homing flight of a flying item.
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsSupport.h"
#include "platform/Types.h"

namespace orbit::test {

// Flies like the game's items: pushed up while targetTime lasts, then toward its target with its collider on.
class Flier : public Behaviour {
  ORBIT_TYPE(Flier)
  std::string target;
  float targetTime = 0;
  int risingSteps = 0;

  void FixedUpdate() override {
    Object* t = world().Find(target);
    if (!t) return;
    targetTime -= world().DeltaTime();
    auto* body = gameObject().GetComponent<Rigidbody>();
    if (targetTime > 0) {
      ++risingSteps;
      body->AddForce(transform().up() * 200.0f);
      return;
    }
    gameObject().GetComponent<Collider>()->SetEnabled(true);
    Vec3 d = t->transform().position() - transform().position();
    body->AddForce(glm::length(d) > 0.00001f ? glm::normalize(d) * 100.0f : Vec3(0));
  }
};
void Flier::Describe(TypeBuilder<Flier>& t) {
  t.Field("target", &Flier::target).Field("targetTime", &Flier::targetTime);
}
ORBIT_REGISTER(Flier);

namespace {

class Bodies : public PhysicsTest {
protected:
  Rigidbody& LoadBody(const std::string& fields, const std::string& pose = "") {
    Load(R"({"objects":[{"name":"Body")" + pose + R"(,"behaviours":[{"type":"Rigidbody","fields":)" + fields + "}]}]}");
    return *Get<Rigidbody>("Body");
  }
  float dt() { return world().time().fixedDeltaTime; }
};

TEST_F(Bodies, ForceModesChangeVelocityAsDocumented) {
  struct Case {
    const char* name;
    ForceMode mode;
    bool everyStep;
    float expected;  // x velocity after 10 steps with 4 units along x on a body of mass 2
  };
  const float step = 0.02f;
  const Case cases[] = {{"force, every step", ForceMode::force, true, 10 * 4 / 2.0f * step},
                        {"acceleration, every step", ForceMode::acceleration, true, 10 * 4 * step},
                        {"impulse, once", ForceMode::impulse, false, 4 / 2.0f},
                        {"velocity change, once", ForceMode::velocityChange, false, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Rigidbody& b = LoadBody(R"({"mass":2,"useGravity":false})");
    float x = 0, v = 0;
    for (int i = 0; i < 10; ++i) {
      if (c.everyStep || i == 0) b.AddForce(Vec3(4, 0, 0), c.mode);
      Physics(1);
      EXPECT_EQ(b.pendingForce, Vec3(0));
      v = b.velocity.x;
      x += v * step;  // position follows the new velocity
    }
    EXPECT_NEAR(b.velocity.x, c.expected, 1e-5f);
    EXPECT_NEAR(b.transform().position().x, x, 1e-5f);
    EXPECT_EQ(b.velocity.y, 0);
  }
  // A continuous force from rest: x after n steps is a dt^2 n (n + 1) / 2.
  Reset();
  Rigidbody& b = LoadBody(R"({"mass":2,"useGravity":false})");
  for (int i = 0; i < 10; ++i) {
    b.AddForce(Vec3(4, 0, 0));
    Physics(1);
  }
  EXPECT_NEAR(b.transform().position().x, 2 * dt() * dt() * 55, 1e-6f);
}

TEST_F(Bodies, GravityPullsDownAndDragSlowsByOnePlusDragTimesDt) {
  Rigidbody& falling = LoadBody(R"({"useGravity":true})");
  Physics(25);
  EXPECT_NEAR(falling.velocity.y, -9.81f * 25 * dt(), 1e-4f);
  EXPECT_LT(falling.transform().position().y, 0);

  Reset();
  Rigidbody& slowed = LoadBody(R"({"useGravity":false,"drag":2,"velocity":[10,0,0]})");
  Physics(5);
  EXPECT_NEAR(slowed.velocity.x, 10 / std::pow(1 + 2 * dt(), 5.0f), 1e-4f);
  // Drag far beyond 1 / dt still only slows: the body never turns back.
  Reset();
  Rigidbody& heavy = LoadBody(R"({"useGravity":false,"drag":1000,"velocity":[10,0,0]})");
  Physics(3);
  EXPECT_GT(heavy.velocity.x, 0);
  EXPECT_NEAR(heavy.velocity.x, 10 / std::pow(1 + 1000 * dt(), 3.0f), 1e-7f);
}

TEST_F(Bodies, KinematicInactiveAndDisabledBodiesStayPut) {
  struct Case {
    const char* name;
    void (*hold)(Rigidbody&);
    void (*release)(Rigidbody&);
  };
  const Case cases[] = {
      {"kinematic", [](Rigidbody& b) { b.isKinematic = true; }, [](Rigidbody& b) { b.isKinematic = false; }},
      {"object inactive", [](Rigidbody& b) { b.gameObject().SetActive(false); },
       [](Rigidbody& b) { b.gameObject().SetActive(true); }},
      {"body disabled", [](Rigidbody& b) { b.SetEnabled(false); }, [](Rigidbody& b) { b.SetEnabled(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    Rigidbody& b = LoadBody(R"({"useGravity":true,"velocity":[1,0,0]})", R"(,"position":[3,2,1])");
    c.hold(b);
    b.AddForce(Vec3(0, 500, 0));
    Physics(10);
    EXPECT_EQ(b.transform().position(), Vec3(3, 2, 1));
    // A force pushed while held is not kept for later; the velocity it had is.
    c.release(b);
    Physics(1);
    EXPECT_NEAR(b.velocity.y, -9.81f * dt(), 1e-5f);
    EXPECT_NEAR(b.transform().position().x, 3 + dt(), 1e-5f);
  }
}

TEST_F(Bodies, ChildBodiesMoveInWorldSpace) {
  Load(R"({"objects":[{"name":"Parent","position":[1,0,0],"rotation":[0,90,0],"scale":[2,2,2],"children":[
           {"name":"Body","behaviours":[{"type":"Rigidbody","fields":{"useGravity":false,"velocity":[1,0,0]}}]}]}]})");
  Physics(50);
  Vec3 p = Find("Parent/Body")->transform().position();
  EXPECT_NEAR(p.x, 1 + 50 * dt(), 1e-4f);
  EXPECT_NEAR(p.z, 0, 1e-4f);
}

// Rises for 0.09 s (4 steps), then homes on a target 4 units away whose volume sees it arrive; its collider is off
// while it rises, so the volume it starts in never sees it.
TEST_F(Bodies, ItemsRiseThenHomeOnTheirTarget) {
  auto scene = [](float drag) {
    return SceneJson({ObjectJson("Launcher", "[0,0,0]", R"({"isTrigger":true})", R"({"type":"TriggerSpy"})"),
                      ObjectJson("Target", "[4,0,0]", R"({"isTrigger":true})", R"({"type":"TriggerSpy"})"),
                      R"({"name":"Item","behaviours":[
                          {"type":"Rigidbody","fields":{"mass":1,"useGravity":false,"drag":)" +
                          std::to_string(drag) + R"(}},
                          {"type":"Collider","enabled":false,"fields":{"shape":"sphere","radius":0.1}},
                          {"type":"Flier","fields":{"target":"Target","targetTime":0.09}}]})"});
  };
  Load(scene(0));
  Rigidbody& item = *Get<Rigidbody>("Item");
  Physics(4);
  EXPECT_EQ(Get<Flier>("Item")->risingSteps, 4);
  EXPECT_NEAR(item.velocity.y, 4 * 200 * dt(), 1e-4f);
  EXPECT_NEAR(item.transform().position().y, 200 * dt() * dt() * 10, 1e-5f);
  EXPECT_FALSE(Get<Collider>("Item")->enabled());
  Physics(1);
  EXPECT_TRUE(Get<Collider>("Item")->enabled());
  // The first homing push points from (0, 0.8, 0) toward (4, 0, 0).
  Vec3 push = glm::normalize(Vec3(4, -200 * dt() * dt() * 10, 0)) * 100.0f * dt();
  EXPECT_NEAR(item.velocity.x, push.x, 1e-4f);
  EXPECT_NEAR(item.velocity.y, 4 * 200 * dt() + push.y, 1e-4f);

  // With the template's drag it swings around the target and settles on it.
  Reset();
  Load(scene(4));
  Physics(150);
  Vec3 p = Find("Item")->transform().position();
  EXPECT_LT(glm::length(p - Vec3(4, 0, 0)), 0.3f);
  TriggerSpy* target = Spy("Target");
  EXPECT_GE(target->Count(TriggerKind::enter), 1);
  EXPECT_EQ(target->records.back().step, 150);
  EXPECT_EQ(target->records.back().kind, TriggerKind::stay);
  EXPECT_TRUE(Spy("Launcher")->records.empty());
}

}  // namespace
}  // namespace orbit::test
