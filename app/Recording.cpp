// Writing and reading recordings.
#include "app/Recording.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <iterator>
#include <stdexcept>

#include "platform/Files.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/Types.h"
#include "platform/World.h"

namespace orbit {

namespace {

// The standard base64 alphabet, indexed by a 6-bit value. Base64Decode turns the characters back
// by ranges rather than by searching here, so a change to the order must be made in both places.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The shortest text that reads back as the same double. A stick let go along one axis reports -0, which the game
// can tell from 0 (its sign survives into directions): "-0" would read back as the integer 0, "-0.0" does not.
void AppendNumber(std::string& out, double v) {
  if (v == 0 && std::signbit(v)) out += "-0.0";
  else fmt::format_to(std::back_inserter(out), "{}", v);
}

// Floats are widened to double before printing, so 0.1f goes out as 0.10000000149011612. The text
// is longer than needed, but it narrows back to exactly the same float when Pair reads it.
void AppendPair(std::string& out, glm::vec2 v) {
  out += '[';
  AppendNumber(out, double(v.x));
  out += ',';
  AppendNumber(out, double(v.y));
  out += ']';
}

}  // namespace

// Three bytes become four characters of 6 bits each: "Man" gives "TWFu". One or two bytes left
// over are filled up with zero bits and '=': "M" gives "TQ==" and "Ma" gives "TWE=". Empty input
// gives empty text.
std::string Base64Encode(const std::string& bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // The casts through uint8_t matter where char is signed: a byte of 0xFF would otherwise widen
    // to -1 and set all the bits above it.
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16 | uint32_t(uint8_t(bytes[i + 1])) << 8 | uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += kBase64[(v >> 18) & 63];
    out += kBase64[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kBase64[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// Strict: the length must be a multiple of 4, and line breaks, spaces and other foreign characters
// are refused. On false, out may already hold part of the result, so callers must not use it.
// Empty text decodes to no bytes and succeeds.
bool Base64Decode(const std::string& text, std::string& out) {
  if (text.size() % 4 != 0) return false;
  out.clear();
  out.reserve(text.size() / 4 * 3);
  auto value = [](char c) -> int {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
  };
  for (size_t i = 0; i < text.size(); i += 4) {
    const bool last = i + 4 == text.size();
    int pad = 0;
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      const char c = text[i + k];
      // Padding is accepted only in the last group, as its fourth character or as its third and
      // fourth together. "TQ==" passes; "TQ=A" fails, because the '=' is then looked up as a
      // digit.
      if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
        ++pad;
        v <<= 6;
        continue;
      }
      const int d = value(c);
      if (d < 0 || pad > 0) return false;
      v = v << 6 | uint32_t(d);
    }
    out += char(v >> 16);
    // Each '=' takes one byte off the group: "TQ==" leaves v at 0x4D0000 and pad at 2, so only 'M'
    // comes out. Bits below the last whole byte are ignored, so "TR==" decodes to 'M' too.
    if (pad < 2) out += char((v >> 8) & 255);
    if (pad < 1) out += char(v & 255);
  }
  return true;
}

// The minimum of 6 is one character before ".json": "a.json" passes, ".json" does not. Both the
// header reader and the replay's data directory ask this, the latter just before it creates a file
// of that name.
bool BundledFileName(const std::string& name) {
  // The game's files are plain names of letters, digits, '_', '-' and '.', ending in .json; nothing hidden, no
  // directory, no way out of the directory they are restored into.
  if (name.size() < 6 || name.size() > 100 || name[0] == '.' || name.compare(name.size() - 5, 5, ".json") != 0)
    return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
          c == '.'))
      return false;
  return true;
}

// ---- writing

