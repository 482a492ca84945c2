// The level's HUD: the coin balance and its count-up, the progress bar, the frame-rate readout and the dialog groups.
#pragma once
#include <cstdint>

#include "core/Hud.h"
#include "platform/Color32.h"
#include "platform/Coroutine.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class GlobalControl;
class LevelState;
class SoundManager;
class UiImage;
class UiText;

class UI_Manager final : public Hud {
  ORBIT_TYPE(UI_Manager)
  static Instance<UI_Manager> instance;

private:
  int frameCount = 0;
  double dt = 0;
  double fps = 0;
  float updateRate = 4;  ///< Readouts per second of FPS.

public:
  Ref<UiText> fpsText;

private:
  Ref<GlobalControl> globalControl;

public:
  Ref<UiText> moneyCountText;

private:
  Ref<SoundManager> soundManager;

public:
  Ref<Object> settingsUIHolder;
  Ref<Object> languageWindow;
  Ref<Object> deleteUIHolder;
  Ref<Object> stars;
  Ref<Object> okButton;
  Ref<Object> rateUIHolder;
  Ref<Object> badRateUIHolder;
  Ref<Object> levelUpUIHolder;
  Ref<Object> soonUIHolder;
  Ref<Animator> settingsUIAnim;
  Ref<Animator> deleteUIAnim;
  Ref<Animator> rateUIAnim;
  Ref<Animator> badRateUIAnim;
  Ref<Animator> levelUpUIAnim;
  Ref<Animator> soonUIAnim;

private:
  int icon_pop_up = 0;

public:
  Ref<UiText> soundText;
  Ref<UiText> musicText;
  Ref<UiText> levelUpNumText;
  Ref<UiText> levelUpNumBarText;
  Ref<UiText> levelUpMoneyText;
  Ref<UiImage> musicButtonImg;
  Ref<UiImage> soundButtonImg;
  Color32 brown50{140, 98, 57, 128};  ///< Tint of a toggle that is off.
  Color32 brown{140, 98, 57, 255};    ///< Tint of a toggle that is on.
  int rateStarNumber = 0;             ///< Written by the rate dialog's stars.
  int levelUpMoneyAmount = 0;
  bool testEnd = false;  ///< Set by the level upgrade pad: confirming the level-up then opens the coming-soon dialog.

private:
  float MaxValue = 0;

public:
  Ref<UiImage> fillImage;
  Ref<UiText> progressText;

private:
  float fillAmount = 0;
  Ref<LevelState> levelManager;

public:
  Ref<Object> rightSide;    ///< Hidden in creative mode.
  Ref<Object> progressBar;  ///< Hidden in creative mode.
  Ref<UiText> stageText;    ///< Label of the progress bar: the stage the level is at ("Level 2").
  Ref<UiText> levelUpNextText;  ///< "Next level" before levelUpNumBarText; the two are centred as one line.

  void Awake() override;
  void Start() override;
  void Update() override;

  // Credits amountToAdd coins to the balance at once and returns the sequence that counts the shown number up from
  // currentAmount over duration seconds. The balance never waits for the sequence, so other writers, a second
  // count-up and a host that stops early all leave it exact; only the coin text lags while a count-up runs.
  Coroutine LerpCoins(int currentAmount, int amountToAdd, float duration) override;
  // Credits coins to the balance now and keeps them off the coin text until ShowCredited hands them over (coins
  // flying in from a pile). Returns what was credited: less than amount only at the top of the balance.
  int64_t CreditUnshown(int amount);
  void ShowCredited(int64_t amount) { coinsNotShown_ -= amount; }
  void UpdateProgressBar() override;
  // The rating: asked once per installation ("rated"), stars first behind an OK, then the review or a feedback mail.
  void ShowRateUI() override;
  void ShowRateStars();
  // Closes the rate dialog 0.5 s on; started on the pressed star.
  Coroutine CloseRateQuestion();
  void OpenRateUI();
  void OpenBadRateQuestionUI();
  void SendBadRateQuestionUI();
  void CloseBadRateQuestionUI();
  void RateGame();

  // The dialogs, bound to their buttons.
  void ShowSettingsUI();
  void CloseSetingsUI();
  void SetLanguage();
  void DeleteAllData();
  void No_Delete_All();
  void Yes_Delete_All();
  void OnOffMusic();
  void OnOffSound();
  void LevelUp(int levelNum, int moneyAmount) override;
  void MarkLastStage() override { testEnd = true; }
  bool FlyCoins(Vec3 from, int amount) override;
  void LevelUp_Ok();
  void CloseSoonUI();
  // Escape or the phone's back key: closes the topmost dialog, or opens the settings when none is open.
  void Back();

  // The number the coin text shows: the balance less what running count-ups have not shown yet.
  int ShownCoins() const;
  // A balance as the coin text writes it: whole up to 9999, then in thousands, millions or billions with one
  // decimal cut off, not rounded, so the text never shows more than there is (12345 is 12.3K, 12000 is 12K).
  // Writes into buf (at least 16 chars) and returns the text.
  static std::string_view CoinText(int coins, char* buf);
  // The stage the level is at: 1, plus the highest stage of the level pads built.
  int Stage() const;
  // Coins credited by running count-ups that the coin text does not show yet.
  int64_t coinsNotShown() const { return coinsNotShown_; }

private:
  void Value(float value);
  static float Map(float value, float inMin, float inMax, float outMin, float outMax);
  void FPS();
  void ActivateAudioButtons();
  void ComingSoon();
  void CentreNextLevel();
  void ShowRateQuestion();
  void Click();
  void Open(const Ref<Object>& holder, const Ref<Animator>& anim);
  // Labels a toggle from the string table; a missing key keeps its text.
  void Label(const Ref<UiText>& text, const char* key);
  // Flips a stored 1/0 toggle; false (nothing changed) for any other stored value.
  bool Toggle(const char* key, bool* nowOn);
  static Coroutine CountUp(World& world, Ref<UI_Manager> hud, int currentAmount, int amountToAdd, float duration);
  static Coroutine CloseRateAfter(Ref<UI_Manager> hud, float delay);
  GlobalControl* Control();

  int64_t coinsNotShown_ = 0;
};

}  // namespace orbit
