// The root of a set of widgets: on the screen with a reference resolution, or floating over its object.
#pragma once
#include "platform/Behaviour.h"
#include "platform/TypeDecl.h"
#include "platform/UiRect.h"

namespace orbit {

enum class CanvasRenderMode { screenSpace, worldSpace };
// How reference pixels map to the screen: expand keeps the whole reference rectangle visible (portrait layouts on a
// landscape window and the other way round), shrink fills the screen with it, matchWidthOrHeight blends the two
// axes' factors in log space by matchWidthOrHeight (0 width, 1 height), shortSide maps the reference's short side onto
// the screen's short side, so a widget has the same share of a phone's width upright as of its height sideways.
enum class CanvasScreenMatch { expand, shrink, matchWidthOrHeight, shortSide };
ORBIT_ENUM_NAMES(CanvasRenderMode, "screenSpace", "worldSpace");
ORBIT_ENUM_NAMES(CanvasScreenMatch, "expand", "shrink", "matchWidthOrHeight", "shortSide");

// Widgets are the objects below the canvas (down to the next canvas); later ones in the hierarchy draw on top.
class Canvas : public Behaviour {
  ORBIT_TYPE(Canvas)
public:
  CanvasRenderMode renderMode = CanvasRenderMode::screenSpace;
  Vec2 referenceResolution{1080, 1920};  ///< Screen space: the layout's design size. World space: the canvas size.
  CanvasScreenMatch screenMatch = CanvasScreenMatch::expand;
  float matchWidthOrHeight = 0.5f;       ///< [Limit: 0..1]
  int sortingOrder = 0;                  ///< Screen canvases with a higher order draw on top and take touches first.
  float worldPixelsPerUnit = 100;        ///< World space: canvas pixels per metre. [Limit: > 0]
  bool faceCamera = true;                ///< World space: turned toward the camera, centred on the object.

  // Screen pixels per canvas pixel for a screen of this many pixels (1 for world canvases).
  float ScaleFor(Vec2 screenSize) const;
  // The canvas rectangle's size in canvas pixels.
  Vec2 SizeFor(Vec2 screenSize) const;
  Vec2 ScreenToCanvas(Vec2 screenPoint, Vec2 screenSize) const { return screenPoint / ScaleFor(screenSize); }
  // The part of a canvas of this size that the screen's safe area covers (the whole canvas in world space or
  // without a Screen).
  Rect SafeRect(Vec2 canvasSize) const;
  bool worldSpace() const { return renderMode == CanvasRenderMode::worldSpace; }
};

}  // namespace orbit
