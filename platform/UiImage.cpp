// The image widget: its fill is kept within 0..1 however it is set.
#include "platform/UiImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/Canvas.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

namespace {
// The modal images that have been enabled and not destroyed; only a handful per level.
class ModalImages : public WorldService {
public:
  explicit ModalImages(World&) {}
  std::vector<UiImage*> images;
};

// The walk stops at the nearest canvas, so an image under a world-space canvas nested in a screen
// canvas does not count, nor does one with no canvas above it.
bool OnShownScreenCanvas(const UiImage& image) {
  for (const Transform* t = &image.transform(); t; t = t->parent())
    if (const Canvas* c = t->gameObject().GetComponent<Canvas>()) return !c->worldSpace() && c->isActiveAndEnabled();
  return false;
}
}  // namespace

void UiImage::OnEnable() {
  // Images join the list only here, so modal has to be true by the time this runs; listed_ keeps a
  // repeated enable from adding the pointer twice.
  if (!modal || listed_) return;
  world().Service<ModalImages>().images.push_back(this);
  listed_ = true;
}

void UiImage::OnDestroy() {
  if (!listed_) return;
  // The list holds raw pointers, so an image has to leave it before it is gone, or ModalShown
  // would read a dead object.
  if (ModalImages* m = world().FindService<ModalImages>()) std::erase(m->images, this);
  listed_ = false;
}

bool UiImage::ModalShown(World& world) {
  // Disabled images stay listed, so each entry's state is tested again on every call.
  if (const ModalImages* m = world.FindService<ModalImages>())
    for (const UiImage* i : m->images)
      if (i->modal && i->isActiveAndEnabled() && OnShownScreenCanvas(*i)) return true;
  return false;
}

// NaN is tested first because std::clamp would pass it through.
void UiImage::SetFillAmount(float amount) { fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f); }

void UiImage::Describe(TypeBuilder<UiImage>& t) {
  t.Field("sprite", &UiImage::sprite)
      .Field("color", &UiImage::color)
      .Field("fillMethod", &UiImage::fillMethod)
      .Field("fillClockwise", &UiImage::fillClockwise)
      .Custom(
          "fillAmount",
          [](UiImage& i, const Json& j, LoadContext& c) {
            // Loading through the setter applies the clamp to scene values too: 1.5 is stored, and
            // later dumped, as 1.
            float f = 0;
            FieldTraits<float>::Load(j, f, c);
            i.SetFillAmount(f);
          },
          [](const UiImage& i) { return FloatJson(i.fillAmount()); })
      .Field("cornerRadius", &UiImage::cornerRadius)
      .Field("raycastTarget", &UiImage::raycastTarget)
      .Field("modal", &UiImage::modal);
  // Has to follow the Field calls, since a name not yet declared throws.
  t.PresentationFields({"sprite", "color", "fillMethod", "fillClockwise", "cornerRadius"});
}
ORBIT_REGISTER(UiImage);

}  // namespace orbit
