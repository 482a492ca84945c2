// Confetti: pieces laid above the top edge, falling with a sideways sway and a flip that narrows each piece.
#include "ui/Confetti.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/Random.h"
#include "platform/Types.h"
#include "platform/UiImage.h"
#include "platform/UiRect.h"
#include "platform/World.h"

namespace orbit {

void Confetti::Describe(TypeBuilder<Confetti>& t) {
  t.Presentation()
      .Field("count", &Confetti::count)
      .Field("duration", &Confetti::duration)
      .Field("fallSpeed", &Confetti::fallSpeed)
      .Field("pieceSize", &Confetti::pieceSize)
      .Field("colors", &Confetti::colors)
      .Method("Burst", &Confetti::Burst);
}
ORBIT_REGISTER(Confetti);

void Confetti::OnEnable() { Burst(); }

void Confetti::Burst() {
  Random& random = world().presentationRandom();
  const int n = std::clamp(count, 0, 400);
  while (int(pieces_.size()) < n) {
    Object* o = world().CreateObject("Piece" + std::to_string(pieces_.size()), &transform());
    UiRect* r = o->AddComponent<UiRect>();
    r->anchor = {0, 0};
    r->size = pieceSize;
    UiImage* img = o->AddComponent<UiImage>();
    img->raycastTarget = false;
    img->cornerRadius = 3;
    if (!colors.empty()) img->color = colors[pieces_.size() % colors.size()];
    pieces_.push_back({Ref<UiRect>(r)});
  }
  for (size_t i = 0; i < pieces_.size(); ++i) {
    Piece& p = pieces_[i];
    UiRect* r = p.rect.Get();
    if (!r) continue;
    r->gameObject().SetActive(int(i) < n);
    // Spread across the width in anchor units, staggered above the top so they do not arrive as one line.
    r->anchor = {random.Range(0.02f, 0.98f), 0};
    p.at = {0, -random.Range(20.0f, 900.0f)};
    p.velocity = {random.Range(-90.0f, 90.0f), fallSpeed * random.Range(0.7f, 1.3f)};
    p.phase = random.Range(0.0f, 6.283f);
    p.spin = random.Range(4.0f, 11.0f);
    p.sway = random.Range(15.0f, 45.0f);
    r->anchoredPosition = p.at;
  }
  t_ = 0;
  running_ = n > 0;
}

void Confetti::Update() {
  if (!running_) return;
  const float dt = world().time().unscaledDeltaTime;
  t_ += dt;
  const bool over = t_ >= duration;
  for (Piece& p : pieces_) {
    UiRect* r = p.rect.Get();
    if (!r) continue;
    if (over) {
      r->gameObject().SetActive(false);
      continue;
    }
    p.at += p.velocity * dt;
    p.phase += p.spin * dt;
    r->anchoredPosition = {p.at.x + p.sway * std::sin(p.phase * 0.5f), p.at.y};
    // A flat piece turning over shows its edge, then its face again.
    r->size = {pieceSize.x * std::max(0.15f, std::fabs(std::cos(p.phase))), pieceSize.y};
  }
  if (over) running_ = false;
}

int Confetti::falling() const {
  int n = 0;
  for (const Piece& p : pieces_)
    if (const UiRect* r = p.rect.Get(); running_ && r && r->gameObject().activeSelf()) ++n;
  return n;
}

}  // namespace orbit
