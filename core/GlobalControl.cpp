// The progress holder's singleton rule, the copy between controller and records, and the save file codec.
#include "core/GlobalControl.h"

#include <filesystem>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <tuple>
#include <cstdint>
#include <optional>
#include <type_traits>

#include "platform/Files.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Singleton.h"
#include "platform/Types.h"
#include "platform/WallClock.h"
#include "platform/World.h"

namespace orbit {

Instance<GlobalControl> GlobalControl::instance;

namespace {

// One row per field of the copy table: the controller's field, the record field that stores it, what delete-all
// leaves in it and the range a loaded value must lie in. Load, save, both resets and the dump all read this table;
// rows are in the controller's declaration order.
template <class T, class R>
struct SaveField {
  const char* name;
  T GlobalControl::*field;
  std::shared_ptr<R> GlobalControl::*record;
  T R::*stored;
  std::optional<T> afterDeleteAll;  ///< Empty: delete-all keeps the value.
  int64_t min = 0, max = INT_MAX;   ///< Loaded ints outside are clamped, with a log line.
  using Record = R;
};
using PlayerInt = SaveField<int, PlayerSave>;
using LevelInt = SaveField<int, Level>;

// Level numbers beyond this name no scene and would make the delete-all sweep run for hours.
constexpr int64_t kMaxLevelNumber = 10000;
// Far beyond any level's upgrade pads or places, and small enough that sums with them cannot overflow.
constexpr int64_t kMaxUpgrade = 1000000;
// The end of the year 9999: a save stamped later came from a broken clock.
constexpr int64_t kMaxClock = 253402300799;

#define ORBIT_GC(name) #name, &GlobalControl::name

const auto& SaveFields() {
  using GC = GlobalControl;
  static const auto rows = std::make_tuple(
      PlayerInt{ORBIT_GC(removeAds), &GC::player, &PlayerSave::removeAds, std::nullopt},
      PlayerInt{ORBIT_GC(coins), &GC::player, &PlayerSave::coins, 15},
      LevelInt{ORBIT_GC(playerSpeedLevel), &GC::level, &Level::playerSpeedLevel, 0, 0, kMaxUpgrade},
      LevelInt{ORBIT_GC(playerCapacityLevel), &GC::level, &Level::playerCapacityLevel, 0, 0, kMaxUpgrade},
      LevelInt{ORBIT_GC(playerProfitsLevel), &GC::level, &Level::playerProfitsLevel, 0, 0, kMaxUpgrade},
      LevelInt{ORBIT_GC(npcSpeedLevel), &GC::level, &Level::npcSpeedLevel, 0, 0, kMaxUpgrade},
      LevelInt{ORBIT_GC(npcCapacityLevel), &GC::level, &Level::npcCapacityLevel, 0, 0, kMaxUpgrade},
      LevelInt{ORBIT_GC(helpersAmount), &GC::level, &Level::helpersAmount, 0, 0, kMaxUpgrade},
      PlayerInt{ORBIT_GC(playedGamesCount), &GC::player, &PlayerSave::playedGamesCount, 0},
      LevelInt{ORBIT_GC(watchedAds), &GC::level, &Level::watchedAds, 0},
      PlayerInt{ORBIT_GC(fucker), &GC::player, &PlayerSave::fucker, 0},
      LevelInt{ORBIT_GC(watchedISads), &GC::level, &Level::watchedISAds, std::nullopt},
      SaveField<std::shared_ptr<SavedPlaces>, Level>{ORBIT_GC(places), &GC::level, &Level::places, nullptr},
      LevelInt{ORBIT_GC(unlockedObjects), &GC::level, &Level::unlockedObjects, 0, 0, kMaxUpgrade},
      PlayerInt{ORBIT_GC(tutorialPointNumber), &GC::player, &PlayerSave::tutorialPointNumber, 0},
      PlayerInt{ORBIT_GC(tutorialPointActive), &GC::player, &PlayerSave::tutorialPointActive, 1},
      SaveField<std::string, PlayerSave>{ORBIT_GC(appVersion), &GC::player, &PlayerSave::appVersion, ""},
      PlayerInt{ORBIT_GC(savedLevel), &GC::player, &PlayerSave::savedLevel, 0, 0, kMaxLevelNumber},
      PlayerInt{ORBIT_GC(openedLevels), &GC::player, &PlayerSave::openedLevels, 1, 0, kMaxLevelNumber},
      PlayerInt{ORBIT_GC(unlockedLevel), &GC::player, &PlayerSave::unlockedLevel, 0},
      SaveField<int64_t, Level>{ORBIT_GC(lastSaveTime), &GC::level, &Level::lastSaveTime, 0, 0, kMaxClock},
      LevelInt{ORBIT_GC(staffedCoinsPerHour), &GC::level, &Level::staffedCoinsPerHour, 0, 0, kMaxUpgrade});
  return rows;
}

#undef ORBIT_GC

template <class F>
void ForEachSaveField(F&& f) {
  std::apply([&](const auto&... row) { (f(row), ...); }, SaveFields());
}

// Sets a field to its cleared value; the places list is emptied in place, since the level record may share it.
template <class T>
void Clear(T& field, const T& value) {
  if constexpr (std::is_same_v<T, std::shared_ptr<SavedPlaces>>) field->clear();
  else field = value;
}

// The rows stored in record R.
template <class R, class F>
void ForEachFieldOf(F&& f) {
  ForEachSaveField([&](const auto& row) {
    if constexpr (std::is_same_v<typename std::remove_cvref_t<decltype(row)>::Record, R>) f(row);
  });
}

}  // namespace

void GlobalControl::Describe(TypeBuilder<GlobalControl>& t) {
  t.Field("player", &GlobalControl::player).Field("level", &GlobalControl::level);
  ForEachSaveField([&](const auto& row) { t.Field(row.name, row.field); });
  t.Method("LoadPlayerData", &GlobalControl::LoadPlayerData)
      .Method("LoadLevelData", &GlobalControl::LoadLevelData)
      .Method("SavePlayerData", &GlobalControl::SavePlayerData)
      .Method("SaveLevelData", &GlobalControl::SaveLevelData)
      .Method("SaveProgress", &GlobalControl::SaveProgress)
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
  if constexpr (std::is_same_v<T, int> || std::is_same_v<T, int64_t> || std::is_same_v<T, std::string>) {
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
  } else if constexpr (std::is_same_v<T, int64_t>) {
    if (!j.is_number_integer() || (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(INT64_MAX))) {
      error = where + " is not a whole number";
      return false;
    }
    v = j.get<int64_t>();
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
ReadResult ReadSave(Files& files, const std::string& path, R& out, std::set<std::string>& unmovable) {
  const std::string name = std::filesystem::path(path).filename().string();
  if (path.empty() || !files.Has(name)) return ReadResult::missing;
  std::string error;
  if (auto text = files.Read(name, &error)) {
    Json j = ParseJsonText<Json>(*text, &error);
    if (!j.is_discarded() && Decode(j, out, "", error)) return ReadResult::read;
  }
  if (auto moved = files.SetAside(name)) {
    Log::Warn("Save file {} is unusable ({}); moved aside to {}; keeping the values in memory", path, error, *moved);
  } else {
    unmovable.insert(path);
    Log::Warn("Save file {} is unusable ({}) and could not be moved aside; keeping the values in memory and "
              "leaving the file untouched",
              path, error);
  }
  return ReadResult::unreadable;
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

namespace {

// Copies record fields into the controller, clamping ints that make no sense for the game. Returns what was clamped.
template <class R>
std::string CopyFromRecord(GlobalControl& gc, R& record) {
  std::string clamped;
  ForEachFieldOf<R>([&](const auto& row) {
    auto value = record.*row.stored;
    if constexpr (std::is_integral_v<decltype(value)>) {
      const int64_t sane = std::clamp<int64_t>(value, row.min, row.max);
      if (sane != value) {
        clamped += fmt::format("{}{} {} to {}", clamped.empty() ? "" : ", ", row.name, value, sane);
        value = decltype(value)(sane);
        record.*row.stored = value;
      }
    }
    gc.*row.field = value;
  });
  return clamped;
}

template <class R>
void CopyToRecord(GlobalControl& gc, R& record) {
  ForEachFieldOf<R>([&](const auto& row) { record.*row.stored = gc.*row.field; });
}

// Paid amounts and piles are never negative in play; a negative one would overflow the place's price sums.
std::string ClampPlaces(SavedPlaces& places) {
  int count = 0;
  for (SavedPlace& p : places)
    for (int* v : {&p.currentPaid, &p.moneyAmount})
      if (*v < 0) {
        *v = 0;
        ++count;
      }
  return count ? fmt::format("{} negative place amounts to 0", count) : std::string();
}

void LogClamped(const std::string& path, const std::string& what) {
  if (!what.empty()) Log::Warn("Save file {} holds values the game cannot use; clamped {}", path, what);
}

}  // namespace

bool GlobalControl::LevelDiscarded() const { return discardedAt_ >= 0 && discardedAt_ == world().scenesLoaded(); }

void GlobalControl::LoadPlayerData() {
  // The level of a delete-all is gone: whatever it changed after the delete, in its last frame, goes too.
  if (discardedAt_ >= 0 && !LevelDiscarded()) {
    DeleteAllData();
    discardedAt_ = -1;
  }
  RecoverInterruptedSave();
  if (saveProblem_ != SaveProblem::none) {
    Log::Warn("Save files not read: the progress in memory is newer, and could not be saved");
    return;
  }
  auto record = std::make_shared<PlayerSave>();
  const std::string path = PlayerFilePath();
  if (ReadSave(world().files(), path, *record, unmovable_) != ReadResult::read) return;
  player = record;
  LogClamped(path, CopyFromRecord(*this, *player));
}

void GlobalControl::LoadLevelData() {
  RecoverInterruptedSave();
  if (saveProblem_ != SaveProblem::none) return;  // said by LoadPlayerData
  auto record = std::make_shared<Level>();
  const std::string path = LevelFilePath(savedLevel);
  MeasureFromNow();
  idlePending_ = 0;  // a first start, or a level never saved, was away from nothing
  if (ReadSave(world().files(), path, *record, unmovable_) != ReadResult::read) return;
  level = record;
  if (!level->places) level->places = std::make_shared<SavedPlaces>();
  std::string clamped = ClampPlaces(*level->places);
  std::string fields = CopyFromRecord(*this, *level);
  if (!clamped.empty() && !fields.empty()) clamped += ", ";
  LogClamped(path, clamped + fields);
  rateAtLoad_ = staffedCoinsPerHour;
  idlePending_ = IdleEarnings(lastSaveTime, world().Service<WallClock>().Now(), staffedCoinsPerHour);
}

int GlobalControl::IdleEarnings(int64_t lastSave, std::optional<int64_t> now, int coinsPerHour) {
  if (lastSave <= 0 || !now || coinsPerHour <= 0) return 0;
  const int64_t away = *now - lastSave;
  if (away < kMinAwaySeconds) return 0;
  return int(int64_t(coinsPerHour) * std::min(away, kMaxAwaySeconds) / 3600);
}

int GlobalControl::ClaimIdleEarnings() {
  const int amount = idlePending_;
  idlePending_ = 0;
  idleClaimed_ += amount;
  return amount;
}

void GlobalControl::NoteStaffedEarning(int coins) {
  if (coins > 0) staffedCoins_ += coins;
}

void GlobalControl::MeasureFromNow() {
  measureFrom_ = world().time().time;
  staffedCoins_ = 0;
  rateAtLoad_ = staffedCoinsPerHour;
}

void GlobalControl::StampLevel() {
  const double played = world().time().time - measureFrom_;
  if (played > 0) {
    const double measured = double(staffedCoins_) * 3600.0 / played;
    const double w = std::min(1.0, played / kRateWindow);
    const double rate = double(rateAtLoad_) * (1 - w) + measured * w;
    staffedCoinsPerHour = int(std::clamp<double>(std::round(rate), 0, double(kMaxUpgrade)));
  }
  // Unpaid time away stays owed: the next start finds the old stamp and pays it then.
  if (idlePending_ > 0) return;
  const std::optional<int64_t> now = world().Service<WallClock>().Now();
  lastSaveTime = now ? *now : 0;
}

bool GlobalControl::Writable(const std::string& path) {
  if (path.empty()) return false;
  if (unmovable_.count(path)) {
    Log::Error("Save file {} not written: it holds unreadable data that could not be moved aside", path);
    world().files().NoteFailure("save file " + path + " not written: it holds unreadable data");
    return false;
  }
  return true;
}

void GlobalControl::WriteSave(const std::string& path, std::string text) {
  if (!Writable(path)) return;
  if (batch_) {
    batch_->emplace_back(path, std::move(text));
    return;
  }
  WaitForSaves();  // an older background commit must not land over this file afterwards
  Files& files = world().files();
  const std::string name = std::filesystem::path(path).filename().string();
  const bool existed = files.Has(name);
  std::string error;
  if (!files.Write(name, text, &error)) ReportSaveFailure(error, existed);
  else saveProblem_ = SaveProblem::none;
}

void GlobalControl::ReportSaveFailure(const std::string& error, bool previousKept) {
  // The file layer's messages end with the system's text for the error.
  auto endsWith = [&](int e) { return error.ends_with(std::strerror(e)); };
  saveProblem_ = endsWith(ENOSPC) || endsWith(EDQUOT) || endsWith(EFBIG)               ? SaveProblem::diskFull
                 : endsWith(EACCES) || endsWith(EPERM) || endsWith(EROFS) || endsWith(EISDIR) ? SaveProblem::notAllowed
                                                                                        : SaveProblem::other;
  Log::Error("Save file not written ({}){}", error, previousKept ? "; the previous file is kept" : "");
  world().files().NoteFailure("save not written: " + error);
}

void GlobalControl::SavePlayerData() {
  if (LevelDiscarded()) return;
  EnsureRecords();
  CopyToRecord(*this, *player);
  std::string path = PlayerFilePath();
  if (path.empty()) return;
  if (logSavePath_) Log::Debug("Saving to {}", path);
  WriteSave(path, Serialize(*player));
}

void GlobalControl::SaveLevelData() {
  if (LevelDiscarded()) return;
  EnsureRecords();
  StampLevel();
  CopyToRecord(*this, *level);  // the record now refers to the controller's places list
  WriteSave(LevelFilePath(savedLevel), Serialize(*level));
}

bool GlobalControl::GatherSave(std::vector<std::pair<std::string, std::string>>& files, bool logPath) {
  batch_ = &files;
  logSavePath_ = logPath;
  SavePlayerData();
  SaveLevelData();
  logSavePath_ = true;
  batch_ = nullptr;
  return !files.empty();
}

void GlobalControl::SaveProgress() {
  if (LevelDiscarded()) {
    Log::Info("Progress not saved: it was deleted, and the level that held it is closing");
    return;
  }
  WaitForSaves();
  std::vector<std::pair<std::string, std::string>> files;
  if (!GatherSave(files, true)) return;
  Files& dir = world().files();
  std::vector<Files::Change> changes;
  bool existed = true;
  for (auto& [path, text] : files) {
    changes.emplace_back(std::filesystem::path(path).filename().string(), std::move(text));
    existed = existed && dir.Has(changes.back().first);
  }
  std::string error;
  if (!dir.Commit(changes, &error)) ReportSaveFailure(error, existed);
  else saveProblem_ = SaveProblem::none;
}

// The periodic save logs nothing: a pause or quit names the path, and a line each period would say nothing new.
void GlobalControl::SaveProgressInBackground() {
  ReportBackgroundFailures();
  std::vector<std::pair<std::string, std::string>> files;
  if (!GatherSave(files, false)) return;
  if (!commits_) commits_ = std::make_unique<BackgroundCommit>();
  commits_->Submit(world().files(), std::move(files));
}

void GlobalControl::WaitForSaves() {
  if (!commits_) return;
  commits_->Wait();
  ReportBackgroundFailures();
}

void GlobalControl::ReportBackgroundFailures() {
  if (!commits_) return;
  for (BackgroundCommit::Failure& f : commits_->TakeFailures()) {
    if (f.error == lastBackgroundError_) continue;
    lastBackgroundError_ = f.error;
    ReportSaveFailure(f.error, f.previousKept);
  }
}

void GlobalControl::RecoverInterruptedSave() {
  WaitForSaves();  // a commit still being written is not an interrupted one
  world().files().Recover();
}

void GlobalControl::DeleteAllData() {
  WaitForSaves();  // or a commit in flight would bring the files back
  EnsureRecords();
  // Only the level files that exist: openedLevels may be 2^31 - 1 in an edited file, and asking for every number
  // up to it would take the better part of two hours.
  Files& files = world().files();
  const std::string& dir = files.dataDir();
  Preferences& prefs = world().preferences();
  // The files and the preference store go as one commit: a kill at any point leaves all of them or none, so the
  // once-only events can neither survive a deleted save nor vanish beside a kept one.
  std::vector<Files::Change> changes;
  if (!dir.empty())
    for (const std::string& name : files.Names()) {
      if (name.size() <= 14 || name.compare(0, 9, "LevelData") != 0 || name.compare(name.size() - 5, 5, ".json") != 0)
        continue;
      const std::string digits = name.substr(9, name.size() - 14);
      if (digits.find_first_not_of("0123456789") != std::string::npos || digits.size() > 10) continue;
      const int64_t n = std::stoll(digits);
      // The name the game itself writes for that number, so "LevelData01.json" is left alone.
      if (n > int64_t(openedLevels) || LevelFilePath(int(n)) != dir + "/" + name) continue;
      changes.emplace_back(name, std::nullopt);
      unmovable_.erase(dir + "/" + name);
    }
  std::string playerPath = PlayerFilePath();
  if (!playerPath.empty() && files.Has("PlayerData.json")) changes.emplace_back("PlayerData.json", std::nullopt);
  unmovable_.erase(playerPath);
  prefs.DeleteAll();
  if (files.open()) {
    // Otherwise the old keys come back from the file on the next start.
    if (!prefs.fileName().empty()) changes.emplace_back(prefs.fileName(), prefs.Text());
    std::string error;
    if (!files.Commit(changes, &error)) {
      Log::Error("Delete-all not written ({}); the saved progress stays on disk", error);
      files.NoteFailure("delete-all not written: " + error);
    }
  }
  ForEachSaveField([&](const auto& row) {
    if (row.afterDeleteAll) Clear(this->*row.field, *row.afterDeleteAll);
  });
  idlePending_ = 0;
  MeasureFromNow();
  discardedAt_ = world().scenesLoaded();
}

void GlobalControl::ResetLevelData() {
  EnsureRecords();
  ForEachFieldOf<Level>([&](const auto& row) { Clear(this->*row.field, {}); });
  idlePending_ = 0;
  MeasureFromNow();
}

}  // namespace orbit
