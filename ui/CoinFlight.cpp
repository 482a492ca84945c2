// Coins from a collected pile into the HUD's coin pill: a rise over the pile in the world, an arc across the screen.
#include "ui/CoinFlight.h"

#include <algorithm>
#include <cmath>

#include "platform/Camera.h"
#include "platform/Canvas.h"
#include "platform/Screen.h"
#include "platform/Types.h"
#include "platform/Ui.h"
#include "platform/World.h"
#include "ui/UI_Manager.h"

namespace orbit {

// Flies pooled coin widgets from a world point to a HUD target while the credited amount is fed to
// the coin text in shares. Collect does all its checks, credits through the HUD, then fills idle
// slots of flights_, which runs parallel to coins. Update moves each busy slot through waiting,
// rising and arcing on one clock, f.t. Land ends a flight and hands its share to the HUD, whether
// the coin arrived, lost its widget or was cut short by OnDisable.
void CoinFlight::Describe(TypeBuilder<CoinFlight>& t) {
  t.Presentation();
  t.Field("coins", &CoinFlight::coins)
      .Field("target", &CoinFlight::target)
      .Field("riseTime", &CoinFlight::riseTime)
      .Field("riseHeight", &CoinFlight::riseHeight)
      .Field("spread", &CoinFlight::spread)
      .Field("flyTime", &CoinFlight::flyTime)
      .Field("stagger", &CoinFlight::stagger)
      .Field("coinValue", &CoinFlight::coinValue)
      .Field("maxCoins", &CoinFlight::maxCoins)
      .Field("coinSize", &CoinFlight::coinSize)
      .Computed("inFlight", [](const CoinFlight& f) { return Json(f.inFlight()); });
}
ORBIT_REGISTER(CoinFlight);

namespace {
// Without a Screen service the size falls back to 1280 by 720, so projection still has a usable
// aspect ratio.
Vec2 ScreenSize(const World& world) {
  const Screen* s = world.FindService<Screen>();
  return s ? s->size : Vec2(1280, 720);
}
}  // namespace

void CoinFlight::Start() {
  hud_ = UI_Manager::instance(world());
  canvas_ = Ui::CanvasOf(gameObject());
  flights_.resize(coins.size());
  for (const Ref<UiRect>& c : coins)
    if (UiRect* r = c.Get()) {
      // A zero anchor and centred pivot let Place write a canvas point straight into
      // anchoredPosition as the coin's middle.
      r->anchor = Vec2(0, 0);
      r->pivot = Vec2(0.5f, 0.5f);
      r->gameObject().SetActive(false);
    }
}

int CoinFlight::inFlight() const {
  return int(std::count_if(flights_.begin(), flights_.end(), [](const Flight& f) { return f.busy; }));
}

// On false, *at is left unwritten, so callers keep their previous launch point.
bool CoinFlight::ToCanvas(Vec3 world, Vec2* at) const {
  const Camera* cam = camera_.Get();
  const Canvas* canvas = canvas_.Get();
  if (!cam || !canvas) return false;
  const Vec2 screen = ScreenSize(this->world());
  if (screen.x <= 0 || screen.y <= 0) return false;
  const Vec2 viewport = cam->WorldToViewport(world, screen.x / screen.y);
  *at = canvas->ScreenToCanvas(viewport * screen, screen);
  return true;
}

// Read again on every frame of the arc, so its end follows a target that moves or a screen that is
// resized.
Vec2 CoinFlight::TargetPoint() const {
  const UiRect* t = target.Get();
  const Canvas* canvas = canvas_.Get();
  if (!t || !canvas) return Vec2(0);
  return Ui::RectOf(t->gameObject(), canvas->SizeFor(ScreenSize(world()))).Center();
}

bool CoinFlight::Collect(Vec3 from, int amount) {
  UI_Manager* hud = hud_ ? hud_.Get() : UI_Manager::instance(world());
  const UiRect* t = target.Get();
  // Must come before the probe below, since ToCanvas projects through camera_.
  camera_ = Camera::Main(world());
  Vec2 probe;
  if (!hud || amount <= 0 || !isActiveAndEnabled() || !t || !t->gameObject().activeInHierarchy() || !ToCanvas(from, &probe))
    return false;
  if (flights_.size() != coins.size()) flights_.resize(coins.size());
  int free = 0;
  for (size_t i = 0; i < flights_.size(); ++i) free += !flights_[i].busy && coins[i];
  // Rounds up: amount 25 with coinValue 10 gives (25 + 9) / 10 = 3 coins, then maxCoins caps it.
  const int wanted = std::clamp((amount + std::max(coinValue, 1) - 1) / std::max(coinValue, 1), 1, std::max(maxCoins, 1));
  const int n = std::min(wanted, free);
  if (n == 0) return false;
  // Comes after every refusal, so a false return never leaves an amount credited.
  const int64_t credited = hud->CreditUnshown(amount);
  Random& random = world().presentationRandom();
  int k = 0;
  for (size_t i = 0; i < flights_.size() && k < n; ++i) {
    Flight& f = flights_[i];
    if (f.busy || !coins[i]) continue;
    // Clears laid and launch from the slot's previous flight, which would otherwise reuse its old
    // arc.
    f = Flight{};
    f.busy = true;
    // With a stagger of 0.15 the third coin starts at -0.30 and waits that long.
    f.t = -float(k) * stagger;
    f.from = from;
    f.drift = Vec3(random.Range(-1.0f, 1.0f), 0, random.Range(-1.0f, 1.0f)) * spread;
    f.bulge = random.Range(0.15f, 0.35f);
    // Differences of running totals lose nothing to integer division: 25 over 3 coins gives 8, 8
    // and 9.
    f.share = credited * (k + 1) / n - credited * k / n;
    ++k;
  }
  return true;
}

void CoinFlight::Place(UiRect& coin, Vec2 at, float size) {
  coin.anchoredPosition = at;
  coin.size = Vec2(size);
}

void CoinFlight::Land(size_t i) {
  Flight& f = flights_[i];
  // Makes a repeated call harmless: a share is shown once.
  if (!f.busy) return;
  f.busy = false;
  if (UI_Manager* hud = hud_ ? hud_.Get() : UI_Manager::instance(world())) hud->ShowCredited(f.share);
  if (UiRect* c = coins[i].Get()) c->gameObject().SetActive(false);
}

void CoinFlight::Update() {
  const float dt = world().DeltaTime();
  for (size_t i = 0; i < flights_.size(); ++i) {
    Flight& f = flights_[i];
    if (!f.busy) continue;
    UiRect* coin = coins[i].Get();
    f.t += dt;
    // A destroyed widget still lands, so its share reaches the text.
    if (!coin) {
      Land(i);
      continue;
    }
    if (f.t < 0) continue;
    if (!coin->gameObject().activeSelf()) coin->gameObject().SetActive(true);
    const float rise = std::max(riseTime, 0.0f);
    // With a rise of 0 this branch is never entered, so the division by rise is safe from zero.
    if (f.t < rise) {
      const float u = f.t / rise;
      const float e = 1 - (1 - u) * (1 - u);  // quick off the pile, slowing at the top
      Vec2 at;
      // Projected anew each frame, so the coin stays over its pile while the camera moves.
      if (ToCanvas(f.from + f.drift * e + Vec3(0, riseHeight * e, 0), &at)) f.launch = at;
      Place(*coin, f.launch, coinSize * (0.6f + 0.4f * e));
      continue;
    }
    const Vec2 to = TargetPoint();
    if (!f.laid) {
      // Laid once at the top of the rise: an arc bulging up and away from the straight line into the pill.
      Vec2 top;
      if (ToCanvas(f.from + f.drift + Vec3(0, riseHeight, 0), &top)) f.launch = top;
      const Vec2 d = to - f.launch;
      Vec2 side(-d.y, d.x);
      // Canvas y grows downward, so a negative y points the bulge up.
      if (side.y > 0) side = -side;
      f.bend = (f.launch + to) * 0.5f + side * f.bulge;
      f.laid = true;
    }
    const float u = (f.t - rise) / std::max(flyTime, 1e-3f);
    if (u >= 1) {
      Land(i);
      continue;
    }
    const float e = u * u;  // gathering speed into the pill
    // Quadratic curve: halfway along, it stands off the straight line by half of bend's offset.
    const Vec2 at = (1 - e) * (1 - e) * f.launch + 2 * (1 - e) * e * f.bend + e * e * to;
    const UiRect* t = target.Get();
    const float end = t ? t->size.y : coinSize;
    // Blends from coinSize to the target's height, with a swell that is zero at both ends. For 84
    // to 44 at u = 0.5, e is 0.25, so 74 * 1.25 = 92.5.
    Place(*coin, at, (coinSize + (end - coinSize) * e) * (1 + 0.25f * std::sin(3.14159265f * u)));
  }
}

void CoinFlight::OnDisable() {
  // Whatever is still in the air shows at once: the text never keeps coins the balance already has.
  for (size_t i = 0; i < flights_.size(); ++i) Land(i);
}

}  // namespace orbit
