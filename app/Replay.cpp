// Replays: the restored data directory, the frame feeder with its checks, and the headless replay loop.
#include "app/Replay.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>
#include <stdexcept>

#include "app/Session.h"
#include "platform/Files.h"
#include "platform/Log.h"
#include "platform/Ui.h"

namespace orbit {

// Gives the replay a fresh directory with the files as they were when the recorded session
// started, so the game reads the same data and the player's own directory is left alone.
ReplayDataDir::ReplayDataDir(const RecordingHeader& header) {
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "orbit-replay-XXXXXX").string();
  if (ec) tmpl = "/tmp/orbit-replay-XXXXXX";
  // mkdtemp replaces the X's in place, so tmpl must be writable, and path_ can be taken from it
  // only afterwards.
  if (!::mkdtemp(tmpl.data()))
    throw std::runtime_error("no temporary directory for the replay: " + std::string(std::strerror(errno)));
  path_ = tmpl;
  for (const auto& [name, text] : header.files) {
    // The names were checked as plain; a new file in our own new directory, never through a link.
    if (!BundledFileName(name)) throw std::runtime_error("bundled file " + name + " has no plain name");
    const std::string file = path_ + "/" + name;
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    // Goes on after partial writes and interrupted calls. An empty file skips the loop and is
    // still created.
    for (size_t done = 0; ok && done < text.size();) {
      const ssize_t w = ::write(fd, text.data() + done, text.size() - done);
      if (w < 0 && errno == EINTR) continue;
      ok = w > 0;
      if (ok) done += size_t(w);
    }
    const int err = errno;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (!ok) throw std::runtime_error("replay file " + file + " not written: " + std::strerror(err));
  }
}

// The directory goes with this object, so it has to outlive the session that uses it; RunReplay
// declares it before the session for that reason.
ReplayDataDir::~ReplayDataDir() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);  // removes links it finds, never what they point to
}

ReplayPlayer::ReplayPlayer(Session& session, const Recording& recording, std::string name)
    : session_(session), recording_(recording), name_(std::move(name)) {}

// Sets the session up for a frame about to run, or for the end. The screen size goes first because
// ClickScreen is given session_.screenSize along with the recorded point.
void ReplayPlayer::Apply(const RecordedItem& item) {
  if (item.screen) session_.screenSize = *item.screen;
  if (item.axes) {
    session_.deviceHorizontal = item.axes->x;
    session_.deviceVertical = item.axes->y;
  }
  for (const RecordedEvent& e : item.events) {
    switch (e.kind) {
      case RecordedEvent::Kind::click: Ui::ClickScreen(session_.world(), e.at, session_.screenSize); break;
      case RecordedEvent::Kind::pause: session_.world().SendPause(e.paused); break;
      case RecordedEvent::Kind::back: session_.PressBack(); break;
    }
  }
}

// Hands out the next frame's dt after applying its inputs; the caller must run that frame before
// calling again. Checks met on the way are compared at once, so they see the state after the frame
// before them. False means the end, a divergence or no more items.
bool ReplayPlayer::NextFrame(double& dt) {
  if (!divergence_.empty()) return false;
  if (leftInRun_ > 0) {
    --leftInRun_;
    dt = runDt_;
    ++played_;
    return true;
  }
  while (next_ < recording_.items.size()) {
    const RecordedItem& item = recording_.items[next_++];
    switch (item.kind) {
      case RecordedItem::Kind::check:
        Compare(*item.check, item.line);
        if (!divergence_.empty()) return false;
        break;
      case RecordedItem::Kind::end:
        Apply(item);
        reachedEnd_ = true;
        end_ = &item;
        return false;
      case RecordedItem::Kind::frame:
        Apply(item);
        // This call plays the first frame of the run and the branch above plays the rest: with
        // repeat 17, 16 are left. They need no Apply, because only frames without changes are
        // folded together.
        leftInRun_ = item.repeat - 1;
        runDt_ = dt = item.dt;
        ++played_;
        return true;
    }
  }
  return false;
}

// The end line's state was taken after quitting, so it can be compared only now and not when
// NextFrame meets it. It is skipped if the replay stopped elsewhere, where the states would differ
// anyway.
void ReplayPlayer::AtQuit(bool stoppedEarly) {
  if (end_ && !stoppedEarly && divergence_.empty()) Compare(*end_->check, end_->line);
}

