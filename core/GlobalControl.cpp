// The progress holder's singleton rule, the copy between controller and records, and the save file codec.
#include "core/GlobalControl.h"

#include <climits>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/World.h"

namespace orbit {

Ref<GlobalControl> GlobalControl::instance;

void GlobalControl::Describe(TypeBuilder<GlobalControl>& t) {
  t.Field("player", &GlobalControl::player)
      .Field("level", &GlobalControl::level)
      .Field("removeAds", &GlobalControl::removeAds)
      .Field("coins", &GlobalControl::coins)
      .Field("playerSpeedLevel", &GlobalControl::playerSpeedLevel)
      .Field("playerCapacityLevel", &GlobalControl::playerCapacityLevel)
      .Field("playerProfitsLevel", &GlobalControl::playerProfitsLevel)
      .Field("npcSpeedLevel", &GlobalControl::npcSpeedLevel)
      .Field("npcCapacityLevel", &GlobalControl::npcCapacityLevel)
      .Field("helpersAmount", &GlobalControl::helpersAmount)
      .Field("playedGamesCount", &GlobalControl::playedGamesCount)
      .Field("watchedAds", &GlobalControl::watchedAds)
      .Field("fucker", &GlobalControl::fucker)
      .Field("watchedISads", &GlobalControl::watchedISads)
      .Field("places", &GlobalControl::places)
      .Field("unlockedObjects", &GlobalControl::unlockedObjects)
      .Field("tutorialPointNumber", &GlobalControl::tutorialPointNumber)
      .Field("tutorialPointActive", &GlobalControl::tutorialPointActive)
      .Field("appVersion", &GlobalControl::appVersion)
      .Field("savedLevel", &GlobalControl::savedLevel)
      .Field("openedLevels", &GlobalControl::openedLevels)
      .Field("unlockedLevel", &GlobalControl::unlockedLevel)
      .Method("LoadPlayerData", &GlobalControl::LoadPlayerData)
      .Method("LoadLevelData", &GlobalControl::LoadLevelData)
      .Method("SavePlayerData", &GlobalControl::SavePlayerData)
      .Method("SaveLevelData", &GlobalControl::SaveLevelData)
      .Method("DeleteAllData", &GlobalControl::DeleteAllData)
      .Method("ResetLevelData", &GlobalControl::ResetLevelData);
}
ORBIT_REGISTER(GlobalControl);

namespace {

template <class T>
struct IsPlaces : std::is_same<T, std::shared_ptr<SavedPlaces>> {};

// Compact JSON, keys in declaration order.
template <class T>
Json Encode(T& v) {
  if constexpr (std::is_same_v<T, int> || std::is_same_v<T, std::string>) {
    return v;
  } else if constexpr (IsPlaces<T>::value) {
    Json a = Json::array();
    if (v)
      for (SavedPlace& p : *v) a.push_back(Encode(p));
    return a;
  } else {
    Json o = Json::object();
    v.Fields([&](const char* name, auto& f) { o[name] = Encode(f); });
    return o;
  }
}

// Strict reading: an absent key keeps the field; a value of the wrong type fails the whole file.
template <class T>
bool Decode(const Json& j, T& v, const std::string& where, std::string& error) {
  if constexpr (std::is_same_v<T, int>) {
    bool fits = (j.is_number_unsigned() && j.get<uint64_t>() <= uint64_t(INT_MAX)) ||
                (j.is_number_integer() && !j.is_number_unsigned() && j.get<int64_t>() >= INT_MIN &&
                 j.get<int64_t>() <= INT_MAX);
    if (!fits) {
      error = where + " is not an int";
      return false;
    }
    v = j.get<int>();
    return true;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) {
      error = where + " is not a string";
      return false;
    }
    v = j.get<std::string>();
    return true;
  } else if constexpr (IsPlaces<T>::value) {
    if (!j.is_array()) {
      error = where + " is not an array";
      return false;
    }
    auto list = std::make_shared<SavedPlaces>(j.size());
    for (size_t i = 0; i < j.size(); ++i)
      if (!Decode(j[i], (*list)[i], where + "[" + std::to_string(i) + "]", error)) return false;
    v = std::move(list);
    return true;
  } else {
    if (!j.is_object()) {
      error = (where.empty() ? std::string("the file") : where) + " is not an object";
      return false;
    }
    bool ok = true;
    v.Fields([&](const char* name, auto& f) {
      if (!ok) return;
      auto it = j.find(name);
      if (it != j.end()) ok = Decode(*it, f, where.empty() ? std::string(name) : where + "." + name, error);
    });
    return ok;
  }
}

template <class R>
std::string Serialize(R& record) {
  return Encode(record).dump(-1, ' ', false, Json::error_handler_t::replace);
}

enum class ReadResult { missing, read, unreadable };

// Parses a save file into a fresh record. A file that cannot be read or parsed is moved aside first, so the
// next save cannot overwrite it.
template <class R>
ReadResult ReadSave(const std::string& path, R& out, std::set<std::string>& unmovable) {
  if (path.empty() || !Files::Exists(path)) return ReadResult::missing;
  std::string error;
  if (auto text = Files::ReadAllText(path)) {
    Json j = Json::parse(*text, nullptr, false);
    if (j.is_discarded()) error = "not valid JSON";
    else if (Decode(j, out, "", error)) return ReadResult::read;
  } else {
    error = "cannot be read";
  }
  if (auto moved = Files::MoveAside(path)) {
    Log::Info("Save file {} is unusable ({}); moved aside to {}; keeping the values in memory", path, error, *moved);
  } else {
    unmovable.insert(path);
    Log::Info("Save file {} is unusable ({}) and could not be moved aside; keeping the values in memory and "
              "leaving the file untouched",
              path, error);
  }
  return ReadResult::unreadable;
}

bool WriteSave(const std::string& path, const std::string& text, const std::set<std::string>& unmovable) {
  if (path.empty()) return false;
  if (unmovable.count(path)) {
    Log::Info("Save file {} not written: it holds unreadable data that could not be moved aside", path);
    return false;
  }
  std::string error;
  if (!Files::WriteAllText(path, text, &error)) {
    Log::Info("Save file not written ({}); the previous file is kept", error);
    return false;
  }
  return true;
}

}  // namespace

