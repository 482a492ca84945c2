// Animator parameters, states, poses and events, and how scenes declare them.
#include "platform/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

// Keeps an animator's parameters and played states, and moves transforms by the motions and poses
// tied to them. Names are hashed to ids, so a call by name and a call by id reach the same record.
// Play notes the last state and its time, captures starting transforms for motions that need them
// and schedules the state's events. LateUpdate then writes motions as absolute values and
// afterwards applies poses as changes to the current values. Describe loads these records from
// scenes and dumps them back.
int Animator::StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;
  // Read as unsigned char so that bytes above 127 hash the same whether or not plain char is
  // signed.
  for (unsigned char c : name) {
    // This is the 32-bit FNV-1a order, exclusive-or before multiply. Scenes may give parameters by
    // id, so changing the hash would cut those ids off from their names.
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// ---------------------------------------------------------------- parameters

const AnimatorParameter* Animator::FindParameter(int id) const {
  for (const auto& p : parameters_)
    if (p.id == id) return &p;
  return nullptr;
}

// Finds or creates: an unknown id gets a new parameter of the asked type with value 0. A known id
// of the other type gives null, so a SetFloat on a boolean changes nothing. The pointer goes into
// the vector and holds only until another parameter is added.
AnimatorParameter* Animator::Param(int id, std::string_view name, AnimatorParameterType type) {
  for (auto& p : parameters_)
    if (p.id == id) {
      // A parameter first set by id has no name; the first call by name fills it in, and it is
      // then dumped by name.
      if (p.name.empty() && !name.empty()) p.name = name;
      return p.type == type ? &p : nullptr;
    }
  parameters_.push_back(AnimatorParameter{std::string(name), id, type, 0});
  return &parameters_.back();
}

void Animator::SetBool(std::string_view name, bool value) {
  if (auto* p = Param(StringToHash(name), name, AnimatorParameterType::boolean)) p->value = value ? 1.0f : 0.0f;
}
void Animator::SetBool(int id, bool value) {
  if (auto* p = Param(id, {}, AnimatorParameterType::boolean)) p->value = value ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
// Unlike the setters, reading never creates a parameter: an unknown id or a float parameter reads
// as false.
bool Animator::GetBool(int id) const {
  const auto* p = FindParameter(id);
  return p && p->type == AnimatorParameterType::boolean && p->value != 0;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (auto* p = Param(StringToHash(name), name, AnimatorParameterType::floating)) p->value = value;
}
void Animator::SetFloat(int id, float value) {
  if (auto* p = Param(id, {}, AnimatorParameterType::floating)) p->value = value;
}
float Animator::GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
float Animator::GetFloat(int id) const {
  const auto* p = FindParameter(id);
  return p && p->type == AnimatorParameterType::floating ? p->value : 0.0f;
}

// ---------------------------------------------------------------- states

AnimatorState& Animator::State(int id, std::string_view name) {
  for (auto& s : states_)
    if (s.id == id) {
      if (s.name.empty() && !name.empty()) s.name = name;
      return s;
    }
  states_.push_back(AnimatorState{std::string(name), id, 0});
  return states_.back();
}

void Animator::Play(std::string_view state) {
  int id = StringToHash(state);
  // Registers the name first, because Play by id has only the hash and would leave a new state
  // nameless.
  State(id, state);
  Play(id);
}

void Animator::Play(int stateId) {
  AnimatorState& s = State(stateId, {});
  ++s.plays;
  ++playCount_;
  lastState_ = stateId;
  // Kept as an index, since a pointer would dangle once states_ grows and moves its elements.
  lastStateIndex_ = int(&s - states_.data());
  lastPlayTime_ = world().time().time;
  // The start transform is taken now, before ApplyMotions first moves the target for this play.
  for (AnimatorMotion& m : motions)
    if (m.fromCurrent && StringToHash(m.state) == stateId)
      if (Transform* t = MotionTarget(m)) {
        m.startPosition = t->localPosition();
        m.startRotation = t->localRotation();
        m.startScale = t->localScale();
      }
  // On an inactive object the play is still counted and timed, but its events are not scheduled.
  if (!gameObject().activeInHierarchy()) return;
  for (size_t i = 0; i < events.size(); ++i)
    if (StringToHash(events[i].state) == stateId) StartCoroutine(FireEvent(i, events[i].time));
}

// Takes an index, not a reference, because the event list may be reloaded during the wait; the
// bound is checked again afterwards.
Coroutine Animator::FireEvent(size_t index, float delay) {
  co_await WaitForSeconds(delay);
  if (index < events.size()) events[index].call.Invoke();
}

// Empty before the first play and for a state known only by id. The view points into states_, so
// it must not be kept across changes to that list.
std::string_view Animator::lastStateName() const {
  if (lastStateIndex_ < 0) return {};
  return states_[size_t(lastStateIndex_)].name;
}

int64_t Animator::PlayCount(int stateId) const {
  for (const auto& s : states_)
    if (s.id == stateId) return s.plays;
  return 0;
}

// Subtracts before narrowing to float, so short state times stay precise late in a long session.
float Animator::StateTime() const { return playCount_ ? float(world().time().time - lastPlayTime_) : 0.0f; }

// ---------------------------------------------------------------- poses

bool Animator::PoseActive(const AnimatorPose& p) const {
  if (!p.parameter.empty()) {
    const AnimatorParameter* q = FindParameter(StringToHash(p.parameter));
    if (!q) return false;
    return q->type == AnimatorParameterType::boolean ? q->value != 0 : q->value > p.threshold;
  }
  if (!p.state.empty()) {
    if (!playCount_ || lastState_ != StringToHash(p.state)) return false;
    // A duration of 0 or less lasts as long as the state is the last one played; 0.5 ends the pose
    // after half a second, and it then blends out.
    return p.duration <= 0 || world().time().time - lastPlayTime_ <= double(p.duration);
  }
  return true;
}

void Animator::ApplyPoses(float dt) {
  constexpr float kTwoPi = 6.2831853f;
  for (AnimatorPose& p : poses) {
    // The default target is filled in once only. Without the flag, a pose whose target was
    // destroyed would pass to the animator's own transform.
    if (!p.bound) {
      if (!p.target) p.target = &transform();
      p.bound = true;
    }
    Transform* t = p.target.Get();
    if (!t) continue;  // its object is gone
    const float goal = PoseActive(p) ? 1.0f : 0.0f;
    // The weight moves at a steady rate: with blendTime 0.2 and a frame of 0.05 s it changes by
    // 0.25, so a full blend takes four frames.
    p.weight = p.blendTime > 0 ? Math::MoveTowardsF(p.weight, goal, dt / p.blendTime) : goal;
    // The phase runs from 0 to 1 per bob. At 0.5 the cosine is -1 and the lift is the full
    // bobHeight times the weight. It returns to 0 only once the pose has fully blended out, so the
    // next bob starts from rest.
    if (p.weight > 0 && p.bobFrequency > 0) {
      p.phase = std::fmod(p.phase + dt * p.bobFrequency, 1.0f);
    } else if (p.weight == 0) {
      p.phase = 0;
    }
    const float w = p.weight;
    // The bob lifts from rest and back, so a standing character rests at its own height.
    const float bob = p.bobHeight * 0.5f * (1 - (p.phase == 0 ? 1.0f : std::cos(kTwoPi * p.phase))) * w;
    const Vec3 offset = p.offset * w + Vec3(0, bob, 0);
    // The turn is worked out again only when the rotation or weight changes. Comparing bytes
    // instead of values also lets an unchanged NaN count as unchanged.
    if (!p.turnKnown || std::memcmp(&p.turnEuler, &p.rotation, sizeof(Vec3)) != 0 ||
        std::memcmp(&p.turnWeight, &w, sizeof(float)) != 0) {
      p.turn = glm::slerp(Math::Identity(), Math::Euler(p.rotation), w);
      p.turnEuler = p.rotation;
      p.turnWeight = w;
      p.turnKnown = true;
    }
    const Quat rotation = p.turn;
    // The floor keeps the scale above zero, because the next frame divides by it to take it off.
    const Vec3 scale = glm::max(glm::mix(Vec3(1), p.scale, w), Vec3(1e-3f));
    // Deltas: take off what was applied last time, put on the new one, so other motion of the target is kept.
    t->SetLocalPosition(t->localPosition() + (offset - p.appliedOffset));
    // The old turn is undone on the right, where it was put on, before the new one follows.
    // Normalizing keeps rounding errors from building up over many frames.
    t->SetLocalRotation(glm::normalize(t->localRotation() * glm::inverse(p.appliedRotation) * rotation));
    t->SetLocalScale(t->localScale() / p.appliedScale * scale);
    // Remembered for the next frame's delta: going from an offset of 0.5 to 0.75 then moves the
    // target by 0.25, not by another 0.75.
    p.appliedOffset = offset;
    p.appliedRotation = rotation;
    p.appliedScale = scale;
  }
}

namespace {
// Expects t from 0 to 1 and keeps both ends fixed. At 0.5, easeIn gives 0.25, easeOut 0.75 and
// easeInOut 0.5.
float Ease(AnimatorEasing e, float t) {
  switch (e) {
    case AnimatorEasing::easeIn: return t * t;
    case AnimatorEasing::easeOut: return 1 - (1 - t) * (1 - t);
    case AnimatorEasing::easeInOut: return t * t * (3 - 2 * t);
    case AnimatorEasing::linear: break;
  }
  return t;
}
}  // namespace

// Binds the default target once, as ApplyPoses does, and gives null after the target is gone. Play
// may be the first to call it, ahead of any LateUpdate.
Transform* Animator::MotionTarget(AnimatorMotion& m) {
  if (!m.bound) {
    if (!m.target) m.target = &transform();
    m.bound = true;
  }
  return m.target.Get();
}

void Animator::ApplyMotions() {
  if (!playCount_) return;
  const float now = StateTime();
  for (AnimatorMotion& m : motions) {
    Transform* t = MotionTarget(m);
    // Only motions of the last played state write. Past their last key they go on writing that
    // key's values until another state is played.
    if (!t || m.keys.empty() || lastState_ != StringToHash(m.state)) continue;
    // The segment the time falls in: keys are few, so a walk is cheapest.
    size_t i = 0;
    while (i + 1 < m.keys.size() && m.keys[i + 1].time <= now) ++i;
    // Past the last key both indexes meet there. With keys at 0, 1 and 3 and a time of 1.5, i is 1
    // and j is 2, so u is 0.25 before easing.
    const size_t j = std::min(i + 1, m.keys.size() - 1);
    const AnimatorKey& a = m.keys[i];
    const AnimatorKey& b = m.keys[j];
    const float span = b.time - a.time;
    // The later key's easing shapes the segment, and the clamp holds the first key until its time
    // comes. A zero span cannot be divided by, so it switches at the key's time.
    const float u = span > 0 ? Ease(b.ease, std::clamp((now - a.time) / span, 0.0f, 1.0f)) : (now >= b.time ? 1.0f : 0.0f);
    // The transform captured by Play stands in for the first key, whose own values are then not
    // used.
    const bool fromStart = m.fromCurrent && i == 0;
    const bool toStart = m.fromCurrent && j == 0;  // a single key
    const Vec3 pa = fromStart ? m.startPosition : a.position, pb = toStart ? m.startPosition : b.position;
    const Quat ra = fromStart ? m.startRotation : Math::Euler(a.rotation);
    const Quat rb = toStart ? m.startRotation : Math::Euler(b.rotation);
    const Vec3 sa = fromStart ? m.startScale : a.scale, sb = toStart ? m.startScale : b.scale;
    // Each channel is written only if switched on, so the others stay free for other code to
    // drive.
    if (m.position) t->SetLocalPosition(glm::mix(pa, pb, u));
    if (m.rotation) t->SetLocalRotation(glm::normalize(glm::slerp(ra, rb, u)));
    if (m.scale) t->SetLocalScale(glm::mix(sa, sb, u));
  }
}

void Animator::LateUpdate() {
  if (!motions.empty()) ApplyMotions();
  if (!poses.empty()) ApplyPoses(world().DeltaTime());
}

// ---------------------------------------------------------------- scene fields

// Records here reject unknown keys, so a misspelt pose or event field fails at load.
template <class R>
static void LoadStrict(const Json& j, std::vector<R>& out, LoadContext& c) {
  if (!j.is_array()) c.Fail("expected an array");
  for (const Json& e : j) {
    if (!e.is_object()) c.Fail("expected an array of objects");
    for (auto& [k, v] : e.items()) {
      bool known = false;
      // A default record, used only to list the field names that keys are checked against.
      R probe;
      const std::string& key = k;  // structured bindings cannot be captured by clang 14
      probe.Fields([&](const char* name, auto&) { known = known || key == name; });
      if (!known) c.Fail("unknown key \"" + k + "\"");
    }
  }
  FieldTraits<std::vector<R>>::Load(j, out, c);
}

void Animator::Describe(TypeBuilder<Animator>& t) {
  t.Custom(
       "parameters",
       [](Animator& a, const Json& j, LoadContext& c) {
         if (!j.is_array()) c.Fail("expected an array of {\"name\", \"type\"}");
         a.parameters_.clear();
         for (const Json& e : j) {
           if (!e.is_object()) c.Fail("expected {\"name\", \"type\"}");
           for (auto& [k, v] : e.items())
             if (k != "name" && k != "id" && k != "type" && k != "value") c.Fail("unknown key \"" + k + "\"");
           AnimatorParameter p;
           // When both are given, the name wins and the id is not used.
           if (auto n = e.find("name"); n != e.end()) {
             FieldTraits<std::string>::Load(*n, p.name, c);
             p.id = StringToHash(p.name);
           } else if (auto i = e.find("id"); i != e.end()) {
             FieldTraits<int>::Load(*i, p.id, c);
           } else {
             c.Fail("a parameter needs a \"name\"");
           }
           // Read before the value, because the type decides whether that is parsed as a boolean
           // or a number.
           auto ty = e.find("type");
           if (ty == e.end()) c.Fail("parameter \"" + p.name + "\" needs a \"type\": \"bool\" or \"float\"");
           FieldTraits<AnimatorParameterType>::Load(*ty, p.type, c);
           if (auto v = e.find("value"); v != e.end()) {
             if (p.type == AnimatorParameterType::boolean) {
               bool b = false;
               FieldTraits<bool>::Load(*v, b, c);
               p.value = b ? 1.0f : 0.0f;
             } else {
               FieldTraits<float>::Load(*v, p.value, c);
             }
           }
           // Compared by id, so a name and a bare id that mean the same parameter also count as a
           // duplicate.
           if (a.FindParameter(p.id)) c.Fail("parameter \"" + p.name + "\" is declared twice");
           a.parameters_.push_back(std::move(p));
         }
       },
       [](const Animator& a) {
         Json out = Json::array();
         for (const auto& p : a.parameters_) {
           Json e = Json::object();
           // A parameter known only by id is written by id, which the loader above accepts.
           if (p.name.empty()) e["id"] = p.id;
           else e["name"] = p.name;
           e["type"] = FieldTraits<AnimatorParameterType>::Dump(p.type);
           if (p.type == AnimatorParameterType::boolean) e["value"] = p.value != 0;
           else e["value"] = FloatJson(p.value);
           out.push_back(std::move(e));
         }
         return out;
       })
      .Custom(
          "states",
          [](Animator& a, const Json& j, LoadContext& c) {
            if (!j.is_array()) c.Fail("expected an array of state names");
            a.states_.clear();
            // The old index would point into the cleared list. After this, the last state is
            // reported by its id until the next play.
            a.lastStateIndex_ = -1;
            for (const Json& e : j) {
              std::string name;
              FieldTraits<std::string>::Load(e, name, c);
              a.State(StringToHash(name), name);
            }
          },
          [](const Animator& a) {
            Json out = Json::array();
            for (const auto& s : a.states_) out.push_back(s.name.empty() ? Json(s.id) : Json(s.name));
            return out;
          })
      .Computed("lastState",
                [](const Animator& a) {
                  if (!a.playCount_) return Json(nullptr);
                  std::string_view n = a.lastStateName();
                  return n.empty() ? Json(a.lastState_) : Json(std::string(n));
                })
      .Computed("playCount", [](const Animator& a) { return Json(a.playCount_); })
      .Computed("lastPlayTime", [](const Animator& a) { return DoubleJson(a.lastPlayTime_); })
      .Custom(
          "poses", [](Animator& a, const Json& j, LoadContext& c) { LoadStrict(j, a.poses, c); },
          [](const Animator& a) { return FieldTraits<std::vector<AnimatorPose>>::Dump(a.poses); })
      .Custom(
          "motions",
          [](Animator& a, const Json& j, LoadContext& c) {
            LoadStrict(j, a.motions, c);
            for (const Json& m : j)
              if (auto k = m.find("keys"); k != m.end()) {
                // The check above covers only a motion's own keys, so its key records are loaded
                // again into a throwaway list to reject unknown names there too.
                std::vector<AnimatorKey> keys;
                LoadStrict(*k, keys, c);
              }
            for (const AnimatorMotion& m : a.motions) {
              if (m.state.empty()) c.Fail("a motion needs a \"state\"");
              // ApplyMotions stops its walk at the first key later than now, so times must not
              // fall. Equal times are allowed and make a jump; the negated comparison also rejects
              // NaN.
              for (size_t i = 1; i < m.keys.size(); ++i)
                if (!(m.keys[i].time >= m.keys[i - 1].time))
                  c.Fail("motion of state \"" + m.state + "\": key times must not go back");
            }
          },
          [](const Animator& a) { return FieldTraits<std::vector<AnimatorMotion>>::Dump(a.motions); })
      .Custom(
          "events", [](Animator& a, const Json& j, LoadContext& c) { LoadStrict(j, a.events, c); },
          [](const Animator& a) { return FieldTraits<std::vector<AnimatorEvent>>::Dump(a.events); });
  t.PresentationFields({"poses"});
}
ORBIT_REGISTER(Animator);

}  // namespace orbit
