// The engine: objects, scenes, time, the frame loop, sequences, delayed calls and the world's services.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Files.h"
#include "platform/Input.h"
#include "platform/Object.h"
#include "platform/Preferences.h"
#include "platform/Random.h"
#include "platform/Prefab.h"
#include "platform/TypeDecl.h"
#include "platform/WorldService.h"

namespace orbit {

struct Time {
  double time = 0;               // scaled game time since start, seconds
  double unscaledTime = 0;
  float deltaTime = 0;           // scaled time of the current frame
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;  // physics step time
  float timeScale = 1;
  double fixedTime = 0;          // game time at the end of the last physics step
  int64_t frameCount = 0;
  bool inFixedStep = false;
};

// The parts of a physics step after its handlers, in the order they run.
enum class DumpPart { all, simulation, presentation };

enum class PhysicsPhase {
  bodies,    // rigid bodies move
  agents,    // navigation agents move
  triggers,  // trigger enter/stay/leave reports, once everything has moved
};

struct WorldOptions {
  uint64_t seed = 1;
  double fixedDeltaTime = 0.02;
  std::string assetDir;       // holds scenes/; empty: the build's asset folder
  std::string dataDir;        // save files and preferences; empty: nothing is written
  Files dataFiles;            // dataDir already opened (and locked) by the caller; else the world opens dataDir
  int maxStepsPerFrame = 0;   // 0: no cap (headless); a window caps catch-up after a stall
};


class World {
public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // The world `instance` fields read: the one that last ran a frame, loaded a scene, created an object or
  // attached a behaviour (else the newest live one). Null when no world exists.
  static World* Current();
  void MakeCurrent();

  // ---- time
  const Time& time() const { return time_; }
  // The frame time; inside a physics step, the physics step time.
  float DeltaTime() const { return time_.inFixedStep ? time_.fixedDeltaTime : time_.deltaTime; }
  void SetTimeScale(float s) { time_.timeScale = s < 0 ? 0 : s; }
  void SetFixedDeltaTime(double dt) {
    fixedStep_ = dt;
    time_.fixedDeltaTime = float(dt);
  }

  // ---- the loop
  void Frame(double dt);
  void Step(int frames, double dt = 1.0 / 60.0);
  void RunFor(double seconds, double dt = 1.0 / 60.0);
  bool RunUntil(const std::function<bool()>& done, double limitSeconds, double dt = 1.0 / 60.0);
  void SendPause(bool paused);
  void SendQuit();
  // Runs before every physics step and before the frame's handlers, with the game time they start at.
  std::function<void(double)> inputHook;
  // Called inside each physics step after the step handlers, in phase order; one phase's callers in the order added.
  void AddPhysicsPhase(PhysicsPhase order, std::function<void(float)> phase);

  // ---- objects
  Object* CreateObject(std::string name, Transform* parent = nullptr);
  Object* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
  template <class T>
  T* Instantiate(const Prefab<T>& p, Vec3 position, Quat rotation, Transform* parent = nullptr) {
    if (!p.tmpl) return nullptr;
    return Instantiate(*p.tmpl, position, rotation, parent)->template GetComponent<T>();
  }
  // Destroyed at the end of the frame, or after delay seconds of game time.
  void Destroy(Object* o, float delay = 0);
  void DontDestroyOnLoad(Object* o);
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (Behaviour* b : behaviours_)
      if (b && (includeInactive || b->gameObject().activeInHierarchy()))
        if (auto* t = dynamic_cast<T*>(b)) return t;
    return nullptr;
  }
  Object* Find(const std::string& path) const;
  const std::vector<Object*>& roots() const { return roots_; }
  size_t objectCount() const { return objects_.size(); }
  size_t behaviourCount() const;
  const std::vector<Behaviour*>& allBehaviours() const { return behaviours_; }
  template <class T>
  void ForEach(const std::function<void(T&)>& f) const {
    for (Behaviour* b : behaviours_)
      if (b)
        if (auto* t = dynamic_cast<T*>(b)) f(*t);
  }

