// The engine's world and its frame loop (scene loading: SceneLoader.cpp; the dump: WorldDump.cpp).
//
// One frame, in this order (World::Frame):
//   1. time advances by the frame time × time scale; the services' frame start (outside answers reach the game
//      here, MainThread.h); pending Start calls run
//   2. every physics step now due (fixed step time, default 0.02 s), each:
//        pending Start calls; every-physics-step handlers (FixedUpdate);
//        then the physics phases in order: bodies move, agents move, trigger enter/stay/leave reports
//   3. pending Start calls; every-frame handlers (Update)
//   4. timed sequences whose wait is over, in the order they were started; then delayed calls now due
//   5. after-frame handlers (LateUpdate)
//   6. destruction of objects destroyed this frame or whose delay ran out (disabled, then destroyed moments)
//   7. a requested scene change: the old scene's objects go (except persistent ones), the new one loads
// Start runs once, before a behaviour's first physics step or frame, while its object is active and it is enabled.
#include "platform/World.h"

#include <algorithm>
#include <cassert>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "platform/Log.h"
#include "platform/Types.h"

namespace orbit {

namespace {
World* currentWorld = nullptr;
std::vector<World*>& LiveWorlds() {
  static std::vector<World*> worlds;  // creation order
  return worlds;
}
constexpr double kTimeEpsilon = 1e-7;  // frame times summed in doubles land a hair short of round waits
}  // namespace

World* World::Current() { return currentWorld; }
void World::MakeCurrent() { currentWorld = this; }

void World::SetInstance(uint32_t key, Behaviour* b) {
  if (key >= instances_.size()) instances_.resize(key + 1);
  instances_[key] = b;
}

World::World(WorldOptions options)
    : options_(std::move(options)), random_(options_.seed), presentationRandom_(options_.seed ^ 0x9E3779B97F4A7C15ull) {
  SetFixedDeltaTime(options_.fixedDeltaTime);
  if (options_.assetDir.empty()) {
#ifdef ORBIT_ASSET_DIR
    options_.assetDir = ORBIT_ASSET_DIR;
#endif
  }
  if (options_.dataFiles.open()) files_ = options_.dataFiles;
  else files_.SetDataDir(options_.dataDir);
  // An interrupted commit may hold the preferences too: it is finished before anything is read.
  files_.Recover();
  preferences_ = files_.dataDir().empty() ? std::make_unique<Preferences>()
                                          : std::make_unique<Preferences>(files_, "preferences.json");
  behaviours_.reserve(1024);
  for (auto& h : handlers_) h.reserve(1024);
  pendingStart_.reserve(256);
  sequences_.reserve(256);
  invokes_.reserve(64);
  destroyQueue_.reserve(64);
  doomed_.reserve(64);
  LiveWorlds().push_back(this);
  currentWorld = this;
}

World::~World() {
  tearingDown_ = true;
  for (auto& r : sequences_)
    if (r.handle) r.handle.destroy();
  sequences_.clear();
  // Children before parents, newest first, without moments: the app is gone.
  for (auto it = objects_.rbegin(); it != objects_.rend(); ++it) it->reset();
  objects_.clear();
  services_.clear();
  instances_.clear();
  auto& live = LiveWorlds();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (currentWorld == this) currentWorld = live.empty() ? nullptr : live.back();
}

size_t World::behaviourCount() const {
  size_t n = 0;
  for (Behaviour* b : behaviours_)
    if (b) ++n;
  return n;
}

void World::AddPhysicsPhase(PhysicsPhase order, std::function<void(float)> phase) {
  // A service created inside a physics step joins from the next step, so the running loop stays intact.
  if (time_.inFixedStep) {
    pendingPhases_.emplace_back(order, std::move(phase));
    return;
  }
  physicsPhases_.emplace_back(order, std::move(phase));
  std::stable_sort(physicsPhases_.begin(), physicsPhases_.end(),
                   [](auto& a, auto& b) { return a.first < b.first; });
}

// ---------------------------------------------------------------- the loop

void World::Frame(double dt) {
  if (dt < 0) dt = 0;
  if (inFrame_) throw std::logic_error("World::Frame called from inside a frame");
  MakeCurrent();
  struct InFrame {
    bool& f;
    explicit InFrame(bool& flag) : f(flag) { f = true; }
    ~InFrame() { f = false; }
  } inFrame(inFrame_);
  time_.frameCount++;
  time_.unscaledDeltaTime = float(dt);
  time_.unscaledTime += dt;
  double scaled = dt * double(time_.timeScale);
  time_.deltaTime = float(scaled);
  time_.time += scaled;
  fixedAccumulator_ += scaled;
  // By index: a service may create another one here.
  for (size_t i = 0; i < services_.size(); ++i) services_[i].second->FrameStart();

  FlushStarts();
  const double step = fixedStep_;
  int steps = 0;
  while (step > 0 && fixedAccumulator_ + 1e-9 >= step) {
    if (options_.maxStepsPerFrame > 0 && steps >= options_.maxStepsPerFrame) {
      fixedAccumulator_ = 0;  // after a stall, drop the backlog instead of racing through it
      break;
    }
    fixedAccumulator_ -= step;
    FixedStep();
    ++steps;
  }
  if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;

  if (inputHook) inputHook(time_.time);
  FlushStarts();
  Dispatch(&Behaviour::Update, 1, Behaviour::kUpdate);
  ResumeSequences();
  RunInvokes();
  Dispatch(&Behaviour::LateUpdate, 2, Behaviour::kLateUpdate);
  ProcessDestroys();
  if (!pendingScene_.empty()) {
    inFrame_ = false;
    ProcessSceneChange();
    ProcessDestroys();  // copies that a new scene's objects destroyed at creation go before they start
  }
  if (behavioursRemoved_) CompactBehaviours();
}

void World::FixedStep() {
  if (inputHook) inputHook(time_.fixedTime);
  time_.inFixedStep = true;
  FlushStarts();
  Dispatch(&Behaviour::FixedUpdate, 0, Behaviour::kFixedUpdate);
  for (auto& [order, phase] : physicsPhases_) phase(time_.fixedDeltaTime);
  time_.fixedTime = double(++fixedSteps_) * fixedStep_;
  time_.inFixedStep = false;
  if (!pendingPhases_.empty()) {
    auto pending = std::move(pendingPhases_);
    pendingPhases_.clear();
    for (auto& [order, phase] : pending) AddPhysicsPhase(order, std::move(phase));
  }
}

void World::Step(int frames, double dt) {
  for (int i = 0; i < frames; ++i) Frame(dt);
}

void World::RunFor(double seconds, double dt) {
  double end = time_.time + seconds;
  while (time_.time + kTimeEpsilon < end) Frame(dt);
}

bool World::RunUntil(const std::function<bool()>& done, double limitSeconds, double dt) {
  double end = time_.time + limitSeconds;
  while (!done()) {
    if (time_.time + kTimeEpsilon >= end) return false;
    Frame(dt);
  }
  return true;
}

void World::FlushStarts() {
  TreeLock lock(*this);
  while (!pendingStart_.empty()) {
    // Start may create objects that queue their own Start; those run in the next pass.
    std::vector<Behaviour*> batch;
    batch.swap(pendingStart_);
    pendingStart_.reserve(batch.capacity());
    for (Behaviour* b : batch) {
      if (!b || b->started_) continue;
      if (!b->enabledCalled_) continue;  // inactive or disabled: queued again when enabled
      if (b->gameObject().destroyPending()) continue;
      b->started_ = true;
      b->Start();
    }
    if (pendingStart_.empty()) {
      batch.clear();
      pendingStart_.swap(batch);  // keep the capacity
      break;
    }
  }
}

// Most behaviours have no per-step moments; walking only those that may have one keeps a step's cost with the
// behaviours that work, not with everything in the scene.
void World::Dispatch(void (Behaviour::*handler)(), int list, uint8_t bit) {
  if (handlersStale_) RebuildHandlers();
  TreeLock lock(*this);
  const std::vector<Behaviour*>& l = handlers_[list];
  const size_t n = l.size();  // behaviours added meanwhile wait for the next one
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = l[i];
    if (b->started_ && b->enabledCalled_ && !(b->unhandled_ & bit)) (b->*handler)();
  }
}

