// The level's dialogs as shipped: audio toggles and their store, opening and closing, level-up, delete-all,
// language changes through the boot scene, the back key, and scripted clicks through the touch hit test.
#include <gtest/gtest.h>

#include <climits>
#include <chrono>
#include <filesystem>
#include <thread>

#include "app/InputScript.h"
#include "app/Session.h"
#include "core/CoreTestSupport.h"
#include "core/DataToSave.h"
#include "core/GlobalControl.h"
#include "core/SoundManager.h"
#include "level/LevelManager.h"
#include "platform/Animator.h"
#include "platform/Audio.h"
#include "platform/Files.h"
#include "platform/Localization.h"
#include "platform/Preferences.h"
#include "platform/Screen.h"
#include "platform/UrlOpener.h"
#include "platform/Ui.h"
#include "player/Player.h"
#include "ui/LanguageList.h"
#include "ui/LanguageManager.h"
#include "ui/Confetti.h"
#include "ui/UI_Manager.h"

namespace orbit::test {
namespace {

// Plays through the level's dialogs in the scenes the app ships: a test boots from Level_0 into
// Level_1, calls the UI manager or clicks a button, then checks visibility, texts, sound and
// stored values. Changing the language and deleting all data both go back through the boot scene,
// so objects of the old level must be looked up again afterwards. Preferences are read back from
// disk to prove that they were stored. The scripted-click tests drive a whole Session or the
// script parser instead of this fixture.
constexpr const char* kSettings = "Dialogs/SettingsUI";
constexpr const char* kLanguages = "Dialogs/SettingsUI/Panel/LanguageWindow";
constexpr const char* kDelete = "Dialogs/DeleteUI";
constexpr const char* kLevelUp = "Dialogs/LevelUpUI";
constexpr const char* kSoon = "Dialogs/SoonUI";

class DialogsTest : public CoreTest {
protected:
  // Boots as the app does and waits until the level has started.
  void Boot() {
    // Taken before loading anything, so a level that was already active cannot satisfy the wait
    // below.
    const int before = world().scenesLoaded();
    // Only a new world needs the boot scene loaded by hand, which is also the case after
    // ResetWorld.
    if (before == 0) world().LoadSceneNow("Level_0");
    ASSERT_TRUE(RunUntil([&] { return world().activeScene() == "Level_1" && world().scenesLoaded() > before &&
                                      !world().sceneChangePending(); },
                         10));
    // A few frames let the level's objects run their start before a test touches them.
    Step(3);
  }
  // Waits for a change of scene asked for during the last operation to come back to the level.
  void BackToLevel() {
    // Call this before stepping the world after the operation: a scene load that had already
    // happened would be missing from the difference.
    const int before = world().scenesLoaded();
    // Two loads are needed, the boot scene and then the level. The name alone would not do,
    // because Level_1 is still active when the wait begins.
    ASSERT_TRUE(RunUntil([&] { return world().scenesLoaded() >= before + 2 && world().activeScene() == "Level_1"; },
                         10));
    Step(3);
  }
  UI_Manager& Hud() { return *UI_Manager::instance.Get(); }
  GlobalControl& Control() { return *GlobalControl::instance.Get(); }
  Preferences& Prefs() { return world().preferences(); }
  // True only when the object and all its parents are active, so a panel inside a closed dialog
  // counts as hidden.
  bool Shown(const std::string& path) { return Find(path)->activeInHierarchy(); }
  std::string Text(const std::string& path) { return Get<UiText>(path)->text; }
  float Volume() { return world().Service<AudioSystem>().masterVolume; }
  AudioSource& Music() { return *SoundManager::instance->musicSource.Get(); }
  std::map<std::string, int> StoredPrefs() {
    // A second object on the same file sees only what was written to disk, not what the running
    // world holds in memory. Indexing the returned map with a missing key gives 0, so a check for
    // 0 also passes when the key is absent.
    Preferences p(dir / "preferences.json");
    p.Load();
    return p.values();
  }
};

TEST_F(DialogsTest, FirstLevelStartStoresBothTogglesOnAndAppliesThem) {
  Boot();
  EXPECT_EQ(StoredPrefs()["music"], 1);
  EXPECT_EQ(StoredPrefs()["sound"], 1);
  EXPECT_EQ(Volume(), 1.0f);
  EXPECT_TRUE(Music().enabled());
  // The gear, clicked: the settings open with their labels from the table of the device language.
  Get<UiButton>("HUD/RightSide/SettingsButton")->Click();
  EXPECT_TRUE(Shown(kSettings));
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/MusicButton/MusicText"), "Music on");
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/Title"), "Settings");
}

TEST_F(DialogsTest, OnADesktopTheFirstLaunchSaysThatKeysAndGamepadsWalkToo) {
  world().Service<Screen>().keyboard = true;
  Boot();
  EXPECT_FALSE(Shown("TutorialHud/MoveHint"));
  ASSERT_TRUE(Shown("TutorialHud/MoveHintKeys"));
  const std::string text = Text("TutorialHud/MoveHintKeys/Text");
  for (const char* word : {"Drag", "WASD", "arrows", "gamepad"}) EXPECT_NE(text.find(word), std::string::npos) << text;
}

TEST_F(DialogsTest, TheLanguageListMarksTheLanguageInUseEachTimeItOpens) {
  Boot();
  Localization& loc = world().Service<Localization>();
  loc.SetCurrentLanguage(int(SystemLanguage::english));
  Hud().ShowSettingsUI();
  Hud().SetLanguage();
  auto label = [&](const char* button) { return Text(std::string(kLanguages) + "/" + button + "/Label"); };
  auto tint = [&](const char* button) { return Get<UiImage>(std::string(kLanguages) + "/" + button)->color; };
  const LanguageList& list = *Get<LanguageList>(kLanguages);
  EXPECT_EQ(list.marked(), Get<UiButton>(std::string(kLanguages) + "/English"));
  EXPECT_EQ(label("English"), "\u2713 English");
  EXPECT_EQ(tint("English"), list.markColor);
  EXPECT_EQ(label("Dutch"), "Nederlands");
  EXPECT_EQ(tint("Dutch"), list.color);

  // The Dutch button calls SetGerman, which selects Dutch: the mark follows what a button does.
  Hud().CloseSetingsUI();
  loc.SetCurrentLanguage(int(SystemLanguage::dutch));
  Hud().ShowSettingsUI();
  Hud().SetLanguage();
  EXPECT_EQ(list.marked(), Get<UiButton>(std::string(kLanguages) + "/Dutch"));
  EXPECT_EQ(label("Dutch"), "\u2713 Nederlands");
  EXPECT_EQ(label("English"), "English") << "the mark moved, it was not added";
  EXPECT_EQ(tint("English"), list.color);
}

// "Rate us" on a machine with no browser opener used to do nothing visible.
TEST_F(DialogsTest, ALinkNoProgramCouldOpenBringsUpANoticeWithItsAddress) {
  Boot();
  UrlOpener& links = world().Service<UrlOpener>();
  links.mode = UrlOpener::Mode::system;
  links.handler = {"/nonexistent/orbit-no-opener"};
  Hud().ShowSettingsUI();
  Get<UiButton>("Dialogs/SettingsUI/Panel/RateButton")->Click();
  Step(1);
  ASSERT_TRUE(Shown("Dialogs/LinkUI"));
  EXPECT_EQ(Text("Dialogs/LinkUI/Panel/Address"), "https://play.google.com/store/apps/details\n?id=com.orbitinn.hotel");
  EXPECT_EQ(Text("Dialogs/LinkUI/Panel/Title"), "Link not opened");
  Hud().Back();
  EXPECT_FALSE(Shown("Dialogs/LinkUI"));
  EXPECT_TRUE(Shown(kSettings)) << "back closes the notice first";

  // The feedback mail with a handler that starts and fails (xdg-open without a mail client): its mailbox.
  links.handler = {"/bin/false"};
  ASSERT_TRUE(links.Open("mailto:feedback@orbit-inn.example?subject=Hotel Suggestions?&body=x"));
  // The handler's end is seen on another thread: wait in real time, a frame at a time.
  for (int i = 0; i < 600 && !Shown("Dialogs/LinkUI"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    Step(1);
  }
  ASSERT_TRUE(Shown("Dialogs/LinkUI"));
  EXPECT_EQ(Text("Dialogs/LinkUI/Panel/Address"), "feedback@orbit-inn.example");
  Get<UiButton>("Dialogs/LinkUI/Panel/OkButton")->Click();
  EXPECT_FALSE(Shown("Dialogs/LinkUI"));
}

TEST_F(DialogsTest, TogglesFlipStoreAndLabelAndSoundOffSilencesTheMusicToo) {
  Boot();
  UI_Manager& hud = Hud();
  hud.ShowSettingsUI();
  const auto* musicImg = Get<UiImage>("Dialogs/SettingsUI/Panel/MusicButton");
  hud.OnOffMusic();
  EXPECT_EQ(StoredPrefs()["music"], 0);
  EXPECT_FALSE(Music().enabled());
  EXPECT_FALSE(Music().isPlaying());
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/MusicButton/MusicText"), "Music off");
  EXPECT_EQ(musicImg->color, hud.brown50);
  hud.OnOffMusic();
  EXPECT_EQ(StoredPrefs()["music"], 1);
  EXPECT_TRUE(Music().enabled());
  EXPECT_TRUE(Music().isPlaying()) << "switched on again, the music is heard again";
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/MusicButton/MusicText"), "Music on");
  EXPECT_EQ(musicImg->color, hud.brown);

  hud.OnOffSound();
  EXPECT_EQ(StoredPrefs()["sound"], 0);
  EXPECT_EQ(Volume(), 0.0f);
  EXPECT_TRUE(Music().enabled());  // the music toggle still shows on, yet nothing is heard
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/SoundButton/SoundText"), "Sound off");
  hud.OnOffSound();
  EXPECT_EQ(Volume(), 1.0f);

  // A value the toggles do not know is left alone, and the language list closes all the same.
  Prefs().SetInt("music", 7);
  hud.SetLanguage();
  hud.OnOffMusic();
  EXPECT_EQ(Prefs().GetInt("music"), 7);
  EXPECT_FALSE(Shown(kLanguages));
}

TEST_F(DialogsTest, TogglesSurviveARestart) {
  Boot();
  Hud().OnOffMusic();
  Hud().OnOffSound();
  world().SendQuit();
  ResetWorld();
  Boot();
  EXPECT_EQ(Prefs().GetInt("music"), 0);
  EXPECT_EQ(Prefs().GetInt("sound"), 0);
  EXPECT_EQ(Volume(), 0.0f);
  EXPECT_FALSE(Music().enabled());
  Hud().ShowSettingsUI();
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/MusicButton/MusicText"), "Music off");
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/SoundButton/SoundText"), "Sound off");
  Hud().OnOffMusic();
  Hud().OnOffSound();
  EXPECT_TRUE(Music().isPlaying());
  EXPECT_EQ(Volume(), 1.0f);
}

// Saved off, the music is not heard during the loading screen either: the choices hold from the first frame.
TEST_F(DialogsTest, SavedAudioChoicesHoldFromTheFirstFrameOfALaunch) {
  struct Case {
    const char* prefs;
    bool musicHeard;
  };
  for (const Case& c : {Case{R"({"sound":0,"music":1})", false}, Case{R"({"sound":1,"music":0})", false},
                        Case{R"({"sound":1,"music":1})", true}}) {
    WriteText(dir / "preferences.json", c.prefs);
    ResetWorld();
    world().LoadSceneNow("Level_0");
    Step(1);
    RecordingAudioBackend& rec = *world().Service<AudioSystem>().recording();
    bool heard = false;
    for (const AudioPlay& p : rec.PlaysOf("SoundManager/MusicSource")) heard = heard || p.heard();
    EXPECT_EQ(heard, c.musicHeard) << c.prefs << ", first frame";
    Boot();
    heard = false;
    for (const AudioPlay& p : rec.PlaysOf("SoundManager/MusicSource")) heard = heard || p.heard();
    EXPECT_EQ(heard, c.musicHeard) << c.prefs << ", through the loading screen";
    EXPECT_EQ(Music().isPlaying(), c.musicHeard ? true : Music().enabled()) << c.prefs;
  }
}

// The pieces fall while the dialog is up, take no touches, are put away after their time, and come again at the
// next level-up.
TEST_F(DialogsTest, EachLevelUpBurstsConfettiThatFallsAndIsPutAway) {
  Boot();
  Hud().LevelUp(1, 10);
  Confetti& confetti = *Get<Confetti>("Dialogs/LevelUpUI/Confetti");
  ASSERT_EQ(confetti.falling(), confetti.count);
  std::vector<float> heights;
  world().ForEach<UiImage>([&](UiImage& i) {
    if (i.gameObject().transform().parent() == &confetti.transform()) {
      EXPECT_FALSE(i.raycastTarget);
      heights.push_back(i.gameObject().GetComponent<UiRect>()->anchoredPosition.y);
    }
  });
  ASSERT_EQ(int(heights.size()), confetti.count);
  RunFor(1);
  size_t k = 0;
  world().ForEach<UiImage>([&](UiImage& i) {
    if (i.gameObject().transform().parent() == &confetti.transform()) {
      EXPECT_GT(i.gameObject().GetComponent<UiRect>()->anchoredPosition.y, heights[k++] + 300);
    }
  });
  RunFor(confetti.duration);
  EXPECT_EQ(confetti.falling(), 0);
  Hud().LevelUp_Ok();
  Hud().LevelUp(2, 10);
  EXPECT_EQ(confetti.falling(), confetti.count);
  Hud().LevelUp_Ok();
}

TEST_F(DialogsTest, EachDialogOpensWithItsPopAndAClick) {
  Boot();
  UI_Manager& hud = Hud();
  AudioSource& efx = *SoundManager::instance->efxSource.Get();
  struct Case {
    const char* holder;
    std::function<void()> open;
    const AudioClip* clip;
  };
  const Case cases[] = {{kSettings, [&] { hud.ShowSettingsUI(); }, SoundManager::instance->button},
                        {kDelete, [&] { hud.DeleteAllData(); }, SoundManager::instance->button},
                        {kLevelUp, [&] { hud.LevelUp(1, 10); }, SoundManager::instance->fanfare}};
  for (const Case& c : cases) {
    auto* anim = Get<Animator>(c.holder);
    const auto pops = anim->PlayCount("Icon_pop_up");
    const auto plays = efx.playCount();
    c.open();
    EXPECT_TRUE(Shown(c.holder)) << c.holder;
    EXPECT_EQ(anim->PlayCount("Icon_pop_up"), pops + 1) << c.holder;
    EXPECT_EQ(efx.playCount(), plays + 1) << c.holder;
    EXPECT_EQ(efx.playingClip(), c.clip) << c.holder;
  }
  // Closing plays no animation; the language list opens without one.
  hud.No_Delete_All();
  EXPECT_FALSE(Shown(kDelete));
  hud.SetLanguage();
  EXPECT_TRUE(Shown(kLanguages));
  hud.CloseSetingsUI();
  EXPECT_FALSE(Shown(kSettings));
  EXPECT_FALSE(Find(kLanguages)->activeSelf());
}

TEST_F(DialogsTest, LevelUpShowsTheLevelAndPaysTheRewardWithTheCountUp) {
  Boot();
  UI_Manager& hud = Hud();
  const int before = Control().coins;
  hud.LevelUp(2, 500);
  EXPECT_EQ(Text("Dialogs/LevelUpUI/Panel/LevelUpNumText"), "Level 2");
  EXPECT_EQ(Text("Dialogs/LevelUpUI/Panel/Reward/LevelUpMoneyText"), "500");
  EXPECT_EQ(Text("Dialogs/LevelUpUI/Panel/LevelUpNumBarText"), "3");
  EXPECT_EQ(hud.levelUpMoneyAmount, 500);
  Get<UiButton>("Dialogs/LevelUpUI/Panel/OkButton")->Click();
  EXPECT_FALSE(Shown(kLevelUp));
  EXPECT_FALSE(Shown(kSoon));
  Step(10);
  EXPECT_GT(hud.ShownCoins(), before);
  EXPECT_LT(hud.ShownCoins(), before + 500);
  RunFor(0.5);
  EXPECT_EQ(Control().coins, before + 500);
  EXPECT_EQ(hud.ShownCoins(), before + 500);

  // After the last level, OK opens the next station's offer in the same call (coming soon where there is none).
  hud.testEnd = true;
  hud.LevelUp(3, 0);
  hud.LevelUp_Ok();
  EXPECT_FALSE(Shown(kLevelUp));
  EXPECT_FALSE(Shown(kSoon));
  EXPECT_TRUE(Shown("Dialogs/TravelUI"));
}

TEST_F(DialogsTest, BackClosesTheTopmostDialogOrOpensTheSettings) {
  Boot();
  // Holds the button down for one frame and then releases it, so each call is one separate press.
  auto back = [&] {
    world().input().SetButtonDown("Cancel", true);
    Step();
    world().input().SetButtonDown("Cancel", false);
  };
  // With no dialog open, back brings up the settings.
  back();
  EXPECT_TRUE(Shown(kSettings));
  Hud().SetLanguage();
  // One press closes one layer: the language list goes and the settings beneath it stay.
  back();
  EXPECT_TRUE(Shown(kSettings));
  EXPECT_FALSE(Shown(kLanguages));
  Hud().DeleteAllData();
  // The same holds for the delete dialog on top of the settings.
  back();
  EXPECT_FALSE(Shown(kDelete));
  EXPECT_TRUE(Shown(kSettings));
  back();
  EXPECT_FALSE(Shown(kSettings));
  // The level-up dialog is confirmed, so its reward is never lost.
  const int before = Control().coins;
  Hud().LevelUp(2, 40);
  back();
  EXPECT_FALSE(Shown(kLevelUp));
  // Time for the count-up that follows the confirmation to finish.
  RunFor(0.6);
  EXPECT_EQ(Control().coins, before + 40);
  // The press that confirmed the level-up must not also fall through and open the settings.
  EXPECT_FALSE(Shown(kSettings));
}

TEST_F(DialogsTest, DeleteAllAsksFirstThenReturnsToAFreshLevelOne) {
  Boot();
  Control().coins = 900;
  Control().unlockedObjects = 3;
  Hud().OnOffMusic();
  Prefs().SetInt("tutNum_1", 1);
  Prefs().Save();
  world().SendPause(true);  // writes both files
  world().SendPause(false);
  Hud().DeleteAllData();
  Hud().No_Delete_All();
  EXPECT_FALSE(Shown(kDelete));
  EXPECT_EQ(Control().coins, 900);

  Hud().DeleteAllData();
  Get<UiButton>("Dialogs/DeleteUI/Panel/YesButton")->Click();
  BackToLevel();
  EXPECT_EQ(Control().coins, 15);
  EXPECT_EQ(Control().unlockedObjects, 0);
  EXPECT_EQ(Control().savedLevel, 0);
  for (const SavedPlace& p : *Control().places) EXPECT_EQ(p.activated, 0);
  // The fresh level shows its first tutorial point and reports its first step again.
  const std::map<std::string, int> fresh{
      {"fire_step_1", 1}, {"music", 1}, {"sound", 1}, {"stepNum_1", 1}, {"tutNum_1", 1}};
  EXPECT_EQ(StoredPrefs(), fresh);
  EXPECT_TRUE(Music().enabled());
  EXPECT_TRUE(Music().isPlaying()) << "music switched off before the delete-all plays again";
}

TEST_F(DialogsTest, DeleteAllSweepsOnlyTheLevelFilesThatExist) {
  Boot();
  for (const char* name : {"LevelData0.json", "LevelData1.json", "LevelData5.json", "LevelData01.json",
                           "LevelDataX.json", "notes.txt"})
    WriteText(dir / name, "{}");
  // An edited file's count: asking for every number up to it would take the better part of two hours.
  Control().openedLevels = INT_MAX;
  Control().DeleteAllData();
  std::vector<std::string> left;
  // The preference store is emptied, not removed; the analytics record is no progress and stays.
  for (const std::string& n : dir.Entries())
    if (n != "preferences.json" && n != "analytics.jsonl") left.push_back(n);
  EXPECT_EQ(left, (std::vector<std::string>{"LevelData01.json", "LevelDataX.json", "notes.txt"}));
}

// One row per language button: its handler as a member pointer, the number it must store, and two
// texts that show which table was loaded.
struct LanguageCase {
  void (LanguageManager::*op)();
  int number;
  const char* settingsTitle;
  const char* musicLabel;
};

// Lets a failing case name its language number; without it the test library would print the raw
// bytes of the struct.
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << "language " << c.number; }

class LanguageChangeTest : public DialogsTest, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageChangeTest, StoresTheNumberAndRebuildsTheLevelInItsTexts) {
  Boot();
  // This object belongs to the current level, so the pointer is used only up to the call that
  // changes the language.
  LanguageManager* lm = world().FindObjectOfType<LanguageManager>();
  ASSERT_NE(lm, nullptr);
  Hud().OnOffMusic();  // off, so the label shows the "musicoff" text
  (lm->*GetParam().op)();
  BackToLevel();
  EXPECT_EQ(StoredPrefs()["locale"], GetParam().number);
  EXPECT_EQ(StoredPrefs()["Chinese"], 0);
  // The stored number and the language in use are checked separately, because the boot has to
  // carry the one over to the other.
  EXPECT_EQ(world().Service<Localization>().currentLanguage(), GetParam().number);
  Hud().ShowSettingsUI();
  Step();  // texts shown for the first time take their language at their start, before the frame is drawn
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/Title"), GetParam().settingsTitle);
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/MusicButton/MusicText"), GetParam().musicLabel);
}

// The German button selects Dutch and the Dutch one German; Korean is a language of its own.
INSTANTIATE_TEST_SUITE_P(
    Buttons, LanguageChangeTest,
    ::testing::Values(LanguageCase{&LanguageManager::SetGerman, 9, "Instellingen", "Muziek uit"},
                      LanguageCase{&LanguageManager::SetDutch, 15, "Einstellungen", "Musik aus"},
                      LanguageCase{&LanguageManager::SetUkrainian, 38, "Налаштування", "Музика вимк."},
                      LanguageCase{&LanguageManager::SetKorean, 23, "설정", "음악 꺼짐"},
                      LanguageCase{&LanguageManager::SetEnglish, 10, "Settings", "Music off"}));

TEST_F(DialogsTest, AMissingResourceShowsEnglishAndKeepsTheChosenNumber) {
  // A text folder holding nothing but the English table, so French has no file to load.
  ScratchDir texts;
  std::filesystem::copy_file(std::string(ORBIT_ASSET_DIR) + "/localization/English", texts / "English");
  // Set before the boot, so that the texts are looked up in this folder from the start.
  world().Service<Localization>().resourceDir = texts.path();
  Boot();
  world().FindObjectOfType<LanguageManager>()->SetFrench();
  BackToLevel();
  // The choice of French is kept as 14 even though English is shown.
  EXPECT_EQ(Prefs().GetInt("locale"), 14);
  Hud().ShowSettingsUI();
  Step();
  EXPECT_EQ(Text("Dialogs/SettingsUI/Panel/Title"), "Settings");
}

TEST_F(DialogsTest, ALanguageChangeKeepsCoinsAndPlacesEarnedSinceTheLastSave) {
  Boot();
  // Waits until the manager reports ready, so its delayed start steps are over before the values
  // are changed.
  ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
  // Valid only until the language change rebuilds the level; the last check goes through the
  // instance again for that reason.
  LevelManager& level = *LevelManager::instance.Get();
  ASSERT_FALSE(level.allObjectsToSave.empty());
  world().SendPause(true);  // what is on disk: the state before
  world().SendPause(false);
  Control().coins = 777;
  // Set on the place alone, not in the controller's list. It survives only if the language change
  // first collects the places and saves them.
  level.allObjectsToSave[0]->currentPaid = 3;
  world().FindObjectOfType<LanguageManager>()->SetRussian();
  BackToLevel();
  EXPECT_EQ(Control().coins, 777);
  ASSERT_FALSE(Control().places->empty());
  // First the controller's list, then the rebuilt place: the value has to pass through the save
  // and also be restored into the new level.
  EXPECT_EQ((*Control().places)[0].currentPaid, 3);
  EXPECT_EQ(LevelManager::instance->allObjectsToSave[0]->currentPaid, 3);
}

// A language change in the frame a delete-all is confirmed, either way round, and whatever the level still changes
// in that frame: nothing of the deleted progress comes back, in memory or on disk.
TEST_F(DialogsTest, DeleteAllAndALanguageChangeInOneFrameBringNothingBack) {
  for (const bool languageFirst : {false, true}) {
    SCOPED_TRACE(languageFirst ? "language first" : "delete-all first");
    for (const std::string& n : dir.Entries()) std::filesystem::remove_all(dir / n);
    ResetWorld();
    Boot();
    ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
    for (Ref<DataToSave>& d : LevelManager::instance->allObjectsToSave)
      if (d) d->apeared = d->activated = 1;
    Control().coins = 900;
    world().SendPause(true);  // on disk: every place built
    world().SendPause(false);
    LanguageManager& language = *world().FindObjectOfType<LanguageManager>();
    if (languageFirst) language.SetRussian();
    Hud().Yes_Delete_All();
    if (!languageFirst) language.SetRussian();
    Control().coins = 901;  // the level may still pay or collect in its last frame
    BackToLevel();
    EXPECT_EQ(Control().coins, 15);
    for (const SavedPlace& p : *Control().places) EXPECT_EQ(p.activated, 0);
    for (Ref<DataToSave>& d : LevelManager::instance->allObjectsToSave) {
      if (d) {
        EXPECT_EQ(d->activated, 0) << d->gameObject().Path();
      }
    }
    world().SendPause(true);
    const std::string saved = ReadText(dir / "LevelData0.json");
    EXPECT_EQ(saved.find("\"activated\":1"), std::string::npos) << saved;
    EXPECT_NE(ReadText(dir / "PlayerData.json").find("\"coins\":15"), std::string::npos);
  }
}

// The language change saves before it reloads. Failing at each file operation of that save in turn (as a full or
// broken disk does): the reloaded level keeps the progress in memory, says in the player's language that it cannot
// be saved, and a later start finds the old save or the new one, never a mix.
TEST_F(DialogsTest, ALanguageChangeWhoseSaveFailsKeepsTheProgressAndSaysSo) {
  struct Progress {
    int coins;
    int paid;
    bool operator==(const Progress&) const = default;
  };
  const Progress before{100, 0}, after{777, 3};
  auto setUp = [&] {
    for (const std::string& n : dir.Entries()) std::filesystem::remove_all(dir / n);
    ResetWorld();
    Boot();
    ASSERT_TRUE(RunUntil([&] { return LevelManager::instance && LevelManager::instance->readyToStart; }, 5));
    Control().coins = before.coins;
    world().SendPause(true);  // on disk: the state before
    world().SendPause(false);
    Control().coins = after.coins;
    LevelManager::instance->allObjectsToSave[0]->currentPaid = after.paid;
  };
  auto inMemory = [&] {
    return Progress{Control().coins, LevelManager::instance->allObjectsToSave[0]->currentPaid};
  };
  auto onDisk = [&] {
    GlobalControl& g = *GlobalControl::instance.Get();
    ResetWorld();
    Load(R"({"objects": [{"name": "GC", "behaviours": [{"type": "GlobalControl"}]}]})");
    GlobalControl& fresh = *GlobalControl::instance.Get();
    (void)g;
    fresh.LoadPlayerData();
    fresh.LoadLevelData();
    return Progress{fresh.coins, fresh.places->empty() ? 0 : (*fresh.places)[0].currentPaid};
  };
  const std::string notice = "Notices/SaveWarning";
  struct Unhook {
    ~Unhook() { Files::SetFaultHook(nullptr); }
  } unhook;

  setUp();
  int steps = 0;
  Files::SetFaultHook([&](std::string_view, const std::string&) { return ++steps < 0; });
  world().FindObjectOfType<LanguageManager>()->SetRussian();
  Files::SetFaultHook(nullptr);
  BackToLevel();
  EXPECT_FALSE(Shown(notice)) << "a save that went through says nothing";
  ASSERT_GT(steps, 5);

  int failed = 0;
  for (int stopAt = 0; stopAt <= steps; ++stopAt) {
    SCOPED_TRACE("failing from step " + std::to_string(stopAt));
    setUp();
    int step = 0;
    Files::SetFaultHook([&](std::string_view, const std::string&) { return step++ >= stopAt; });
    world().FindObjectOfType<LanguageManager>()->SetRussian();
    BackToLevel();
    const bool saveFailed = GlobalControl::instance->saveProblem() != GlobalControl::SaveProblem::none;
    EXPECT_EQ(inMemory(), after) << "the reload kept the progress in memory";
    EXPECT_EQ(Shown(notice), saveFailed);
    if (saveFailed) {
      ++failed;
      EXPECT_NE(Text(notice + "/Text").find("Не удаётся сохранить прогресс"), std::string::npos)
          << Text(notice + "/Text");
    }
    Files::SetFaultHook(nullptr);
    const Progress next = onDisk();
    EXPECT_TRUE(next == before || next == after) << next.coins << " " << next.paid;
  }
  EXPECT_GT(failed, 0);

  // Once a save gets through again, the notice goes.
  setUp();
  Files::SetFaultHook([&](std::string_view, const std::string&) { return true; });
  world().FindObjectOfType<LanguageManager>()->SetEnglish();
  BackToLevel();
  ASSERT_TRUE(Shown(notice));
  EXPECT_EQ(Text(notice + "/Text"), "Progress cannot be saved: the save files cannot be written");
  Files::SetFaultHook(nullptr);
  world().SendPause(true);
  world().SendPause(false);
  Step(1);
  EXPECT_FALSE(Shown(notice));
}

// Scripted clicks land where a finger would: on the centre of the element, through the same hit test.
TEST(ScriptedClicks, HiddenCoveredAndPlainElementsAreNotClickedAndTheLogSaysWhy) {
  ScratchDir data;
  // One wide and one tall window, since the position of an element's centre depends on the layout.
  // Both rounds share one data directory, so the second starts from what the first one saved.
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{540, 960}}) {
    AppOptions o;
    o.headless = true;
    o.dataDir = data.path();
    o.windowWidth = w;
    o.windowHeight = h;
    Session s(o);
    s.Start();
    // At most 240 frames, or 4 s, which leaves room for the loader's 2.5 s; the assertion below
    // reports a level that never came.
    for (int i = 0; i < 60 * 4 && s.world().activeScene() != "Level_1"; ++i) s.Frame(1.0 / 60);
    for (int i = 0; i < 5; ++i) s.Frame(1.0 / 60);
    ASSERT_EQ(s.world().activeScene(), "Level_1");
    // The settings are still closed, so their button is hidden and the click is refused.
    EXPECT_FALSE(s.ClickAt("Dialogs/SettingsUI/Panel/MusicButton"));
    EXPECT_TRUE(s.ClickAt("HUD/RightSide/SettingsButton"));
    EXPECT_TRUE(s.world().Find(kSettings)->activeSelf());
    // The same gear that worked a moment ago now lies under the backdrop of the open settings.
    EXPECT_FALSE(s.ClickAt("HUD/RightSide/SettingsButton"));
    EXPECT_FALSE(s.ClickAt("HUD/RightSide/CoinPill"));
    EXPECT_FALSE(s.ClickAt("No/Such"));
    EXPECT_TRUE(s.ClickAt("Dialogs/SettingsUI/Panel/CloseButton"));
    EXPECT_FALSE(s.world().Find(kSettings)->activeSelf());
    const auto& log = s.inputLog();
    // Each of the six attempts adds one line whether it succeeds or not, so the log indexes follow
    // the order of the calls above.
    ASSERT_EQ(log.size(), 6u);
    EXPECT_NE(log[0].find("hidden"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("clicked at"), std::string::npos) << log[1];
    EXPECT_NE(log[2].find("covered by Dialogs/SettingsUI/Backdrop"), std::string::npos) << log[2];
    EXPECT_NE(log[3].find("not clicked"), std::string::npos) << log[3];
    EXPECT_NE(log[4].find("no such object"), std::string::npos) << log[4];
    s.world().SendQuit();
  }
}

