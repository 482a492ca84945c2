// Links handed to xdg-open (open on macOS) through posix_spawnp with an argument vector; a thread reaps each child.
#include "platform/UrlOpener.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/Log.h"
#include "platform/World.h"

// Checks a link, hands it to the desktop's handler in system mode and lists it once accepted,
// launched or not. Failures come by two routes: a failed spawn is counted at once by the caller,
// while a bad exit is queued by the reaper thread under the mutex and counted at the next
// FrameStart. The reaper therefore never touches the counters, which have no lock.
extern char** environ;

namespace orbit {

UrlOpener::UrlOpener(World& w) : world_(w) {
#ifdef __APPLE__
  handler = {"open"};
#else
  handler = {"xdg-open"};
#endif
}

bool UrlOpener::Acceptable(std::string_view url, std::string* why) {
  auto refuse = [&](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (url.size() > kMaxLength) return refuse("longer than 4096 characters");
  const bool web = url.starts_with("https://") && url.size() > 8;
  const bool mail = url.starts_with("mailto:") && url.size() > 7;
  if (!web && !mail) return refuse("only https: and mailto: links are opened");
  // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and fall below 0x20.
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7f) return refuse("it holds a control character");
  return true;
}

bool UrlOpener::Open(const std::string& url) {
  std::string why;
  if (!Acceptable(url, &why)) {
    Log::Warn("Link refused ({}): {}", why, url.substr(0, 200));
    return false;
  }
  bool launched = false;
  if (mode == Mode::system) {
    launched = Launch(url);
  } else {
    Log::Info("Link recorded, not opened (no desktop in this run): {}", url);
  }
  opened_.push_back(Opened{world_.time().time, url, launched});
  return true;
}

bool UrlOpener::Launch(const std::string& url) {
  if (handler.empty()) {
    Log::Warn("Link not opened, no handler program is set: {}", url);
    return false;
  }
  std::vector<std::string> args = handler;
  args.push_back(url);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change or go away before the
  // spawn returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  // The handler must not read the game's input or write over its output.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  // The error number is the return value, not errno, hence strerror(rc) below.
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    Log::Warn("Link not opened, {} could not start ({}): {}", handler[0], std::strerror(rc), url);
    Failed(url);
    return false;
  }
  Log::Info("Link opened with {}: {}", handler[0], url);
  // Waiting here would stall the frame for as long as the handler runs; a thread waits instead, so no zombie stays.
  std::thread([pid, ended = ended_, url] {
    int status = 0;
    // A signal can interrupt the wait before the child has ended; EINTR means wait again.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A handler killed by a signal counts as failed too, not just a non-zero exit code.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::lock_guard<std::mutex> lock(ended->mutex);
      ended->failed.push_back(url);
    }
  }).detach();
  return true;
}

void UrlOpener::Failed(const std::string& url) {
  ++failureCount_;
  lastFailure_ = url;
}

void UrlOpener::FrameStart() {
  std::vector<std::string> failed;
  {
    std::lock_guard<std::mutex> lock(ended_->mutex);
    if (ended_->failed.empty()) return;
    // Swapping under the lock keeps it short: logging and counting run after its release, without
    // holding up reapers.
    failed.swap(ended_->failed);
  }
  for (const std::string& url : failed) {
    Log::Warn("Link not opened, {} reported a failure: {}", handler.empty() ? "the handler" : handler[0], url);
    Failed(url);
  }
}

}  // namespace orbit
