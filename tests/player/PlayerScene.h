// Small scenes for the player tests: a camera rig, a player with six packs, spots, bins and a flying pack template.
#pragma once
#include <initializer_list>
#include <map>
#include <string>

#include "SceneJson.h"
#include "WorldFixture.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "player/CameraControl.h"
#include "player/Player.h"
#include "player/Projectile.h"

namespace orbit::test {

// A rig at the origin whose camera looks down at 45 degrees along +z unless turned otherwise.
inline std::string Rig(const std::string& cameraRotation = "[45,0,0]", const Fields& fields = {}) {
  // Values in Fields are raw JSON text, so a string carries its own quotes while a number does
  // not. Entries passed by the caller take precedence over the defaults given here.
  return R"({"name":"Rig","behaviours":[{"type":"CameraControl","fields":)" +
         FieldsJson({{"myTransform", "\"Rig\""}}, fields) +
         R"(}],"children":[{"name":"Cam","tag":"MainCamera","position":[0,10,-10],"rotation":)" + cameraRotation +
         R"(,"behaviours":[{"type":"Camera"}]}]})";
}

// Packs P0..P5 under Pivot, all hidden except P4, so a display left unchanged can be told from one redrawn.
inline std::string PlayerObject(const std::string& position = "[0,0,0]", const Fields& fields = {},
                                const std::string& rotation = "[0,0,0]") {
  // References are written as paths from the scene's top object. The order of o2Packs matches P0
  // to P5, the order in which Packs() reads them.
  Fields defaults{{"o2Packs", R"(["Player/Pivot/P0","Player/Pivot/P1","Player/Pivot/P2","Player/Pivot/P3",)"
                              R"("Player/Pivot/P4","Player/Pivot/P5"])"},
                  {"myAnim", "\"Player\""},
                  {"headTransform", "\"Player/Body/Head\""},
                  {"body", "\"Player/Body\""},
                  {"itemPivot", "\"Player/Pivot\""},
                  {"myTransform", "\"Player\""},
                  {"dust", "\"Player/Dust\""},
                  {"highlighter", "\"Player/Mark\""},
                  {"startCarryAmount", "3"},
                  {"bodyRotSpeed", "720"}};
  std::string packs;
  for (int i = 0; i < 6; ++i)
    packs += std::string(i ? "," : "") + R"({"name":"P)" + std::to_string(i) + R"(","active":)" +
             (i == 4 ? "true" : "false") + "}";
  // The capsule is 1.8 high around a centre at 0.9, so it spans 0 to 1.8 and the object's position
  // is at the feet. The animator declares the Speed and carry parameters, and tests read carry
  // back.
  return R"({"name":"Player","tag":"Player","position":)" + position + R"(,"rotation":)" + rotation +
         R"(,"behaviours":[{"type":"Player","fields":)" + FieldsJson(defaults, fields) +
         R"(},{"type":"Collider","fields":{"shape":"capsule","center":[0,0.9,0],"radius":0.3,"height":1.8}},)"
         R"({"type":"Animator","fields":{"parameters":[{"name":"Speed","type":"float"},{"name":"carry","type":"bool"}]}}],)"
         R"("children":[{"name":"Body","children":[{"name":"Head","position":[0,1.5,0]}]},)"
         R"({"name":"Pivot","children":[)" +
         packs + R"(]},{"name":"Dust","active":false},{"name":"Mark"}]})";
}

inline std::string LevelManagerObject(bool creative = false) {
  // The std::string wrapper is needed because two plain character pointers cannot be joined with
  // +.
  return std::string(R"({"name":"LM","behaviours":[{"type":"LevelManager","fields":{"isCreative":)") +
         (creative ? "true" : "false") + "}}]}";
}

// A flying pack: no drag or gravity, so the pushes alone show in its velocity.
inline std::string PackTemplate(float targetTime = 0.1f, float timeToDestroy = 1.0f) {
  // "." refers to the template's own object and "Body" to its child, so the references don't
  // depend on a path from the top of the scene. The collider starts disabled.
  return R"({"name":"Pack","behaviours":[{"type":"Projectile","fields":{"myTransform":".","myRb":".","myCollider":".",)"
         R"("projectileBody":"Body","targetTime":)" +
         std::to_string(targetTime) + R"(,"timeToDestroy":)" + std::to_string(timeToDestroy) +
         R"(}},{"type":"Rigidbody","fields":{"mass":1,"drag":0,"useGravity":false}},)"
         R"({"type":"Collider","enabled":false,"fields":{"shape":"sphere","radius":0.15}}],)"
         R"("children":[{"name":"Body","behaviours":[{"type":"Shape"}]}]})";
}

inline std::string Scene(std::initializer_list<std::string> objects, std::initializer_list<std::string> templates = {}) {
  std::string s = R"({"objects":[)";
  bool first = true;
  // The comma operator clears first after each append, so separators fall only between items: two
  // objects A and B give [A,B], and an empty list gives [].
  for (auto& o : objects) s += (first ? "" : ",") + o, first = false;
  s += R"(],"templates":[)";
  first = true;
  for (auto& t : templates) s += (first ? "" : ",") + t, first = false;
  return s + "]}";
}

// Shared base of the player tests. The accessors look their object up by name on each call, so
// they follow whichever scene is loaded, but they need the names used by the builders above, such
// as Player and Rig.
class PlayerWorld : public WorldTest {
protected:
  // Makes each frame kStep long, which lets tests state their expectations as a number of steps.
  void Physics(int steps = 1) { Step(steps, kStep); }
  // The axes keep their values over the following steps, so one call holds the stick until the
  // next.
  void Stick(float h, float v) {
    world().input().SetAxis("Horizontal", h);
    world().input().SetAxis("Vertical", v);
  }
  Player& player() { return *Get<Player>("Player"); }
  Vec3 PlayerAt() { return Find("Player")->transform().position(); }
  CameraControl& camera() { return *Get<CameraControl>("Rig"); }
  bool Shown(const std::string& path) { return Find(path)->activeSelf(); }
  // Which of the six packs are shown, as "110000".
  std::string Packs() {
    // Character i stands for pack Pi, so three packs filled in order read "111000".
    std::string s;
    for (int i = 0; i < 6; ++i) s += Shown("Player/Pivot/P" + std::to_string(i)) ? '1' : '0';
    return s;
  }
  int ProjectileCount() {
    int n = 0;
    // A destroyed object stays in the world until the end of a frame, so those already marked for
    // removal are not counted.
    world().ForEach<Projectile>([&](Projectile& p) { n += p.gameObject().destroyPending() ? 0 : 1; });
    return n;
  }
};

}  // namespace orbit::test
