// The guest tests' small hotel with staff: cleaners and loaders added by name, an O2 pick-up spot and a camera.
#pragma once
#include <string>
#include <vector>

#include "guests/GuestScene.h"
#include "player/CameraControl.h"
#include "player/ItemGiver.h"
#include "staff/Helper.h"

namespace orbit::test {

// Writes a level as JSON text and loads it into the guest tests' world. A test fills a StaffLevel,
// LoadStaff turns it into a scene by extending the guest level's text, and the accessors of
// StaffWorld then find each member's parts by its name. Names therefore have to be unique within a
// level.
struct StaffMember {
  std::string name;
  std::string type;  // "cleaner", "loader", "receptionist"
  Vec3 at{0, 0, 0};
  bool active = true;
  int carry = 1;     // startCarryAmount
  float speed = 4;   // helperStartSpeed
};

struct StaffLevel {
  GuestLevel guests;
  std::vector<StaffMember> staff;
  bool pickSpot = true;   // an O2 pick-up spot at (10,0,-6), active at load
  float pickTime = 0.3f;  // its interval
};

// One member as a scene object. Its Helper fields refer to the object itself by name and to its
// packs and ring by path, so the name goes into the text many times, unescaped, and must hold no
// quotes. There are three pack objects, so a carry above 3 would have nothing more to show.
inline std::string StaffMemberJson(const StaffMember& m) {
  auto v = [](Vec3 p) {
    return "[" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + "]";
  };
  const std::string& n = m.name;
  return R"({"name":")" + n + R"(","tag":"Helper","active":)" + (m.active ? "true" : "false") + R"(,"position":)" +
         v(m.at) + R"(,"behaviours":[{"type":"Helper","fields":{"helperType":")" + m.type +
         R"(","myTransform":")" + n + R"(","agent":")" + n + R"(","startCarryAmount":)" + std::to_string(m.carry) +
         R"(,"helperStartSpeed":)" + std::to_string(m.speed) + R"(,"myAnim":")" + n + R"(","o2Packs":[")" + n +
         R"(/Pack0",")" + n + R"(/Pack1",")" + n + R"(/Pack2"],"createVFX":"@Made","upgradeVFX":"@Up","highlighter":")" +
         n + R"(/Ring"}},)"
         R"({"type":"NavAgent","fields":{"speed":4,"acceleration":100}},)"
         R"({"type":"Collider","fields":{"shape":"capsule","center":[0,0.9,0],"radius":0.3,"height":1.8}},)"
         R"({"type":"Animator","fields":{"parameters":[{"name":"Speed","type":"float"},{"name":"carry","type":"bool"},)"
         R"({"name":"work","type":"bool"}],"states":["HideItem"]}}],)"
         R"("children":[{"name":"Pack0","active":false},{"name":"Pack1","active":false},{"name":"Pack2","active":false},)"
         R"({"name":"Ring"}]})";
}

inline std::string StaffLevelJson(const StaffLevel& l) {
  std::string s = GuestLevelJson(l.guests);
  s.resize(s.size() - 2);  // the objects array and the scene close last
  // Two characters before the objects key is where the array ahead of it closes, so the templates
  // land at its end. The leading comma relies on that array having an entry already.
  s.insert(s.find(R"("objects":[)") - 2, R"(,{"name":"Made"},{"name":"Up"})");  // effect templates
  s += R"(,{"name":"Camera","behaviours":[{"type":"CameraControl"}]})";
  // Pick is written in either case and only its active flag differs, so a test can turn it on
  // during play.
  s += R"(,{"name":"Pick","active":)" + std::string(l.pickSpot ? "true" : "false") +
       R"(,"position":[10,0,-6],"behaviours":[{"type":"ItemGiver","fields":{"totalTime":)" +
       std::to_string(l.pickTime) +
       R"(,"projectilePrefab":null}},{"type":"Collider","fields":{"isTrigger":true,"center":[0,1,0],"size":[1.5,2,1.5]}}]})";
  for (const StaffMember& m : l.staff) s += "," + StaffMemberJson(m);
  return s + "]}";
}

class StaffWorld : public GuestWorld {
protected:
  void LoadStaff(const StaffLevel& l) {
    Load(StaffLevelJson(l));
    // A few steps let the new objects start and enter the level's lists before a test reads them.
    Physics(6);
  }
  Helper& helper(const std::string& name) { return *Get<Helper>(name); }
  NavAgent& agentOf(const std::string& name) { return *Get<NavAgent>(name); }
  Animator& animOf(const std::string& name) { return *Get<Animator>(name); }
  // Counts the packs shown, which can differ from o2Amount: just after a fetch the amount is 1
  // while no pack is shown yet.
  int ActivePacks(const std::string& name) {
    int n = 0;
    for (auto& p : helper(name).o2Packs) n += p->activeSelf() ? 1 : 0;
    return n;
  }
  // The job objects the member is walking to, by station path.
  Transform* JobAt(const std::string& station) { return &Find(station + "/Job")->transform(); }
};

}  // namespace orbit::test