// The settings' record switch, clicked where a finger would at both shapes of window: the kept setting and the
// label follow each click, and the next start records into the data folder.
TEST(ScriptedClicks, TheRecordButtonFlipsTheKeptSettingAndTheNextStartRecords) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{540, 960}}) {
    ScratchDir data;
    AppOptions o;
    o.headless = true;
    o.dataDir = data.path();
    o.windowWidth = w;
    o.windowHeight = h;
    auto session = [&](auto&& play) {
      Session s(o);
      s.Start();
      for (int i = 0; i < 60 * 4 && s.world().activeScene() != "Level_1"; ++i) s.Frame(1.0 / 60);
      for (int i = 0; i < 5; ++i) s.Frame(1.0 / 60);
      ASSERT_EQ(s.world().activeScene(), "Level_1");
      ASSERT_TRUE(s.ClickAt("HUD/RightSide/SettingsButton"));
      s.Frame(1.0 / 60);  // the label is written as the dialog first shows
      play(s);
      s.world().SendQuit();
    };
    const std::string label = "Dialogs/SettingsUI/Panel/RecordButton/Label";
    auto text = [&](Session& s) { return s.world().Find(label)->GetComponent<UiText>()->text; };
    auto kept = [&] {
      Preferences p(data / "preferences.json");
      p.Load();
      return p.GetInt("recordSessions");
    };
    session([&](Session& s) {
      EXPECT_EQ(text(s), "Record sessions");
      EXPECT_TRUE(s.ClickAt("Dialogs/SettingsUI/Panel/RecordButton")) << w << "x" << h;
      EXPECT_EQ(text(s), "Recording sessions");
      EXPECT_EQ(kept(), 1) << "saved at the click";
      EXPECT_FALSE(std::filesystem::exists(data / "recordings")) << "a recording starts with a session, not midway";
    });
    session([&](Session& s) {
      EXPECT_EQ(text(s), "Recording sessions");
      EXPECT_TRUE(s.ClickAt("Dialogs/SettingsUI/Panel/RecordButton"));
      EXPECT_EQ(text(s), "Record sessions");
      EXPECT_EQ(kept(), 0);
    });
    ASSERT_TRUE(std::filesystem::exists(data / "recordings"));
    EXPECT_FALSE(std::filesystem::is_empty(data / "recordings")) << "the second start was recorded";
  }
}

