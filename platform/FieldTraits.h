// How each kind of field is read from a scene and written to a dump.
#pragma once
#include <cstdint>
#include <limits>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/Template.h"
#include "platform/Types.h"

namespace orbit {

// Floats are written in their shortest form, so 3.3f dumps as 3.3.
inline Json FloatJson(float f) {
  // JSON has no number for infinity or NaN, so both are written as null.
  if (!std::isfinite(f)) return nullptr;
  char buf[32];
  // Widening 3.3f directly would give 3.299999952316284. The shortest text that still names the
  // same float is "3.3", and reading that as a double gives the value to dump. One byte of buf is
  // held back for the terminator strtod needs.
  auto r = std::to_chars(buf, buf + sizeof buf - 1, f);
  *r.ptr = 0;
  return std::strtod(buf, nullptr);
}
inline Json DoubleJson(double d) {
  if (!std::isfinite(d)) return nullptr;
  return d;
}

template <>
struct FieldTraits<bool> {
  static void Load(const Json& j, bool& v, LoadContext& c) {
    // The code after Fail goes on as if the check had passed, here and in the loaders below, so
    // Fail must not return.
    if (!j.is_boolean()) c.Fail("expected true or false");
    v = j.get<bool>();
  }
  static Json Dump(bool v) { return v; }
};

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>)
struct FieldTraits<I> {
  static void Load(const Json& j, I& v, LoadContext& c) {
    if (!j.is_number_integer()) c.Fail("expected an integer");
    // Never narrowed silently: 4294967296 in an int field is a mistake in the scene, not 0.
    const bool fits = j.is_number_unsigned()
                          ? j.get<uint64_t>() <= uint64_t(std::numeric_limits<I>::max())
                          : (std::is_signed_v<I> ? j.get<int64_t>() >= int64_t(std::numeric_limits<I>::min()) &&
                                                       j.get<int64_t>() <= int64_t(std::numeric_limits<I>::max())
                                                 : j.get<int64_t>() >= 0 &&
                                                       uint64_t(j.get<int64_t>()) <= uint64_t(std::numeric_limits<I>::max()));
    // The comparison follows how the JSON number is stored, so nothing wraps before the test: 300
    // for a uint8_t exceeds 255 and fails, and -1 for a uint32_t fails the >= 0 test before any
    // cast to unsigned.
    if (!fits)
      c.Fail("integer " + j.dump() + " out of range (" + std::to_string(std::numeric_limits<I>::min()) + " to " +
             std::to_string(std::numeric_limits<I>::max()) + ")");
    v = j.get<I>();
  }
  static Json Dump(I v) { return v; }
};

template <>
struct FieldTraits<float> {
  static void Load(const Json& j, float& v, LoadContext& c) {
    if (!j.is_number()) c.Fail("expected a number");
    v = j.get<float>();
  }
  static Json Dump(float v) { return FloatJson(v); }
};

template <>
struct FieldTraits<double> {
  static void Load(const Json& j, double& v, LoadContext& c) {
    if (!j.is_number()) c.Fail("expected a number");
    v = j.get<double>();
  }
  static Json Dump(double v) { return DoubleJson(v); }
};

template <>
struct FieldTraits<std::string> {
  static void Load(const Json& j, std::string& v, LoadContext& c) {
    if (!j.is_string()) c.Fail("expected a string");
    v = j.get<std::string>();
  }
  static Json Dump(const std::string& v) { return v; }
};

// out needs room for N floats; the vector loaders pass &v.x and rely on glm keeping the components
// side by side in order.
template <int N>
inline void LoadFloats(const Json& j, float* out, LoadContext& c) {
  if (!j.is_array() || j.size() != N) c.Fail("expected an array of " + std::to_string(N) + " numbers");
  for (int i = 0; i < N; ++i) {
    if (!j[size_t(i)].is_number()) c.Fail("expected numbers");
    out[i] = j[size_t(i)].get<float>();
  }
}

template <>
struct FieldTraits<glm::vec2> {
  static void Load(const Json& j, glm::vec2& v, LoadContext& c) { LoadFloats<2>(j, &v.x, c); }
  static Json Dump(const glm::vec2& v) { return Json::array({FloatJson(v.x), FloatJson(v.y)}); }
};
template <>
struct FieldTraits<glm::vec3> {
  static void Load(const Json& j, glm::vec3& v, LoadContext& c) { LoadFloats<3>(j, &v.x, c); }
  static Json Dump(const glm::vec3& v) { return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)}); }
};
template <>
struct FieldTraits<glm::vec4> {
  static void Load(const Json& j, glm::vec4& v, LoadContext& c) { LoadFloats<4>(j, &v.x, c); }
  static Json Dump(const glm::vec4& v) {
    return Json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z), FloatJson(v.w)});
  }
};
// Rotations are written in scenes as three Euler angles in degrees, or as a quaternion [x, y, z, w].
template <>
struct FieldTraits<glm::quat> {
  static void Load(const Json& j, glm::quat& q, LoadContext& c) {
    // The length picks the form: three numbers are Euler degrees, and everything else goes to
    // LoadFloats<4>, which rejects any other shape.
    if (j.is_array() && j.size() == 3) {
      float e[3];
      LoadFloats<3>(j, e, c);
      q = Math::Euler(e[0], e[1], e[2]);
    } else {
      float v[4];
      LoadFloats<4>(j, v, c);
      // glm::quat takes w first while the scene writes it last, hence v[3] in front. [0, 0, 0, 2]
      // becomes w = 2 and is scaled to w = 1.
      q = glm::normalize(glm::quat(v[3], v[0], v[1], v[2]));
    }
  }
  static Json Dump(const glm::quat& q) {
    return Json::array({FloatJson(q.x), FloatJson(q.y), FloatJson(q.z), FloatJson(q.w)});
  }
};