void GlobalControl::Awake() {
  EnsureRecords();
  // When the boot scene is loaded again its copy goes, and the first controller keeps its values.
  ClaimPersistentInstance(*this, instance);
}

// A scene may set the records to null; the rest of the code counts on them.
void GlobalControl::EnsureRecords() {
  if (!player) player = std::make_shared<PlayerSave>();
  if (!level) level = std::make_shared<Level>();
  if (!level->places) level->places = std::make_shared<SavedPlaces>();
  if (!places) places = std::make_shared<SavedPlaces>();
}

std::string GlobalControl::PlayerFilePath() const {
  const std::string& dir = world().files().dataDir();
  return dir.empty() ? std::string() : dir + "/PlayerData.json";
}

std::string GlobalControl::LevelFilePath(int levelNumber) const {
  const std::string& dir = world().files().dataDir();
  return dir.empty() ? std::string() : dir + "/LevelData" + std::to_string(levelNumber) + ".json";
}

void GlobalControl::LoadPlayerData() {
  auto record = std::make_shared<PlayerSave>();
  if (ReadSave(PlayerFilePath(), *record, unmovable_) != ReadResult::read) return;
  player = record;
  savedLevel = player->savedLevel;
  removeAds = player->removeAds;
  coins = player->coins;
  playedGamesCount = player->playedGamesCount;
  fucker = player->fucker;
  tutorialPointNumber = player->tutorialPointNumber;
  tutorialPointActive = player->tutorialPointActive;
  openedLevels = player->openedLevels;
  unlockedLevel = player->unlockedLevel;
  appVersion = player->appVersion;
}

