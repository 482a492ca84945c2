// A template field typed by the behaviour its root carries; the template itself is only named here.
#pragma once

namespace orbit {

struct Template;

template <class T>
struct Prefab {
  const Template* tmpl = nullptr;
  explicit operator bool() const { return tmpl != nullptr; }
};

}  // namespace orbit