template <class E>
  requires std::is_enum_v<E>
struct FieldTraits<E> {
  static void Load(const Json& j, E& v, LoadContext& c) {
    const auto& names = EnumNames<E>::names;
    if (j.is_number_integer()) {
      v = E(j.get<int>());
      return;
    }
    if (j.is_string()) {
      // A name's position is the enumerator's value, so names must follow the enum from 0 without
      // gaps: the third name gives E(2).
      for (size_t i = 0; i < names.size(); ++i)
        if (j.get<std::string>() == names[i]) {
          v = E(int(i));
          return;
        }
      c.Fail("unknown value \"" + j.get<std::string>() + "\"");
    }
    c.Fail("expected an enum value");
  }
  static Json Dump(E v) {
    const auto& names = EnumNames<E>::names;
    // A negative value turns into a huge size_t, so it fails the bound and is written as a number,
    // like a value past the last name.
    size_t i = size_t(int(v));
    if (i < names.size()) return names[i];
    return int(v);
  }
};

// Turns the object a path led to into what the field holds: the object itself, its transform, or
// its T component, whose absence is an error.
template <class T>
inline T* ResolveRef(Object* o, LoadContext& c) {
  if constexpr (std::is_same_v<T, Object>) {
    return o;
  } else if constexpr (std::is_same_v<T, Transform>) {
    return &o->transform();
  } else {
    T* b = o->GetComponent<T>();
    if (!b) c.Fail("object \"" + o->Path() + "\" has no behaviour of the referenced type");
    return b;
  }
}

template <class T>
struct FieldTraits<Ref<T>> {
  static void Load(const Json& j, Ref<T>& v, LoadContext& c) {
    if (j.is_null()) {
      v = nullptr;
      return;
    }
    if (!j.is_string()) c.Fail("expected an object path or null");
    std::string path = j.get<std::string>();
    LoadContext* ctx = &c;  // outlives the fixups: they run before loading returns
    // The lookup waits in a fixup, so v must stay at this address until then. By that time the
    // context may stand at another field, so the current place is copied now and put back first;
    // otherwise the lookup and its errors would work from the wrong place.
    c.Later([&v, path, ctx, file = c.file, obj = c.objectPath, fld = c.field, root = c.root, within = c.within] {
      ctx->file = file;
      ctx->objectPath = obj;
      ctx->field = fld;
      ctx->root = root;
      ctx->within = within;
      v = ResolveRef<T>(ctx->FindObject(path), *ctx);
    });
  }
  static Json Dump(const Ref<T>& v) {
    T* p = v.Get();
    if (!p) return nullptr;
    // Only the owner's path is written; Load finds the component again through the type T.
    return OwnerOf(p)->Path();
  }
};

template <class T>
struct FieldTraits<Prefab<T>> {
  static void Load(const Json& j, Prefab<T>& v, LoadContext& c) {
    if (j.is_null()) {
      v.tmpl = nullptr;
      return;
    }
    if (!j.is_string()) c.Fail("expected a template name or null");
    v.tmpl = c.FindTemplate(j.get<std::string>());
  }
  static Json Dump(const Prefab<T>& v) { return v.tmpl ? Json("@" + v.tmpl->name) : Json(nullptr); }
};

template <class T>
struct FieldTraits<std::vector<T>> {
  static void Load(const Json& j, std::vector<T>& v, LoadContext& c) {
    if (!j.is_array()) c.Fail("expected an array");
    v.clear();
    // Sized once before any element loads, because the fixup of a Ref element keeps its address
    // and later growth would move it. Clearing first gives the elements default values instead of
    // old ones.
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) FieldTraits<T>::Load(j[i], v[i], c);
  }
  static Json Dump(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(FieldTraits<T>::Dump(e));
    return a;
  }
};

// Plain records list their fields with a Fields(visitor) member template.
template <class R>
concept Record = requires(R& r) { r.Fields([](const char*, auto&) {}); };

template <Record R>
struct FieldTraits<R> {
  static void Load(const Json& j, R& r, LoadContext& c) {
    if (!j.is_object()) c.Fail("expected an object");
    r.Fields([&](const char* name, auto& f) {
      auto it = j.find(name);
      // An absent key leaves the field as it was, so defaults set in the record survive.
      if (it != j.end()) FieldTraits<std::decay_t<decltype(f)>>::Load(*it, f, c);
    });
  }
  static Json Dump(const R& r) {
    Json o = Json::object();
    // Fields is called on a non-const record because Load writes through it; this visitor only
    // reads, so the cast leaves r unchanged.
    const_cast<R&>(r).Fields([&](const char* name, auto& f) { o[name] = FieldTraits<std::decay_t<decltype(f)>>::Dump(f); });
    return o;
  }
};

template <class R>
struct FieldTraits<std::shared_ptr<R>> {
  static void Load(const Json& j, std::shared_ptr<R>& p, LoadContext& c) {
    if (j.is_null()) {
      p.reset();
      return;
    }
    // A fresh record, so other holders of the old pointer keep the old values.
    p = std::make_shared<R>();
    FieldTraits<R>::Load(j, *p, c);
  }
  static Json Dump(const std::shared_ptr<R>& p) { return p ? FieldTraits<R>::Dump(*p) : Json(nullptr); }
};

}  // namespace orbit