void World::RebuildHandlers() {
  assert(!treeLocked() && "handler lists rebuilt while handlers run");
  handlersStale_ = false;
  const uint8_t bits[3] = {Behaviour::kFixedUpdate, Behaviour::kUpdate, Behaviour::kLateUpdate};
  for (int k = 0; k < 3; ++k) {
    handlers_[k].clear();
    for (Behaviour* b : behaviours_)
      if (b && !(b->unhandled_ & bits[k])) handlers_[k].push_back(b);
  }
}

void World::SendPause(bool paused) {
  MakeCurrent();
  TreeLock lock(*this);
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->enabledCalled_) b->OnApplicationPause(paused);
  }
}

void World::SendQuit() {
  MakeCurrent();
  TreeLock lock(*this);
  const size_t n = behaviours_.size();
  for (size_t i = 0; i < n; ++i) {
    Behaviour* b = behaviours_[i];
    if (b && b->enabledCalled_) b->OnApplicationQuit();
  }
}

// ---------------------------------------------------------------- behaviours

void World::BehaviourAttached(Behaviour* b) {
  MakeCurrent();
  b->index_ = behaviours_.size();
  behaviours_.push_back(b);
  if (!handlersStale_)  // attach order is list order, so a newcomer joins at the end
    for (auto& h : handlers_) h.push_back(b);
  if (b->gameObject().activeInHierarchy()) ActivateBehaviour(b);
}

