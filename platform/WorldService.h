// Engine parts that live beside a world's objects (physics, navigation, audio...), created on first use.
#pragma once

namespace orbit {

class WorldService {
public:
  virtual ~WorldService() = default;
  virtual void SceneLoaded() {}  // the new scene's objects exist but have not woken yet
  virtual void FrameStart() {}   // each frame, once its time has advanced, before anything of the game runs
};

}  // namespace orbit
