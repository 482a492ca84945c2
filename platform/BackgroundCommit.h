// Commits of several files (Files::WriteAllTogether) on a worker thread, so their fsyncs and renames stay off the frame.
#pragma once
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Files.h"

namespace orbit {

// One worker, commits in the order they were handed in. A commit still waiting when a newer one of the same files
// comes is dropped: the newer holds everything it held. The worker starts with the first commit and ends with the
// object, which first finishes what it was given.
class BackgroundCommit {
public:
  using FileSet = std::vector<std::pair<std::string, std::string>>;  ///< Path and whole text of each file.

  // A commit that failed, for the owner to report on its own thread.
  struct Failure {
    std::string error;
    bool previousKept = false;  ///< Every file existed before the commit, so the last complete save stands.
  };

  BackgroundCommit() = default;
  BackgroundCommit(const BackgroundCommit&) = delete;
  BackgroundCommit& operator=(const BackgroundCommit&) = delete;
  ~BackgroundCommit();

  // Into the directory that dir has open (its handle, so a re-pointed link does not move the commit).
  void Submit(Files dir, FileSet files);
  void Submit(const std::string& dir, FileSet files);
  // Returns once nothing is waiting or being written: call it before anything else touches these files.
  void Wait();
  // Failures since the last call, oldest first.
  std::vector<Failure> TakeFailures();
  // Commits handed in and not yet finished (a dropped one counts as finished).
  size_t pending() const;

private:
  struct Job {
    Files dir;
    FileSet files;
  };
  void Run();

  mutable std::mutex mutex_;
  std::condition_variable wake_;  // the worker: a job came, or the end
  std::condition_variable idle_;  // waiters: the queue is empty and nothing is being written
  std::deque<Job> queue_;
  bool writing_ = false;
  bool stop_ = false;
  std::vector<Failure> failures_;
  std::thread worker_;
};

}  // namespace orbit