RecordingWriter::RecordingWriter(const std::string& path, const RecordingHeader& h) : path_(path) {
  // O_TRUNC empties a file already at this path. Failing to open it is reported by an exception; a
  // write that fails later only stops the recording, through error_.
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd_ < 0) throw std::runtime_error("recording " + path + " cannot be created: " + std::strerror(errno));
  Json j = Json::object();
  j["orbitInnRecording"] = RecordingHeader::kFormat;
  j["app"] = h.app;
  j["seed"] = h.seed;
  j["scene"] = h.scene;
  j["frameTime"] = h.frameTime;
  j["screen"] = Json::array({h.screen.x, h.screen.y});
  j["insets"] = Json::array({h.insets.x, h.insets.y, h.insets.z, h.insets.w});
  j["language"] = h.language;
  j["keyboard"] = h.keyboard;
  j["autoplay"] = h.autoplay;
  // An absent script or clock is written as null, not left out. Header insists on the "input" key
  // but lets "clock" be missing.
  j["input"] = h.input ? Json(*h.input) : Json();
  j["clock"] = h.clock ? Json(*h.clock) : Json();
  Json files = Json::array();
  // Base64 because a file's bytes need not be UTF-8, and unlike the script they must come back
  // exactly.
  for (const auto& [name, text] : h.files) files.push_back(Json::array({name, Base64Encode(text)}));
  j["files"] = std::move(files);
  // Bytes that are not UTF-8 cannot be in a JSON string; the script is shown replaced rather than refused.
  buffer_ = j.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  // The header reaches the system before the first frame, since Parse refuses a file without one
  // whole line.
  Flush();
}

// Closes the file if End did not. Nothing is written here, so a run of equal frames still being
// counted is lost and the recording has no end line.
RecordingWriter::~RecordingWriter() {
  if (fd_ >= 0) ::close(fd_);
}

// Events gather in events_ as a comma-separated list without its brackets. The next Frame wraps it
// into that frame's "do", or the end line takes it when no frame follows. Their order is the order
// of the calls.
void RecordingWriter::NoteClick(glm::vec2 at) {
  if (!events_.empty()) events_ += ',';
  events_ += "[\"click\",";
  AppendNumber(events_, double(at.x));
  events_ += ',';
  AppendNumber(events_, double(at.y));
  events_ += ']';
}

void RecordingWriter::NotePause(bool paused) {
  if (!events_.empty()) events_ += ',';
  events_ += paused ? "[\"pause\",true]" : "[\"pause\",false]";
}

void RecordingWriter::NoteBack() {
  if (!events_.empty()) events_ += ',';
  events_ += "[\"back\"]";
}

// A frame equal to the one before, with no events, is only counted in run_. Anything else gets its
// own line with just what changed: a new dt of 0.02 alone gives [0.02]. The first frame carries
// axes and screen whatever they are, so a replay starts from known values.
void RecordingWriter::Frame(double dt, glm::vec2 screen, glm::vec2 axes) {
  ++frames_;
  const bool screenChanged = first_ || screen != lastScreen_;
  const bool axesChanged = first_ || axes != lastAxes_;
  if (!first_ && dt == lastDt_ && !screenChanged && !axesChanged && events_.empty()) {
    // At 16 equal frames the count goes out as a line of its own. That sets run_ back to 0, which
    // is what lets AfterFrame write the buffer to the file.
    if (++run_ >= kRunFlush) FlushRun();
    return;
  }
  // The count means "more frames like the last line", so it has to stand before this frame's line;
  // after it, the count would repeat the wrong frame.
  FlushRun();
  buffer_ += '[';
  AppendNumber(buffer_, dt);
  if (screenChanged || axesChanged || !events_.empty()) {
    buffer_ += ",{";
    const char* sep = "";
    if (axesChanged) {
      buffer_ += "\"axes\":";
      AppendPair(buffer_, axes);
      sep = ",";
    }
    if (screenChanged) {
      buffer_ += sep;
      buffer_ += "\"screen\":";
      AppendPair(buffer_, screen);
      sep = ",";
    }
    if (!events_.empty()) {
      buffer_ += sep;
      buffer_ += "\"do\":[" + events_ + "]";
      // Cleared once written, so that an event belongs to one frame only and the next equal frame
      // can be counted again.
      events_.clear();
    }
    buffer_ += '}';
  }
  buffer_ += "]\n";
  first_ = false;
  lastDt_ = dt;
  lastScreen_ = screen;
  lastAxes_ = axes;
}

// Moves the count into buffer_, not to the file; Flush does that. Does nothing at 0, because the
// reader refuses a count below 1.
void RecordingWriter::FlushRun() {
  if (run_ == 0) return;
  buffer_ += std::to_string(run_) + "\n";
  run_ = 0;
}

