// The persistent progress holder: coins, upgrade levels, saved places, and the two save files.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/Level.h"
#include "core/PlayerSave.h"
#include "platform/BackgroundCommit.h"
#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

// Keep it on a root object of its own: a second copy destroys its whole object, and survival applies to the root.
class GlobalControl : public Behaviour {
  ORBIT_TYPE(GlobalControl)
  static Instance<GlobalControl> instance;

  std::shared_ptr<PlayerSave> player = std::make_shared<PlayerSave>();  ///< Last player record written or read.
  std::shared_ptr<Level> level = std::make_shared<Level>();             ///< Last level record written or read.
  int removeAds = 0;
  int coins = 0;
  int playerSpeedLevel = 0;
  int playerCapacityLevel = 0;  ///< Added to the player's base carrying capacity.
  int playerProfitsLevel = 0;
  int npcSpeedLevel = 0;
  int npcCapacityLevel = 0;
  int helpersAmount = 0;
  int playedGamesCount = 0;  ///< Raised by 1 on every boot.
  int watchedAds = 0;
  int fucker = 0;
  int watchedISads = 0;  ///< Stored in the level file as "watchedISAds".
  // Entry i belongs to entry i of the level manager's allObjectsToSave.
  std::shared_ptr<SavedPlaces> places = std::make_shared<SavedPlaces>();
  int unlockedObjects = 0;
  int tutorialPointNumber = 0;
  int tutorialPointActive = 0;
  std::string appVersion;
  int savedLevel = 0;  ///< Selects the level scene and names the level file.
  int openedLevels = 0;
  int unlockedLevel = 0;
  int64_t lastSaveTime = 0;     ///< Calendar seconds of the level's last save; 0: unknown, so no time away counts.
  int staffedCoinsPerHour = 0;  ///< What the level's staff-run stations earn in an hour; paid for time away.

  void Awake() override;

  void LoadPlayerData();
  void LoadLevelData();
  void SavePlayerData();
  void SaveLevelData();
  // SavePlayerData then SaveLevelData, committed as one: a crash at any moment leaves the old pair or the new pair.
  void SaveProgress();
  // The same save with its disk work on a worker thread: the texts are made now, and the commit follows every
  // earlier one in order. Anything else that reads or writes the files first waits for it.
  void SaveProgressInBackground();
  // Returns once every background save has reached the disk (or failed, and was reported).
  void WaitForSaves();
  void DeleteAllData();
  void ResetLevelData();

  // Why the last save did not reach the disk; none once one does. While there is one, the files are older than
  // the progress in memory, so a reload of the boot scene keeps the memory instead of reading them back.
  enum class SaveProblem { none, diskFull, notAllowed, other };
  SaveProblem saveProblem() const { return saveProblem_; }
  // From a confirmed delete-all until the level it was confirmed in is gone. That level still runs to the end of
  // its frame (a language change in the same frame saves it): nothing of it may be saved or gathered meanwhile.
  bool LevelDiscarded() const;

  // Time away: the level read from its file last saved at lastSaveTime, and its staff-run stations have earned
  // since at staffedCoinsPerHour, for at most kMaxAwaySeconds; under kMinAwaySeconds (a reload, a language
  // change) counts as no time away. A date before the save counts as none, so no clock takes coins away.
  static constexpr int64_t kMaxAwaySeconds = 2 * 3600;
  static constexpr int64_t kMinAwaySeconds = 60;
  static int IdleEarnings(int64_t lastSave, std::optional<int64_t> now, int coinsPerHour);
  // What the time away earned, from the last level file read until it is claimed.
  int idleEarnings() const { return idlePending_; }
  // Hands the earnings over once: the caller credits them. Until then saves keep the old lastSaveTime, so a quit
  // before the claim loses nothing.
  int ClaimIdleEarnings();
  int64_t idleClaimed() const { return idleClaimed_; }  ///< Claimed in this run, all levels.
  // A payment of a station that staff run, for the rate of the time away.
  void NoteStaffedEarning(int coins);

  // Empty when the world has no data directory (nothing is read or written then).
  std::string PlayerFilePath() const;
  std::string LevelFilePath(int levelNumber) const;

private:
  void EnsureRecords();
  // A save that a crash interrupted after its commit is finished before anything is read.
  void RecoverInterruptedSave();
  bool Writable(const std::string& path);
  void WriteSave(const std::string& path, std::string text);
  void ReportSaveFailure(const std::string& error, bool previousKept);
  // The texts of both files, without writing; false when there is nothing to write.
  bool GatherSave(std::vector<std::pair<std::string, std::string>>& files, bool logPath);
  void ReportBackgroundFailures();
  // While SaveProgress runs, the two saves collect their texts here instead of writing.
  std::vector<std::pair<std::string, std::string>>* batch_ = nullptr;
  bool logSavePath_ = true;
  // Unreadable files that could not be moved aside: never overwritten, so nothing is lost.
  std::set<std::string> unmovable_;
  SaveProblem saveProblem_ = SaveProblem::none;
  int discardedAt_ = -1;  // scenes loaded when delete-all ran; -1 when none waits for its level to go
  // The rate is measured from the level's load; a short session moves the saved rate only a little.
  void MeasureFromNow();
  void StampLevel();
  static constexpr double kRateWindow = 600;  // seconds of play for a measured rate to replace the saved one
  double measureFrom_ = 0;   // game time the measurement started
  int64_t staffedCoins_ = 0; // paid by staff-run stations since
  int rateAtLoad_ = 0;
  int idlePending_ = 0;
  int64_t idleClaimed_ = 0;
  std::unique_ptr<BackgroundCommit> commits_;  // made with the first background save
  // A background save that fails as the one before did is not reported again: the disk stays full for a while.
  std::string lastBackgroundError_;
};

}  // namespace orbit
