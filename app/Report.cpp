// The play report's lines and file.
#include "app/Report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/Log.h"

namespace orbit {

// Turns the observer's current snapshot into one JSON line per game minute and appends it to a
// file that stays open for the run. The session samples the observer first, then calls Tick, which
// asks the minute clock whether a line is due; Close adds a last line if time has moved on. The
// descriptor doubles as the state: once a failure or Close sets it to -1, later writes return
// early and the error text keeps the reason.
int64_t MinuteClock::MinuteOf(double time) { return int64_t(std::floor((time + 1e-6) / 60.0)); }

// A jump over several minutes yields one true, not one per minute: after minute 1, a time of 185
// gives minute 3, and minute 2 gets no line.
bool MinuteClock::Passed(double time) {
  const int64_t m = MinuteOf(time);
  if (m <= minute_) return false;
  minute_ = m;
  return true;
}

Report::Report(const std::string& file) : file_(file) {
  fd_ = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd_ < 0) throw std::runtime_error("report " + file + " cannot be written: " + std::strerror(errno));
}

Report::~Report() {
  if (fd_ >= 0) ::close(fd_);
}

void Report::Fail(const char* what, int err) {
  error_ = "report not written: " + std::string(what) + " " + file_ + ": " + std::strerror(err);
  Log::Info("{}", error_);
  // A reader of the report takes it line by line: a cut line is taken back where it can be.
  struct stat st;
  // Cuts back to the end of the last whole line; pipes and devices have no length to cut, so only
  // regular files qualify.
  if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode)) (void)!::ftruncate(fd_, off_t(whole_));
  ::close(fd_);
  fd_ = -1;
}

// The ordered JSON type keeps keys in the order they are assigned here, so reordering these
// statements changes the output.
std::string Report::Line(const Observer::Snapshot& s, bool final, const std::vector<Observer::LevelUp>& levelUps) {
  nlohmann::ordered_json j;
  j["time"] = std::round(s.time * 1000) / 1000;
  j["coins"] = s.coins;
  j["earned"] = s.earned;
  j["collected"] = s.collected;
  j["spent"] = s.spent;
  j["rewarded"] = s.rewarded;
  j["inPiles"] = s.inPiles;
  j["guestsInPlay"] = s.guestsInPlay;
  j["guestsArrived"] = s.guestsArrived;
  j["guestsServed"] = s.guestsServed;
  j["guestsDeparted"] = s.guestsDeparted;
  j["placesBuilt"] = s.placesBuilt;
  j["unlocked"] = s.unlocked;
  j["goal"] = s.goal;
  j["stage"] = s.stage;
  j["comingSoon"] = s.comingSoon;
  j["firstPurchase"] = std::round(s.firstPurchase * 10) / 10;
  j["longestWaitToAfford"] = std::round(s.longestWaitToAfford * 10) / 10;
  j["longestStall"] = std::round(s.longestStall * 10) / 10;
  j["levelUps"] = nlohmann::ordered_json::array();
  for (const Observer::LevelUp& l : levelUps)
    j["levelUps"].push_back({{"time", std::round(l.time * 10) / 10}, {"unlocked", l.unlocked}, {"goal", l.goal}});
  j["queues"] = {{"reception1", s.queueLengths[0]},
                 {"reception2", s.queueLengths[1]},
                 {"reception3", s.queueLengths[2]},
                 {"o2", s.queueLengths[3]}};
  j["longestWait"] = std::round(s.longestWait * 10) / 10;
  j["longestStay"] = std::round(s.longestStay * 10) / 10;
  j["stuck"] = s.stuck;
  j["level"] = s.level;
  j["levelSince"] = std::round(s.levelSince * 10) / 10;
  if (final) j["final"] = true;
  return j.dump();
}

// Straight to the file, unbuffered: a killed run keeps the minutes it reached.
void Report::Write(const Observer& observer, bool final) {
  lastWritten_ = observer.now().time;
  if (fd_ < 0) return;
  const std::string line = Line(observer.now(), final, observer.levelUps()) + "\n";
  for (size_t done = 0; done < line.size();) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A write that returns 0 sets no errno, so it is reported as a full disk instead of being
    // retried forever.
    if (n <= 0) return Fail("cannot write", n < 0 ? errno : ENOSPC);
    done += size_t(n);
  }
  // Counted only once the full line is out, because Fail truncates to this length.
  whole_ += (long long)line.size();
}

void Report::Tick(const Observer& observer) {
  if (clock_.Passed(observer.now().time)) Write(observer, false);
}

void Report::Close(const Observer& observer) {
  // lastWritten_ starts at -1, so even a run ending at time 0 gets a final line, while one ending
  // exactly on a written minute gets none.
  if (observer.now().time > lastWritten_ + 1e-7) Write(observer, true);
  if (fd_ < 0) return;
  // Some file systems (full quotas, network ones) only say at close that the data did not land.
  if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) return Fail("cannot write", errno);
  const int fd = fd_;
  // Cleared before closing so the destructor cannot close the same descriptor twice.
  fd_ = -1;
  if (::close(fd) != 0) error_ = "report not written: cannot write " + file_ + ": " + std::strerror(errno);
}

}  // namespace orbit