// Checks fall on the first frame at or past each multiple of kCheckEvery. The loop steps over
// multiples a long frame skipped: at 10 s with the next check due at 3, one check is written and
// the next is due at 12. The 1e-7 lets a sum of frame times that ends just short of 3 count as 3.
void RecordingWriter::AfterFrame(World& world) {
  if (fd_ < 0) return;
  const double t = world.time().time;
  if (t + 1e-7 >= nextCheck_) {
    while (nextCheck_ <= t + 1e-7) nextCheck_ += kCheckEvery;
    // The counted frames must stand before the check, since a replay compares the state after
    // exactly the frames above that line.
    FlushRun();
    Check(world, "check");
  }
  // While a run is being counted the buffer holds nothing new, so the write waits until the run is
  // broken or reaches kRunFlush.
  if (run_ == 0) Flush();
}

// Writes the total hash and only those field hashes that differ from lastFields_. That map starts
// empty, so the first check lists all fields. A reader has to take the checks in order, as each
// builds on the ones before.
void RecordingWriter::Check(World& world, const char* key) {
  checksum_.Compute(world);
  buffer_ += fmt::format("{{\"{}\":", key);
  AppendNumber(buffer_, world.time().time);
  // Only the key "end" starts with 'e'. Events after the last frame have no frame line to go on,
  // so the end line takes them; for a plain check they stay gathered for the next frame.
  if (key[0] == 'e') {
    buffer_ += ",\"do\":[" + events_ + "]";
    events_.clear();
  }
  buffer_ += ",\"hash\":\"" + HashHex(checksum_.total) + "\",\"fields\":{";
  const char* sep = "";
  std::map<std::string, uint64_t> now;
  for (const StateChecksum::Field& f : checksum_.fields) {
    now.emplace(f.name, f.hash);
    auto was = lastFields_.find(f.name);
    if (was != lastFields_.end() && was->second == f.hash) continue;
    buffer_ += sep + Json(f.name).dump() + ":\"" + HashHex(f.hash, 8) + "\"";
    sep = ",";
  }
  // A field known at the last check but missing now is written as null, so the reader drops it
  // instead of expecting its old hash.
  for (const auto& [name, hash] : lastFields_)
    if (!now.count(name)) {
      buffer_ += sep + Json(name).dump() + ":null";
      sep = ",";
    }
  buffer_ += "}}\n";
  lastFields_ = std::move(now);
}

// Call it after the game has quit, as the state hashed here is the one AtQuit compares. A second
// call, or one after the recording stopped, does nothing.
void RecordingWriter::End(World& world) {
  if (fd_ < 0) return;
  FlushRun();
  Check(world, "end");
  Flush();
  // Flush may have closed the file on an error, hence the second test of fd_. A failing close
  // counts as an error too, because some file systems report a failed write only then.
  if (fd_ >= 0 && ::close(fd_) != 0 && error_.empty()) error_ = std::strerror(errno);
  fd_ = -1;
}

// Writes the whole buffer or ends the recording: on an error or at the size limit it logs the
// reason, closes the file and sets fd_ to -1, which later calls test. The limit is checked before
// writing, so a recording that reaches it still ends on a whole line.
void RecordingWriter::Flush() {
  if (fd_ < 0 || buffer_.empty()) return;
  if (bytes_ + buffer_.size() > kMaxBytes) {
    error_ = fmt::format("it reached {} MB", kMaxBytes >> 20);
  } else {
    const char* p = buffer_.data();
    size_t n = buffer_.size();
    while (n > 0) {
      const ssize_t w = ::write(fd_, p, n);
      // A signal that interrupts the call before any byte was written is no error; the same bytes
      // are tried again.
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        error_ = std::strerror(w < 0 ? errno : ENOSPC);
        break;
      }
      // A write may take fewer bytes than asked. If a later part fails, the file ends in the
      // middle of a line, which Parse reports as cut.
      p += w;
      n -= size_t(w);
      bytes_ += uint64_t(w);
    }
  }
  buffer_.clear();
  if (!error_.empty()) {
    Log::Warn("Recording {} stopped after {} frames: {}", path_, frames_, error_);
    ::close(fd_);
    fd_ = -1;
  }
}

// ---- reading

