// A small level for the money tests: progress holder, level manager, HUD, player, a money pile and a priced place.
#pragma once
#include <map>
#include <string>

#include "SceneJson.h"
#include "WorldFixture.h"
#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "core/LevelManager.h"
#include "economy/ObjectsToCreate.h"
#include "guests/Payment.h"
#include "platform/Animator.h"
#include "platform/Physics.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "player/Player.h"
#include "player/Projectile.h"
#include "ui/UI_Manager.h"

namespace orbit::test {

// Turns a handful of settings into the JSON of a whole scene and gives tests short ways to run it
// and look into it. The values of a MoneyLevel are spliced into text by MoneyLevelJson, LoadLevel
// hands that text to Load, and from then on the helpers of MoneyWorld look up the live objects by
// name or path. A test therefore loads first, then moves time on with Physics and reads state
// between steps. The paths in the helpers and in the field values must match the object names in
// the JSON.
struct MoneyLevel {
  int coins = 0;
  int unlockedObjects = 0;
  int maxObjectToUnlock = 12;
  bool creative = false;
  // Values are raw JSON text, so a string needs its own quotes inside the C++ string, as in
  // "\"Target\"", while a number is plain "100".
  Fields place;   // ObjectsToCreate fields over the defaults
  Fields pile;    // Payment fields of the standalone pile "Pile"
  // Pasted into the JSON without quotes, so it must be a valid array of three numbers. The default
  // origin lies clear of both trigger volumes, which span x from 4 to 6 and from -6 to -4.
  std::string playerAt = "[0,0,0]";
};

// Objects: GlobalControl; LM; Rig/Cam; Hud (UI_Manager) with Hud/Right/Coins, Hud/Bar/Fill, Hud/Bar/Caption, Hud/Fps;
// Player; Pile at (5,0,0) with packs P0..P4 (10 a pack, 100 at most); Place at (-5,0,0) (price 100) building Target,
// which holds its own pile Target/Pile, revealing Next and hiding Old.
inline std::string MoneyLevelJson(const MoneyLevel& l) {
  // Gives the paths of a pile's packs as a JSON array: "Pile" becomes ["Pile/P0", ... ,"Pile/P4"].
  // The five here must agree with packObjects, which creates the objects, and with
  // MoneyWorld::Packs, which reads them.
  auto packs = [](const std::string& owner) {
    std::string s;
    for (int i = 0; i < 5; ++i) s += std::string(i ? "," : "") + "\"" + owner + "/P" + std::to_string(i) + "\"";
    return "[" + s + "]";
  };
  // Names are bare here because the parent supplies the rest of the path, so the same text serves
  // both Pile and Target/Pile. Each pack sits 0.1 above the one before.
  auto packObjects = [] {
    std::string s;
    for (int i = 0; i < 5; ++i)
      s += std::string(i ? "," : "") + R"({"name":"P)" + std::to_string(i) + R"(","position":[0,)" +
           std::to_string(0.1 * i) + R"(,0]})";
    return s;
  };
  // The price of 100 and the wait of 0.5 s are what the tests count on: at 0.02 s a step, the wait
  // is 25 steps.
  Fields placeDefaults{{"targetObjectPrefab", "\"Target\""},
                       {"objectsToCreateNext", "[\"Next\"]"},
                       {"objectsToHide", "[\"Old\"]"},
                       {"dataToSave", "\"Place\""},
                       {"fillImage", "\"Place/Canvas/Fill\""},
                       {"startPrice", "100"},
                       {"myTransform", "\"Place\""},
                       {"paidValueText", "\"Place/Canvas/Price\""},
                       {"myAnim", "\"Place\""},
                       {"projectilePrefab", "\"@Coin\""},
                       {"myCollider", "\"Place\""},
                       {"canvas", "\"Place/Canvas\""},
                       {"timeToCreate", "0.5"},
                       {"totalTime", "0.1"},
                       {"myPayment", "\"Target/Pile\""},
                       {"tutArrow", "\"Arrow\""}};
  // Five packs at 10 each stand for 50, half of the maximum of 100, so the pile can hold more
  // money than its packs can show.
  Fields pileDefaults{{"itemPacks", packs("Pile")},
                      {"itemAmountDivider", "10"},
                      {"maxItemAmount", "100"},
                      {"projectilePrefab", "\"@Coin\""},
                      {"myCollider", "\"Pile\""}};
  // With its centre 1 up and a height of 2, the volume reaches from the ground to y = 2 and meets
  // a player standing at y = 0. Pile and Place both use it; Target/Pile gets no collider.
  const std::string trigger = R"({"type":"Collider","fields":{"isTrigger":true,"center":[0,1,0],"size":[2,2,2]}})";
  // Neighbouring raw literals are joined by the compiler before any + runs, and the leading
  // std::string makes the first + a string operation. Brackets open in one piece and close in a
  // later one, so an edit has to keep them balanced across pieces. Place is the sole entry in
  // allObjectsToSave, so a saved list for this level has one element. Target is not written
  // inactive as Next and Arrow are, yet tests find it hidden until it is built, so it gets hidden
  // at run time.
  return std::string(R"({"objects":[)") +
         R"({"name":"GlobalControl","behaviours":[{"type":"GlobalControl","fields":{"coins":)" +
         std::to_string(l.coins) + R"(,"unlockedObjects":)" + std::to_string(l.unlockedObjects) + "}}]}," +
         R"({"name":"LM","behaviours":[{"type":"LevelManager","fields":{"isCreative":)" +
         (l.creative ? "true" : "false") + R"(,"maxObjectToUnlock":)" + std::to_string(l.maxObjectToUnlock) +
         R"(,"allObjectsToSave":["Place"]}}]},)"
         R"({"name":"Rig","behaviours":[{"type":"CameraControl","fields":{"myTransform":"Rig"}}],)"
         R"("children":[{"name":"Cam","tag":"MainCamera","position":[0,10,-10],"rotation":[45,0,0],)"
         R"("behaviours":[{"type":"Camera"}]}]},)"
         R"({"name":"Hud","behaviours":[{"type":"Canvas"},{"type":"UI_Manager","fields":{)"
         R"("moneyCountText":"Hud/Right/Coins","fillImage":"Hud/Bar/Fill","progressText":"Hud/Bar/Caption",)"
         R"("fpsText":"Hud/Fps","rightSide":"Hud/Right","progressBar":"Hud/Bar"}}],)"
         R"("children":[{"name":"Right","children":[{"name":"Coins","behaviours":[{"type":"UiText"}]}]},)"
         R"({"name":"Bar","children":[{"name":"Fill","behaviours":[{"type":"UiImage","fields":{"fillMethod":"horizontal"}}]},)"
         R"({"name":"Caption","behaviours":[{"type":"UiText"}]}]},)"
         R"({"name":"Fps","behaviours":[{"type":"UiText"}]}]},)"
         R"({"name":"Player","tag":"Player","position":)" +
         l.playerAt +
         R"(,"behaviours":[{"type":"Player","fields":{"myTransform":"Player"}},)"
         R"({"type":"Collider","fields":{"shape":"capsule","center":[0,0.9,0],"radius":0.3,"height":1.8}}]},)"
         R"({"name":"Pile","position":[5,0,0],"behaviours":[{"type":"Payment","fields":)" +
         FieldsJson(pileDefaults, l.pile) + "}," + trigger + R"(],"children":[)" + packObjects() + "]}," +
         R"({"name":"Place","position":[-5,0,0],"behaviours":[{"type":"ObjectsToCreate","fields":)" +
         FieldsJson(placeDefaults, l.place) + R"(},{"type":"DataToSave","fields":{"objectsToCreate":"Place"}},)" +
         trigger + R"(,{"type":"Animator","fields":{"states":["IconPop"]}}],)"
         R"("children":[{"name":"Canvas","behaviours":[{"type":"Canvas","fields":{"renderMode":"worldSpace"}}],)"
         R"("children":[{"name":"Price","behaviours":[{"type":"UiText"}]},)"
         R"({"name":"Fill","behaviours":[{"type":"UiImage","fields":{"fillMethod":"horizontal"}}]}]}]},)"
         R"({"name":"Target","position":[-5,0,3],"children":[{"name":"Pile","behaviours":[{"type":"Payment","fields":{)"
         R"("itemPacks":)" +
         packs("Target/Pile") +
         R"(,"itemAmountDivider":10,"maxItemAmount":100,"dataToSave":"Place"}}],"children":[)" + packObjects() +
         "]}]}," +
         R"({"name":"Next","active":false},{"name":"Old"},{"name":"Arrow","active":false}],)"
         R"("templates":[{"name":"Coin","behaviours":[{"type":"Projectile","fields":{"myTransform":".","myRb":".",)"
         R"("myCollider":".","projectileBody":"."}},{"type":"Rigidbody","fields":{"useGravity":false}},)"
         R"({"type":"Collider","enabled":false,"fields":{"shape":"sphere","radius":0.1}}]}]})";
}

// The helpers look their object up on every call and dereference it unchecked. They therefore stay
// valid across a reload, but calling one before LoadLevel, with a wrong path or after the object
// is destroyed is undefined behaviour.
class MoneyWorld : public WorldTest {
protected:
  void LoadLevel(const MoneyLevel& l = {}) { Load(MoneyLevelJson(l)); }
  // A step is 0.02 s, so Physics(50) is one second of game time.
  void Physics(int steps = 1) { Step(steps, kStep); }
  GlobalControl& gc() { return *GlobalControl::instance; }
  UI_Manager& hud() { return *UI_Manager::instance; }
  ObjectsToCreate& place() { return *Get<ObjectsToCreate>("Place"); }
  DataToSave& saved() { return *Get<DataToSave>("Place"); }
  Payment& pile(const std::string& path = "Pile") { return *Get<Payment>(path); }
  Player& player() { return *Get<Player>("Player"); }
  std::string Text(const std::string& path) { return Get<UiText>(path)->text; }
  float Fill(const std::string& path) { return Get<UiImage>(path)->fillAmount(); }
  // Asks for the object's own flag, so a pack can count as shown while its pile's parent is
  // hidden.
  bool Shown(const std::string& path) { return Find(path)->activeSelf(); }
  // Sets the position directly without walking there. Tests run at least one Physics step
  // afterwards before they expect a volume to react.
  void PutPlayer(Vec3 at) { Find("Player")->transform().SetPosition(at); }
  // Which of a pile's five packs are shown, as "11000".
  std::string Packs(const std::string& pilePath = "Pile") {
    std::string s;
    for (int i = 0; i < 5; ++i) s += Shown(pilePath + "/P" + std::to_string(i)) ? '1' : '0';
    return s;
  }
  int Flying() {
    int n = 0;
    // Projectiles already marked for destruction can still be visited here, so they are left out.
    // The count does not tell coins paid into a place from packs sent by a pile.
    world().ForEach<Projectile>([&](Projectile& p) { n += p.gameObject().destroyPending() ? 0 : 1; });
    return n;
  }
};

}  // namespace orbit::test
