// The autoplay bot: reads the level's state and plays it through the two joystick axes, as a player would.
#pragma once
#include <array>
#include <string>
#include <vector>

#include "platform/Ref.h"
#include "platform/Types.h"

namespace orbit {

class Behaviour;
class Collider;
class ItemGiver;
class Job;
class ObjectsToCreate;
class PlayerUpgrade;
class Payment;
class Player;
class World;

// It never moves an object or calls a game operation: each physics step it looks at the world (the player,
// piles, places, jobs, pick-up spots and the navigation mesh) and decides where to walk; the axes it writes are
// all it changes. Interaction spots act only on a player standing still, so it walks to the centre of a spot's
// volume, slowing so as not to overshoot, and lets go of the stick there.
class Autoplay {
public:
  enum class Goal { none, collectPile, workJob, fetchO2, buyPlace, buyUpgrade };

  explicit Autoplay(World& world);
  ~Autoplay();
  Autoplay(const Autoplay&) = delete;
  Autoplay& operator=(const Autoplay&) = delete;

  // Decides the axes for the physics step that starts at game time t.
  void Think(double t);
  float horizontal() const { return horizontal_; }
  float vertical() const { return vertical_; }

  // The interface object a player would press now, or empty: a level-up or coming-soon dialog's button once it
  // has been shown for a moment. The session presses it through the hit test a finger uses.
  std::string PendingClick(double t);

  Goal goal() const { return goal_; }
  static const char* GoalName(Goal g);
  // What the bot is after, for logs and tests: "buyPlace Places/Place_Room1".
  std::string Describe() const;

private:
  struct Target {
    Goal goal = Goal::none;
    Ref<Behaviour> what;  // the pile, job, spot or place
    Vec3 spot{0, 0, 0};   // where to stand: the centre of its volume, on the floor
    Ref<Collider> volume;  // the volume the player must stand in
  };

  Player* ThePlayer() const;
  void Gather() const;
  Target Choose(double t) const;
  bool StillWanted() const;
  bool Skipped(const Behaviour* b, double t) const;
  void Skip(const Behaviour* b, double t);
  void Steer(double t, const Target& target);
  bool Plan(Vec3 from, Vec3 to);

  World& world_;
  float horizontal_ = 0, vertical_ = 0;
  // Dialogs it answers: when each was first seen open, and when it last pressed anything.
  double welcomeSeenAt_ = -1, levelUpSeenAt_ = -1, soonSeenAt_ = -1, rateSeenAt_ = -1, badRateSeenAt_ = -1, clickedAt_ = -1e9;
  double travelSeenAt_ = -1;
  Goal goal_ = Goal::none;
  Target current_;

  // Path to the current spot, corners in order; replanned when the goal changes, now and then, and when stuck.
  static constexpr int kMaxCorners = 48;
  std::array<Vec3, kMaxCorners> corners_{};
  int cornerCount_ = 0;
  int nextCorner_ = 0;
  Vec3 plannedTo_{0, 0, 0};
  double plannedAt_ = -1e9;
  Vec3 lastPos_{0, 0, 0};
  double lastProgressAt_ = 0;
  int stuckCount_ = 0;
  double arrivedAt_ = -1;
  double nextLook_ = 0;
  mutable Ref<Player> player_;
  // What it looks at, gathered once a scene (in the world's order, so its choices are the same every run).
  mutable int scenes_ = -1;
  mutable std::vector<Ref<Payment>> piles_;
  mutable std::vector<Ref<Job>> jobs_;
  mutable std::vector<double> jobOpenSince_;  // game time each job was last seen opening, or -1
  mutable std::vector<Ref<ItemGiver>> givers_;
  mutable std::vector<Ref<ObjectsToCreate>> places_;
  mutable std::vector<Ref<PlayerUpgrade>> pads_;
  mutable int padLevel_ = 0;  // the chosen pad's level when chosen: one step per visit
  mutable int wantO2_ = 0;  // packs to fetch, set when the fetch is chosen

  // Targets it cannot reach (walled in, or it keeps getting stuck) are left alone for a while.
  struct Skipped_ {
    Ref<Behaviour> what;
    double until = 0;
  };
  std::array<Skipped_, 8> skipped_{};
};

}  // namespace orbit
