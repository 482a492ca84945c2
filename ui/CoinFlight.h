// Coins that rise from a collected money pile and fly into the HUD's coin pill, the coin text taking each as it lands.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

using Vec2 = glm::vec2;
class Camera;
class Canvas;
class UI_Manager;
class UiRect;

// Presentation only: the balance is credited when the pile is collected; the flight decides when the coin text
// shows it, so the coins' randomness comes from the presentation generator and never touches a run.
class CoinFlight : public Behaviour {
  ORBIT_TYPE(CoinFlight)
  std::vector<Ref<UiRect>> coins;  ///< The pooled coin widgets, children of the HUD canvas, inactive at rest.
  Ref<UiRect> target;              ///< Where the coins land: the pill's coin icon.
  float riseTime = 0.35f;          ///< Seconds a coin rises over the pile. [Limit: >= 0]
  float riseHeight = 1.3f;         ///< Metres risen.
  float spread = 0.35f;            ///< Metres a coin drifts sideways while rising, at most.
  float flyTime = 0.5f;            ///< Seconds from the top of the rise into the pill. [Limit: > 0]
  // Seconds between two coins of one pile: more than half the coin text's pulse, so each landing pulses anew.
  float stagger = 0.15f;
  int coinValue = 10;              ///< Coins of the balance one flying coin stands for. [Limit: >= 1]
  int maxCoins = 6;                ///< Most flying coins for one pile. [Limit: >= 1]
  float coinSize = 84;             ///< Canvas pixels, at rest; a coin swells a little in mid-flight.

  // Credits amount to the balance now and flies coins from a world point into the pill; the coin text counts each
  // coin's share in as it lands. False, with nothing credited, when no coin can fly (no camera, the pill hidden,
  // every coin in the air): the caller counts the amount up the plain way then.
  bool Collect(Vec3 from, int amount);
  // Coins in the air or waiting to leave.
  int inFlight() const;

  void Start() override;
  void Update() override;
  void OnDisable() override;

private:
  struct Flight {
    bool busy = false;
    float t = 0;          // seconds since this coin left; negative while it waits its turn
    Vec3 from{0};         // world point it rises from
    Vec3 drift{0};        // sideways drift at the top of the rise
    Vec2 launch{0};       // canvas point at the top of the rise, where the flight to the pill begins
    Vec2 bend{0};         // control point of the arc into the pill, laid at the top of the rise
    float bulge = 0;      // how far the arc bows out, as a share of its length
    bool laid = false;
    int64_t share = 0;    // coins the text shows when it lands
  };
  // A canvas point for a world point on the current screen; false when no camera sees it.
  bool ToCanvas(Vec3 world, Vec2* at) const;
  Vec2 TargetPoint() const;
  void Place(UiRect& coin, Vec2 at, float size);
  void Land(size_t i);

  std::vector<Flight> flights_;  // one per pooled coin, same index
  Ref<UI_Manager> hud_;
  Ref<Canvas> canvas_;
  Ref<Camera> camera_;  // the main camera, found at each collection rather than every frame
};

}  // namespace orbit
