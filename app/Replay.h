// Playing a recording back: its starting files in a temporary data directory, its frames, its checks.
#pragma once
#include <map>
#include <optional>
#include <string>

#include "app/Recording.h"
#include "app/StateChecksum.h"

namespace orbit {

class Session;
struct AppOptions;

// A private directory under the system's temporary one holding the recording's files, removed with this object.
class ReplayDataDir {
public:
  // Throws std::runtime_error when it cannot be made or a file cannot be written.
  explicit ReplayDataDir(const RecordingHeader& header);
  ~ReplayDataDir();
  ReplayDataDir(const ReplayDataDir&) = delete;
  ReplayDataDir& operator=(const ReplayDataDir&) = delete;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// Feeds a session the recorded frames one at a time and compares the recorded checks with its state.
class ReplayPlayer {
public:
  ReplayPlayer(Session& session, const Recording& recording, std::string name);

  // Applies what the recording says happened before the next frame and gives its time; false when the recording
  // has no more frames, or the replay has diverged.
  bool NextFrame(double& dt);
  // After the session has quit: compares the recorded final state, when the recording holds one and the replay
  // went all the way.
  void AtQuit(bool stoppedEarly);

  // The first divergence, naming time and field; empty while the replay matches.
  const std::string& divergence() const { return divergence_; }
  bool reachedEnd() const { return reachedEnd_; }
  int64_t framesPlayed() const { return played_; }
  int checksPassed() const { return checksPassed_; }

private:
  void Apply(const RecordedItem& item);
  void Compare(const RecordedCheck& check, int line);

  Session& session_;
  const Recording& recording_;
  std::string name_;
  size_t next_ = 0;
  int64_t leftInRun_ = 0;
  double runDt_ = 0;
  int64_t played_ = 0;
  int checksPassed_ = 0;
  bool reachedEnd_ = false;
  const RecordedItem* end_ = nullptr;
  std::string divergence_;
  std::map<std::string, uint64_t> recorded_;
  StateChecksum checksum_;
};

// Reads a recording for a replay; a recording of another version is said to be one.
Recording LoadForReplay(const std::string& file);
// --replay without --window.
int RunReplay(const AppOptions& options);
// Ends a replay's session: the final check, the dump, and the divergence on standard error. Returns the exit status.
int FinishReplay(Session& session, ReplayPlayer& player, const Recording& recording, const AppOptions& options);

// The options a replay's session runs with: the recording's seed, scene, frame time and screen.
AppOptions ReplayOptions(const AppOptions& given, const RecordingHeader& header, const std::string& dataDir);

}  // namespace orbit
