// A small hotel for the guest tests: two desks with queues, a pod room, an O2 bay, a spaceship point and a pool.
#pragma once
#include <string>
#include <vector>

#include "SceneJson.h"
#include "WorldFixture.h"
#include "core/DataToSave.h"
#include "core/LevelManager.h"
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
#include "player/Player.h"

namespace orbit::test {

// Turns a handful of knobs into the JSON text of a whole hotel and gives tests a fixture to load
// and drive it. A test fills a GuestLevel, LoadLevel feeds it through GuestLevelJson and steps
// until the stations have registered, and the accessors then find objects by path. Those paths are
// the contract between both halves: the text builder nests a job as "<station>/Job" and its pile
// as "<station>/Job/Pile", and the fixture rebuilds the same strings. Guests begin inactive in the
// pool and come out through the spawner.
struct GuestLevel {
  int pool = 4;            // guests Guest0.. in the spawner's pool, all inactive
  int maxClients = 0;      // the level's starting cap
  float period = 100;      // seconds between ships
  int queuePoints = 4;     // points of each reception queue
  int o2Points = 3;        // points of the O2 queue
  bool desk1 = true;       // Desk1 active at load
  bool desk2 = false;
  bool o2 = false;         // the O2 bay active at load
  float deskTime = 0.5f;   // service times
  float podTime = 1.0f;
  float o2Time = 0.5f;
  float jobTime = 0.5f;    // work time of every job
  bool podInRoom = true;   // the pod is one of its room's stations as well as its main one
};

// Layout on the floor (x, z): desk 1 at (0,0) with its queue along +z from (0,2); desk 2 at (6,0), likewise;
// the pod room at (-6,-6) (Room1/Pod and the fixture Room1/Lamp), the O2 bay at (6,-6) with its queue from (6,-3)
// toward -z... up to (6,-1); the spaceship point at (-6,8); the spawn point at (0,12); the player far off at
// (0,-20); a "Ship" body parked at (-6,30). Jobs stand 1.5 behind their stations (smaller z), piles beside them.
inline std::string GuestLevelJson(const GuestLevel& l) {
  // std::to_string writes six fixed decimals, so 0.5 becomes 0.500000; anything finer than a
  // millionth is lost.
  auto num = [](float v) {
    std::string s = std::to_string(v);
    return s;
  };
  auto vec = [&](float x, float y, float z) { return "[" + num(x) + "," + num(y) + "," + num(z) + "]"; };
  // `path` must be the pile's full path from the scene root, because the item references are
  // absolute. `save` is pasted in raw, so the caller supplies the JSON quotes itself.
  auto pile = [&](const std::string& path, const std::string& save) {
    std::string packs, objs;
    // The references and the child objects are built in one loop so that P0 to P3 match. The comma
    // goes before each element but the first, as JSON allows no trailing one.
    for (int i = 0; i < 4; ++i) {
      packs += std::string(i ? "," : "") + "\"" + path + "/P" + std::to_string(i) + "\"";
      objs += std::string(i ? "," : "") + R"({"name":"P)" + std::to_string(i) + R"(","active":false})";
    }
    return R"({"name":"Pile","position":[2,0,0],"behaviours":[{"type":"Payment","fields":{"itemPacks":[)" + packs +
           R"(],"itemAmountDivider":10,"maxItemAmount":1000,"dataToSave":)" + save + R"(,"myCollider":")" + path +
           R"("}},{"type":"Collider","fields":{"isTrigger":true,"center":[0,1,0],"size":[1,2,1]}}],"children":[)" +
           objs + "]}";
  };
  // A job object at local (0,0,-1.5) of its station, with its pile, canvas, marker and sign.
  auto job = [&](const std::string& station, int price) {
    // References inside the job are absolute, so `station` has to be the full path: "O2Bay/O2Pod",
    // not "O2Pod".
    const std::string p = station + "/Job";
    return R"({"name":"Job","position":[0,0,-1.5],"behaviours":[{"type":"Job","fields":{"fillImage":null,"totalTime":)" +
           num(l.jobTime) + R"(,"myTransform":")" + p + R"(","myCollider":")" + p + R"(","canvas":")" + p +
           R"(/Canvas","place":")" + p + R"(/Place","myUseObject":")" + station + R"(","myPayment":")" + p +
           R"(/Pile","myPrice":)" + std::to_string(price) + R"(,"noRoomsSign":")" + p +
           R"(/NoRooms","projectilePrefab":null}},)"
           R"({"type":"Collider","fields":{"isTrigger":true,"center":[0,1,0],"size":[1.2,2,1.2]}}],"children":[)"
           R"({"name":"Canvas","active":false},{"name":"Place","active":false},{"name":"NoRooms","active":false},)" +
           pile(p + "/Pile", "\"Saves/Save_" + station.substr(station.rfind('/') + 1) + "\"") + "]}";
  };
  // Lays out n points from z0 in steps of dz; P0 is the head and the last index the tail. With z0
  // = 2, dz = 1 and n = 4 they stand at z 2, 3, 4 and 5. A queue of one point is head and tail at
  // once.
  auto queue = [&](const std::string& name, float x, float z0, float dz, int n, const std::string& type) {
    std::string s = R"({"name":")" + name + R"(","children":[)";
    for (int i = 0; i < n; ++i) {
      s += std::string(i ? "," : "") + R"({"name":"P)" + std::to_string(i) + R"(","position":)" +
           vec(x, 0, z0 + dz * float(i)) + R"(,"behaviours":[{"type":"QueuePoint","fields":{"queueType":")" + type +
           R"(","firstPoint":)" + (i == 0 ? "true" : "false") + R"(,"lastPoint":)" + (i == n - 1 ? "true" : "false") +
           R"(}},{"type":"Collider","fields":{"shape":"sphere","isTrigger":true,"center":[0,0.9,0],"radius":0.35}}]})";
    }
    return s + "]}";
  };
  // Names the children that queue() creates, so both must be given the same count for one queue; a
  // larger count here would refer to points that do not exist.
  auto points = [&](const std::string& name, int n) {
    std::string s = "[";
    for (int i = 0; i < n; ++i) s += std::string(i ? "," : "") + "\"" + name + "/P" + std::to_string(i) + "\"";
    return s + "]";
  };
  // The distances matter. The desk's trigger spans z 1.2 to 1.8, and a guest of radius 0.3 on the
  // Seat at 1.95 reaches back to 1.65, so it touches the desk. Seat and After also lie within 0.35
  // of the head point at z 2, so a guest being served still occupies the head of the queue.
  auto desk = [&](const std::string& name, const std::string& type, float x, bool active) {
    return R"({"name":")" + name + R"(","active":)" + (active ? "true" : "false") + R"(,"position":)" + vec(x, 0, 0) +
           R"(,"behaviours":[{"type":"UseObject","fields":{"useType":")" + type + R"(","startTime":)" + num(l.deskTime) +
           R"(,"myJob":")" + name + R"(/Job","clientTargetPositionPoint":")" + name + R"(/Seat","clientTargetAfterJobPoint":")" +
           name + R"(/After"}},{"type":"Collider","fields":{"isTrigger":true,"center":[0,0.9,1.5],"size":[1,1.8,0.6]}}],)"
           R"("children":[{"name":"Seat","position":[0,0,1.95]},{"name":"After","position":[0,0,2.05]},)" +
           job(name, 5) + "]}";
  };
  // `poolRefs` fills an array of its own and starts without a comma; `pool` is appended to the
  // objects already listed, so its entries carry a leading one. A pool of 0 leaves both empty and
  // the JSON still valid.
  std::string pool, poolRefs;
  for (int i = 0; i < l.pool; ++i) {
    const std::string n = "Guest" + std::to_string(i);
    poolRefs += std::string(i ? "," : "") + "\"" + n + "\"";
    // Guests wait at the same place as the Spawn object, (0,0,12). The agent, animator and
    // transform references point back at the guest itself, and the head reference relies on the
    // Body/Head children below.
    pool += R"(,{"name":")" + n + R"(","tag":"Client","active":false,"position":[0,0,12],"behaviours":[)"
            R"({"type":"Client","fields":{"myTransform":")" + n + R"(","agent":")" + n +
            R"(","clientFixedSpeed":3,"myAnim":")" + n + R"(","headTransform":")" + n + R"(/Body/Head"}},)"
            R"({"type":"NavAgent","fields":{"speed":3,"acceleration":100}},)"
            R"({"type":"Collider","fields":{"shape":"capsule","center":[0,0.9,0],"radius":0.3,"height":1.8}},)"
            R"({"type":"Animator","fields":{"parameters":[{"name":"Speed","type":"float"},{"name":"sleep","type":"bool"},)"
            R"({"name":"bored","type":"bool"}]}}],)"
            R"("children":[{"name":"Body","children":[{"name":"Head","position":[0,1.6,0]}]}]})";
  }
  // The pod stays the room's main station either way; this decides whether its own readiness
  // counts when the room checks its stations.
  const std::string roomStations = l.podInRoom ? R"(["Room1/Pod","Room1/Lamp"])" : R"(["Room1/Lamp"])";
  // Templates first: the scene text ends with the objects array, so callers can append objects before "]}".
  std::string s = R"({"templates":[{"name":"Fx","position":[0,5,0]}],"objects":[)";
  // First element of the objects array, hence no leading comma; the pieces added after it bring
  // their own.
  s += R"({"name":"LM","behaviours":[{"type":"LevelManager","fields":{"maxClientsCount":)" + std::to_string(l.maxClients) +
       R"(,"receptionQueuePoints_1":)" + points("Q1", l.queuePoints) + R"(,"receptionQueuePoints_2":)" +
       points("Q2", l.queuePoints) + R"(,"o2QueuePoints_1":)" + points("O2Q", l.o2Points) + "}}]}";
  s += R"(,{"name":"Player","tag":"Player","position":[0,0,-20],"behaviours":[{"type":"Player","fields":{"myTransform":"Player"}},)"
       R"({"type":"Collider","fields":{"shape":"capsule","center":[0,0.9,0],"radius":0.3,"height":1.8}}]})";
  // One save object for each station that has a pile. A new station made with job() needs its
  // Save_ entry here, under the name job() derives.
  s += R"(,{"name":"Saves","children":[{"name":"Save_Desk1","behaviours":[{"type":"DataToSave"}]},)"
       R"({"name":"Save_Desk2","behaviours":[{"type":"DataToSave"}]},{"name":"Save_Pod","behaviours":[{"type":"DataToSave"}]},)"
       R"({"name":"Save_Lamp","behaviours":[{"type":"DataToSave"}]},{"name":"Save_O2Pod","behaviours":[{"type":"DataToSave"}]}]})";
  s += "," + desk("Desk1", "reception1", 0, l.desk1);
  s += "," + desk("Desk2", "reception2", 6, l.desk2);
  // The queues are roots of their own rather than children of the desks, so their points exist
  // even while a desk is inactive.
  s += "," + queue("Q1", 0, 2, 1, l.queuePoints, "receptionQueue_1");
  s += "," + queue("Q2", 6, 2, 1, l.queuePoints, "receptionQueue_2");
  // Children are placed relative to the room at (-6,-6): the pod stands on the room's origin, the
  // lamp at (-9,-6), and their jobs 1.5 behind them at z -7.5. The lamp's job costs 0, which lets
  // tests work it without money coming into play.
  s += R"(,{"name":"Room1","position":[-6,0,-6],"behaviours":[{"type":"Room","fields":{"myUseObjects":)" + roomStations +
       R"(,"myMainUseObject":"Room1/Pod","center":"Room1","createVFX":"@Fx"}}],"children":[)"
       R"({"name":"Pod","behaviours":[{"type":"UseObject","fields":{"useType":"pod","startTime":)" + num(l.podTime) +
       R"(,"myJob":"Room1/Pod/Job","myRoom":"Room1","myAnim":"Room1/Pod","clientTargetPositionPoint":"Room1/Pod/Seat",)"
       R"("capsule":"Room1/Pod/Capsule"}},)"
       R"({"type":"Collider","fields":{"shape":"sphere","isTrigger":true,"center":[0,0.9,0],"radius":1.3}},)"
       R"({"type":"Animator","fields":{"states":["door","door_close"]}}],)"
       R"("children":[{"name":"Seat","position":[0,0.3,0]},{"name":"Capsule"},)" + job("Room1/Pod", 3) + "]},"
       R"({"name":"Lamp","position":[-3,0,0],"behaviours":[{"type":"UseObject","fields":{"useType":"other","startTime":1,)"
       R"("myJob":"Room1/Lamp/Job","myRoom":"Room1"}}],"children":[)" + job("Room1/Lamp", 0) + "]}]}";
  // Switching the bay off hides the pod through its parent. Guests are sent to the pod itself, as
  // it has no separate seat.
  s += R"(,{"name":"O2Bay","active":)" + std::string(l.o2 ? "true" : "false") + R"(,"children":[)"
       R"({"name":"O2Pod","position":[6,0,-6],"behaviours":[{"type":"UseObject","fields":{"useType":"o2pod","startTime":)" +
       num(l.o2Time) + R"(,"myJob":"O2Bay/O2Pod/Job","clientTargetPositionPoint":"O2Bay/O2Pod","capsule":"O2Bay/O2Pod/Capsule"}},)"
       R"({"type":"Collider","fields":{"shape":"sphere","isTrigger":true,"center":[0,0.9,0],"radius":1.3}}],)"
       R"("children":[{"name":"Capsule"},)" + job("O2Bay/O2Pod", 4) + "]}]}";
  // With three points the queue stands at z -3, -2 and -1, its head nearest the pod at z -6.
  s += "," + queue("O2Q", 6, -3, 1, l.o2Points, "o2Queue_1");
  s += R"(,{"name":"ShipPoint","position":[-6,0,8],"behaviours":[{"type":"UseObject","fields":{"useType":"spaceShip",)"
       R"("myAnim":"ShipPoint"}},{"type":"Collider","fields":{"shape":"sphere","isTrigger":true,"center":[0,0.9,0],"radius":0.8}},)"
       R"({"type":"Animator","fields":{"states":["pickupcome"]}}]})";
  // Parked 22 units from the spaceship point, well clear of that point's trigger until something
  // moves it.
  s += R"(,{"name":"Ship","tag":"Ship","position":[-6,0,30],"behaviours":[{"type":"Collider","fields":{"size":[2,2,2]}}]})";
  s += R"(,{"name":"Spawn","position":[0,0,12]})";
  // Guests arrive through the animation: 0.1 s into "shipcome" its event calls Spawn on this same
  // object. A test can also call Spawn directly and skip the ship.
  s += R"(,{"name":"Spawner","behaviours":[{"type":"ClientSpawner","fields":{"clients":[)" + poolRefs +
       R"(],"periodToNextSpawn":)" + num(l.period) + R"(,"myAnim":"Spawner","spawnSpot":"Spawn"}},)"
       R"({"type":"Animator","fields":{"states":["shipcome"],"events":[{"state":"shipcome","time":0.1,)"
       R"("call":{"object":"Spawner","behaviour":"ClientSpawner","method":"Spawn"}}]}}]})";
  // Inactive at load so that a test can switch it on later as a newly built room. It lists no
  // stations and borrows Room1's pod as its main one.
  s += R"(,{"name":"LateRoom","active":false,"position":[3,0,3],"behaviours":[{"type":"Room","fields":{)"
       R"("myMainUseObject":"Room1/Pod","center":"LateRoom","createVFX":"@Fx"}}]})";
  s += pool;
  s += "]}";
  return s;
}

