// One run of the game and the headless loop.
#include "app/Session.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <unistd.h>
#include <vector>
#include <cstdio>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/GameConfig.h"
#include "platform/Localization.h"
#include "platform/Log.h"
#include "platform/Screen.h"
#include "platform/Ui.h"
#include "platform/UrlOpener.h"
#include "platform/WallClock.h"

namespace orbit {

namespace {
constexpr const char* kBootScene = "Level_0";
volatile std::sig_atomic_t stopSignal = 0;
volatile std::sig_atomic_t inFrameLoop = 0;
// Inside the frame loop a stop ends the run at the next frame, which saves. Before it, or at a second signal, the
// run may be stuck in a call that never returns (a pipe planted where a file should be), so the signal ends it.
void OnStopSignal(int sig) {
  if (inFrameLoop && !stopSignal) {
    stopSignal = 1;
    return;
  }
  static const char kMessage[] = "orbit-inn: stopped by a signal\n";
  [[maybe_unused]] ssize_t n = ::write(2, kMessage, sizeof kMessage - 1);
  ::_exit(128 + sig);
}
}  // namespace

std::string InstalledAssetDir() {
#ifdef ORBIT_INSTALL_DATA_REL
  // An installed game finds its data beside its own prefix, wherever the package put the prefix.
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return {};
  std::filesystem::path dir = (exe.parent_path() / ORBIT_INSTALL_DATA_REL).lexically_normal();
  if (std::filesystem::is_directory(dir / "scenes", ec)) return dir.string();
#endif
  return {};
}

bool StopSignalled() { return stopSignal != 0; }
void InstallStopSignals() {
  struct sigaction sa {};
  sa.sa_handler = OnStopSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}
void EnterFrameLoop() { inFrameLoop = 1; }

Session::Session(const AppOptions& options, const RecordingHeader* replaying)
    : screenSize(float(std::max(options.windowWidth, 1)), float(std::max(options.windowHeight, 1))),
      options_(options) {
  if (replaying) {
    if (replaying->input) {
      scriptText_ = replaying->input;
      script_ = InputScript::Parse(*scriptText_, "of the recording");
    }
    safeInsets = replaying->insets;
  } else if (!options_.inputFile.empty()) {
    std::string error;
    scriptText_ = Files::ReadAllText(options_.inputFile, &error, InputScript::kMaxInputFile);
    if (!scriptText_) throw std::runtime_error("input file " + options_.inputFile + ": " + error);
    script_ = InputScript::Parse(*scriptText_, options_.inputFile);
  }
  if (const char* insets = replaying ? nullptr : std::getenv("ORBIT_SAFE_INSETS")) {
    glm::vec4 v{0, 0, 0, 0};
    if (std::sscanf(insets, "%f,%f,%f,%f", &v.x, &v.y, &v.z, &v.w) == 4 && v.x >= 0 && v.y >= 0 && v.z >= 0 && v.w >= 0)
      safeInsets = v;
    else
      Log::Warn("ORBIT_SAFE_INSETS=\"{}\" ignored: four margins \"left,top,right,bottom\" in window units expected", insets);
  }
  std::string dataDir = options_.dataDir.empty() ? Files::DefaultDataDir() : options_.dataDir;
  if (!Files::EnsureDirectory(dataDir)) throw std::runtime_error("data directory " + dataDir + " cannot be created");
  // The directory is opened once here; the lock and every file operation of the run go through that handle, so
  // re-pointing a link to it cannot move this run (or a second one) elsewhere.
  Files files(dataDir);
  if (!files.open()) throw std::runtime_error(files.openError());
  // Two runs on one directory would overwrite each other's saves; the second one stops here.
  std::string error;
  auto lock = DataDirLock::Acquire(files, &error);
  if (!lock) throw std::runtime_error(error);
  dataDirLock_ = std::move(*lock);
  // Under the lock, so a second run on the same directory cannot rotate this run's log away.
  if (options_.logFile) {
    std::string logError;
    if (Log::OpenFile(dataDir, &logError))
      Log::WriteFile(LogLevel::info, "orbit-inn " ORBIT_VERSION ", data directory " + dataDir);
    else
      Log::Warn("{}", logError);
  }
  WorldOptions wo;
  wo.seed = options_.seed;
  wo.dataDir = dataDir;
  wo.dataFiles = files;  // the world finishes an interrupted commit before it reads anything
  if (const char* assets = std::getenv("ORBIT_ASSETS")) wo.assetDir = assets;
  else wo.assetDir = InstalledAssetDir();
  world_ = std::make_unique<World>(wo);
  Log::Info("Game data from {}", world_->options().assetDir);
  // Only a run with a desktop hands links to its handler; a headless one lists them in the log and the dump.
  world_->Service<UrlOpener>().mode =
      options_.headless || replaying ? UrlOpener::Mode::record : UrlOpener::Mode::system;
  // The window runner replaces it with the platform's preferred language.
  world_->Service<Localization>().deviceLanguage = replaying ? replaying->language : Localization::FromEnvironment();
  if (replaying) world_->Service<Screen>().keyboard = replaying->keyboard;
  // Headless runs read no calendar unless told one, so tests and the golden run stay the same every day.
  world_->Service<WallClock>().SetStart(replaying            ? replaying->clock
                                        : options_.clock     ? options_.clock
                                        : options_.headless  ? std::nullopt
                                                             : std::optional<int64_t>(WallClock::SystemNow()));
  replaying_ = replaying != nullptr;
  if (options_.recordSessions && !replaying_) {
    Preferences& prefs = world_->preferences();
    prefs.SetInt(kRecordSessionsKey, *options_.recordSessions ? 1 : 0);
    if (!prefs.Save()) throw std::runtime_error("the setting is not kept: " + prefs.lastError());
    Log::Warn("Every session is {} recorded", *options_.recordSessions ? "now" : "no longer");
  }
  if (!options_.reportFile.empty()) report_ = std::make_unique<Report>(options_.reportFile);
  if (options_.autoplay || report_) observer_ = std::make_unique<Observer>(*world_);
  if (options_.autoplay) autoplay_ = std::make_unique<Autoplay>(*world_);
  world_->inputHook = [this](double t) {
    if (observer_) observer_->Sample(t);
    if (report_) report_->Tick(*observer_);
    float h = deviceHorizontal, v = deviceVertical;
    if (autoplay_) {
      autoplay_->Think(t);
      h = autoplay_->horizontal();
      v = autoplay_->vertical();
    }
    if (script_)
      if (const auto* e = script_->At(t)) {
        h = e->horizontal;
        v = e->vertical;
      }
    world_->input().SetAxis("Horizontal", h);
    world_->input().SetAxis("Vertical", v);
  };
}

// Members go in reverse order of declaration: the bot and observer before the world they refer to,
// and the directory lock after the world.
Session::~Session() = default;

void Session::Frame(double dt) {
  if (recorder_) recorder_->Frame(dt, screenSize, glm::vec2(deviceHorizontal, deviceVertical));
  // Scripted clicks below hit-test the layout of this screen.
  world_->Service<Screen>().SetSafeInsets(screenSize, safeInsets.x, safeInsets.y, safeInsets.z, safeInsets.w);
  const double t = world_->time().time;
  if (script_)
    for (const auto& actions = script_->actions(); nextAction_ < actions.size() && actions[nextAction_].at <= t + 1e-7;) {
      const InputScript::Action& a = actions[nextAction_++];
      if (a.click.empty()) {
        backPending_ = true;
        inputLog_.push_back(fmt::format("{:.2f} s: back key", t));
        Log::Info("input: {}", inputLog_.back());
      } else {
        ClickAt(a.click);
      }
    }
  // The bot answers dialogs with the same presses.
  if (autoplay_)
    if (std::string press = autoplay_->PendingClick(t); !press.empty()) ClickAt(press);
  Input& input = world_->input();
  input.SetButtonDown("Cancel", backPending_);
  backPending_ = false;
  world_->Frame(dt);
  input.SetButtonDown("Cancel", false);
  if (recorder_) recorder_->AfterFrame(*world_);
}

namespace {
// The button a touch on this object reaches: its own, else the nearest one above it inside its canvas.
UiButton* ButtonOf(Object& o) {
  for (Transform* t = &o.transform(); t; t = t->parent()) {
    // The canvas test comes first, so a button on the canvas object itself is not considered.
    // Disabled buttons are passed over and the climb goes on.
    if (t->gameObject().GetComponent<Canvas>()) break;
    if (auto* b = t->gameObject().GetComponent<UiButton>(); b && b->enabled()) return b;
  }
  return nullptr;
}
}  // namespace

bool Session::ClickAt(const std::string& path) {
  const double t = world_->time().time;
  auto note = [&](const std::string& what) {
    inputLog_.push_back(fmt::format("{:.2f} s: click {}: {}", t, path, what));
    Log::Info("input: {}", inputLog_.back());
  };
  Object* o = world_->Find(path);
  if (!o) return note("no such object"), false;
  if (!o->activeInHierarchy()) return note("not clicked, hidden"), false;
  Canvas* canvas = Ui::CanvasOf(*o);
  if (!canvas || canvas->worldSpace() || !canvas->isActiveAndEnabled())
    return note("not clicked, not on a shown screen canvas"), false;
  const Rect r = Ui::RectOf(*o, canvas->SizeFor(screenSize));
  // The rectangle is in canvas units and the hit test in screen units: a centre of (100, 50) at
  // scale 2 is tested at (200, 100).
  const glm::vec2 at = r.Center() * canvas->ScaleFor(screenSize);
  UiButton* wanted = ButtonOf(*o);
  const UiHit hit = Ui::RaycastScreen(*world_, at, screenSize);
  if (!hit.target) return note("not clicked, nothing takes touches there"), false;
  if (!wanted) return note("not clicked, it is no button"), false;
  if (hit.button != wanted) return note("not clicked, covered by " + hit.target->Path()), false;
  if (!wanted->Click()) return note("not clicked, the button is not interactable"), false;
  note(fmt::format("clicked at ({:.0f}, {:.0f})", at.x, at.y));
  return true;
}

std::string Session::StartScene(const World& w, const AppOptions& o) {
  if (!o.scene.empty()) return o.scene;
  if (w.SceneExists(kBootScene)) return kBootScene;
  throw std::runtime_error("no boot scene: " + w.options().assetDir + "/scenes/" + kBootScene +
                           ".json is missing (set ORBIT_ASSETS to the asset folder, or name a scene with --scene)");
}

void Session::Start() {
  const std::string scene = StartScene(*world_, options_);
  // A store page or mailbox that is wrong would only show when a player taps it: stop now instead.
  if (const std::string& e = world_->Service<GameConfig>().error(); !e.empty())
    throw std::runtime_error("game settings: " + e);
  if (!options_.recordFile.empty()) StartRecording(options_.recordFile);
  else if (!replaying_ && world_->preferences().GetInt(kRecordSessionsKey) == 1) StartRecording(SessionRecordingFile());
  world_->LoadSceneNow(scene);
}

std::string Session::SessionRecordingFile() {
  const std::string dir = world_->files().dataDir() + "/recordings";
  if (!Files::EnsureDirectory(dir)) throw std::runtime_error("recordings directory " + dir + " cannot be created");
  std::vector<std::string> old;
  for (const std::string& name : Files::List(dir))
    if (name.rfind("session-", 0) == 0 && name.size() > 6 && name.compare(name.size() - 6, 6, ".jsonl") == 0)
      old.push_back(name);
  // Names sort by their time; this run's file makes one more.
  for (size_t i = 0; i + kSessionRecordingsKept <= old.size(); ++i) Files::Delete(dir + "/" + old[i]);
  // UTC to the millisecond, so names sort by when they were made.
  const auto now = std::chrono::system_clock::now();
  const std::time_t secs = std::chrono::system_clock::to_time_t(now);
  const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  const std::string base = dir + "/session-" + stamp + fmt::format(".{:03}", ms);
  std::string file = base + ".jsonl";
  for (int i = 2; Files::Exists(file); ++i) file = base + "-" + std::to_string(i) + ".jsonl";
  return file;
}

void Session::StartRecording(const std::string& file) {
  RecordingHeader h;
  h.app = Files::AppVersion();
  h.seed = options_.seed;
  h.scene = options_.scene;
  h.frameTime = options_.headless ? options_.frameTime : 0;
  h.screen = screenSize;
  h.insets = safeInsets;
  h.language = world_->Service<Localization>().deviceLanguage;
  h.keyboard = world_->Service<Screen>().keyboard;
  h.autoplay = options_.autoplay;
  h.clock = world_->Service<WallClock>().start();
  h.input = scriptText_;
  // The saves and preferences as the game is about to read them (an interrupted save already rolled forward).
  Files& files = world_->files();
  for (const std::string& name : files.Names()) {
    if (!BundledFileName(name) || name == Files::kCommitRecord) continue;
    std::string error;
    if (auto text = files.Read(name, &error, Recording::kMaxBundledFile))
      h.files.emplace_back(name, std::move(*text));
    else
      Log::Warn("Recording leaves out {}: {}", name, error);
  }
  recorder_ = std::make_unique<RecordingWriter>(file, h);
  // The log file names it, so a bug report's log and recording can be matched.
  std::error_code ec;
  const std::string shown = std::filesystem::absolute(file, ec).string();
  Log::WriteFile(LogLevel::info, "recording this session to " + (ec ? file : shown));
}

bool Session::ShouldStop() const {
  if (StopSignalled() || world_->quitRequested()) return true;
  // Summed frame times can fall just short of the limit, as ten steps of 0.1 give
  // 0.9999999999999999. Without runFor only a signal or a quit request ends the run.
  return options_.runFor && world_->time().time + 1e-7 >= *options_.runFor;
}

void Session::NoteFailure(std::string message) { world_->files().NoteFailure(std::move(message)); }

int Session::Finish() {
  world_->SendQuit();
  if (recorder_) {
    recorder_->End(*world_);
    if (!recorder_->error().empty())
      NoteFailure(fmt::format("recording {} stopped after {} frames: {}", recorder_->path(), recorder_->frames(),
                              recorder_->error()));
    else
      Log::Info("Recording {}: {} frames, {:.1f} s, {} bytes", recorder_->path(), recorder_->frames(),
                world_->time().time, recorder_->bytes());
  }
  if (onQuit) onQuit();
  if (report_) {
    report_->Close(*observer_);
    if (!report_->error().empty()) NoteFailure(report_->error());
  }
  if (!options_.dumpFile.empty()) {
    std::string text = world_->Dump(options_.dumpPart).dump() + "\n";
    if (options_.dumpFile == "-") {
      std::fwrite(text.data(), 1, text.size(), stdout);
      if (std::fflush(stdout) != 0 || std::ferror(stdout))
        NoteFailure(std::string("dump not written to standard output: ") + std::strerror(errno));
    } else if (std::string error; !Files::WriteOutput(options_.dumpFile, text, &error)) {
      NoteFailure("dump not written: " + error);
    }
  }
  // Whatever was meant to be written and was not makes the run fail, each line naming its path.
  std::vector<std::string> failures = world_->files().failures();
  if (world_->preferences().saveFailed()) failures.push_back("preferences not saved: " + world_->preferences().lastError());
  for (const std::string& f : failures) {
    std::fprintf(stderr, "orbit-inn: %s\n", f.c_str());
    Log::WriteFile(LogLevel::error, f);
  }
  return failures.empty() ? 0 : 1;
}

int RunHeadless(const AppOptions& options) {
  InstallStopSignals();
  Session session(options);
  session.Start();
  EnterFrameLoop();
  while (!session.ShouldStop()) session.Frame(options.frameTime);
  return session.Finish();
}

}  // namespace orbit