void World::ActivateBehaviour(Behaviour* b) {
  TreeLock lock(*this);
  if (!b->awoken_) {
    b->awoken_ = true;
    b->Awake();
    if (!b->gameObject().activeInHierarchy()) return;  // Awake deactivated or destroyed its object
  }
  if (b->enabled_ && !b->enabledCalled_) {
    b->enabledCalled_ = true;
    b->OnEnable();
    if (!b->started_) pendingStart_.push_back(b);
  }
}

void World::DeactivateBehaviour(Behaviour* b) {
  TreeLock lock(*this);
  if (b->enabledCalled_) {
    b->enabledCalled_ = false;
    b->OnDisable();
  }
  StopSequencesOf(*b);
}

// ---------------------------------------------------------------- objects

Object* World::NewObject(std::string name, Transform* parent) {
  auto o = std::make_unique<Object>(this, std::move(name));
  Object* raw = o.get();
  raw->id_ = nextObjectId_++;
  raw->index_ = objects_.size();
  objects_.push_back(std::move(o));
  if (parent) {
    raw->transform_.parent_ = parent;
    parent->children_.push_back(&raw->transform_);
    // Made under an object that is going: it goes with it, without ever waking.
    raw->destroyPending_ = parent->owner_->destroyPending_;
    raw->dying_ = parent->owner_->dying_;
  }
  return raw;
}

Object* World::CreateObject(std::string name, Transform* parent) {
  MakeCurrent();
  Object* raw = NewObject(std::move(name), parent);
  if (!parent) roots_.push_back(raw);
  raw->live_ = true;
  raw->HierarchyActiveChanged(false);
  return raw;
}

void World::Destroy(Object* o, float delay) {
  if (!o || o->destroyPending_) return;
  if (delay > 0) {
    delayedDestroys_.push_back(DelayedDestroy{o, o->slot_, o->generation_, time_.time + double(delay)});
    return;
  }
  o->destroyPending_ = true;
  destroyQueue_.push_back(DelayedDestroy{o, o->slot_, o->generation_, 0});
}

void World::DontDestroyOnLoad(Object* o) {
  if (!o) return;
  while (o->transform_.parent_) o = o->transform_.parent_->owner_;
  o->persistent_ = true;
}

Object* World::Find(const std::string& path) const {
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (Object* r : roots_)
    if (r->name == first) {
      if (slash == std::string::npos) return r;
      if (Transform* t = r->transform_.Find(path.substr(slash + 1))) return &t->gameObject();
    }
  return nullptr;
}

bool World::Alive(const DelayedDestroy& d) const {
  return ObjectTable::Alive(objectTable_.worldIndex(), d.slot, d.generation);
}

void World::ProcessDestroys() {
  if (!delayedDestroys_.empty()) {
    for (size_t i = 0; i < delayedDestroys_.size();) {
      auto& d = delayedDestroys_[i];
      if (!Alive(d)) {
        delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
      } else if (time_.time + kTimeEpsilon >= d.due) {
        Object* o = d.object;
        delayedDestroys_.erase(delayedDestroys_.begin() + long(i));
        Destroy(o);
      } else {
        ++i;
      }
    }
  }
  if (destroyQueue_.empty()) return;
  // OnDestroy may destroy more; those go in the same pass.
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    auto d = destroyQueue_[i];
    // It may already be gone with a destroyed parent.
    if (Alive(d)) DestroyNow(d.object);
  }
  destroyQueue_.clear();
  CompactObjects();
}

