// The game's small test scenes, built with SceneBuilder: a hotel of desks, queues, rooms and piles for the guest
// and staff tests, a money level with a pile and a priced place, and the player's pieces (rig, player, packs).
#pragma once
#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "level/LevelManager.h"
#include "support/SceneBuilder.h"
#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "economy/ObjectsToCreate.h"
#include "guests/Client.h"
#include "guests/ClientSpawner.h"
#include "guests/Job.h"
#include "guests/Payment.h"
#include "guests/QueuePoint.h"
#include "guests/Room.h"
#include "guests/UseObject.h"
#include "platform/Animator.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "player/CameraControl.h"
#include "player/ItemGiver.h"
#include "player/Player.h"
#include "player/Projectile.h"
#include "staff/Helper.h"
#include "ui/UI_Manager.h"

namespace orbit::test {

// `defaults` with every field of `overrides` put over it.
inline Json Merged(Json defaults, const Json& overrides) {
  // Override values replace the default as a whole, so nested objects and lists are not combined:
  // {a:1, b:[1,2]} with {b:[3]} over it gives {a:1, b:[3]}. A null `overrides`, which is what an
  // omitted `fields` argument gives, is not an object and leaves the defaults as they are.
  if (overrides.is_object())
    for (auto& [k, v] : overrides.items()) defaults[k] = v;
  return defaults;
}

// Paths "owner/P0".."owner/P<n-1>".
inline Json Numbered(const std::string& owner, int n, const char* prefix = "P") {
  // Starting from an explicit array keeps n = 0 an empty list; a default-made value would stay
  // null. Numbered("Q1", 4) gives "Q1/P0" to "Q1/P3", and the names must match the children the
  // scene adds under that owner.
  Json a = Json::array();
  for (int i = 0; i < n; ++i) a.push_back(owner + "/" + prefix + std::to_string(i));
  return a;
}

inline Json TriggerBox(Vec3 center, Vec3 size) {
  return {{"isTrigger", true}, {"center", V(center)}, {"size", V(size)}};
}
// The centre is 0.9 up, the same height as Capsule()'s centre, so the radius is measured level
// with the middle of a character rather than from its feet.
inline Json TriggerSphere(float radius) {
  return {{"shape", "sphere"}, {"isTrigger", true}, {"center", V({0, 0.9f, 0})}, {"radius", radius}};
}
// The centre is at half of the 1.8 height, so the capsule stands on the object's origin and a
// character placed at y = 0 has its feet on the floor. It is not marked as a trigger.
inline Json Capsule() { return {{"shape", "capsule"}, {"center", V({0, 0.9f, 0})}, {"radius", 0.3}, {"height", 1.8}}; }

// Animator parameters by name and type ("float", "bool").
inline Json Parameters(std::initializer_list<std::pair<const char*, const char*>> ps) {
  Json a = Json::array();
  for (auto& [name, type] : ps) a.push_back({{"name", name}, {"type", type}});
  return a;
}

// ---------------------------------------------------------------- the player's pieces

// A rig at the origin whose camera looks down at 45 degrees along +z unless turned otherwise.
inline Obj Rig(Vec3 cameraRotation = {45, 0, 0}, const Json& fields = nullptr) {
  // With the default turn the camera's line of sight meets the rig's origin: it starts 10 up and
  // 10 back, and 45 degrees drops 10 over those 10. The "Rig" path in the fields is the object's
  // own name, so the two must change together.
  return Obj("Rig")
      .With("CameraControl", Merged({{"myTransform", "Rig"}}, fields))
      .Child(Obj("Cam").Tag("MainCamera").At({0, 10, -10}).Turned(cameraRotation).With("Camera"));
}

// Packs P0..P5 under Pivot, all hidden except P4, so a display left unchanged can be told from one redrawn.
inline Obj PlayerObject(Vec3 at = {}, const Json& fields = nullptr, Vec3 rotation = {}) {
  // The references are full paths from the scene's root, so the player has to stay a root object
  // named "Player". A test that passes its own "o2Packs" replaces the whole list of six.
  const Json defaults = {{"o2Packs", Numbered("Player/Pivot", 6)},
                         {"myAnim", "Player"},
                         {"headTransform", "Player/Body/Head"},
                         {"body", "Player/Body"},
                         {"itemPivot", "Player/Pivot"},
                         {"myTransform", "Player"},
                         {"dust", "Player/Dust"},
                         {"highlighter", "Player/Mark"},
                         {"startCarryAmount", 3},
                         {"bodyRotSpeed", 720}};
  // Built apart from the chain below because its children come from a loop; it is moved into the
  // player once filled. The count of six must agree with the "o2Packs" list above.
  Obj pivot("Pivot");
  for (int i = 0; i < 6; ++i) pivot.Child(Obj("P" + std::to_string(i)).Active(i == 4));
  return Obj("Player")
      .Tag("Player")
      .At(at)
      .Turned(rotation)
      .With("Player", Merged(defaults, fields))
      .With("Collider", Capsule())
      .With("Animator", {{"parameters", Parameters({{"Speed", "float"}, {"carry", "bool"}})}})
      .Child(Obj("Body").Child(Obj("Head").At({0, 1.5f, 0})))
      .Child(std::move(pivot))
      .Child(Obj("Dust").Active(false))
      .Child(Obj("Mark"));
}

// Sets one field and leaves the queues and saved objects at the component's own defaults, for
// scenes that need a LevelManager but no hotel.
inline Obj LevelManagerObject(bool creative = false) {
  return Obj("LM").With("LevelManager", {{"isCreative", creative}});
}

// A flying pack: no drag or gravity, so the pushes alone show in its velocity.
inline Obj PackTemplate(float targetTime = 0.1f, float timeToDestroy = 1.0f) {
  // The paths start at the pack itself, with "." for the pack and "Body" for its child, where the
  // player's are full paths. A template is copied under other parents, so a path from the root
  // would not fit its copies.
  return Obj("Pack")
      .With("Projectile", {{"myTransform", "."},
                           {"myRb", "."},
                           {"myCollider", "."},
                           {"projectileBody", "Body"},
                           {"targetTime", targetTime},
                           {"timeToDestroy", timeToDestroy}})
      .With("Rigidbody", {{"mass", 1}, {"drag", 0}, {"useGravity", false}})
      .With("Collider", {{"shape", "sphere"}, {"radius", 0.15}}, false)
      .Child(Obj("Body").With("Shape"));
}

// A floor the navigation bakes, or a block it cuts out of one.
inline Obj NavFloor(const std::string& name, Vec3 center, Vec3 size) {
  // The object stays at the origin and the offset goes into the surface's centre, so `center`
  // reads as world coordinates. NavBlock does the reverse: it moves the object and gives no
  // centre.
  return Obj(name).With("NavSurface", {{"center", V(center)}, {"size", V(size)}});
}
inline Obj NavBlock(const std::string& name, Vec3 at, Vec3 size) {
  return Obj(name).At(at).With("NavSurface", {{"kind", "blocking"}, {"size", V(size)}});
}

// ---------------------------------------------------------------- the hotel

struct GuestLevel {
  int pool = 4;            // guests Guest0.. in the spawner's pool, all inactive
  int maxClients = 0;      // the level's starting cap
  // The default is more than three times the 30 s limit of GuestWorld::Until, so a test that waits
  // for one timed ship after another sets a shorter period.
  float period = 100;      // seconds between ships
  // Also sets the length of the lists given to the LevelManager. Q1 runs from z = 2 in steps of 1,
  // so eleven points would put its last one at z = 12, on the spawn point.
  int queuePoints = 4;     // points of each reception queue
  int o2Points = 3;        // points of the O2 queue
  bool desk1 = true;       // Desk1 active at load
  // An inactive desk still has its queue in the scene: Q2 is built and listed in the LevelManager
  // whatever this flag says.
  bool desk2 = false;
  bool o2 = false;         // the O2 bay active at load
  // Shared by both desks. The pod and the O2 pod take the two times below, and the lamp has a
  // fixed time of 1.
  float deskTime = 0.5f;   // service times
  float podTime = 1.0f;
  float o2Time = 0.5f;
  float jobTime = 0.5f;    // work time of every job
  bool podInRoom = true;   // the pod is one of its room's stations as well as its main one
};

// Layout on the floor (x, z): desk 1 at (0,0) with its queue along +z from (0,2); desk 2 at (6,0), likewise;
// the pod room at (-6,-6) (Room1/Pod and the fixture Room1/Lamp), the O2 bay at (6,-6) with its queue from (6,-3)
// to (6,-1); the spaceship point at (-6,8); the spawn point at (0,12); the player far off at (0,-20); a "Ship"
// body parked at (-6,30). Jobs stand 1.5 behind their stations (smaller z), piles beside them.
inline Scene GuestScene(const GuestLevel& l) {
  // A pile of four packs, saved in `save`.
  auto pile = [](const std::string& path, const std::string& save) {
    // `path` must be the full path at which the caller attaches the pile, since the packs and the
    // collider are named through it. Four packs at 10 each stand for 40, well below the cap of
    // 1000, so a test can fill the display without reaching the cap.
    Obj o = Obj("Pile")
                .At({2, 0, 0})
                .With("Payment", {{"itemPacks", Numbered(path, 4)},
                                  {"itemAmountDivider", 10},
                                  {"maxItemAmount", 1000},
                                  {"dataToSave", save},
                                  {"myCollider", path}})
                .With("Collider", TriggerBox({0, 1, 0}, {1, 2, 1}));
    // Packs start hidden, so a pack seen later was shown by the running code and not by the scene.
    for (int i = 0; i < 4; ++i) o.Child(Obj("P" + std::to_string(i)).Active(false));
    return o;
  };
  // A job object at local (0,0,-1.5) of its station, with its pile, canvas, marker and sign.
  auto job = [&](const std::string& station, int price) {
    // Base of the paths below, which must match the children's names. The save name uses the
    // station's last path part: "Room1/Pod" gives "Saves/Save_Pod". For "Desk1" there is no slash,
    // rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
    const std::string p = station + "/Job";
    // Job and station name each other: "myUseObject" here points to the station, and the station's
    // "myJob" points back to this path. A new station has to set both sides.
    return Obj("Job")
        .At({0, 0, -1.5f})
        .With("Job", {{"fillImage", nullptr},
                      {"totalTime", l.jobTime},
                      {"myTransform", p},
                      {"myCollider", p},
                      {"canvas", p + "/Canvas"},
                      {"place", p + "/Place"},
                      {"myUseObject", station},
                      {"myPayment", p + "/Pile"},
                      {"myPrice", price},
                      {"noRoomsSign", p + "/NoRooms"},
                      {"projectilePrefab", nullptr}})
        .With("Collider", TriggerBox({0, 1, 0}, {1.2f, 2, 1.2f}))
        .Child(Obj("Canvas").Active(false))
        .Child(Obj("Place").Active(false))
        .Child(Obj("NoRooms").Active(false))
        .Child(pile(p + "/Pile", "Saves/Save_" + station.substr(station.rfind('/') + 1)));
  };
  auto queue = [](const std::string& name, float x, float z0, int n, const std::string& type) {
    // The parent stays at the origin, so the points' local positions are also world positions.
    Obj q(name);
    // P0 is nearest the station and is marked first; the highest index is marked last. With n = 1
    // the single point is both. Points stand 1 apart with trigger radius 0.35, so neighbouring
    // spheres, 0.7 across together, do not touch.
    for (int i = 0; i < n; ++i)
      q.Child(Obj("P" + std::to_string(i))
                  .At({x, 0, z0 + float(i)})
                  .With("QueuePoint", {{"queueType", type}, {"firstPoint", i == 0}, {"lastPoint", i == n - 1}})
                  .With("Collider", TriggerSphere(0.35f)));
    return q;
  };
  // Seat and After lie at z = 1.95 and 2.05, just either side of the queue's first point at z = 2,
  // so a guest at the head of the queue has almost no way to go before and after being served.
  auto desk = [&](const std::string& name, const std::string& type, float x, bool active) {
    return Obj(name)
        .Active(active)
        .At({x, 0, 0})
        .With("UseObject", {{"useType", type},
                            {"startTime", l.deskTime},
                            {"myJob", name + "/Job"},
                            {"clientTargetPositionPoint", name + "/Seat"},
                            {"clientTargetAfterJobPoint", name + "/After"}})
        .With("Collider", TriggerBox({0, 0.9f, 1.5f}, {1, 1.8f, 0.6f}))
        .Child(Obj("Seat").At({0, 0, 1.95f}))
        .Child(Obj("After").At({0, 0, 2.05f}))
        .Child(job(name, 5));
  };

  Scene s;
  // Rooms refer to this template as "@Fx" in "createVFX"; a changed name must be changed there
  // too.
  s.Template(Obj("Fx").At({0, 5, 0}));
  // The lists name points that are added further down; they are plain paths until the scene is
  // loaded. Their lengths come from the same GuestLevel fields as the queue() calls, which keeps
  // list and objects in step, and index 0 is the point marked first.
  s.Add(Obj("LM").With("LevelManager", {{"maxClientsCount", l.maxClients},
                                        {"receptionQueuePoints_1", Numbered("Q1", l.queuePoints)},
                                        {"receptionQueuePoints_2", Numbered("Q2", l.queuePoints)},
                                        {"o2QueuePoints_1", Numbered("O2Q", l.o2Points)}}));
  // A bare player with no body, packs or animator, enough to trigger stations by its collider.
  // Tests that look at the player itself use PlayerObject instead.
  s.Add(Obj("Player").Tag("Player").At({0, 0, -20}).With("Player", {{"myTransform", "Player"}}).With("Collider", Capsule()));
  Obj saves("Saves");
  // One record for each station that gets a job() above, named "Save_" plus the last part of the
  // station's path. A new station needs its name added here, or its pile's "dataToSave" path leads
  // to nothing.
  for (const char* n : {"Save_Desk1", "Save_Desk2", "Save_Pod", "Save_Lamp", "Save_O2Pod"})
    saves.Child(Obj(n).With("DataToSave"));
  s.Add(std::move(saves));
  s.Add(desk("Desk1", "reception1", 0, l.desk1));
  s.Add(desk("Desk2", "reception2", 6, l.desk2));
  s.Add(queue("Q1", 0, 2, l.queuePoints, "receptionQueue_1"));
  s.Add(queue("Q2", 6, 2, l.queuePoints, "receptionQueue_2"));
  Json roomStations = Json::array();
  // Without this entry the pod still names Room1 as its room and is still the room's main station;
  // it is just absent from the station list, which then holds the lamp alone.
  if (l.podInRoom) roomStations.push_back("Room1/Pod");
  roomStations.push_back("Room1/Lamp");
  // Children are placed relative to the room, so the pod is at (-6,0,-6) and the lamp at
  // (-9,0,-6). Their jobs add -1.5 in z and the piles a further 2 in x: the pod's job is at
  // (-6,0,-7.5) and its pile at (-4,0,-7.5).
  s.Add(Obj("Room1")
            .At({-6, 0, -6})
            .With("Room", {{"myUseObjects", roomStations},
                           {"myMainUseObject", "Room1/Pod"},
                           {"center", "Room1"},
                           {"createVFX", "@Fx"}})
            .Child(Obj("Pod")
                       .With("UseObject", {{"useType", "pod"},
                                           {"startTime", l.podTime},
                                           {"myJob", "Room1/Pod/Job"},
                                           {"myRoom", "Room1"},
                                           {"myAnim", "Room1/Pod"},
                                           {"clientTargetPositionPoint", "Room1/Pod/Seat"},
                                           {"capsule", "Room1/Pod/Capsule"}})
                       .With("Collider", TriggerSphere(1.3f))
                       .With("Animator", {{"states", Json::array({"door", "door_close"})}})
                       .Child(Obj("Seat").At({0, 0.3f, 0}))
                       .Child(Obj("Capsule"))
                       .Child(job("Room1/Pod", 3)))
            .Child(Obj("Lamp")
                       .At({-3, 0, 0})
                       .With("UseObject", {{"useType", "other"},
                                           {"startTime", 1},
                                           {"myJob", "Room1/Lamp/Job"},
                                           {"myRoom", "Room1"}})
                       .Child(job("Room1/Lamp", 0))));
  // The flag is on the parent, while O2Pod's own flag stays on, so a test opens the bay by
  // activating O2Bay alone. The parent sits at the origin, which makes the pod's position a world
  // position.
  s.Add(Obj("O2Bay").Active(l.o2).Child(Obj("O2Pod")
                                            .At({6, 0, -6})
                                            .With("UseObject", {{"useType", "o2pod"},
                                                                {"startTime", l.o2Time},
                                                                {"myJob", "O2Bay/O2Pod/Job"},
                                                                {"clientTargetPositionPoint", "O2Bay/O2Pod"},
                                                                {"capsule", "O2Bay/O2Pod/Capsule"}})
                                            .With("Collider", TriggerSphere(1.3f))
                                            .Child(Obj("Capsule"))
                                            .Child(job("O2Bay/O2Pod", 4))));
  // Built whether or not the bay is active. The three default points are at z = -3, -2 and -1,
  // with P0 nearest the pod.
  s.Add(queue("O2Q", 6, -3, l.o2Points, "o2Queue_1"));
  s.Add(Obj("ShipPoint")
            .At({-6, 0, 8})
            .With("UseObject", {{"useType", "spaceShip"}, {"myAnim", "ShipPoint"}})
            .With("Collider", TriggerSphere(0.8f))
            .With("Animator", {{"states", Json::array({"pickupcome"})}}));
  // Starts 22 units from ShipPoint, far outside its trigger sphere of radius 0.8, so nothing
  // arrives there until the ship is moved.
  s.Add(Obj("Ship").Tag("Ship").At({-6, 0, 30}).With("Collider", {{"size", V({2, 2, 2})}}));
  s.Add(Obj("Spawn").At({0, 0, 12}));
  // Pool order is the order in which SpawnOne searches. The names must match those made in the
  // guest loop below.
  Json clients = Json::array();
  for (int i = 0; i < l.pool; ++i) clients.push_back("Guest" + std::to_string(i));
  // An animation event: when the spawner's "shipcome" state reaches time 0.1, the animator calls
  // Spawn on the ClientSpawner. Timed guests thus come through the animation, while SpawnOne calls
  // Spawn directly.
  const Json spawnCall = {{"object", "Spawner"}, {"behaviour", "ClientSpawner"}, {"method", "Spawn"}};
  s.Add(Obj("Spawner")
            .With("ClientSpawner", {{"clients", clients},
                                    {"periodToNextSpawn", l.period},
                                    {"myAnim", "Spawner"},
                                    {"spawnSpot", "Spawn"}})
            .With("Animator", {{"states", Json::array({"shipcome"})},
                               {"events", Json::array({{{"state", "shipcome"}, {"time", 0.1}, {"call", spawnCall}}})}}));
  // A room that opens late: a test activates it during play. It has no station list of its own and
  // borrows Room1's pod as its main station.
  s.Add(Obj("LateRoom")
            .Active(false)
            .At({3, 0, 3})
            .With("Room", {{"myMainUseObject", "Room1/Pod"}, {"center", "LateRoom"}, {"createVFX", "@Fx"}}));
  // Guests wait inactive at the spawn point. At speed 3 and acceleration 100 an agent needs 0.03 s
  // to reach full speed, less than two physics steps, so walking times stay close to distance
  // divided by speed.
  for (int i = 0; i < l.pool; ++i) {
    const std::string n = "Guest" + std::to_string(i);
    s.Add(Obj(n).Tag("Client")
              .Active(false)
              .At({0, 0, 12})
              .With("Client", {{"myTransform", n},
                               {"agent", n},
                               {"clientFixedSpeed", 3},
                               {"myAnim", n},
                               {"headTransform", n + "/Body/Head"}})
              .With("NavAgent", {{"speed", 3}, {"acceleration", 100}})
              .With("Collider", Capsule())
              .With("Animator", {{"parameters", Parameters({{"Speed", "float"}, {"sleep", "bool"}, {"bored", "bool"}})}})
              .Child(Obj("Body").Child(Obj("Head").At({0, 1.6f, 0}))));
  }
  return s;
}

// ---------------------------------------------------------------- the hotel with staff

struct StaffMember {
  // Becomes the object's name and the start of the paths to its packs and ring, so it must differ
  // from the names of the scene's other root objects.
  std::string name;
  std::string type;  // "cleaner", "loader", "receptionist"
  Vec3 at{0, 0, 0};
  bool active = true;
  // The object is given three pack children, Pack0 to Pack2, so a larger amount has no further
  // packs to show.
  int carry = 1;     // startCarryAmount
  // Goes to the Helper; the NavAgent is created with its own fixed speed of 4, equal to this
  // default.
  float speed = 4;   // helperStartSpeed
};

struct StaffLevel {
  GuestLevel guests;
  std::vector<StaffMember> staff;
  // False leaves the spot in the scene but inactive, so a test can open it later.
  bool pickSpot = true;   // an O2 pick-up spot at (10,0,-6), active at load
  float pickTime = 0.3f;  // its interval
};

// "@Made" and "@Up" are templates that StaffScene adds. Another scene that uses this object has to
// add them itself.
inline Obj StaffObject(const StaffMember& m) {
  const std::string& n = m.name;
  return Obj(n)
      .Tag("Helper")
      .Active(m.active)
      .At(m.at)
      .With("Helper", {{"helperType", m.type},
                       {"myTransform", n},
                       {"agent", n},
                       {"startCarryAmount", m.carry},
                       {"helperStartSpeed", m.speed},
                       {"myAnim", n},
                       {"o2Packs", Numbered(n, 3, "Pack")},
                       {"createVFX", "@Made"},
                       {"upgradeVFX", "@Up"},
                       {"highlighter", n + "/Ring"}})
      .With("NavAgent", {{"speed", 4}, {"acceleration", 100}})
      .With("Collider", Capsule())
      .With("Animator", {{"parameters", Parameters({{"Speed", "float"}, {"carry", "bool"}, {"work", "bool"}})},
                         {"states", Json::array({"HideItem"})}})
      .Child(Obj("Pack0").Active(false))
      .Child(Obj("Pack1").Active(false))
      .Child(Obj("Pack2").Active(false))
      .Child(Obj("Ring"));
}

// The hotel with a camera, an O2 pick-up spot and the staff, hired and effect templates.
inline Scene StaffScene(const StaffLevel& l) {
  // The staff level is the guest level with additions, so the paths, positions and switches of
  // GuestScene hold here too.
  Scene s = GuestScene(l.guests);
  s.Template(Obj("Made"));
  s.Template(Obj("Up"));
  // This holder has a CameraControl with default fields and no camera child, unlike Rig().
  s.Add(Obj("Camera").With("CameraControl"));
  // Four units along x from the O2 pod at (6,0,-6), so a loader has a short but real walk between
  // picking up and delivering.
  s.Add(Obj("Pick")
            .Active(l.pickSpot)
            .At({10, 0, -6})
            .With("ItemGiver", {{"totalTime", l.pickTime}, {"projectilePrefab", nullptr}})
            .With("Collider", TriggerBox({0, 1, 0}, {1.5f, 2, 1.5f})));
  for (const StaffMember& m : l.staff) s.Add(StaffObject(m));
  return s;
}

// ---------------------------------------------------------------- the money level

struct MoneyLevel {
  int coins = 0;
  int unlockedObjects = 0;
  int maxObjectToUnlock = 12;
  bool creative = false;
  // Put over the defaults by Merged, so a test gives just what differs: {{"startPrice", 30}}
  // changes the price and keeps the paths and times.
  Json place = Json::object();  // ObjectsToCreate fields over the defaults
  Json pile = Json::object();   // Payment fields of the standalone pile "Pile"
  // The default is midway between the pile at x = 5 and the place at x = -5, clear of both
  // triggers until the test moves the player.
  Vec3 playerAt{0, 0, 0};
};

// Objects: GlobalControl; LM; Rig/Cam; Hud (UI_Manager) with Hud/Right/Coins, Hud/Bar/Fill, Hud/Bar/Caption, Hud/Fps;
// Player; Pile at (5,0,0) with packs P0..P4 (10 a pack, 100 at most); Place at (-5,0,0) (price 100) building Target,
// which holds its own pile Target/Pile, revealing Next and hiding Old.
inline Scene MoneyScene(const MoneyLevel& l) {
  // Takes the pile by value and hands it back, so it can wrap an object still being built. Packs
  // are stacked 0.1 apart, P4 at 0.4, and start shown, unlike those of the hotel's piles.
  auto packs = [](Obj pile) {
    for (int i = 0; i < 5; ++i) pile.Child(Obj("P" + std::to_string(i)).At({0, 0.1f * float(i), 0}));
    return pile;
  };
  // The save record is a component on Place itself, and Target/Pile names the same one, so the
  // price paid and the built object's pile share a single record.
  const Json placeDefaults = {{"targetObjectPrefab", "Target"},
                              {"objectsToCreateNext", Json::array({"Next"})},
                              {"objectsToHide", Json::array({"Old"})},
                              {"dataToSave", "Place"},
                              {"fillImage", "Place/Canvas/Fill"},
                              {"startPrice", 100},
                              {"myTransform", "Place"},
                              {"paidValueText", "Place/Canvas/Price"},
                              {"myAnim", "Place"},
                              {"projectilePrefab", "@Coin"},
                              {"myCollider", "Place"},
                              {"canvas", "Place/Canvas"},
                              {"timeToCreate", 0.5},
                              {"totalTime", 0.1},
                              {"myPayment", "Target/Pile"},
                              {"tutArrow", "Arrow"}};
  // Five packs at 10 each stand for 50, half of the 100 cap, so amounts from 50 to 100 can test a
  // full display. This pile names no save record.
  const Json pileDefaults = {{"itemPacks", Numbered("Pile", 5)},
                             {"itemAmountDivider", 10},
                             {"maxItemAmount", 100},
                             {"projectilePrefab", "@Coin"},
                             {"myCollider", "Pile"}};
  // Shared by Pile and Place. Target/Pile gets neither a collider nor a "myCollider" path.
  const Json trigger = TriggerBox({0, 1, 0}, {2, 2, 2});
  const Json horizontal = {{"fillMethod", "horizontal"}};

  Scene s;
  s.Add(Obj("GlobalControl")
            .With("GlobalControl", {{"coins", l.coins}, {"unlockedObjects", l.unlockedObjects}}));
  s.Add(Obj("LM").With("LevelManager", {{"isCreative", l.creative},
                                        {"maxObjectToUnlock", l.maxObjectToUnlock},
                                        {"allObjectsToSave", Json::array({"Place"})}}));
  s.Add(Rig());
  s.Add(Obj("Hud")
            .With("Canvas")
            .With("UI_Manager", {{"moneyCountText", "Hud/Right/Coins"},
                                 {"fillImage", "Hud/Bar/Fill"},
                                 {"progressText", "Hud/Bar/Caption"},
                                 {"fpsText", "Hud/Fps"},
                                 {"rightSide", "Hud/Right"},
                                 {"progressBar", "Hud/Bar"}})
            .Child(Obj("Right").Child(Obj("Coins").With("UiText")))
            .Child(Obj("Bar").Child(Obj("Fill").With("UiImage", horizontal)).Child(Obj("Caption").With("UiText")))
            .Child(Obj("Fps").With("UiText")));
  s.Add(Obj("Player").Tag("Player").At(l.playerAt).With("Player", {{"myTransform", "Player"}}).With("Collider", Capsule()));
  s.Add(packs(Obj("Pile").At({5, 0, 0}).With("Payment", Merged(pileDefaults, l.pile)).With("Collider", trigger)));
  // ObjectsToCreate and DataToSave sit on one object and name each other through the path "Place",
  // so renaming it means changing both sets of fields.
  s.Add(Obj("Place")
            .At({-5, 0, 0})
            .With("ObjectsToCreate", Merged(placeDefaults, l.place))
            .With("DataToSave", {{"objectsToCreate", "Place"}})
            .With("Collider", trigger)
            .With("Animator", {{"states", Json::array({"IconPop"})}})
            .Child(Obj("Canvas")
                       .With("Canvas", {{"renderMode", "worldSpace"}})
                       .Child(Obj("Price").With("UiText"))
                       .Child(Obj("Fill").With("UiImage", horizontal))));
  s.Add(Obj("Target").At({-5, 0, 3}).Child(packs(Obj("Pile").With("Payment", {{"itemPacks", Numbered("Target/Pile", 5)},
                                                                              {"itemAmountDivider", 10},
                                                                              {"maxItemAmount", 100},
                                                                              {"dataToSave", "Place"}}))));
  // Next starts inactive and Old active, the reverse of what the purchase brings about, so a test
  // can see both change.
  s.Add(Obj("Next").Active(false));
  s.Add(Obj("Old"));
  s.Add(Obj("Arrow").Active(false));
  // Used as "@Coin" by the place and the standalone pile. It has no separate body child, so
  // "projectileBody" is the coin itself.
  s.Template(Obj("Coin")
                 .With("Projectile", {{"myTransform", "."}, {"myRb", "."}, {"myCollider", "."}, {"projectileBody", "."}})
                 .With("Rigidbody", {{"useGravity", false}})
                 .With("Collider", {{"shape", "sphere"}, {"radius", 0.1}}, false));
  return s;
}

// ---------------------------------------------------------------- fixtures

class GuestWorld : public SceneWorld {
protected:
  void LoadLevel(const GuestLevel& l = {}) {
    Load(GuestScene(l));
    // Six steps of 0.02 s make 0.12 s, just past that point; five would land exactly on 0.1 s and
    // leave it to rounding.
    Physics(6);  // stations register 0.1 s after their start
  }
  void Physics(int steps = 1) { Step(steps, kStep); }
  void Seconds(double s) { RunFor(s, kStep); }
  // The limit is in simulated seconds: the default 30 allows about 1500 frames of 0.02 s.
  bool Until(const std::function<bool()>& f, double limit = 30) { return RunUntil(f, limit, kStep); }
  LevelManager& lm() { return *LevelManager::instance; }
  // These accessors dereference what the lookup returns, so a level must be loaded and the path
  // must exist before they are called.
  Client& guest(int i) { return *Get<Client>("Guest" + std::to_string(i)); }
  UseObject& station(const std::string& path) { return *Get<UseObject>(path); }
  Job& job(const std::string& station) { return *Get<Job>(station + "/Job"); }
  // Takes the station's path, not the pile's: "Room1/Pod" leads to "Room1/Pod/Job/Pile".
  Payment& pileOf(const std::string& station) { return *Get<Payment>(station + "/Job/Pile"); }
  ClientSpawner& spawner() { return *Get<ClientSpawner>("Spawner"); }
  Player& player() { return *Get<Player>("Player"); }
  Animator& anim(const std::string& path) { return *Get<Animator>(path); }
  // Activates the first free guest of the pool at the spawn point.
  Client& SpawnOne() {
    // Spawn's effect is found by searching the pool for an active guest not yet in `spawned`. A
    // guest that the ship's animation activated is not in that list either, so it may be the one
    // returned.
    spawner().Spawn();
    for (auto& r : spawner().clients)
      if (r->gameObject().activeSelf() && std::find(spawned.begin(), spawned.end(), r.Get()) == spawned.end()) {
        // Entries stay for the whole test, so a guest that left and is taken from the pool again
        // is not returned a second time.
        spawned.push_back(r.Get());
        return *r;
      }
    // Reached when no new active guest is found, for instance on the fifth call with the default
    // pool of four. The exception fails the test at once instead of handing back an old guest.
    throw std::runtime_error("pool exhausted");
  }
  void PutPlayer(Vec3 at) {
    Find("Player")->transform().SetPosition(at);
    player().pos = at;  // no jump read as speed
  }
  // Copies the full world position, height included, so a raised target such as the pod's seat
  // also lifts the player by 0.3.
  void PutPlayerAt(const std::string& path) { PutPlayer(Find(path)->transform().position()); }
  // Back to where GuestScene first puts the player, away from the stations.
  void PlayerAway() { PutPlayer({0, 0, -20}); }
  std::vector<Client*> spawned;
};

class StaffWorld : public GuestWorld {
protected:
  void LoadStaff(const StaffLevel& l) {
    Load(StaffScene(l));
    // The same 0.12 s wait as in GuestWorld::LoadLevel, for the same registration delay.
    Physics(6);
  }
  Helper& helper(const std::string& name) { return *Get<Helper>(name); }
  NavAgent& agentOf(const std::string& name) { return *Get<NavAgent>(name); }
  Animator& animOf(const std::string& name) { return *Get<Animator>(name); }
  int ActivePacks(const std::string& name) {
    int n = 0;
    // Reads the pack's own flag, so the count does not depend on whether the helper itself is
    // active. The result runs from 0 to 3.
    for (auto& p : helper(name).o2Packs) n += p->activeSelf() ? 1 : 0;
    return n;
  }
  // The job objects the member is walking to, by station path.
  Transform* JobAt(const std::string& station) { return &Find(station + "/Job")->transform(); }
};

class MoneyWorld : public SceneWorld {
protected:
  // Takes no steps after loading, unlike GuestWorld::LoadLevel, so a test steps the world itself
  // before it expects anything timed to have happened.
  void LoadLevel(const MoneyLevel& l = {}) { Load(MoneyScene(l)); }
  void Physics(int steps = 1) { Step(steps, kStep); }
  GlobalControl& gc() { return *GlobalControl::instance; }
  UI_Manager& hud() { return *UI_Manager::instance; }
  ObjectsToCreate& place() { return *Get<ObjectsToCreate>("Place"); }
  DataToSave& saved() { return *Get<DataToSave>("Place"); }
  Payment& pile(const std::string& path = "Pile") { return *Get<Payment>(path); }
  Player& player() { return *Get<Player>("Player"); }
  std::string Text(const std::string& path) { return Get<UiText>(path)->text; }
  float Fill(const std::string& path) { return Get<UiImage>(path)->fillAmount(); }
  // Looks at the object's own flag, not its parents': a child of a hidden parent can still count
  // as shown.
  bool Shown(const std::string& path) { return Find(path)->activeSelf(); }
  // Moves the transform and leaves the player's `pos` alone, where GuestWorld::PutPlayer sets
  // both.
  void PutPlayer(Vec3 at) { Find("Player")->transform().SetPosition(at); }
  // Which of a pile's five packs are shown, as "11000".
  std::string Packs(const std::string& pilePath = "Pile") {
    std::string s;
    // The first character is P0. The count of five matches the packs that MoneyScene gives both
    // piles, so "Target/Pile" works as well as the default.
    for (int i = 0; i < 5; ++i) s += Shown(pilePath + "/P" + std::to_string(i)) ? '1' : '0';
    return s;
  }
  int Flying() {
    int n = 0;
    // An object marked for destruction can still be visited until it is removed, so those are left
    // out and a coin that has landed is not counted as flying.
    world().ForEach<Projectile>([&](Projectile& p) { n += p.gameObject().destroyPending() ? 0 : 1; });
    return n;
  }
};

// Has no level of its own: tests build a scene from Rig, PlayerObject and the other pieces. The
// accessors rely on the names those builders give, "Rig", "Player" and "Player/Pivot/P0" to P5.
class PlayerWorld : public SceneWorld {
protected:
  void Physics(int steps = 1) { Step(steps, kStep); }
  // Sets both axes in one call, so no earlier value of the other axis is left to bend the
  // direction.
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
    std::string s;
    // A display nobody has redrawn reads "000010", since PlayerObject shows just P4; filling from
    // the first pack cannot give that pattern.
    for (int i = 0; i < 6; ++i) s += Shown("Player/Pivot/P" + std::to_string(i)) ? '1' : '0';
    return s;
  }
  int ProjectileCount() {
    int n = 0;
    world().ForEach<Projectile>([&](Projectile& p) { n += p.gameObject().destroyPending() ? 0 : 1; });
    return n;
  }
};

}  // namespace orbit::test
