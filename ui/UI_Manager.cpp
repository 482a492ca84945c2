// The level's HUD: the coin balance and its count-up, the progress bar, the frame-rate readout and the dialog groups.
#include "ui/UI_Manager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/GlobalControl.h"
#include "core/LevelState.h"
#include "core/SoundManager.h"
#include "economy/Upgrade.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/FontMetrics.h"
#include "platform/GameConfig.h"
#include "platform/Localization.h"
#include "platform/Math.h"
#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/UiImage.h"
#include "platform/UiRect.h"
#include "platform/UiText.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"
#include "ui/CoinFlight.h"
#include "ui/LinkNotice.h"
#include "ui/PlayGamesController.h"
#include "ui/StationTravel.h"
#include "ui/WelcomeBack.h"

namespace orbit {

Instance<UI_Manager> UI_Manager::instance;

void UI_Manager::Describe(TypeBuilder<UI_Manager>& t) {
  t.Field("frameCount", &UI_Manager::frameCount)
      .Field("dt", &UI_Manager::dt)
      .Field("fps", &UI_Manager::fps)
      .Field("updateRate", &UI_Manager::updateRate)
      .Field("fpsText", &UI_Manager::fpsText)
      .Field("globalControl", &UI_Manager::globalControl)
      .Field("moneyCountText", &UI_Manager::moneyCountText)
      .Field("soundManager", &UI_Manager::soundManager)
      .Field("settingsUIHolder", &UI_Manager::settingsUIHolder)
      .Field("languageWindow", &UI_Manager::languageWindow)
      .Field("deleteUIHolder", &UI_Manager::deleteUIHolder)
      .Field("stars", &UI_Manager::stars)
      .Field("okButton", &UI_Manager::okButton)
      .Field("rateUIHolder", &UI_Manager::rateUIHolder)
      .Field("badRateUIHolder", &UI_Manager::badRateUIHolder)
      .Field("levelUpUIHolder", &UI_Manager::levelUpUIHolder)
      .Field("soonUIHolder", &UI_Manager::soonUIHolder)
      .Field("settingsUIAnim", &UI_Manager::settingsUIAnim)
      .Field("deleteUIAnim", &UI_Manager::deleteUIAnim)
      .Field("rateUIAnim", &UI_Manager::rateUIAnim)
      .Field("badRateUIAnim", &UI_Manager::badRateUIAnim)
      .Field("levelUpUIAnim", &UI_Manager::levelUpUIAnim)
      .Field("soonUIAnim", &UI_Manager::soonUIAnim)
      .Field("icon_pop_up", &UI_Manager::icon_pop_up)
      .Field("soundText", &UI_Manager::soundText)
      .Field("musicText", &UI_Manager::musicText)
      .Field("levelUpNumText", &UI_Manager::levelUpNumText)
      .Field("levelUpNumBarText", &UI_Manager::levelUpNumBarText)
      .Field("levelUpMoneyText", &UI_Manager::levelUpMoneyText)
      .Field("musicButtonImg", &UI_Manager::musicButtonImg)
      .Field("soundButtonImg", &UI_Manager::soundButtonImg)
      .Field("brown50", &UI_Manager::brown50)
      .Field("brown", &UI_Manager::brown)
      .Field("rateStarNumber", &UI_Manager::rateStarNumber)
      .Field("levelUpMoneyAmount", &UI_Manager::levelUpMoneyAmount)
      .Field("testEnd", &UI_Manager::testEnd)
      .Field("MaxValue", &UI_Manager::MaxValue)
      .Field("fillImage", &UI_Manager::fillImage)
      .Field("progressText", &UI_Manager::progressText)
      .Field("fillAmount", &UI_Manager::fillAmount)
      .Field("levelManager", &UI_Manager::levelManager)
      .Field("rightSide", &UI_Manager::rightSide)
      .Field("progressBar", &UI_Manager::progressBar)
      .Field("stageText", &UI_Manager::stageText)
      .Field("levelUpNextText", &UI_Manager::levelUpNextText)
      .Computed("coinsNotShown", [](const UI_Manager& m) { return Json(m.coinsNotShown_); })
      .Method("UpdateProgressBar", &UI_Manager::UpdateProgressBar)
      .Method("ShowRateUI", &UI_Manager::ShowRateUI)
      .Method("ShowRateStars", &UI_Manager::ShowRateStars)
      .Method("SendBadRateQuestionUI", &UI_Manager::SendBadRateQuestionUI)
      .Method("CloseBadRateQuestionUI", &UI_Manager::CloseBadRateQuestionUI)
      .Method("RateGame", &UI_Manager::RateGame)
      .Method("FPS", &UI_Manager::FPS)
      .Method("ShowSettingsUI", &UI_Manager::ShowSettingsUI)
      .Method("CloseSetingsUI", &UI_Manager::CloseSetingsUI)
      .Method("SetLanguage", &UI_Manager::SetLanguage)
      .Method("DeleteAllData", &UI_Manager::DeleteAllData)
      .Method("No_Delete_All", &UI_Manager::No_Delete_All)
      .Method("Yes_Delete_All", &UI_Manager::Yes_Delete_All)
      .Method("OnOffMusic", &UI_Manager::OnOffMusic)
      .Method("OnOffSound", &UI_Manager::OnOffSound)
      .Method("LevelUp_Ok", &UI_Manager::LevelUp_Ok)
      .Method("CloseSoonUI", &UI_Manager::CloseSoonUI)
      .Method("Back", &UI_Manager::Back);
}
ORBIT_REGISTER(UI_Manager);

namespace {
// Adds in 64 bits and stops at the limits of int, where a plain int sum would be undefined:
// 2147483000 + 1000 gives 2147483647.
int SaturatingAdd(int a, int b) {
  const int64_t s = int64_t(a) + int64_t(b);
  return int(std::clamp<int64_t>(s, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

// The one object is claimed under two types, so it can be reached as the UI_Manager or through the
// Hud interface.
void UI_Manager::Awake() {
  ClaimLevelInstance(*this, instance);
  ClaimLevelInstance<Hud>(*this, Hud::instance);
}

// Also false when this object has no CoinFlight, so the caller learns that nothing took the coins.
bool UI_Manager::FlyCoins(Vec3 from, int amount) {
  CoinFlight* flight = gameObject().GetComponent<CoinFlight>();
  return flight && flight->Collect(from, amount);
}

// Looks the control up again while the reference is empty, so methods that use it also work when
// called before Start.
GlobalControl* UI_Manager::Control() {
  if (!globalControl) globalControl = GlobalControl::instance(world());
  return globalControl.Get();
}

void UI_Manager::Start() {
  // The references come first: ActivateAudioButtons, called below, uses soundManager as it stands
  // and would skip the music if it were still empty.
  globalControl = GlobalControl::instance(world());
  soundManager = SoundManager::instance(world());
  levelManager = LevelState::instance(world());
  if (LevelState* lm = levelManager.Get(); lm && lm->isCreative) {
    if (rightSide) rightSide->SetActive(false);
    if (progressBar) progressBar->SetActive(false);
  }
  icon_pop_up = Animator::StringToHash("Icon_pop_up");
  UpdateProgressBar();
  ActivateAudioButtons();
}

// The balance less what the count-ups still hold back: 500 coins with 120 held back read 380.
int UI_Manager::ShownCoins() const {
  const GlobalControl* gc = globalControl.Get();
  // A const method cannot store the reference as Control does, so it only looks the control up for
  // this call.
  if (!gc) gc = GlobalControl::instance(world());
  if (!gc) return 0;
  const int64_t shown = int64_t(gc->coins) - coinsNotShown_;
  // Coins spent before the count-up showed them would otherwise dip the text below zero for a moment.
  const int64_t floor = std::min<int64_t>(gc->coins, 0);
  // The floor is 0 unless the balance itself is negative: 30 coins with 50 held back show 0, and a
  // balance of -5 with 5 held back shows -5.
  return int(std::clamp<int64_t>(shown, floor, std::numeric_limits<int>::max()));
}

void UI_Manager::Update() {
  // Handled before the text is looked at, so the back button works in a HUD without a coin text.
  if (world().input().GetButtonDown("Cancel")) Back();
  UiText* text = moneyCountText.Get();
  if (!text) return;
  char buf[16];
  // Rewritten every frame from the balance, so code that changes the coins need not tell the HUD.
  text->SetText(CoinText(ShownCoins(), buf));
}

// Writes into the caller's buffer, which must hold 16 characters and outlive the returned view.
// The view is not null-terminated; the longest results, such as "-999.9K", take 7 characters.
std::string_view UI_Manager::CoinText(int coins, char* buf) {
  char* p = buf;
  // Widened first, because the lowest int has no positive counterpart in int and could not be
  // negated.
  int64_t v = coins;
  if (v < 0) *p++ = '-', v = -v;
  // Amounts under 10000 are written in full: 9999 stays "9999", while 10000 becomes "10K".
  if (v < 10000) return std::string_view(buf, size_t(std::to_chars(p, buf + 16, v).ptr - buf));
  const char* suffix = v < 1000000 ? "K" : v < 1000000000 ? "M" : "B";
  const int64_t unit = v < 1000000 ? 1000 : v < 1000000000 ? 1000000 : 1000000000;
  // Tenths are cut off, not rounded, so the text does not promise coins the player lacks: 12345
  // gives 123 tenths and "12.3K", and 999999 gives "999.9K" instead of reaching 1000K.
  const int64_t tenths = v / (unit / 10);
  p = std::to_chars(p, buf + 16, tenths / 10).ptr;
  // A zero tenth is left out: 20049 gives 200 tenths and reads "20K".
  if (tenths % 10 != 0) {
    *p++ = '.';
    *p++ = char('0' + tenths % 10);
  }
  *p++ = *suffix;
  return std::string_view(buf, size_t(p - buf));
}

// The highest levelNumber among the level upgrades that are active and enabled; an upgrade of
// another type or one switched off does not count.
int UI_Manager::Stage() const {
  int reached = 0;
  world().ForEach<Upgrade>([&](Upgrade& u) {
    if (u.isActiveAndEnabled() && u.upgradeType == Upgrade::UpgradeType::level) reached = std::max(reached, u.levelNumber);
  });
  // The stage the level-up dialog last announced (a pad's levelNumber is the stage reached), so the label and the
  // dialog name the same number; the first stage before any pad.
  return std::max(reached, 1);
}

// Not a coroutine itself: the whole amount is in the balance as soon as this is called, and the
// returned sequence only animates the text. Stopping it early therefore costs the player nothing.
// currentAmount has to be the balance from before the call.
Coroutine UI_Manager::LerpCoins(int currentAmount, int amountToAdd, float duration) {
  if (GlobalControl* gc = Control()) gc->coins = SaturatingAdd(gc->coins, amountToAdd);
  return CountUp(world(), Ref<UI_Manager>(this), currentAmount, amountToAdd, duration);
}

// Credits the balance at once but keeps the text where it was, until coinsNotShown_ is lowered
// again. The result is what was really added, which near the limit is less than asked: 2147483600
// + 100 credits 47.
int64_t UI_Manager::CreditUnshown(int amount) {
  GlobalControl* gc = Control();
  if (!gc) return 0;
  const int before = gc->coins;
  gc->coins = SaturatingAdd(before, amount);
  const int64_t credited = int64_t(gc->coins) - before;
  coinsNotShown_ += credited;
  return credited;
}

// Works through a Ref to the HUD instead of its members, so a HUD destroyed during the count
// leaves an empty reference and not a dangling pointer.
Coroutine UI_Manager::CountUp(World& world, Ref<UI_Manager> hud, int currentAmount, int amountToAdd,
                              float duration) {
  // Holds back from the text what the count has not reached; gives it back however the sequence ends.
  struct Held {
    Ref<UI_Manager> hud;
    int64_t amount = 0;
    // Changes the shared total only by the difference, so several counts can run at once: going
    // from 100 to 60 takes 40 off and leaves the other counts' shares alone.
    void Set(int64_t v) {
      if (UI_Manager* h = hud.Get()) h->coinsNotShown_ += v - amount;
      amount = v;
    }
    // Runs when the coroutine's frame is destroyed, finished or not; without it the text would
    // stay short by the last share.
    ~Held() { Set(0); }
  } held{hud};
  // Limited in the same way as the balance, so the count ends on the number the balance really
  // reached.
  const int target = SaturatingAdd(currentAmount, amountToAdd);
  float elapsed = 0;
  // A duration of zero or less skips the loop, which shows the full amount at once and avoids
  // dividing by zero.
  while (elapsed < duration) {
    const float t = std::clamp(elapsed / duration, 0.0f, 1.0f);
    const float v = float(currentAmount) + float(int64_t(target) - currentAmount) * t;
    // Counting from 100 to 200 over 0.5 seconds, after 0.25 seconds v is 150, so 50 are held back
    // and a balance of 200 reads 150.
    held.Set(int64_t(target) - Math::RoundToInt(v));
    // Advanced before the wait, so the first pass holds back the whole amount and the time of each
    // frame is counted once.
    elapsed += world.DeltaTime();
    co_await NextFrame{};
  }
}

void UI_Manager::UpdateProgressBar() {
  // Falls back to a lookup, since this can be called before Start has filled the reference.
  const LevelState* lm = levelManager ? levelManager.Get() : LevelState::instance(world());
  const GlobalControl* gc = Control();
  const int maximum = lm ? lm->maxObjectToUnlock : 0;
  const int unlocked = gc ? gc->unlockedObjects : 0;
  // Has to be set before Value, which divides by it.
  MaxValue = float(maximum);
  Value(float(unlocked));
  if (UiText* text = progressText.Get()) {
    char buf[32];
    // An int takes at most 11 characters with its sign, so 12 are enough here and the remaining 20
    // hold the slash and the second number.
    char* p = std::to_chars(buf, buf + 12, unlocked).ptr;
    *p++ = '/';
    p = std::to_chars(p, buf + sizeof buf, maximum).ptr;
    text->SetText(std::string_view(buf, size_t(p - buf)));
  }
  if (UiText* text = stageText.Get()) {
    Localization& loc = world().Service<Localization>();
    loc.EnsureStarted();
    const std::string word = loc.Text("le").value_or("Level");
    text->SetText(word + " " + std::to_string(Stage()));
  }
  // With no places to unlock the ratio is not finite: the bar shows full once anything counts, else empty.
  if (!std::isfinite(fillAmount)) fillAmount = unlocked > 0 ? 1.0f : 0.0f;
  // The image is touched only when the fill differs from what it already shows.
  if (UiImage* img = fillImage.Get(); img && fillAmount != img->fillAmount()) img->SetFillAmount(fillAmount);
}

void UI_Manager::ShowRateUI() {
  Preferences& prefs = world().preferences();
  // Only the key's presence counts. It is stored when the question is shown, not when it is
  // answered, so closing the dialog without rating also ends the asking.
  if (prefs.HasKey("rated")) return;
  ShowRateQuestion();
  prefs.SetInt("rated", 1);
  prefs.Save();
}

// With 12 places, 3 unlocked give 0.25. A MaxValue of 0 gives infinity or not-a-number, which
// UpdateProgressBar replaces afterwards.
void UI_Manager::Value(float value) { fillAmount = Map(value, 0, MaxValue, 0, 1); }

// Carries value over from one range to the other in a straight line, without clamping: 15 of 0 to
// 10 lands at 1.5 of 0 to 1. Equal inMin and inMax divide by zero, so the caller must deal with
// that.
float UI_Manager::Map(float value, float inMin, float inMax, float outMin, float outMax) {
  return (value - inMin) * (outMax - outMin) / (inMax - inMin) + outMin;
}

// Counts one frame per call, so it has to be called once a frame. updateRate is the number of
// readouts a second.
void UI_Manager::FPS() {
  frameCount += 1;
  dt += double(world().time().deltaTime);
  if (updateRate <= 0) return;
  if (dt > 1.0 / double(updateRate)) {
    fps = double(frameCount) / dt;
    // Only the interval is taken off and the overshoot is carried on: at a rate of 4, 13 frames in
    // 0.26 seconds read 50 FPS and leave 0.01 for the next readout.
    dt -= 1.0 / double(updateRate);
    frameCount = 0;
    if (UiText* text = fpsText.Get()) {
      // The "00" pattern rounds halves away from zero and pads to two digits.
      char buf[40];
      // Clamped before rounding, so that the result fits a long long and its digits fit the
      // buffer.
      const long long whole = std::llround(std::clamp(fps, 0.0, 1e15));
      char* p = buf;
      if (whole < 10) *p++ = '0';
      p = std::to_chars(p, buf + 30, whole).ptr;
      for (char c : std::string_view(" FPS")) *p++ = c;
      text->SetText(std::string_view(buf, size_t(p - buf)));
    }
  }
}

namespace {
// Looks at the group's own switch and not at its parents', unlike StationTravel's Shown. An empty
// reference counts as hidden.
bool Shown(const Ref<Object>& o) { return o && o->activeSelf(); }
void Hide(const Ref<Object>& o) {
  if (o) o->SetActive(false);
}
}  // namespace

void UI_Manager::Click() {
  if (SoundManager* sm = soundManager.Get()) sm->RandomizeSfx({sm->button});
}

// The group is switched on before its animation is asked for. The animation's hash is set in
// Start, so dialogs are to be opened after that.
void UI_Manager::Open(const Ref<Object>& holder, const Ref<Animator>& anim) {
  if (holder) holder->SetActive(true);
  if (Animator* a = anim.Get()) a->Play(icon_pop_up);
}

// When the table has no entry for the key, the text keeps what it showed before.
void UI_Manager::Label(const Ref<UiText>& text, const char* key) {
  UiText* t = text.Get();
  if (!t) return;
  if (auto shown = world().Service<Localization>().Text(key)) t->SetText(*shown);
}

// Stores 1 for a setting that has no key yet, then brings volume, music, colours and labels in
// line with the stored values. It can be repeated freely, as existing choices are not overwritten.
void UI_Manager::ActivateAudioButtons() {
  Preferences& prefs = world().preferences();
  for (const char* key : {"sound", "music"})
    if (!prefs.HasKey(key)) {
      prefs.SetInt(key, 1);
      prefs.Save();
    }
  const int sound = prefs.GetInt("sound");
  // A stored value other than 0 or 1 is passed over, leaving volume, colour and label as they are.
  if (sound == 1 || sound == 0) {
    if (UiImage* img = soundButtonImg.Get()) img->color = sound ? brown : brown50;
    world().Service<AudioSystem>().masterVolume = float(sound);
    Label(soundText, sound ? "so_o_n" : "so_of");
  }
  const int music = prefs.GetInt("music");
  if (music == 1 || music == 0) {
    if (UiImage* img = musicButtonImg.Get()) img->color = music ? brown : brown50;
    if (SoundManager* sm = soundManager.Get()) sm->SetMusicOn(music == 1);
    Label(musicText, music ? "musicon" : "musicoff");
  }
}

void UI_Manager::ShowSettingsUI() {
  Click();
  Open(settingsUIHolder, settingsUIAnim);
  // Labels and station list are renewed at each opening, so they follow a change of language or
  // station since the last one.
  ActivateAudioButtons();
  if (StationTravel* travel = world().FindObjectOfType<StationTravel>()) travel->ListStations();
}

void UI_Manager::CloseSetingsUI() {
  Click();
  Hide(settingsUIHolder);
  // The language window has its own switch; left on, it would be up again the next time the
  // settings open.
  Hide(languageWindow);
}

void UI_Manager::SetLanguage() {
  Click();
  if (languageWindow) languageWindow->SetActive(true);
}

void UI_Manager::DeleteAllData() {
  Click();
  Open(deleteUIHolder, deleteUIAnim);
  Hide(languageWindow);
}

void UI_Manager::No_Delete_All() {
  Click();
  Hide(deleteUIHolder);
}

void UI_Manager::Yes_Delete_All() {
  Click();
  Hide(deleteUIHolder);
  // The data has to be gone before the boot scene loads, so that the new start does not pick up
  // the old progress.
  if (GlobalControl* gc = Control()) gc->DeleteAllData();
  world().LoadScene("Level_0");
}

// Flips a stored 0 or 1 and saves it at once. For another value it returns false and leaves nowOn
// unwritten, so callers must use nowOn only after a true.
bool UI_Manager::Toggle(const char* key, bool* nowOn) {
  Preferences& prefs = world().preferences();
  const int value = prefs.GetInt(key);
  if (value != 0 && value != 1) return false;
  *nowOn = value == 0;
  prefs.SetInt(key, *nowOn ? 1 : 0);
  prefs.Save();
  return true;
}

void UI_Manager::OnOffMusic() {
  Click();
  bool on = false;
  // Sound, colour and label change only when the setting was really flipped, which keeps them in
  // step with the stored value.
  if (Toggle("music", &on)) {
    if (SoundManager* sm = soundManager.Get()) sm->SetMusicOn(on);
    if (UiImage* img = musicButtonImg.Get()) img->color = on ? brown : brown50;
    Label(musicText, on ? "musicon" : "musicoff");
  }
  Hide(languageWindow);
}

void UI_Manager::OnOffSound() {
  Click();
  bool on = false;
  if (Toggle("sound", &on)) {
    world().Service<AudioSystem>().masterVolume = on ? 1.0f : 0.0f;
    if (UiImage* img = soundButtonImg.Get()) img->color = on ? brown : brown50;
    Label(soundText, on ? "so_o_n" : "so_of");
  }
  Hide(languageWindow);
}

// Only announces the reward. The amount is kept in levelUpMoneyAmount, and the balance gets it
// when LevelUp_Ok runs.
void UI_Manager::LevelUp(int levelNum, int moneyAmount) {
  if (SoundManager* sm = soundManager.Get()) sm->RandomizeSfx({sm->fanfare ? sm->fanfare : sm->win});
  Open(levelUpUIHolder, levelUpUIAnim);
  if (UiText* t = levelUpNumText.Get())
    if (auto le = world().Service<Localization>().Text("le")) t->SetText(*le + " " + std::to_string(levelNum));
  if (UiText* t = levelUpMoneyText.Get()) t->SetText(std::to_string(moneyAmount));
  // The number of the stage after this one, so reaching 3 shows 4; widened so that the largest int
  // does not overflow.
  if (UiText* t = levelUpNumBarText.Get()) t->SetText(std::to_string(int64_t(levelNum) + 1));
  // Comes after the number is written, because its width is measured from the text.
  CentreNextLevel();
  levelUpMoneyAmount = moneyAmount;
}

// The label's length differs by language by a factor of nearly three; boxes fixed for one of them leave the line
// off the panel's middle for the others.
void UI_Manager::CentreNextLevel() {
  UiText* label = levelUpNextText.Get();
  UiText* number = levelUpNumBarText.Get();
  UiRect* lr = label ? label->gameObject().GetComponent<UiRect>() : nullptr;
  UiRect* nr = number ? number->gameObject().GetComponent<UiRect>() : nullptr;
  if (!lr || !nr) return;
  const FontMetrics& font = FontMetrics::Default();
  // Capped at the box's width, so a text too long for its box counts only as wide as the box.
  const float lw = std::min(font.Width(label->text, label->fontSize, label->bold), lr->size.x);
  const float nw = std::min(font.Width(number->text, number->fontSize, number->bold), nr->size.x);
  const float gap = number->fontSize * 0.25f;
  // Label, gap and number are centred on 0 as one line. A label of 120, a number of 30 and a font
  // size of 40 make 160 with the gap of 10: the line starts at -80, the label ends at 40 and the
  // number starts at 50.
  const float left = -(lw + gap + nw) * 0.5f;
  // The label is right-aligned in its box, the number left-aligned in its own.
  lr->anchoredPosition.x = left + lw - (1 - lr->pivot.x) * lr->size.x;
  // The position is that of the pivot, so the pivot's share of the width is added to the left
  // edge: an edge at 50, a width of 60 and a pivot of 0.5 give 80.
  nr->anchoredPosition.x = left + lw + gap + nr->pivot.x * nr->size.x;
}

void UI_Manager::LevelUp_Ok() {
  Click();
  const GlobalControl* gc = Control();
  // The old balance is read as an argument before LerpCoins adds the reward, so the count starts
  // from what the player had.
  StartCoroutine(LerpCoins(gc ? gc->coins : 0, levelUpMoneyAmount, 0.5f));
  Hide(levelUpUIHolder);
  UpdateProgressBar();
  if (testEnd) ComingSoon();
}

// When OfferNext returns true, its dialog is open and has made the click, so nothing more is done
// here; otherwise the "soon" dialog opens.
void UI_Manager::ComingSoon() {
  // Once the next station is built, the end of this one leads there instead.
  if (StationTravel* travel = world().FindObjectOfType<StationTravel>(); travel && travel->OfferNext()) return;
  Click();
  Open(soonUIHolder, soonUIAnim);
}

void UI_Manager::CloseSoonUI() {
  Click();
  Hide(soonUIHolder);
}

void UI_Manager::ShowRateQuestion() {
  if (SoundManager* sm = soundManager.Get()) sm->RandomizeSfx({sm->win});
  Open(rateUIHolder, rateUIAnim);
}

void UI_Manager::ShowRateStars() {
  Click();
  if (stars) stars->SetActive(true);
  Hide(okButton);
}

// Returns the sequence without starting it; the caller has to run it.
Coroutine UI_Manager::CloseRateQuestion() { return CloseRateAfter(Ref<UI_Manager>(this), 0.5f); }

Coroutine UI_Manager::CloseRateAfter(Ref<UI_Manager> hud, float delay) {
  co_await WaitForSeconds(delay);
  // The HUD may be destroyed during the wait, so the reference is resolved only afterwards.
  if (UI_Manager* h = hud.Get()) {
    h->Click();
    Hide(h->rateUIHolder);
  }
}

void UI_Manager::OpenRateUI() {
  if (SoundManager* sm = soundManager.Get()) sm->RandomizeSfx({sm->dropItem});
  // Started on the PlayGamesController, so the review sequence belongs to that object and not to
  // the HUD.
  if (PlayGamesController* review = PlayGamesController::instance(world())) review->StartCoroutine(review->LaunchReview());
}

void UI_Manager::OpenBadRateQuestionUI() {
  Click();
  Open(badRateUIHolder, badRateUIAnim);
}

void UI_Manager::SendBadRateQuestionUI() {
  Click();
  // The address comes from the settings file, which only lets through addresses that cannot end this query.
  const std::string& address = world().Service<GameConfig>().settings().feedbackAddress;
  // Without an address no mail is opened, but the dialog still closes.
  if (!address.empty())
    world().Service<UrlOpener>().Open(GameConfig::MailLink(address));
  CloseBadRateQuestionUI();
}

void UI_Manager::CloseBadRateQuestionUI() {
  Click();
  Hide(badRateUIHolder);
}

void UI_Manager::RateGame() {
  Click();
  world().Service<UrlOpener>().Open(world().Service<GameConfig>().settings().storePage);
  Hide(languageWindow);
}

// Each press deals with one dialog only, the first found open, and opens the settings when there
// is none. A new dialog needs its place in this order, or Back would act on what lies beneath it.
void UI_Manager::Back() {
  // Topmost first, in the order the dialogs draw.
  if (LinkNotice* n = world().FindObjectOfType<LinkNotice>(); n && n->Shown()) return Click(), n->Close();
  if (WelcomeBack* w = WelcomeBack::instance.Get(&world()); w && w->Shown()) return w->Ok();
  if (StationTravel* t = world().FindObjectOfType<StationTravel>(); t && t->Shown()) return t->CloseTravelUI();
  if (Shown(soonUIHolder)) return CloseSoonUI();
  // Closed through its OK handler and not just hidden, because that is where the reward is paid
  // out.
  if (Shown(levelUpUIHolder)) return LevelUp_Ok();
  if (Shown(badRateUIHolder)) return Click(), Hide(badRateUIHolder);
  if (Shown(rateUIHolder)) return Click(), Hide(rateUIHolder);
  // Going back answers the delete question with no.
  if (Shown(deleteUIHolder)) return No_Delete_All();
  // The language window goes first and leaves the settings open, so a second press is needed to
  // close those.
  if (Shown(settingsUIHolder) && Shown(languageWindow)) return Click(), Hide(languageWindow);
  if (Shown(settingsUIHolder)) return CloseSetingsUI();
  ShowSettingsUI();
}

}  // namespace orbit
