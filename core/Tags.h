// The tags the game's scenes give their objects and its behaviours compare against.
#pragma once
#include <string_view>

// The engine treats a tag as any string; these names mean something only to the game, so they live with it.
namespace orbit::tags {

inline constexpr std::string_view player = "Player";  // the character the player walks
inline constexpr std::string_view helper = "Helper";  // a staff loader that carries packs
inline constexpr std::string_view client = "Client";  // a guest
inline constexpr std::string_view ship = "Ship";      // a guest ship at the dock

}  // namespace orbit::tags
