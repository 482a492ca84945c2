// A star of the rate dialog: 1 to 3 stars ask for feedback, 4 and 5 lead to the review; the dialog closes 0.5 s on.
#include "ui/RateScript.h"

#include "analytics/FirebaseManager.h"
#include "core/SoundManager.h"
#include "platform/Types.h"
#include "platform/UiButton.h"
#include "platform/UiImage.h"
#include "ui/UI_Manager.h"

namespace orbit {

// Pressing a star plays the click, paints the row and locks it, then steers the HUD by this
// button's rating and reports it to analytics. The HUD and sound references are filled in Start;
// without a HUD the stars are still painted and the rating is still reported. A starNumber outside
// 1 to 5 gets the click sound and nothing more.
void RateScript::Describe(TypeBuilder<RateScript>& t) {
  t.Field("starsImgs", &RateScript::starsImgs)
      .Field("rateButtons", &RateScript::rateButtons)
      .Field("starNumber", &RateScript::starNumber)
      .Field("starSprite", &RateScript::starSprite)
      .Field("emtpySprite", &RateScript::emtpySprite)
      .Field("uiManager", &RateScript::uiManager)
      .Field("soundManager", &RateScript::soundManager)
      .Method("PressStar", &RateScript::PressStar);
}
ORBIT_REGISTER(RateScript);

namespace {
void ReportStars(const World& world, int stars) {
  FirebaseManager* events = FirebaseManager::instance(world);
  // Without an analytics instance the rating goes unreported and the dialog carries on.
  if (!events) return;
  switch (stars) {
    case 1: return events->OneStar();
    case 2: return events->TwoStar();
    case 3: return events->ThreeStar();
    case 4: return events->FourStar();
    case 5: return events->FiveStar();
  }
}
}  // namespace

void RateScript::Start() {
  soundManager = SoundManager::instance(world());
  uiManager = UI_Manager::instance(world());
}

void RateScript::PressStar() {
  if (SoundManager* sm = soundManager.Get()) sm->RandomizeSfx({sm->button});
  UI_Manager* hud = uiManager.Get();
  if (starNumber >= 1 && starNumber <= 3) {
    // Runs before the HUD calls, so rateStarNumber already holds this rating when they start.
    PlaceStars(starNumber);
    if (hud) {
      StartCoroutine(hud->CloseRateQuestion());
      hud->OpenBadRateQuestionUI();
    }
    ReportStars(world(), starNumber);
  } else if (starNumber == 4 || starNumber == 5) {
    PlaceStars(starNumber);
    if (hud) {
      hud->OpenRateUI();
      StartCoroutine(hud->CloseRateQuestion());
    }
    ReportStars(world(), starNumber);
  }
}

void RateScript::PlaceStars(int number) {
  if (UI_Manager* hud = uiManager.Get()) hud->rateStarNumber = number;
  // For a rating of 3, images 0 to 2 are filled here and 3 and 4 emptied below; both loops also
  // stop at the list's end, so a shorter row is accepted.
  for (int i = 0; i < number && i < int(starsImgs.size()); ++i)
    if (UiImage* img = starsImgs[size_t(i)].Get()) img->sprite = starSprite;
  for (int i = starNumber; i < 5 && i < int(starsImgs.size()); ++i)
    if (UiImage* img = starsImgs[size_t(i)].Get()) img->sprite = emtpySprite;
  // Locks the whole row, not just this star, so a second rating cannot be pressed while the dialog
  // is closing.
  for (auto& b : rateButtons)
    if (UiButton* button = b.Get()) button->interactable = false;
}

}  // namespace orbit
