// The commit worker: a queue of file sets, one thread writing them in order.
#include "platform/BackgroundCommit.h"

#include <filesystem>

#include "platform/Files.h"

namespace orbit {

namespace {
// Compares paths position by position and ignores the contents, which are what a newer set
// replaces. The same files in another order count as different.
bool SamePaths(const BackgroundCommit::FileSet& a, const BackgroundCommit::FileSet& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].first != b[i].first) return false;
  return true;
}
}  // namespace

// Work already queued is still written: the worker leaves its loop only when stop_ is set and the
// queue is empty. Setting stop_ under the lock keeps the worker from missing it between its check
// and its sleep.
BackgroundCommit::~BackgroundCommit() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void BackgroundCommit::Submit(const std::string& dir, FileSet files) { Submit(Files(dir), std::move(files)); }

void BackgroundCommit::Submit(Files dir, FileSet files) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The worker takes a job off the queue before writing it, so a queued one has not started.
    if (!queue_.empty() && queue_.back().dir.dataDir() == dir.dataDir() && SamePaths(queue_.back().files, files))
      queue_.back().files = std::move(files);
    else
      queue_.push_back(Job{std::move(dir), std::move(files)});
    // The thread starts with the first job, so an unused object never has one.
    if (!worker_.joinable()) worker_ = std::thread([this] { Run(); });
  }
  wake_.notify_one();
}

void BackgroundCommit::Wait() {
  std::unique_lock<std::mutex> lock(mutex_);
  // An empty queue is not enough, since the job being written has already left it.
  idle_.wait(lock, [this] { return queue_.empty() && !writing_; });
}

std::vector<BackgroundCommit::Failure> BackgroundCommit::TakeFailures() {
  std::lock_guard<std::mutex> lock(mutex_);
  return std::exchange(failures_, {});
}

size_t BackgroundCommit::pending() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return queue_.size() + (writing_ ? 1 : 0);
}

void BackgroundCommit::Run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
    if (queue_.empty()) return;  // stopping, and everything handed in is written
    Job job = std::move(queue_.front());
    queue_.pop_front();
    writing_ = true;
    // Files are written without the lock, so Submit and pending() do not wait for the disk.
    lock.unlock();
    bool existed = true;
    std::vector<Files::Change> changes;
    std::string error;
    bool ok = true;
    for (const auto& [path, text] : job.files) {
      const std::filesystem::path p(path);
      if (p.parent_path().string() != job.dir.dataDir()) {
        error = "cannot commit " + path + ": not in " + job.dir.dataDir();
        ok = false;
      }
      changes.emplace_back(p.filename().string(), text);
      // Asked before the commit, which may create the files; existed stays true only if every file
      // was there.
      existed = existed && job.dir.Has(changes.back().first);
    }
    // One path outside the directory holds back the whole set.
    ok = ok && job.dir.Commit(changes, &error);
    lock.lock();
    writing_ = false;
    if (!ok) failures_.push_back(Failure{std::move(error), existed});
    if (queue_.empty()) idle_.notify_all();
  }
}

}  // namespace orbit