void GlobalControl::LoadLevelData() {
  auto record = std::make_shared<Level>();
  if (ReadSave(LevelFilePath(savedLevel), *record, unmovable_) != ReadResult::read) return;
  level = record;
  playerSpeedLevel = level->playerSpeedLevel;
  playerCapacityLevel = level->playerCapacityLevel;
  playerProfitsLevel = level->playerProfitsLevel;
  npcSpeedLevel = level->npcSpeedLevel;
  npcCapacityLevel = level->npcCapacityLevel;
  helpersAmount = level->helpersAmount;
  watchedAds = level->watchedAds;
  watchedISads = level->watchedISAds;
  places = level->places;
  unlockedObjects = level->unlockedObjects;
}

void GlobalControl::SavePlayerData() {
  EnsureRecords();
  player->savedLevel = savedLevel;
  player->removeAds = removeAds;
  player->coins = coins;
  player->playedGamesCount = playedGamesCount;
  player->fucker = fucker;
  player->tutorialPointNumber = tutorialPointNumber;
  player->tutorialPointActive = tutorialPointActive;
  player->openedLevels = openedLevels;
  player->unlockedLevel = unlockedLevel;
  player->appVersion = appVersion;
  std::string text = Serialize(*player);
  std::string path = PlayerFilePath();
  if (path.empty()) return;
  Log::Info("Saving to {}", path);
  WriteSave(path, text, unmovable_);
}

void GlobalControl::SaveLevelData() {
  EnsureRecords();
  level->playerSpeedLevel = playerSpeedLevel;
  level->playerCapacityLevel = playerCapacityLevel;
  level->playerProfitsLevel = playerProfitsLevel;
  level->npcSpeedLevel = npcSpeedLevel;
  level->npcCapacityLevel = npcCapacityLevel;
  level->helpersAmount = helpersAmount;
  level->watchedAds = watchedAds;
  level->watchedISAds = watchedISads;
  level->places = places;
  level->unlockedObjects = unlockedObjects;
  std::string text = Serialize(*level);
  WriteSave(LevelFilePath(savedLevel), text, unmovable_);
}

void GlobalControl::DeleteAllData() {
  EnsureRecords();
  // 64-bit count: openedLevels may be INT_MAX in a hand-edited file.
  for (int64_t n = 0; n <= int64_t(openedLevels); ++n) {
    std::string path = LevelFilePath(int(n));
    if (path.empty()) break;
    if (Files::Exists(path)) Files::Delete(path);
    unmovable_.erase(path);
  }
  std::string playerPath = PlayerFilePath();
  if (!playerPath.empty() && Files::Exists(playerPath)) Files::Delete(playerPath);
  unmovable_.erase(playerPath);
  Preferences& prefs = world().preferences();
  prefs.DeleteAll();
  prefs.Save();  // otherwise the old keys come back from the file on the next start
  coins = 15;
  playerSpeedLevel = 0;
  playerCapacityLevel = 0;
  playerProfitsLevel = 0;
  npcSpeedLevel = 0;
  npcCapacityLevel = 0;
  helpersAmount = 0;
  playedGamesCount = 0;
  watchedAds = 0;
  fucker = 0;
  places->clear();  // in place: the level record may share this list
  unlockedObjects = 0;
  tutorialPointNumber = 0;
  tutorialPointActive = 1;
  appVersion.clear();
  unlockedLevel = 0;
  savedLevel = 0;
  openedLevels = 1;
}

void GlobalControl::ResetLevelData() {
  EnsureRecords();
  places->clear();
  watchedAds = 0;
  unlockedObjects = 0;
  watchedISads = 0;
  playerProfitsLevel = 0;
  npcSpeedLevel = 0;
  npcCapacityLevel = 0;
  helpersAmount = 0;
  playerSpeedLevel = 0;
  playerCapacityLevel = 0;
}

}  // namespace orbit
