// Recordings of a session: everything the game took from outside, frame by frame, and checksums of its state.
//
// A recording is JSON lines. The first line is the header: what the session started from.
//   {"orbitInnRecording": 1, "app": "0.1.0", "seed": 1, "scene": "", "frameTime": 0.0166, "screen": [w, h],
//    "insets": [l, t, r, b], "language": 10, "keyboard": true, "autoplay": false, "input": null or the --input
//    script's text, "clock": null or the calendar at start in seconds since 1970 (absent in older recordings),
//    "files": [["PlayerData.json", "<base64>"], ...]}   the data directory's files as they were at start
// Then one line per frame, in order:
//   [dt]  or  [dt, {"axes": [h, v], "screen": [w, h], "do": [["click", x, y], ["pause", true], ["back"]]}]
//        a frame of dt seconds, after what changed since the one before (axes and screen only when they did) and
//        what happened before it, in the order it happened
//   n    n more frames like the last one, with nothing changed
//   {"check": t, "hash": "<16 hex>", "fields": {"Client.state": "<8 hex>", ...}}
//        the state after the frame before; fields holds the field hashes that changed since the last check (null:
//        the field is gone), so a replay knows them all and can name the first one that differs
//   {"end": t, "do": [...], "hash": ..., "fields": ...}
//        the session ended: what happened after the last frame, and the state once it had quit
// Whatever else the app layer hands the world at start belongs in the header too, or replays part from windows.
// Every line is written whole and handed to the system at once, so a crash leaves whole lines and at most a cut
// last one; a reader drops a last line without its line break.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "app/StateChecksum.h"

namespace orbit {

class World;

struct RecordingHeader {
  static constexpr int kFormat = 1;
  std::string app;          ///< The build's version that made it.
  uint64_t seed = 1;
  std::string scene;        ///< The --scene given, or empty for the boot scene.
  double frameTime = 0;     ///< The headless run's fixed frame time; 0 in a window (each frame has its own).
  glm::vec2 screen{1280, 720};
  glm::vec4 insets{0, 0, 0, 0};
  int language = 0;         ///< The device language the game was told.
  bool keyboard = false;    ///< The screen is a desktop's (hints name the keys). Absent in older recordings.
  bool autoplay = false;
  std::optional<int64_t> clock;      ///< The calendar at start, seconds since 1970; none: the run had no clock.
  std::optional<std::string> input;  ///< The --input script's text.
  std::vector<std::pair<std::string, std::string>> files;  ///< Name and content, sorted by name.
};

struct RecordedEvent {
  enum class Kind { click, pause, back };
  Kind kind = Kind::back;
  glm::vec2 at{0, 0};  ///< click: window units
  bool paused = false; ///< pause
};

struct RecordedCheck {
  double time = 0;
  uint64_t hash = 0;
  std::vector<std::pair<std::string, std::optional<uint64_t>>> fields;  ///< Changed since the last check.
};

struct RecordedItem {
  enum class Kind { frame, check, end };
  Kind kind = Kind::frame;
  int line = 0;                         ///< In the file, from 1.
  double dt = 0;                        ///< frame
  int64_t repeat = 1;                   ///< frame: how many frames of dt it stands for
  std::optional<glm::vec2> axes;        ///< frame
  std::optional<glm::vec2> screen;      ///< frame
  std::vector<RecordedEvent> events;    ///< frame (before it) and end
  std::optional<RecordedCheck> check;   ///< check, and end when the state was taken
};

class Recording {
public:
  // Recordings of long sessions are a few megabytes an hour; anything far larger is not one of ours.
  static constexpr size_t kMaxFile = 512u << 20;
  static constexpr size_t kMaxBundledFile = 16u << 20;

  // Throws std::runtime_error with a message naming the file and the line.
  static Recording Load(const std::string& file);
  static Recording Parse(const std::string& text, const std::string& name);

  RecordingHeader header;
  std::vector<RecordedItem> items;
  bool cut = false;     ///< The last line had no line break: the session stopped while writing it.
  bool ended = false;   ///< It holds the end line: the session finished normally.
  int64_t frames = 0;
  double seconds = 0;   ///< Game time of the last whole frame's check, or of the end.
};

// Writes a recording as the session runs. Frames are buffered for at most a few frames in a run of equal ones;
// every other line goes to the file when its frame ends.
class RecordingWriter {
public:
  // Throws std::runtime_error when the file cannot be created.
  RecordingWriter(const std::string& path, const RecordingHeader& header);
  ~RecordingWriter();
  RecordingWriter(const RecordingWriter&) = delete;
  RecordingWriter& operator=(const RecordingWriter&) = delete;

  // What the window hands the game between frames, in the order it happens.
  void NoteClick(glm::vec2 at);
  void NotePause(bool paused);
  void NoteBack();
  // Before the world's frame: the frame time and the inputs in force for it.
  void Frame(double dt, glm::vec2 screen, glm::vec2 axes);
  // After the world's frame: a check line when one is due, then everything goes to the file.
  void AfterFrame(World& world);
  // Once the game has quit: the events after the last frame and the final state. Closes the file.
  void End(World& world);

  const std::string& path() const { return path_; }
  // Empty while everything was written; else why the recording stopped (it then keeps what it had).
  const std::string& error() const { return error_; }
  int64_t frames() const { return frames_; }
  uint64_t bytes() const { return bytes_; }

  static constexpr double kCheckEvery = 3.0;  ///< Seconds of game time between checks.
  static constexpr int kRunFlush = 16;        ///< A run of equal frames is written at least this often.
  static constexpr uint64_t kMaxBytes = 256u << 20;  ///< A recording stops here (about 80 hours of play).

private:
  void Check(World& world, const char* key);
  void FlushRun();
  void Flush();

  std::string path_;
  int fd_ = -1;
  std::string error_;
  std::string buffer_;
  std::string events_;  // the "do" list being gathered, without brackets
  bool first_ = true;
  double lastDt_ = 0;
  glm::vec2 lastScreen_{0, 0}, lastAxes_{0, 0};
  int64_t run_ = 0;
  int64_t frames_ = 0;
  uint64_t bytes_ = 0;
  double nextCheck_ = kCheckEvery;
  StateChecksum checksum_;
  std::map<std::string, uint64_t> lastFields_;
};

// The bundled files are restored only under plain names of the data directory's own kind.
bool BundledFileName(const std::string& name);

std::string Base64Encode(const std::string& bytes);
bool Base64Decode(const std::string& text, std::string& out);

}  // namespace orbit
