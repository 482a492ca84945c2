// Presents a world with the GL backend: shapes become instances, canvases go to the interface renderer.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/backends/gl/ModelLibrary.h"
#include "platform/backends/gl/Renderer.h"
#include "platform/backends/gl/UiRenderer.h"
#include "platform/UiRect.h"

namespace orbit {

class World;
class Canvas;
class Camera;
class Object;
class UiText;
class Animator;
class Model;

// Drawn over the scene and the interface, in window units (the units input events use).
struct SceneOverlay {
  bool joystickActive = false;
  glm::vec2 joystickBase{0, 0};
  glm::vec2 joystickKnob{0, 0};
  float joystickRadius = 0;
  std::string_view statsText;  ///< Empty: no frame-rate readout.
};

struct SceneFrameStats {
  int drawCalls = 0;       ///< Scene and interface together.
  int instances = 0;
  int64_t triangles = 0;
  int uiQuads = 0;
  int worldCanvases = 0;   ///< Drawn this frame (in front of the camera).
  int culled = 0;          ///< Shapes left out as outside the view.
  int skinned = 0;         ///< Posed character models drawn.
};

// Knows nothing of the game: it reads Shape, Camera, Canvas and the widgets, and nothing else. Both renderers must
// be initialised and outlive it; it does not own them.
class SceneRenderer {
public:
  SceneRenderer(gl::Renderer& renderer, gl::UiRenderer& ui);

  // Draws one frame into the bound framebuffer of `viewport` pixels; `pixelScale` is pixels per window unit.
  void Render(World& world, glm::ivec2 viewport, float pixelScale, const SceneOverlay& overlay = {});

  // The parts of Render, for benchmarks and tests. Shapes wholly outside the view of a `viewport`-sized picture
  // are left out.
  void Collect(World& world, glm::ivec2 viewport);
  void DrawScene(glm::ivec2 viewport, float timeSeconds);
  void DrawInterface(glm::ivec2 viewport, float pixelScale, const SceneOverlay& overlay);

  const std::vector<gl::Instance>& instances() const { return instances_; }
  const std::vector<gl::Billboard>& billboards() const { return billboards_; }
  const std::vector<glm::mat4>& bones() const { return bones_; }
  gl::ModelLibrary& models() { return models_; }
  // Models come from the world's asset folder unless a folder is given here (tests).
  void SetModelDirectory(std::string dir) { modelDir_ = std::move(dir); }
  const gl::Camera& camera() const { return camera_; }
  bool hasCamera() const { return hasCamera_; }
  const SceneFrameStats& stats() const { return stats_; }

  // The renderer's camera for a scene camera, looking as its transform does, for a picture of this width ÷ height.
  static gl::Camera CameraOf(const Camera& camera, float aspect);

private:
  struct CanvasEntry {
    Canvas* canvas;
    int order;
    size_t index;   ///< Order of discovery: ties in sortingOrder draw in scene order.
    float depth;    ///< World canvases: distance along the view direction.
    glm::vec3 position;
    float scale;    ///< World canvases: the object's own scale.
  };
  struct WrapEntry {
    std::string source;
    float size = 0;
    glm::vec2 box{0};
    bool bold = false;
    gl::FittedText fitted;
    int64_t usedFrame = 0;
  };

  // Per character model: how much of each clip shows, easing between them, and where each clip is.
  struct CharacterState {
    float weights[gl::kCharacterClips] = {1, 0, 0, 0, 0, 0};
    float times[gl::kCharacterClips] = {};
    int64_t usedFrame = 0;
    int boneNode = -1;  ///< The node its Model's bone names in `posed`; -1: none.
    const void* posed = nullptr;  ///< The model entry boneNode was looked up in (a freed Model's address may come back).
  };

  void Walk(Object& o, const glm::mat4& parent, const Animator* animator);
  void AddModel(const Model& model, const glm::mat4& m, const Animator* animator);
  bool Culled(const glm::mat4& model, glm::vec3 boundsMin, glm::vec3 boundsMax, bool shadow);
  void DrawCanvas(Canvas& canvas, glm::vec2 origin, float scale, glm::vec2 canvasSize);
  void DrawText(const UiText& text, glm::vec2 topLeft, glm::vec2 size, float scale);
  const gl::FittedText& Fitted(const UiText& text, float size, glm::vec2 box);
  void DrawOverlay(float pixelScale, const SceneOverlay& overlay);

  gl::Renderer& renderer_;
  gl::UiRenderer& ui_;
  glm::vec3 meshScale_[5];  ///< Per ShapeMesh: divides a shape's size into the built-in mesh's scale.
  glm::vec3 meshExtent_[5];  ///< Per ShapeMesh: the built-in mesh's full size.
  glm::vec4 frustum_[6];    ///< Planes of the camera's view volume, normals inward.
  int culled_ = 0;
  std::vector<gl::Instance> instances_;
  std::vector<gl::Billboard> billboards_;  ///< Every live particle of the active effects.
  std::vector<glm::mat4> bones_;           ///< Joint matrices of this frame's character models.
  gl::ModelLibrary models_;
  std::string modelDir_;
  std::unordered_map<const Model*, CharacterState> characters_;
  float frameDelta_ = 0;
  int skinned_ = 0;
  std::vector<CanvasEntry> screenCanvases_, worldCanvases_;
  std::unordered_map<const UiText*, WrapEntry> wraps_;
  int64_t frame_ = 0;
  gl::Camera camera_;
  bool hasCamera_ = false;
  const Camera* sceneCamera_ = nullptr;  // the world's main camera, for placing tags as the model does
  std::vector<Rect> tagBlocked_;         // HUD rectangles world tags keep off, this frame
  float time_ = 0;
  SceneFrameStats stats_;
};

}  // namespace orbit