void World::CompactObjects() {
  assert(!treeLocked() && "objects compacted while handlers run");
  objects_.erase(std::remove(objects_.begin(), objects_.end(), nullptr), objects_.end());
  for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->index_ = i;
}

void World::CompactBehaviours() {
  if (treeLocked()) return;  // the flag stays up; the end of the frame compacts
  behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
  for (size_t i = 0; i < behaviours_.size(); ++i) behaviours_[i]->index_ = i;
  behavioursRemoved_ = false;
}

void World::CollectSubtree(Object* o, std::vector<Object*>& out) const {
  out.clear();
  out.push_back(o);
  for (size_t i = 0; i < out.size(); ++i)
    for (Transform* c : out[i]->transform_.children_) out.push_back(c->owner_);
}

void World::DestroyNow(Object* o) {
  assert(!treeLocked() && !destroying_ && "objects freed while handlers run");
  destroying_ = true;
  // From here the whole subtree is dying: nothing moves into or out of it (Transform::SetParent refuses),
  // and what is made under it is born dying, so nothing outlives the parent it hangs from.
  CollectSubtree(o, doomed_);
  for (Object* s : doomed_) s->destroyPending_ = s->dying_ = true;
  {
    TreeLock lock(*this);
    if (o->activeInHierarchy_) o->Propagate(false);
    // Destroyed moments, parents first. Indexes, not iterators: a handler may add behaviours or children.
    CollectSubtree(o, doomed_);
    for (size_t i = 0; i < doomed_.size(); ++i) {
      Object* s = doomed_[i];
      for (size_t k = 0; k < s->behaviours_.size(); ++k)
        if (Behaviour* b = s->behaviours_[k].get(); b->awoken_) b->OnDestroy();
    }
  }
  if (Transform* p = o->transform_.parent_) {
    auto& c = p->children_;
    c.erase(std::remove(c.begin(), c.end(), &o->transform_), c.end());
    o->transform_.parent_ = nullptr;
    o->transform_.Invalidate();
  } else {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o), roots_.end());
  }
  CollectSubtree(o, doomed_);  // children made during the moments go too
  for (auto it = doomed_.rbegin(); it != doomed_.rend(); ++it) FreeObject(*it);
  doomed_.clear();
  destroying_ = false;
}

void World::RootChanged(Object* o, bool isRoot) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (isRoot && it == roots_.end()) roots_.push_back(o);
  if (!isRoot && it != roots_.end()) roots_.erase(it);
}

void World::FreeObject(Object* o) {
  for (auto& b : o->behaviours_) {
    Behaviour* raw = b.get();
    if (raw->index_ < behaviours_.size() && behaviours_[raw->index_] == raw) behaviours_[raw->index_] = nullptr;
    for (auto& p : pendingStart_)
      if (p == raw) p = nullptr;
    StopSequencesOf(*raw);
    CancelInvokes(*raw);
  }
  // Sequences this object's behaviours made but others host go too: they would resume into freed memory.
  for (auto& r : sequences_)
    if (!r.done && r.handle.promise().owned)
      if (Behaviour* owner = r.handle.promise().owner.Get(); owner && &owner->gameObject() == o) r.done = true;
  behavioursRemoved_ = true;
  handlersStale_ = true;
  objects_[o->index_].reset();
}

// ---------------------------------------------------------------- sequences

Sequence World::StartSequence(Behaviour& host, Coroutine c) {
  if (!c) return {};
  if (!host.gameObject().activeInHierarchy()) {
    Log::Warn("Sequence not started: host \"{}\" is inactive", host.gameObject().Path());
    return {};
  }
  Coroutine::Handle h = c.Release();
  h.promise().world = this;
  uint64_t id = nextSequenceId_++;
  sequences_.push_back(SequenceRecord{id, &host, h});
  Resume(sequences_.back());
  return Sequence{id};
}

void World::Resume(SequenceRecord& rec) {
  size_t index = size_t(&rec - sequences_.data());
  Coroutine::Handle h = rec.handle;
  TreeLock lock(*this);
  rec.running = true;
  h.promise().wait = Coroutine::promise_type::Wait::none;
  try {
    h.resume();
  } catch (...) {
    sequences_[index].running = false;
    sequences_[index].done = true;
    throw;
  }
  // The vector may have grown while the sequence ran.
  SequenceRecord& r = sequences_[index];
  r.running = false;
  if (h.done()) r.done = true;
}