  // ---- scenes
  // Completes after the current frame. Throws SceneError for a scene that does not exist.
  void LoadScene(const std::string& name);
  void LoadSceneNow(const std::string& name);  // at start-up and in tests
  bool SceneExists(const std::string& name) const;
  void RegisterSceneSource(const std::string& name, std::string jsonText);  // a scene from text (tests)
  const std::string& activeScene() const { return activeScene_; }
  const Template* FindTemplate(const std::string& name) const;
  // A template of the loaded scenes, or a prefab file under scenes/ (a name with '/', read once). Fails through ctx.
  const Template* ResolveTemplate(const std::string& name, LoadContext& ctx);
  bool sceneChangePending() const { return !pendingScene_.empty(); }
  int scenesLoaded() const { return scenesLoaded_; }

  // ---- sequences and delayed calls
  Sequence StartSequence(Behaviour& host, Coroutine c);
  void StopSequence(Sequence s);
  void StopSequencesOf(Behaviour& host);
  bool SequenceRunning(Sequence s) const;
  size_t runningSequences() const;
  void InvokeLater(Behaviour& b, std::string_view method, float delay);
  void CancelInvokes(Behaviour& b, std::string_view method = {});
  bool IsInvoking(const Behaviour& b, std::string_view method) const;

  // ---- services
  Random& random() { return random_; }
  // For looks only (particles): drawing from it never changes what the game's generator gives.
  Random& presentationRandom() { return presentationRandom_; }
  Input& input() { return input_; }
  Preferences& preferences() { return *preferences_; }
  Files& files() { return files_; }
  const WorldOptions& options() const { return options_; }
  template <class S>
  S& Service() {
    auto key = std::type_index(typeid(S));
    for (auto& [k, s] : services_)
      if (k == key) return static_cast<S&>(*s);
    services_.emplace_back(key, std::make_unique<S>(*this));
    return static_cast<S&>(*services_.back().second);
  }
  template <class S>
  S* FindService() const {
    auto key = std::type_index(typeid(S));
    for (auto& [k, s] : services_)
      if (k == key) return static_cast<S*>(s.get());
    return nullptr;
  }
  bool tearingDown() const { return tearingDown_; }
  bool quitRequested() const { return quitRequested_; }
  void RequestQuit() { quitRequested_ = true; }

  // ---- dump
  // all: everything. simulation: what the game decided (no models, effects, layout or poses), the part a
  // determinism check pins. presentation: the rest, objects that hold any of it, with only those behaviours.
  Json Dump(DumpPart part = DumpPart::all) const;
  Json DumpObject(const Object& o, DumpPart part = DumpPart::all) const;

  // ---- per-world state behind Ref and Instance
  ObjectTable& objectTable() { return objectTable_; }
  const ObjectTable& objectTable() const { return objectTable_; }
  Behaviour* InstanceOf(uint32_t key) const { return key < instances_.size() ? instances_[key].Get() : nullptr; }
  void SetInstance(uint32_t key, Behaviour* b);

  // Held while handlers run: dispatch, Start, activation, destruction, trigger reports, delayed calls and
  // sequences. Objects are freed, lists compacted and scenes swapped only when nothing holds it, so a handler
  // never returns into freed memory; whatever a handler changes meanwhile is made safe where it is asked for
  // (see Object::Propagate, World::DestroyNow, Transform::SetParent).
  class TreeLock {
  public:
    explicit TreeLock(World& w) : w_(w) { ++w_.treeLock_; }
    ~TreeLock() { --w_.treeLock_; }
    TreeLock(const TreeLock&) = delete;
    TreeLock& operator=(const TreeLock&) = delete;

  private:
    World& w_;
  };
  bool treeLocked() const { return treeLock_ > 0; }

