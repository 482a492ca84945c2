// Widget rectangles: resolving anchor, pivot and size against the parent rectangle.
#include "platform/UiRect.h"

#include <algorithm>

#include "platform/FontMetrics.h"
#include "platform/Types.h"
#include "platform/UiText.h"

namespace orbit {

Rect UiRect::Resolve(const Rect& parent, Vec2 parentScale, Vec2* scale) const {
  const Vec2 own(transform().localScale().x, transform().localScale().y);
  // k includes this object's own scale and is what children inherit; offsets below use parentScale
  // alone, so scaling an object never shifts its pivot point.
  const Vec2 k = parentScale * own;
  if (scale) *scale = k;
  Rect r;
  if (stretch) {
    // The parent's size already carries the scales above; only this object's own scale is left to apply.
    const Vec2 pivotPoint = parent.position + pivot * parent.size + anchoredPosition * parentScale;
    // With a parent 400 wide at 0, own scale 0.5, pivot 0.5 and no offset, the width is 200 and
    // the left edge 200 - 100 = 100.
    r.size = parent.size * own;
    r.position = pivotPoint - pivot * r.size;
    return r;
  }
  const Vec2 pivotPoint = parent.position + anchor * parent.size + anchoredPosition * parentScale;
  r.size = FittedSize() * k;
  r.position = pivotPoint - pivot * r.size;
  return r;
}

Vec2 UiRect::FittedSize() const {
  // Without a text, or with an empty one, fitPadding is not applied either.
  const UiText* text = fitText.Get();
  if (!text || text->text.empty()) return size;
  const float w = FontMetrics::Default().Width(text->text, text->fontSize, text->bold) + fitPadding;
  // Text only ever widens: with size.x 100 and padding 24, a text 90 wide gives 114, one 60 wide
  // leaves 100.
  return Vec2(std::max(size.x, w), size.y);
}

void UiRect::Describe(TypeBuilder<UiRect>& t) {
  // Covers the whole type, so no PresentationFields list is needed.
  t.Presentation();
  t.Field("anchor", &UiRect::anchor)
      .Field("pivot", &UiRect::pivot)
      .Field("anchoredPosition", &UiRect::anchoredPosition)
      .Field("size", &UiRect::size)
      .Field("stretch", &UiRect::stretch)
      .Field("safeArea", &UiRect::safeArea)
      .Field("fitText", &UiRect::fitText)
      .Field("fitPadding", &UiRect::fitPadding)
      .Field("avoid", &UiRect::avoid)
      .Field("avoidSpacing", &UiRect::avoidSpacing)
      .Field("clearOfTags", &UiRect::clearOfTags);
}
ORBIT_REGISTER(UiRect);

}  // namespace orbit
