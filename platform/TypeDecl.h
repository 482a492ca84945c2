// What a behaviour header needs from the type registry: ORBIT_TYPE, enum value names and the field-traits names.
// Sources that describe, register or load types include platform/Types.h, which holds the rest (and the JSON library).
#pragma once
#include <array>
#include <nlohmann/json_fwd.hpp>

namespace orbit {

using Json = nlohmann::ordered_json;
class LoadContext;
class SceneError;
template <class B>
class TypeBuilder;

template <class T, class Enable = void>
struct FieldTraits;  // static void Load(const Json&, T&, LoadContext&); static Json Dump(const T&);

// Enums with named values list them through EnumNames; others are stored as integers.
template <class E>
struct EnumNames {
  static constexpr std::array<const char*, 0> names{};
};

}  // namespace orbit

// In the class body: declares the one place where the type lists its fields.
#define ORBIT_TYPE(T) \
public:               \
  static void Describe(::orbit::TypeBuilder<T>& t);

// Use inside namespace orbit, before the enum's fields are declared.
#define ORBIT_ENUM_NAMES(E, ...)                    \
  template <>                                       \
  struct EnumNames<E> {                             \
    static constexpr std::array names{__VA_ARGS__}; \
  }