// The walk of the golden run onto the first place, tried behind the open settings: the player stays put and
// buys nothing, and the stick held across the close waits for a change before it walks again.
TEST(ScriptedClicks, ScriptedStickDoesNotWalkThePlayerBehindADialogNorRightAfterItCloses) {
  ScratchDir data;
  WriteText(data / "input.json", R"([
    {"at": 3.0, "click": "HUD/RightSide/SettingsButton"},
    {"at": 3.05, "horizontal": -1, "vertical": 0},
    {"at": 6.0, "click": "Dialogs/SettingsUI/Panel/CloseButton"},
    {"at": 7.0, "horizontal": 0, "vertical": 0},
    {"at": 7.5, "horizontal": -1, "vertical": 0},
    {"at": 9.5, "horizontal": 0, "vertical": 0}])");
  AppOptions o;
  o.headless = true;
  o.dataDir = data / "run";
  o.inputFile = data / "input.json";
  Session s(o);
  s.Start();
  auto runTo = [&](double t) {
    while (s.world().time().time + 1e-7 < t) s.Frame(1.0 / 60);
  };
  runTo(3.02);
  ASSERT_EQ(s.world().activeScene(), "Level_1");
  ASSERT_TRUE(s.world().Find(kSettings)->activeSelf());
  Player* player = s.world().FindObjectOfType<Player>();
  ASSERT_NE(player, nullptr);
  const Vec3 start = player->transform().position();
  const int coins = GlobalControl::instance->coins;
  runTo(6.0);
  EXPECT_TRUE(player->HeldByDialog());
  runTo(6.98);
  EXPECT_FALSE(s.world().Find(kSettings)->activeSelf());
  EXPECT_FALSE(player->HeldByDialog());
  EXPECT_EQ(player->transform().position(), start) << "walked behind the dialog, or set off when it closed";
  EXPECT_EQ(GlobalControl::instance->coins, coins);
  runTo(9.6);
  EXPECT_GT(glm::length(player->transform().position() - start), 3.0f) << "the stick counts again once changed";
  EXPECT_LT(GlobalControl::instance->coins, coins) << "and the first place takes its coins";
  s.world().SendQuit();
}

