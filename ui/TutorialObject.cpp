// The tutorial point's start, its own show-to-camera sequence, removal on the player's touch and the camera's return.
#include "ui/TutorialObject.h"

#include <algorithm>

#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "core/LevelState.h"
#include "core/Tags.h"
#include "guests/Payment.h"
#include "platform/Physics.h"
#include "platform/Types.h"
#include "platform/World.h"
#include "player/CameraControl.h"
#include "player/Player.h"

namespace orbit {

void TutorialObject::Describe(TypeBuilder<TutorialObject>& t) {
  t.Field("tutNum", &TutorialObject::tutNum)
      .Field("arrow", &TutorialObject::arrow)
      .Field("circle", &TutorialObject::circle)
      .Field("cameraControl", &TutorialObject::cameraControl)
      .Field("playerController", &TutorialObject::playerController)
      .Field("timeToShow", &TutorialObject::timeToShow)
      .Field("levelManager", &TutorialObject::levelManager)
      .Field("doneWhenBuilt", &TutorialObject::doneWhenBuilt)
      .Field("waitForCoins", &TutorialObject::waitForCoins);
}
ORBIT_REGISTER(TutorialObject);

namespace {
void SetActive(const Ref<Object>& o, bool on) {
  if (Object* p = o.Get()) p->SetActive(on);
}
// The level's points that have woken, for the one-hint-at-a-time rule; a dozen at most.
class TutorialPoints : public WorldService {
public:
  explicit TutorialPoints(World&) {}
  std::vector<TutorialObject*> points;
  uint64_t nextWait = 1;
};

void AddOnce(std::vector<Ref<Transform>>& list, Transform* t) {
  if (!t) return;
  if (std::none_of(list.begin(), list.end(), [t](const Ref<Transform>& r) { return r.Get() == t; }))
    list.emplace_back(t);
}
}  // namespace

void TutorialObject::Awake() { world().Service<TutorialPoints>().points.push_back(this); }

void TutorialObject::Start() {
  levelManager = LevelState::instance(world());
  // Destroyed at the end of the frame; the rest of the start still runs, and the destruction gives the camera back.
  if (LevelState* lm = levelManager.Get(); lm && lm->isCreative) world().Destroy(&gameObject());
  cameraControl = world().FindObjectOfType<CameraControl>();
  playerController = world().FindObjectOfType<Player>();
  Preferences& prefs = world().preferences();
  const std::string key = Key(tutNum);
  if (prefs.HasKey(key) || GoalDone()) {
    SetActive(arrow, false);
    SetActive(circle, false);
    if (!prefs.HasKey(key)) {
      prefs.SetInt(key, 1);
      prefs.Save();
    }
    return;
  }
  if (!MayShow()) {
    SetActive(arrow, false);
    SetActive(circle, false);
    waiting_ = true;
    waitOrder_ = world().Service<TutorialPoints>().nextWait++;
    return;
  }
  Show();
}

void TutorialObject::Show() {
  waiting_ = false;
  shown_ = true;
  SetActive(arrow, true);
  SetActive(circle, true);
  StartCoroutine(AddAndRemoveFromCamera());
  Preferences& prefs = world().preferences();
  prefs.SetInt(Key(tutNum), 1);
  prefs.Save();
}

TutorialObject* TutorialObject::Current(World& world) {
  if (const TutorialPoints* all = world.FindService<TutorialPoints>())
    for (TutorialObject* t : all->points)
      if (t->Shown()) return t;
  return nullptr;
}

bool TutorialObject::Shown() const { return shown_ && isActiveAndEnabled(); }

// One hint at a time, so labels never stack; of the points waiting with nothing else to wait for, the first to
// have waited goes first.
bool TutorialObject::MayShow() const {
  auto ready = [](const TutorialObject& t) {
    const Payment* pile = t.waitForCoins.Get();
    return !pile || pile->itemAmount > 0;
  };
  if (!ready(*this)) return false;
  const TutorialPoints* all = world().FindService<TutorialPoints>();
  if (!all) return true;
  for (const TutorialObject* t : all->points) {
    if (t == this) continue;
    if (t->Shown()) return false;
    if (t->waiting_ && t->isActiveAndEnabled() && ready(*t) && (!waiting_ || t->waitOrder_ < waitOrder_)) return false;
  }
  return true;
}

void TutorialObject::Update() {
  if (waiting_ && MayShow()) Show();
}

// The saved entry is read too: a point that starts in the level's first frame may come before the level manager
// has copied the save into the places.
bool TutorialObject::GoalDone() const {
  const LevelState* lm = levelManager.Get();
  const GlobalControl* gc = GlobalControl::instance.Get(&world());
  const SavedPlaces* saved = gc && gc->places ? gc->places.get() : nullptr;
  for (const Ref<DataToSave>& r : doneWhenBuilt) {
    const DataToSave* d = r.Get();
    if (!d) continue;
    if (d->activated == 1) return true;
    if (!lm || !saved) continue;
    for (size_t i = 0; i < lm->allObjectsToSave.size() && i < saved->size(); ++i)
      if (lm->allObjectsToSave[i].Get() == d && (*saved)[i].activated == 1) return true;
  }
  return false;
}

// Unlike the shared show, it neither waits for the level nor asks whether the camera is taken.
Coroutine TutorialObject::AddAndRemoveFromCamera() {
  showing_ = true;
  if (CameraControl* cam = cameraControl.Get()) cam->busy = true;
  co_await WaitForSeconds(0.1f);
  if (CameraControl* cam = cameraControl.Get()) {
    cam->cameraTargets.clear();
    AddOnce(cam->cameraTargets, &transform());
  }
  co_await WaitForSeconds(timeToShow);
  if (CameraControl* cam = cameraControl.Get()) {
    cam->cameraTargets.clear();
    if (Player* p = playerController.Get()) AddOnce(cam->cameraTargets, &p->MyTransform());
    cam->busy = false;
  }
  showing_ = false;
}

void TutorialObject::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag(tags::player)) return;
  // Reached while it waited its turn: it has served, and must not come up on a later launch.
  if (waiting_) {
    waiting_ = false;
    Preferences& prefs = world().preferences();
    prefs.SetInt(Key(tutNum), 1);
    prefs.Save();
  }
  world().Destroy(&gameObject(), 0.3f);
}

void TutorialObject::GiveCameraBack() {
  CameraControl* cam = cameraControl.Get();
  if (!cam) return;
  cam->cameraTargets.clear();
  if (Player* p = playerController.Get()) AddOnce(cam->cameraTargets, &p->MyTransform());
  cam->busy = false;
}

// Hidden during its show, the point's sequence stops where it is. The camera must not stay on a hidden point, nor
// stay claimed by a show that will never end: unless another show has taken the camera since (it gives it back
// itself), the player gets it back now.
void TutorialObject::OnDisable() {
  if (!showing_) return;
  showing_ = false;
  CameraControl* cam = cameraControl.Get();
  if (!cam || world().tearingDown()) return;
  Player* p = playerController.Get();
  bool takenByAnother = false;
  for (const Ref<Transform>& r : cam->cameraTargets) {
    Transform* t = r.Get();
    if (t && t != &transform() && !(p && t == &p->MyTransform())) takenByAnother = true;
  }
  if (!takenByAnother) GiveCameraBack();
}

void TutorialObject::OnDestroy() {
  if (world().tearingDown()) return;
  if (TutorialPoints* all = world().FindService<TutorialPoints>()) std::erase(all->points, this);
  GiveCameraBack();
}

}  // namespace orbit