bool World::Ready(const Coroutine::promise_type& p) const {
  switch (p.wait) {
    case Coroutine::promise_type::Wait::time:
      return time_.frameCount >= p.minFrame && time_.time + kTimeEpsilon >= p.resumeAt;
    case Coroutine::promise_type::Wait::sequence:
      return !SequenceRunning(Sequence{p.waitFor});
    case Coroutine::promise_type::Wait::until:
      return !p.until || (*p.until)();
    default:
      return true;
  }
}

void World::ResumeSequences() {
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    if (sequences_[i].done || sequences_[i].running) continue;
    if (sequences_[i].handle.promise().OwnerGone()) {  // a safety net: freeing the owner marks it done
      sequences_[i].done = true;
      continue;
    }
    if (Ready(sequences_[i].handle.promise())) Resume(sequences_[i]);
  }
  size_t w = 0;
  for (size_t i = 0; i < sequences_.size(); ++i) {
    if (sequences_[i].done && !sequences_[i].running) {
      sequences_[i].handle.destroy();
    } else {
      if (w != i) sequences_[w] = sequences_[i];
      ++w;
    }
  }
  sequences_.resize(w);
}

void World::StopSequence(Sequence s) {
  for (auto& r : sequences_)
    if (r.id == s.id) r.done = true;
}

void World::StopSequencesOf(Behaviour& host) {
  for (auto& r : sequences_)
    if (r.host == &host) r.done = true;
}

bool World::SequenceRunning(Sequence s) const {
  auto it = std::lower_bound(sequences_.begin(), sequences_.end(), s.id,
                             [](const SequenceRecord& r, uint64_t id) { return r.id < id; });
  return it != sequences_.end() && it->id == s.id && !it->done;
}

size_t World::runningSequences() const {
  size_t n = 0;
  for (auto& r : sequences_)
    if (!r.done) ++n;
  return n;
}

// ---------------------------------------------------------------- delayed calls

void World::InvokeLater(Behaviour& b, std::string_view method, float delay) {
  const TypeInfo& t = b.type();
  const auto* m = t.FindMethod(method);
  if (!m) {
    Log::Warn("Delayed call to unknown operation {}.{}", t.name, method);
    return;
  }
  invokes_.push_back(InvokeRecord{nextInvokeOrder_++, &b, m, std::string(method), time_.time + double(delay),
                                  time_.frameCount + 1});
}

void World::CancelInvokes(Behaviour& b, std::string_view method) {
  for (auto& r : invokes_)
    if (r.target == &b && (method.empty() || r.name == method)) r.cancelled = true;
}

bool World::IsInvoking(const Behaviour& b, std::string_view method) const {
  for (auto& r : invokes_)
    if (r.target == &b && !r.cancelled && (method.empty() || r.name == method)) return true;
  return false;
}

void World::RunInvokes() {
  if (invokes_.empty()) return;
  TreeLock lock(*this);
  const size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    InvokeRecord& r = invokes_[i];
    if (r.cancelled) continue;
    if (time_.frameCount < r.minFrame || time_.time + kTimeEpsilon < r.due) continue;
    r.cancelled = true;
    Behaviour* target = r.target;
    const auto* method = r.method;
    (*method)(*target);  // may add invokes: r is not used after this
  }
  invokes_.erase(std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeRecord& r) { return r.cancelled; }),
                 invokes_.end());
}

// ---------------------------------------------------------------- scenes

void World::ProcessSceneChange() {
  if (pendingScene_.empty()) return;
  MakeCurrent();
  std::string name;
  name.swap(pendingScene_);
  UnloadSceneObjects();
  BuildScene(name);
}

void World::UnloadSceneObjects() {
  assert(!treeLocked() && "a scene unloaded while handlers run");
  std::vector<Object*> doomed;
  for (Object* r : roots_)
    if (!r->persistent_) doomed.push_back(r);
  for (Object* r : doomed) {
    r->destroyPending_ = true;
    DestroyNow(r);
  }
  CompactObjects();
  CompactBehaviours();
}

void World::MakeLive(Object* root) {
  std::vector<Object*> stack{root};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->live_ = true;
    for (Transform* c : o->transform_.children_) stack.push_back(c->owner_);
  }
  root->HierarchyActiveChanged(false);
}

}  // namespace orbit
