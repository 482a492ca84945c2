// Detour's own objects behind NavMesh and NavCrowd. NavCrowd is built on them, and benchmarks measure it
// against a bare DetourCrowd on the same mesh with the same agents; game code needs none of this.
#pragma once
#include <DetourCrowd.h>

#include "platform/NavCrowd.h"
#include "platform/NavMesh.h"

namespace orbit {

struct NavDetour {
  /// The Detour mesh under a NavMesh. Null when not built.
  static dtNavMesh* Mesh(const NavMesh& mesh) { return mesh.navMesh; }

  /// What a DetourCrowd agent is given for an agent of these (already clamped) parameters. detourSteers
  /// false is NavCrowd's own use: DetourCrowd only plans, as NavCrowd does the avoidance and separation
  /// itself. True lets DetourCrowd steer the agent as a bare crowd would, for comparison.
  static dtCrowdAgentParams AgentParams(const NavAgentParams& p, bool detourSteers);
};

}  // namespace orbit