  // Internal: used by Object and Behaviour.
  void BehaviourAttached(Behaviour* b);
  void RootChanged(Object* o, bool isRoot);
  void ActivateBehaviour(Behaviour* b);
  void DeactivateBehaviour(Behaviour* b);
  void HandlersChanged() { handlersStale_ = true; }

private:
  struct SequenceRecord {
    uint64_t id;
    Behaviour* host;
    Coroutine::Handle handle;
    bool done = false;
    bool running = false;
  };
  struct InvokeRecord {
    uint64_t order;
    Behaviour* target;
    const std::function<void(Behaviour&)>* method;
    std::string name;
    double due;
    int64_t minFrame;
    bool cancelled = false;
  };
  // The slot and generation are read only from here: the object may be freed by a scene change (or with its
  // parent) while the record waits, and must not be touched to find that out.
  struct DelayedDestroy {
    Object* object;
    uint32_t slot;
    uint32_t generation;
    double due;
  };
  bool Alive(const DelayedDestroy& d) const;

  void FlushStarts();
  // handlers_[list] holds, in attach order, the behaviours not yet found lacking the moment `bit`.
  void Dispatch(void (Behaviour::*handler)(), int list, uint8_t bit);
  void RebuildHandlers();
  void FixedStep();
  void ResumeSequences();
  void RunInvokes();
  void ProcessDestroys();
  void ProcessSceneChange();
  void Resume(SequenceRecord& r);
  bool Ready(const Coroutine::promise_type& p) const;
  void DestroyNow(Object* o);
  void CollectSubtree(Object* o, std::vector<Object*>& out) const;
  void FreeObject(Object* o);
  void UnloadSceneObjects();
  std::string SceneText(const std::string& name, std::string* file) const;
  void BuildScene(const std::string& name);
  struct SceneDoc;  // one parsed scene file; defined where scenes are read
  void ReadSceneDocument(const std::string& file, const std::string& text, std::vector<SceneDoc>& out, int depth) const;
  Object* NewObject(std::string name, Transform* parent);  // not yet live, not yet a root
  // A scope root's references resolve below it (a template's copy, an instance); others from where they were written.
  Object* BuildObject(const Json& def, Transform* parent, LoadContext& ctx, bool scopeRoot = false);
  Json ExpandInstance(const Json& def, LoadContext& ctx, int depth);
  void ApplySceneSet(const Json& set, LoadContext& ctx);
  void CompactObjects();
  void CompactBehaviours();
  void MakeLive(Object* root);

  WorldOptions options_;
  ObjectTable objectTable_;  // first in, last out: everything below may hold references
  Time time_;
  double fixedAccumulator_ = 0;
  double fixedStep_ = 0.02;  // kept in double so step times add up to round game times
  int64_t fixedSteps_ = 0;
  Random random_;
  Random presentationRandom_;
  Input input_;
  Files files_;
  std::unique_ptr<Preferences> preferences_;

  uint64_t nextObjectId_ = 1;
  std::vector<std::unique_ptr<Object>> objects_;  // creation order
  std::vector<Object*> roots_;
  std::vector<Behaviour*> behaviours_;            // attach order; null where removed
  std::vector<Behaviour*> handlers_[3];  // FixedUpdate, Update, LateUpdate; derived from behaviours_
  bool handlersStale_ = false;
  std::vector<Behaviour*> pendingStart_;
  std::vector<DelayedDestroy> destroyQueue_;
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<SequenceRecord> sequences_;
  uint64_t nextSequenceId_ = 1;
  std::vector<InvokeRecord> invokes_;
  uint64_t nextInvokeOrder_ = 1;
  std::vector<std::pair<PhysicsPhase, std::function<void(float)>>> physicsPhases_;
  std::vector<std::pair<PhysicsPhase, std::function<void(float)>>> pendingPhases_;
  std::vector<std::pair<std::type_index, std::unique_ptr<WorldService>>> services_;
  std::map<std::string, std::string> sceneSources_;
  std::map<std::string, std::unique_ptr<Template>> templates_;
  std::string activeScene_;
  std::string pendingScene_;
  int scenesLoaded_ = 0;
  bool tearingDown_ = false;
  bool quitRequested_ = false;
  bool behavioursRemoved_ = false;
  int treeLock_ = 0;
  bool destroying_ = false;
  std::vector<Object*> doomed_;  // the subtree DestroyNow is taking down
  bool inFrame_ = false;
  std::vector<Ref<Behaviour>> instances_;  // by Instance key
};

}  // namespace orbit