namespace {

// Thrown by the helpers below with the bare reason. Parse catches it and puts the recording's name
// and the line number in front, so messages here should name neither.
struct LineError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Both bounds are included. Callers that narrow to float or int rely on the range being checked
// first.
double Number(const Json& j, const char* what, double lo, double hi) {
  if (!j.is_number()) throw LineError(std::string(what) + " must be a number");
  const double v = j.get<double>();
  if (!std::isfinite(v) || v < lo || v > hi) throw LineError(fmt::format("{} must lie between {} and {}", what, lo, hi));
  return v;
}

glm::vec2 Pair(const Json& j, const char* what, double lo, double hi) {
  if (!j.is_array() || j.size() != 2) throw LineError(std::string(what) + " must be a pair of numbers");
  return glm::vec2(float(Number(j[0], what, lo, hi)), float(Number(j[1], what, lo, hi)));
}

// An event must match its kind, its length and its value types together; ["click", 5] has a known
// kind but ends as an unknown event. The order of the list is kept, as the replay applies it in
// that order.
std::vector<RecordedEvent> Events(const Json& j) {
  if (!j.is_array()) throw LineError("\"do\" must be a list of events");
  if (j.size() > 100000) throw LineError("\"do\" holds too many events");
  std::vector<RecordedEvent> out;
  for (const Json& e : j) {
    if (!e.is_array() || e.empty() || !e[0].is_string()) throw LineError("an event must be a list naming its kind");
    const std::string& kind = e[0].get_ref<const std::string&>();
    RecordedEvent ev;
    if (kind == "click" && e.size() == 3) {
      ev.kind = RecordedEvent::Kind::click;
      ev.at = glm::vec2(float(Number(e[1], "a click's x", -1e6, 1e6)), float(Number(e[2], "a click's y", -1e6, 1e6)));
    } else if (kind == "pause" && e.size() == 2 && e[1].is_boolean()) {
      ev.kind = RecordedEvent::Kind::pause;
      ev.paused = e[1].get<bool>();
    } else if (kind == "back" && e.size() == 1) {
      ev.kind = RecordedEvent::Kind::back;
    } else {
      throw LineError("unknown event " + e.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    out.push_back(ev);
  }
  return out;
}

// Reads the part that check and end lines share; key names the member holding the time. A null
// hash becomes an empty optional, which tells the player to forget the field.
RecordedCheck Check(const Json& j, const char* key) {
  RecordedCheck c;
  c.time = Number(j[key], "the time of a check", 0, 1e12);
  uint64_t h = 0;
  if (!j.contains("hash") || !j["hash"].is_string() || !ParseHashHex(j["hash"].get<std::string>(), h))
    throw LineError("\"hash\" must be 16 hex digits");
  c.hash = h;
  if (!j.contains("fields") || !j["fields"].is_object()) throw LineError("\"fields\" must be an object");
  for (auto& [name, v] : j["fields"].items()) {
    if (name.empty() || name.size() > 200) throw LineError("a field name must have 1 to 200 characters");
    if (v.is_null()) {
      c.fields.emplace_back(name, std::nullopt);
    } else if (v.is_string() && ParseHashHex(v.get<std::string>(), h, 8)) {
      c.fields.emplace_back(name, h);
    } else {
      throw LineError("the hash of field \"" + name + "\" must be 8 hex digits or null");
    }
  }
  return c;
}

// Unknown keys are refused rather than skipped: a replay that ignored a recorded input would part
// from the session with no hint why.
void OnlyKeys(const Json& j, std::initializer_list<const char*> keys) {
  for (auto& [k, v] : j.items()) {
    bool known = false;
    for (const char* key : keys) known = known || k == key;
    if (!known) throw LineError("unknown key \"" + k + "\"");
  }
}

RecordingHeader Header(const Json& j) {
  if (!j.is_object() || !j.contains("orbitInnRecording"))
    throw LineError("this is not a recording of the game (its first line has no \"orbitInnRecording\")");
  const Json& format = j["orbitInnRecording"];
  if (!format.is_number_integer()) throw LineError("\"orbitInnRecording\" must be the format's number");
  // The format is compared before the keys, so a recording in another format is reported as that
  // and not as one with an unknown key.
  if (format.get<int64_t>() != RecordingHeader::kFormat)
    throw LineError(fmt::format("it is in format {}; this build reads format {}", format.dump(),
                                RecordingHeader::kFormat));
  OnlyKeys(j, {"orbitInnRecording", "app", "seed", "scene", "frameTime", "screen", "insets", "language", "keyboard",
               "autoplay", "input", "files", "clock"});
  // "keyboard" and "clock" are left out of this list because older recordings lack them; they then
  // keep the defaults of RecordingHeader.
  for (const char* k : {"app", "seed", "scene", "frameTime", "screen", "insets", "language", "autoplay", "input",
                        "files"})
    if (!j.contains(k)) throw LineError(std::string("the header has no \"") + k + "\"");
  RecordingHeader h;
  if (!j["app"].is_string()) throw LineError("\"app\" must be a version");
  h.app = j["app"].get<std::string>();
  if (!j["seed"].is_number_unsigned()) throw LineError("\"seed\" must be a whole number from 0 to 2^64-1");
  h.seed = j["seed"].get<uint64_t>();
  if (!j["scene"].is_string()) throw LineError("\"scene\" must be a scene name");
  h.scene = j["scene"].get<std::string>();
  // A scene name becomes a file name under the assets: letters, digits and '_' only.
  if (h.scene.size() > 100) throw LineError("\"scene\" is too long");
  for (char c : h.scene)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
      throw LineError("\"scene\" must be a plain scene name such as Level_1");
  h.frameTime = Number(j["frameTime"], "\"frameTime\"", 0, 1);
  // Zero stands for a window's recording, where each frame has its own time. A fixed time such as
  // 0.00005 is refused.
  if (h.frameTime > 0 && h.frameTime < 0.0001) throw LineError("\"frameTime\" must be 0 or from 0.0001 to 1");
  h.screen = Pair(j["screen"], "\"screen\"", 1, 100000);
  const Json& in = j["insets"];
  if (!in.is_array() || in.size() != 4) throw LineError("\"insets\" must be four numbers");
  h.insets = glm::vec4(float(Number(in[0], "\"insets\"", 0, 1e5)), float(Number(in[1], "\"insets\"", 0, 1e5)),
                       float(Number(in[2], "\"insets\"", 0, 1e5)), float(Number(in[3], "\"insets\"", 0, 1e5)));
  // Tested as an integer first, since Number alone would let 10.5 through and the cast would cut
  // it to 10.
  if (!j["language"].is_number_integer()) throw LineError("\"language\" must be a whole number");
  h.language = int(Number(j["language"], "\"language\"", 0, 1000));
  if (j.contains("keyboard")) {
    if (!j["keyboard"].is_boolean()) throw LineError("\"keyboard\" must be true or false");
    h.keyboard = j["keyboard"].get<bool>();
  }
  if (!j["autoplay"].is_boolean()) throw LineError("\"autoplay\" must be true or false");
  h.autoplay = j["autoplay"].get<bool>();
  if (j.contains("clock") && !j["clock"].is_null()) {
    const Json& c = j["clock"];
    if (!c.is_number_integer() || c.get<int64_t>() < 0) throw LineError("\"clock\" must be seconds since 1970 or null");
    h.clock = c.get<int64_t>();
  }
  if (j["input"].is_string()) h.input = j["input"].get<std::string>();
  else if (!j["input"].is_null()) throw LineError("\"input\" must be a script's text or null");
  const Json& files = j["files"];
  if (!files.is_array()) throw LineError("\"files\" must be a list of [name, base64] pairs");
  for (const Json& f : files) {
    if (!f.is_array() || f.size() != 2 || !f[0].is_string() || !f[1].is_string())
      throw LineError("\"files\" must be a list of [name, base64] pairs");
    const std::string& name = f[0].get_ref<const std::string&>();
    if (!BundledFileName(name))
      throw LineError("bundled file \"" + f[0].dump(-1, ' ', false, Json::error_handler_t::replace) +
                      "\" is not a plain name of a data file (letters, digits, '_', '-', '.', ending in .json)");
    for (const auto& [other, text] : h.files)
      if (other == name) throw LineError("bundled file \"" + name + "\" appears twice");
    std::string bytes;
    // The longest text 16 MB can need: 16777216 / 3 * 4 + 4 = 22369624 characters. Checking the
    // length first avoids decoding a text that is too long anyway.
    if (f[1].get_ref<const std::string&>().size() > Recording::kMaxBundledFile / 3 * 4 + 4 ||
        !Base64Decode(f[1].get_ref<const std::string&>(), bytes))
      throw LineError("bundled file \"" + name + "\" is not base64 of at most 16 MB");
    h.files.emplace_back(name, std::move(bytes));
  }
  return h;
}

}  // namespace

Recording Recording::Load(const std::string& file) {
  std::string error;
  auto text = Files::ReadAllText(file, &error, kMaxFile);
  if (!text) throw std::runtime_error("recording " + file + ": " + error);
  return Parse(*text, file);
}

// Reads line by line into items, in file order. The first line must be the header, and a whole
// line after the end line is an error. A bad line fails the whole recording with its number; only
// a last line without its line break is dropped quietly.
Recording Recording::Parse(const std::string& text, const std::string& name) {
  Recording r;
  size_t start = 0;
  int line = 0;
  bool haveFrame = false;
  try {
    while (start < text.size()) {
      const size_t nl = text.find('\n', start);
      if (nl == std::string::npos) {
        // Cut while it was written: everything before it stands.
        r.cut = true;
        break;
      }
      ++line;
      const std::string piece = text.substr(start, nl - start);
      start = nl + 1;
      if (r.ended) throw LineError("a line follows the end of the session");
      std::string why;
      Json j = ParseJsonText<Json>(piece, &why);
      if (j.is_discarded()) throw LineError("is " + why);
      if (line == 1) {
        r.header = Header(j);
        continue;
      }
      RecordedItem item;
      item.line = line;
      if (j.is_array()) {
        item.kind = RecordedItem::Kind::frame;
        if (j.empty() || j.size() > 2) throw LineError("a frame is [dt] or [dt, {changes}]");
        item.dt = Number(j[0], "a frame's time", 0, 1);
        if (j.size() == 2) {
          const Json& c = j[1];
          if (!c.is_object()) throw LineError("a frame's changes must be an object");
          OnlyKeys(c, {"axes", "screen", "do"});
          if (c.contains("axes")) item.axes = Pair(c["axes"], "\"axes\"", -1, 1);
          if (c.contains("screen")) item.screen = Pair(c["screen"], "\"screen\"", 1, 100000);
          if (c.contains("do")) item.events = Events(c["do"]);
        }
        haveFrame = true;
        r.frames += 1;
      } else if (j.is_number_unsigned()) {
        // This also guarantees that items is not empty for back() below, and that the search for
        // the last frame finds one.
        if (!haveFrame) throw LineError("a count of repeated frames comes before any frame");
        const uint64_t n = j.get<uint64_t>();
        if (n < 1 || n > 1000000) throw LineError("a count of repeated frames must be from 1 to 1000000");
        RecordedItem& last = r.items.back();
        // A count is folded into the frame before it only if that frame changed nothing: [0.02]
        // and then 16 become one item with repeat 17. A frame with a click must not be repeated
        // whole, or the click would happen 17 times.
        if (last.kind == RecordedItem::Kind::frame && !last.axes && !last.screen && last.events.empty()) {
          last.repeat += int64_t(n);  // one item for the whole run
        } else {
          // After a frame with changes, or after a check, the run becomes an item of its own. It
          // takes its dt from the nearest frame above and carries no changes, so axes and screen
          // stay as they were.
          for (auto it = r.items.rbegin(); it != r.items.rend(); ++it)
            if (it->kind == RecordedItem::Kind::frame) {
              item.dt = it->dt;
              break;
            }
          item.repeat = int64_t(n);
          r.items.push_back(item);
        }
        r.frames += int64_t(n);
        continue;
      } else if (j.is_object() && j.contains("check")) {
        OnlyKeys(j, {"check", "hash", "fields"});
        item.kind = RecordedItem::Kind::check;
        item.check = Check(j, "check");
        r.seconds = item.check->time;
      } else if (j.is_object() && j.contains("end")) {
        OnlyKeys(j, {"end", "do", "hash", "fields"});
        item.kind = RecordedItem::Kind::end;
        if (j.contains("do")) item.events = Events(j["do"]);
        item.check = Check(j, "end");
        r.seconds = item.check->time;
        r.ended = true;
      } else {
        throw LineError("expected a frame, a count of frames, a check or the end");
      }
      r.items.push_back(std::move(item));
    }
  } catch (const LineError& e) {
    throw std::runtime_error(fmt::format("recording {}, line {}: {}", name, line, e.what()));
  }
  // Reached for an empty file and for one whose header line was cut.
  if (line == 0)
    throw std::runtime_error("recording " + name + " holds no whole line: it was cut before its header was written");
  return r;
}

}  // namespace orbit