// Accessors look their object up on each call, so they follow a Reset. References a test keeps,
// and the pointers in `spawned`, belong to the old world; a test that resets and spawns again has
// to clear `spawned` first.
class GuestWorld : public WorldTest {
protected:
  void LoadLevel(const GuestLevel& l = {}) {
    Load(GuestLevelJson(l));
    Physics(6);  // stations register 0.1 s after their start
  }
  void Physics(int steps = 1) { Step(steps, kStep); }
  void Seconds(double s) { RunFor(s, kStep); }
  bool Until(const std::function<bool()>& f, double limit = 30) { return RunUntil(f, limit, kStep); }
  LevelManager& lm() { return *LevelManager::instance; }
  Client& guest(int i) { return *Get<Client>("Guest" + std::to_string(i)); }
  UseObject& station(const std::string& path) { return *Get<UseObject>(path); }
  // Takes the station's full path, as in job("Room1/Pod"), and adds the same suffix the scene text
  // uses.
  Job& job(const std::string& station) { return *Get<Job>(station + "/Job"); }
  Payment& pileOf(const std::string& station) { return *Get<Payment>(station + "/Job/Pile"); }
  ClientSpawner& spawner() { return *Get<ClientSpawner>("Spawner"); }
  Player& player() { return *Get<Player>("Player"); }
  Animator& anim(const std::string& path) { return *Get<Animator>(path); }
  // Activates the first free guest of the pool at the spawn point.
  Client& SpawnOne() {
    // Spawn reports no guest, so the new one is found by elimination: the first active pool entry
    // not yet in `spawned`. After Guest0 has been handed out, the next call skips it and returns
    // Guest1. A guest switched on by other means would be taken for the new one if it comes
    // earlier in the pool.
    spawner().Spawn();
    for (auto& r : spawner().clients)
      if (r->gameObject().activeSelf() && std::find(spawned.begin(), spawned.end(), r.Get()) == spawned.end()) {
        spawned.push_back(r.Get());
        return *r;
      }
    // Also reached when a guest went inactive and came out again, since it is still listed in
    // `spawned`.
    throw std::runtime_error("pool exhausted");
  }
  // A job is worked only by a player who is almost still, so a teleport must not count as
  // movement.
  void PutPlayer(Vec3 at) {
    Find("Player")->transform().SetPosition(at);
    player().pos = at;  // no jump read as speed
  }
  void PutPlayerAt(const std::string& path) { PutPlayer(Find(path)->transform().position()); }
  // Out of reach of the stations' triggers; the same place the level starts the player at.
  void PlayerAway() { PutPlayer({0, 0, -20}); }
  std::vector<Client*> spawned;
};

}  // namespace orbit::test
