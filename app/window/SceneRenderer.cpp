// Presents a world with the GL backend: shapes become instances, canvases go to the interface renderer.
#include "app/window/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/Animator.h"
#include "platform/Camera.h"
#include "platform/Model.h"
#include "platform/ParticleSystem.h"
#include "platform/Shape.h"
#include "platform/Ui.h"
#include "platform/World.h"

namespace orbit {

namespace {

// Turns a world's objects into draw lists and draws them, first the 3D scene and then the
// interface over it. Collect empties the lists, sets up the camera and its view planes, and has
// Walk descend the object tree to gather shapes, models and particles; canvases are gathered
// separately. DrawScene and DrawInterface then work from what Collect stored, including pointers
// to the camera and canvases, so Collect has to run first and the world must not lose those
// objects in between. Character poses and wrapped texts are cached across frames and dropped once
// they have gone unused for a while.
glm::mat4 LocalMatrix(const Transform& t) {
  glm::mat4 m = glm::translate(glm::mat4(1), t.localPosition()) * glm::mat4_cast(t.localRotation());
  return glm::scale(m, t.localScale());
}

gl::FillMethod ToGl(FillMethod f) {
  switch (f) {
    case FillMethod::horizontal: return gl::FillMethod::horizontal;
    case FillMethod::radial360: return gl::FillMethod::radial;
    case FillMethod::none: break;
  }
  return gl::FillMethod::none;
}

// Column 0 left/upper, 1 centre/middle, 2 right/lower.
int Column(TextAlignment a) { return int(a) % 3; }
// Relies on the nine alignments being numbered row by row: 5 gives row 1 and column 2, middle
// right.
int Row(TextAlignment a) { return int(a) / 3; }

}  // namespace

SceneRenderer::SceneRenderer(gl::Renderer& renderer, gl::UiRenderer& ui) : renderer_(renderer), ui_(ui), models_(renderer) {
  // A shape's size is its full extent; the built-ins are not all unit-sized (the capsule is half as wide as tall).
  for (int i = 0; i < 5; ++i) {
    meshScale_[i] = meshExtent_[i] = glm::vec3(1);
    if (const gl::MeshData* mesh = renderer_.Mesh(gl::MeshId(i))) {
      const glm::vec3 extent = mesh->boundsMax - mesh->boundsMin;
      meshExtent_[i] = extent;
      // An extent of 0.5 gives a factor of 2, so the mesh becomes one unit wide before a shape's
      // size applies; a flat axis keeps 1 rather than dividing by zero.
      for (int a = 0; a < 3; ++a) meshScale_[i][a] = extent[a] > 1e-6f ? 1.0f / extent[a] : 1.0f;
    }
  }
  // Floors face the light squarely under a high camera; these values keep them from washing out.
  renderer_.environment.lightColor = {0.8f, 0.76f, 0.7f};
  renderer_.environment.skyAmbient = {0.36f, 0.39f, 0.5f};
  renderer_.environment.groundAmbient = {0.16f, 0.14f, 0.19f};
  instances_.reserve(1024);
  bones_.reserve(4096);
  screenCanvases_.reserve(16);
  worldCanvases_.reserve(64);
  tagBlocked_.reserve(16);
}

gl::Camera SceneRenderer::CameraOf(const Camera& camera, float aspect) {
  gl::Camera c;
  c.position = camera.transform().position();
  c.rotation = camera.transform().rotation();
  c.fovYDegrees = camera.VerticalFov(aspect);
  c.nearPlane = camera.nearClip;
  c.farPlane = camera.farClip;
  return c;
}

void SceneRenderer::Collect(World& world, glm::ivec2 viewport) {
  instances_.clear();
  billboards_.clear();
  bones_.clear();
  culled_ = 0;
  skinned_ = 0;
  screenCanvases_.clear();
  worldCanvases_.clear();
  ++frame_;
  const float now = float(world.time().unscaledTime);
  // Limited to 0.1 s so that a long pause does not make characters jump; a clock that went back
  // gives 0.
  frameDelta_ = std::clamp(now - time_, 0.0f, 0.1f);
  time_ = now;
  models_.SetDirectory(modelDir_.empty() ? world.options().assetDir + "/models" : modelDir_);
  Camera* cam = Camera::Main(world);
  hasCamera_ = cam != nullptr;
  sceneCamera_ = cam;
  const float aspect = viewport.y > 0 ? float(viewport.x) / float(viewport.y) : 1.0f;
  camera_ = cam ? CameraOf(*cam, aspect) : gl::Camera{};
  // Rows of the clip transform give the view volume's planes (Gribb and Hartmann).
  const glm::mat4 clip = glm::transpose(gl::Renderer::ProjectionMatrix(camera_, aspect) * gl::Renderer::ViewMatrix(camera_));
  for (int i = 0; i < 3; ++i) {
    // A point is inside when -w <= x <= w, so for i = 0 the sums w + x and w - x are the left and
    // right planes; y and z follow the same way.
    frustum_[2 * i] = clip[3] + clip[i];
    frustum_[2 * i + 1] = clip[3] - clip[i];
  }
  // With unit normals the plane equation gives a distance in world units, which the culling
  // compares with a radius.
  for (glm::vec4& p : frustum_) p /= std::max(glm::length(glm::vec3(p)), 1e-12f);

  for (Object* root : world.roots()) Walk(*root, glm::mat4(1), nullptr);
  // Characters no longer drawn let go of their state after a while.
  if (frame_ % 600 == 0)
    for (auto it = characters_.begin(); it != characters_.end();)
      it = frame_ - it->second.usedFrame > 600 ? characters_.erase(it) : std::next(it);

  // The order touches are routed in: by sortingOrder, ties in behaviour order.
  const auto& all = world.allBehaviours();
  const glm::vec3 forward = camera_.rotation * glm::vec3(0, 0, 1);
  for (size_t i = 0; i < all.size(); ++i) {
    Behaviour* b = all[i];
    if (!b || typeid(*b) != typeid(Canvas)) continue;
    auto* c = static_cast<Canvas*>(b);
    if (!c->isActiveAndEnabled()) continue;
    if (!c->worldSpace()) {
      screenCanvases_.push_back({c, c->sortingOrder, i, 0, {}, 1});
      continue;
    }
    const glm::vec3 p = c->transform().position();
    // Depth along the view axis, not the straight distance, to match the near and far planes; it
    // also sorts the tags.
    const float depth = glm::dot(p - camera_.position, forward);
    if (!hasCamera_ || depth <= camera_.nearPlane || depth >= camera_.farPlane) continue;
    worldCanvases_.push_back({c, c->sortingOrder, i, depth, p, std::abs(c->transform().lossyScale().x)});
  }
  std::stable_sort(screenCanvases_.begin(), screenCanvases_.end(),
                   [](const CanvasEntry& a, const CanvasEntry& b) { return a.order < b.order; });
  // Far first, so nearer tags cover farther ones.
  std::stable_sort(worldCanvases_.begin(), worldCanvases_.end(),
                   [](const CanvasEntry& a, const CanvasEntry& b) { return a.depth > b.depth; });
}

// An inactive object hides its whole subtree, since the return comes before the children. The
// parent matrix is already accumulated from the root, so m places this object in the world.
void SceneRenderer::Walk(Object& o, const glm::mat4& parent, const Animator* animator) {
  if (!o.activeSelf()) return;
  const glm::mat4 m = parent * LocalMatrix(o.transform());
  // A pass of its own, so a Model finds the Animator on its object whichever is listed first. An
  // enabled Animator here replaces the inherited one for this object and its children; siblings
  // keep theirs because the pointer is passed by value.
  for (const auto& owned : o.behaviours())
    if (typeid(*owned) == typeid(Animator) && owned->enabled()) animator = static_cast<const Animator*>(owned.get());
  for (const auto& owned : o.behaviours()) {
    Behaviour* b = owned.get();
    const std::type_info& type = typeid(*b);
    // Leaves the object and skips its children, even when the Canvas is disabled.
    if (type == typeid(Canvas)) return;  // widgets below are the interface's
    if (type == typeid(Model) && b->enabled()) {
      AddModel(*static_cast<const Model*>(b), m, animator);
      continue;
    }
    if (type == typeid(ParticleSystem) && b->enabled()) {
      const auto* ps = static_cast<const ParticleSystem*>(b);
      const Particle* parts = ps->particles();
      for (int i = 0; i < ps->particleCount(); ++i)  // already in world space
        billboards_.push_back({parts[i].position, ps->SizeAt(parts[i]), ps->ColorAt(parts[i])});
      continue;
    }
    if (type != typeid(Shape) || !b->enabled()) continue;
    const auto* s = static_cast<const Shape*>(b);
    const int mesh = std::clamp(int(s->mesh), 0, 4);
    gl::Instance inst;
    inst.mesh = gl::MeshId(mesh);
    inst.model = glm::scale(glm::translate(m, s->offset), s->size * meshScale_[mesh]);
    // A sphere around the mesh's box (wider for a caster, whose blob spreads round its footprint).
    const glm::vec3 e = meshExtent_[mesh] * 0.5f;
    // Adding the three scaled half-extents gives at least the half diagonal, so the sphere may be
    // larger than the box needs but not smaller: a unit cube gets 1.5 where 0.87 would do.
    float radius = glm::length(glm::vec3(inst.model[0])) * e.x + glm::length(glm::vec3(inst.model[1])) * e.y +
                   glm::length(glm::vec3(inst.model[2])) * e.z;
    if (s->shadow) radius *= 1.5f;
    const glm::vec3 centre(inst.model[3]);
    bool outside = false;
    for (const glm::vec4& p : frustum_) outside = outside || glm::dot(glm::vec3(p), centre) + p.w < -radius;
    if (outside) {
      ++culled_;
      continue;
    }
    inst.color = s->color;
    inst.castShadow = s->shadow;
    inst.emissive = s->emissive ? 1.0f : 0.0f;
    instances_.push_back(inst);
  }
  for (Transform* c : o.transform().children()) Walk(c->gameObject(), m, animator);
}

// The same sphere test as for shapes in Walk, but centred on the middle of the bounds, since a
// model's origin may lie elsewhere. Besides answering, it adds a rejected model to culled_, so
// call it once per model.
bool SceneRenderer::Culled(const glm::mat4& model, glm::vec3 boundsMin, glm::vec3 boundsMax, bool shadow) {
  const glm::vec3 e = (boundsMax - boundsMin) * 0.5f;
  float radius = glm::length(glm::vec3(model[0])) * e.x + glm::length(glm::vec3(model[1])) * e.y +
                 glm::length(glm::vec3(model[2])) * e.z;
  if (shadow) radius *= 1.5f;
  const glm::vec3 centre(model * glm::vec4((boundsMin + boundsMax) * 0.5f, 1.0f));
  for (const glm::vec4& p : frustum_)
    if (glm::dot(glm::vec3(p), centre) + p.w < -radius) {
      ++culled_;
      return true;
    }
  return false;
}

void SceneRenderer::AddModel(const Model& model, const glm::mat4& m, const Animator* animator) {
  gl::ModelLibrary::Entry& entry = models_.Get(model.model);
  const glm::vec3 extent = entry.boundsMax - entry.boundsMin;
  glm::vec3 fit(1.0f);
  // Each axis is fitted by itself: a size of 2 over an extent of 4 gives 0.5, while a size of zero
  // or less leaves that axis at its loaded scale.
  for (int a = 0; a < 3; ++a)
    if (model.size[a] > 0 && extent[a] > 1e-6f) fit[a] = model.size[a] / extent[a];
  gl::Instance inst;
  inst.model = glm::scale(glm::translate(m, model.offset), fit);
  // Returns before the character state is touched, so a character out of view neither animates nor
  // renews usedFrame; after more than 600 such frames the purge in Collect drops its state and it
  // starts afresh.
  if (Culled(inst.model, entry.boundsMin, entry.boundsMax, model.shadow)) return;
  inst.color = model.color;
  inst.castShadow = model.shadow;
  if (!entry.ok) {
    // A broken model shows where it should be, in a colour nobody would choose.
    inst.mesh = gl::BuiltinMesh::box;
    const glm::vec3 size = glm::max(glm::vec3(model.size.x > 0 ? model.size.x : 0.8f, model.size.y > 0 ? model.size.y : 0.8f,
                                              model.size.z > 0 ? model.size.z : 0.8f), glm::vec3(0.05f));
    // Raised by half its height so the box stands on the offset point: at 0.8 tall its centre is
    // 0.4 up.
    inst.model = glm::scale(glm::translate(m, model.offset + glm::vec3(0, size.y * 0.5f, 0)), size);
    inst.color = glm::vec4(1.0f, 0.2f, 0.7f, 1.0f);
    instances_.push_back(inst);
    return;
  }
  if (entry.skinned && entry.data) {
    CharacterState& state = characters_[&model];
    state.usedFrame = frame_;
    using gl::CharacterClip;
    const bool sleep = animator && animator->GetBool("sleep"), work = animator && animator->GetBool("work"),
               bored = animator && animator->GetBool("bored"), carry = animator && animator->GetBool("carry");
    const float speed = animator ? animator->GetFloat("Speed") : 0.0f;
    const bool moving = speed > 0.1f;
    // The first match wins: sleep over work, work over movement. Carrying uses one clip whether
    // walking or standing, and without an animator all flags are false, which gives idle.
    CharacterClip target = sleep ? CharacterClip::sleep
                           : work ? CharacterClip::work
                           : moving ? (carry ? CharacterClip::carry : CharacterClip::walk)
                           : carry ? CharacterClip::carry
                           : bored ? CharacterClip::bored
                                   : CharacterClip::idle;
    // At 60 frames a second this closes about a sixth of the gap each frame, and the cap stops it
    // overshooting.
    const float ease = std::min(1.0f, frameDelta_ * 10.0f);
    // Steps keep pace with the walker; a carrier standing still holds its load at the stride's rest.
    const float stride = moving ? std::clamp(speed / 3.0f, 0.7f, 1.6f) : 0.0f;
    for (int c = 0; c < gl::kCharacterClips; ++c) {
      // The targets sum to 1, so weights that sum to 1 keep doing so throughout the blend.
      state.weights[c] += ((int(target) == c ? 1.0f : 0.0f) - state.weights[c]) * ease;
      const bool paced = c == int(CharacterClip::walk) || c == int(CharacterClip::carry);
      // Speed 3 plays the paced clips at their own rate; speed 6 is capped at 1.6, and standing
      // still freezes their clocks. Other clips run in real time, even at weight 0.
      state.times[c] += frameDelta_ * (paced ? stride : 1.0f);
    }
    // Read before Pose is given bones_, so it marks where this character's bones begin.
    inst.boneBase = float(bones_.size());
    // The name lookup is done when the entry changes instead of every frame; -1 stands for no bone
    // to turn.
    if (state.posed != &entry) {
      state.posed = &entry;
      state.boneNode = model.bone.empty() ? -1 : entry.data->FindNode(model.bone);
    }
    gl::ModelLibrary::Pose(entry, std::span<const float, gl::kCharacterClips>(state.weights),
                           std::span<const float, gl::kCharacterClips>(state.times), bones_, state.boneNode,
                           model.boneTurn());
    ++skinned_;
  }
  // Both parts share one transform. The opaque one is pushed first because the glass branch then
  // alters inst, and the pushed copy has to stay opaque.
  if (entry.opaque != gl::kNoMesh) {
    inst.mesh = entry.opaque;
    instances_.push_back(inst);
  }
  if (entry.glass != gl::kNoMesh) {
    inst.mesh = entry.glass;
    inst.transparent = true;
    inst.castShadow = inst.castShadow && entry.opaque == gl::kNoMesh;  // one blob for the whole model
    instances_.push_back(inst);
  }
}

void SceneRenderer::DrawScene(glm::ivec2 viewport, float timeSeconds) {
  renderer_.Render(camera_, instances_, viewport, timeSeconds, billboards_, bones_);
}

void SceneRenderer::Render(World& world, glm::ivec2 viewport, float pixelScale, const SceneOverlay& overlay) {
  Collect(world, viewport);
  DrawScene(viewport, time_);
  DrawInterface(viewport, pixelScale, overlay);
}

void SceneRenderer::DrawInterface(glm::ivec2 viewport, float pixelScale, const SceneOverlay& overlay) {
  const glm::vec2 screen(viewport);
  ui_.Begin(viewport, 1.0f);
  stats_.worldCanvases = 0;
  if (hasCamera_ && sceneCamera_ && !worldCanvases_.empty()) {
    // Tags are kept whole inside the safe view and off the HUD, as near their anchors as they can be.
    // The screen canvases were gathered with the world's, so the blocked rectangles come from them.
    const Rect safe = Ui::SafeArea(sceneCamera_->world(), screen);
    tagBlocked_.clear();
    for (const CanvasEntry& e : screenCanvases_) Ui::AddTagBlocks(*e.canvas, screen, &tagBlocked_);
    for (const CanvasEntry& e : worldCanvases_) {
      Rect r;
      float scale = 1;
      if (!Ui::WorldCanvasOnScreen(*e.canvas, *sceneCamera_, screen, &r, &scale)) continue;
      r = Ui::KeepClear(r, safe, tagBlocked_);
      DrawCanvas(*e.canvas, r.position, scale, e.canvas->referenceResolution);
      ++stats_.worldCanvases;
    }
  }
  // Drawn after the tags, so the HUD covers them, and the overlay goes on top of both.
  for (const CanvasEntry& e : screenCanvases_)
    DrawCanvas(*e.canvas, glm::vec2(0), e.canvas->ScaleFor(screen), e.canvas->SizeFor(screen));
  DrawOverlay(pixelScale, overlay);
  ui_.End();

  // Wrapped texts no longer shown go after a while, so the cache does not grow with churn.
  if (frame_ % 600 == 0)
    for (auto it = wraps_.begin(); it != wraps_.end();)
      it = frame_ - it->second.usedFrame > 600 ? wraps_.erase(it) : std::next(it);

  const gl::Stats& s = renderer_.LastStats();
  stats_.drawCalls = s.drawCalls + ui_.LastStats().drawCalls;
  stats_.instances = s.instances;
  stats_.triangles = s.triangles;
  stats_.uiQuads = ui_.LastStats().quads;
  stats_.culled = culled_;
  stats_.skinned = skinned_;
}

void SceneRenderer::DrawCanvas(Canvas& canvas, glm::vec2 origin, float scale, glm::vec2 canvasSize) {
  Ui::Visit(canvas, canvasSize, [&](Object& o, const Rect& r) {
    // Visit reports rectangles in canvas units; scale and origin take them to pixels.
    const glm::vec2 topLeft = origin + r.position * scale;
    const glm::vec2 size = r.size * scale;
    for (const auto& owned : o.behaviours()) {
      Behaviour* b = owned.get();
      if (!b->enabled()) continue;
      const std::type_info& type = typeid(*b);
      if (type == typeid(UiImage)) {
        const auto* img = static_cast<const UiImage*>(b);
        gl::UiImage g;
        g.position = topLeft;
        g.size = size;
        g.sprite = img->sprite.empty() ? gl::kNoSprite : ui_.FindSprite(img->sprite);
        g.color = img->color.ToVec4();
        g.cornerRadius = img->cornerRadius * scale;
        g.fillMethod = ToGl(img->fillMethod);
        g.fillAmount = img->fillAmount();
        // ToGl knows a single radial method, so a counter-clockwise fill is drawn as a mirrored
        // one.
        g.flipX = img->fillMethod == FillMethod::radial360 && !img->fillClockwise;
        // A rounded bar cut at a small fill leaves a sliver; it grows as a whole pill from its round end instead.
        const float round = std::min(g.cornerRadius * 2.0f, size.x);
        if (g.fillMethod == gl::FillMethod::horizontal && g.sprite == gl::kNoSprite && round > 0 && g.fillAmount > 0 &&
            g.fillAmount < 1) {
          // With a bar 200 wide and a corner radius of 10, a fill of 0.5 gives 100, while 0.05
          // would give 10 and is held at 20, the width of a full pill.
          g.size.x = std::max(size.x * g.fillAmount, round);
          g.fillMethod = gl::FillMethod::none;
        }
        ui_.DrawImage(g);
      } else if (type == typeid(UiText)) {
        DrawText(*static_cast<const UiText*>(b), topLeft, size, scale);
      }
    }
  });
}

const gl::FittedText& SceneRenderer::Fitted(const UiText& text, float size, glm::vec2 box) {
  const gl::FontStyle style = text.bold ? gl::FontStyle::bold : gl::FontStyle::regular;
  WrapEntry& e = wraps_[&text];
  e.usedFrame = frame_;
  // Fitting is redone only when something that affects the layout has changed. Otherwise the
  // stored result is returned by reference; the purge in DrawInterface runs after the drawing, so
  // it does not drop an entry in use.
  if (e.source != text.text || e.size != size || e.box != box || e.bold != text.bold) {
    e.source = text.text;
    e.size = size;
    e.box = box;
    e.bold = text.bold;
    e.fitted = ui_.FitText(text.text, size, box, style);
  }
  return e.fitted;
}

void SceneRenderer::DrawText(const UiText& text, glm::vec2 topLeft, glm::vec2 size, float scale) {
  if (text.text.empty()) return;
  float px = text.fontSize * scale;
  if (px < 1.0f) return;
  const gl::FontStyle style = text.bold ? gl::FontStyle::bold : gl::FontStyle::regular;
  std::string_view shown = text.text;
  // Too big for its rectangle: break at spaces, then shrink, as a label box would. A rectangle without height
  // only wraps.
  if (size.x > 0 && (ui_.MeasureText(shown, px, style) > size.x + 1.0f ||
                     (size.y > 0 && ui_.LineHeight(px, style) * float(1 + std::count(shown.begin(), shown.end(), '\n')) > size.y + 1.0f))) {
    // A height of 1e9 stands for no limit, so only the width constrains the fit.
    const gl::FittedText& f = Fitted(text, px, glm::vec2(size.x, size.y > 0 ? size.y : 1e9f));
    // From here on shown views the cached text and px is the fitted size, so the line count and
    // height have to be worked out after this.
    shown = f.text;
    px = f.size;
  }
  const int lines = 1 + int(std::count(shown.begin(), shown.end(), '\n'));
  const float height = float(lines) * ui_.LineHeight(px, style);
  glm::vec2 at = topLeft;
  gl::TextAlign align = gl::TextAlign::left;
  switch (Column(text.alignment)) {
    case 1: at.x += size.x * 0.5f; align = gl::TextAlign::center; break;
    case 2: at.x += size.x; align = gl::TextAlign::right; break;
    default: break;
  }
  switch (Row(text.alignment)) {
    // The block may be taller than the rectangle: with size.y 0 and a 30-pixel block, at.y moves
    // up 15 and the text stays centred on the line.
    case 1: at.y += (size.y - height) * 0.5f; break;
    case 2: at.y += size.y - height; break;
    default: break;
  }
  ui_.DrawText(shown, at, px, text.color.ToVec4(), align, style);
}

void SceneRenderer::DrawOverlay(float pixelScale, const SceneOverlay& overlay) {
  if (overlay.joystickActive && overlay.joystickRadius > 0) {
    const float r = overlay.joystickRadius * pixelScale;
    const glm::vec2 base = overlay.joystickBase * pixelScale;
    const glm::vec2 knob = overlay.joystickKnob * pixelScale;
    auto sprite = [&](const char* name, glm::vec2 centre, float radius, glm::vec4 color) {
      gl::UiImage g;
      g.position = centre - glm::vec2(radius);
      g.size = glm::vec2(radius * 2);
      g.sprite = ui_.FindSprite(name);
      g.color = color;
      ui_.DrawImage(g);
    };
    // Back to front: base disc and rim, knob shadow, knob and its rim. The shadow is wider than
    // the knob, 0.55 against 0.42 of the radius, and sits a little lower, so it shows around the
    // edge.
    sprite("circle", base, r, {0.04f, 0.06f, 0.16f, 0.35f});
    sprite("ring", base, r, {1, 1, 1, 0.7f});
    sprite("softCircle", knob + glm::vec2(0, r * 0.06f), r * 0.55f, {0, 0, 0, 0.35f});
    sprite("circle", knob, r * 0.42f, {0.96f, 0.97f, 1.0f, 0.92f});
    sprite("ring", knob, r * 0.42f, {0.35f, 0.8f, 1.0f, 0.9f});
  }
  if (!overlay.statsText.empty()) {
    const float px = 15.0f * pixelScale;
    const float pad = 6.0f * pixelScale;
    const glm::vec2 at(8.0f * pixelScale);
    int lines = 1 + int(std::count(overlay.statsText.begin(), overlay.statsText.end(), '\n'));
    // Twice the padding, once for each side, since the text starts pad inside the panel.
    const glm::vec2 box(ui_.MeasureText(overlay.statsText, px) + pad * 2, float(lines) * ui_.LineHeight(px) + pad * 2);
    ui_.DrawRect(at, box, {0, 0, 0, 0.6f}, 4.0f * pixelScale);
    ui_.DrawText(overlay.statsText, at + glm::vec2(pad), px, {0.6f, 1.0f, 0.7f, 1});
  }
}

}  // namespace orbit