TEST(ScriptedClicks, ScriptEntriesParseAndBadOnesNameTheirEntry) {
  const InputScript s = InputScript::Parse(
      R"([{"at": 1, "horizontal": 1}, {"at": 2, "click": "HUD/A"}, {"at": 0.5, "key": "back"}])", "t.json");
  ASSERT_EQ(s.entries().size(), 1u);  // clicks never reset the held stick
  // Clicks and keys are kept apart from the stick entries and ordered by time: the key at 0.5
  // comes before the click at 2, although it is written last. A key action has an empty click
  // path.
  ASSERT_EQ(s.actions().size(), 2u);
  EXPECT_EQ(s.actions()[0].click, "");
  EXPECT_EQ(s.actions()[1].click, "HUD/A");
  // In turn: an empty path, a path that is not a string, a click mixed with a stick value, an
  // unknown key and an entry without a time. Each has to be rejected with an exception and not
  // skipped.
  for (const char* bad : {R"([{"at": 1, "click": ""}])", R"([{"at": 1, "click": 3}])",
                          R"([{"at": 1, "click": "A", "horizontal": 1}])", R"([{"at": 1, "key": "home"}])",
                          R"([{"click": "A"}])"})
    EXPECT_THROW(InputScript::Parse(bad, "t.json"), std::runtime_error) << bad;
}

}  // namespace
}  // namespace orbit::test