// The recorded changes are merged before anything is compared, even when the totals then match,
// because later checks list only what changed since this one. If the totals differ, the fields are
// compared both ways: changed, new, or gone.
void ReplayPlayer::Compare(const RecordedCheck& check, int line) {
  for (const auto& [name, hash] : check.fields) {
    if (hash) recorded_[name] = *hash;
    else recorded_.erase(name);
  }
  checksum_.Compute(session_.world());
  if (checksum_.total == check.hash) {
    ++checksPassed_;
    return;
  }
  std::vector<std::string> differ;
  std::map<std::string, bool> present;
  for (const StateChecksum::Field& f : checksum_.fields) {
    present[f.name] = true;
    auto r = recorded_.find(f.name);
    if (r == recorded_.end()) differ.push_back(f.name + " (not in the recording)");
    else if (r->second != f.hash) differ.push_back(f.name);
  }
  for (const auto& [name, hash] : recorded_)
    if (!present.count(name)) differ.push_back(name + " (recorded, gone now)");
  // Named in the order that points at a cause: a frame out of step or another scene first, then the behaviours'
  // own fields, and only then what every object has (a position differs wherever a field made it move).
  auto rank = [](const std::string& n) {
    if (n.rfind("time", 0) == 0 || n.rfind("scene", 0) == 0 || n.rfind("preferences", 0) == 0) return 0;
    if (n.rfind("Object.", 0) == 0 || n.rfind("linksOpened", 0) == 0) return 2;
    return 1;
  };
  // The sort is stable, so fields of equal rank keep the order they were found in, with those now
  // gone last.
  std::stable_sort(differ.begin(), differ.end(),
                   [&](const std::string& a, const std::string& b) { return rank(a) < rank(b); });
  const double t = session_.world().time().time;
  std::string what;
  if (differ.empty()) {
    what = "the state's checksum differs, though no field does (the recording's checksum was altered)";
  } else {
    what = differ.front() + " differs first";
    if (differ.size() > 1) {
      what += "; also ";
      // Names at most six fields, the first included: with 8 that differ, five follow the first
      // and the text ends with "and 2 more".
      for (size_t i = 1; i < differ.size() && i < 6; ++i) what += (i > 1 ? ", " : "") + differ[i];
      if (differ.size() > 6) what += fmt::format(" and {} more", differ.size() - 6);
    }
  }
  divergence_ = fmt::format("replay of {} diverges at {:.2f} s (frame {}, recording line {}; recorded at {:.2f} s): {}",
                            name_, t, played_, line, check.time, what);
}

// What shaped the recorded session comes from the header, over what this command line says; other
// options stay as given. A frameTime of 0 is not copied, as it means the recording had no fixed
// one. runFor takes --replay-to, so without that option no time limit is set.
AppOptions ReplayOptions(const AppOptions& given, const RecordingHeader& h, const std::string& dataDir) {
  AppOptions o = given;
  o.seed = h.seed;
  o.scene = h.scene;
  if (h.frameTime > 0) o.frameTime = h.frameTime;
  o.windowWidth = int(h.screen.x);
  o.windowHeight = int(h.screen.y);
  o.autoplay = h.autoplay;
  o.inputFile.clear();
  o.dataDir = dataDir;
  o.runFor = given.replayTo;
  o.recordFile.clear();
  return o;
}

// A divergence gives status 1; otherwise the session's own status stands, even if the recording
// has no end line. The result is judged after Finish, since comparing the end state while quitting
// can still find a divergence.
int FinishReplay(Session& session, ReplayPlayer& player, const Recording& recording, const AppOptions& options) {
  const bool early = !player.reachedEnd() || !player.divergence().empty();
  session.onQuit = [&] { player.AtQuit(early); };
  int status = session.Finish();
  if (!player.divergence().empty()) {
    std::fprintf(stderr, "orbit-inn: %s\n", player.divergence().c_str());
    status = 1;
  } else if (!player.reachedEnd() && !options.replayTo) {
    Log::Warn("Replay of {} ends after its last whole frame ({} frames, {:.2f} s): {}", options.replayFile,
              player.framesPlayed(), session.world().time().time,
              recording.cut ? "the recording was cut while a line was written" : "the recording stops there");
  } else {
    Log::Info("Replay of {}: {} frames, {:.2f} s, {} checks matched", options.replayFile, player.framesPlayed(),
              session.world().time().time, player.checksPassed());
  }
  return status;
}

// Another version only brings a warning: the replay may still match, and the checks tell if it
// does not.
Recording LoadForReplay(const std::string& file) {
  Recording recording = Recording::Load(file);
  if (recording.header.app != Files::AppVersion())
    Log::Warn("Recording {} was made by version {}; this is {}: where the game changed, the replay diverges", file,
              recording.header.app, Files::AppVersion());
  return recording;
}

int RunReplay(const AppOptions& options) {
  const Recording recording = LoadForReplay(options.replayFile);
  ReplayDataDir dir(recording.header);
  AppOptions o = ReplayOptions(options, recording.header, dir.path());
  o.headless = true;
  Session session(o, &recording.header);
  InstallStopSignals();
  session.Start();
  ReplayPlayer player(session, recording, options.replayFile);
  double dt = 0;
  EnterFrameLoop();
  while (!session.ShouldStop() && player.NextFrame(dt)) session.Frame(dt);
  return FinishReplay(session, player, recording, options);
}

}  // namespace orbit
