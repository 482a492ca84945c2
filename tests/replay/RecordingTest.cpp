// The recording format: what the writer puts down the reader gives back, cut anywhere; bad files are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "WorldFixture.h"
#include "app/Recording.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

// Writes one short session through RecordingWriter and checks what Recording::Parse makes of it,
// whole and cut at each byte, then gives the parser small texts it has to refuse. WriteSample
// drives the writer beside a live world: events are noted between frames, each frame goes through
// Frame, the world's own step and AfterFrame, and End comes last. Its exact script of 243 frames
// and four events is what the tests count on, so a change there moves the frame numbers they look
// for. Refusals are std::runtime_error whose text names the recording and the fault.
class RecordingTest : public WorldTest {
protected:
  // A short session with every kind of line: changed inputs, events, runs of equal frames, checks and the end.
  std::string WriteSample() {
    Load(R"({"objects": [{"name": "Thing", "position": [1, 2, 3]}]})");
    RecordingHeader h;
    h.app = "test";
    // The largest 64-bit value: a reader that took the seed through a double would lose its last
    // digits.
    h.seed = 18446744073709551615ull;
    h.screen = {800, 600};
    h.insets = {1, 2, 3, 4};
    h.language = 7;
    h.keyboard = true;
    h.input = std::string("[{\"at\": 0, \"horizontal\": 1}]");
    // The explicit length keeps the NUL inside the string; without it the text would end after
    // five characters.
    h.files = {{"LevelData1.json", std::string("{\"a\":\0\xff}", 9)}, {"PlayerData.json", "{}"}};
    const std::string file = dir / "rec.jsonl";
    RecordingWriter w(file, h);
    // The input goes down before the world steps, and AfterFrame sees the world as the step left
    // it, so a check describes the state after its frame.
    auto frame = [&](double dt, glm::vec2 screen, glm::vec2 axes) {
      w.Frame(dt, screen, axes);
      world().Frame(dt);
      w.AfterFrame(world());
    };
    w.NoteClick({10.5f, 20});
    w.NotePause(true);
    frame(0.02, {800, 600}, {0.5f, -0.25f});
    // With the frame above this makes 41 equal frames, numbers 0 to 40, so the change of screen
    // below falls on frame 41.
    for (int i = 0; i < 40; ++i) frame(0.02, {800, 600}, {0.5f, -0.25f});  // a run, written in pieces
    w.NoteBack();
    frame(0.03, {1024, 768}, {0.5f, -0.25f});
    // The time steps go 0.017, 0.018, 0.019 and round again, so no frame equals the one before it
    // and these 200 cannot fold into runs. They take numbers 42 to 241.
    for (int i = 0; i < 200; ++i) frame(0.017 + 0.001 * (i % 3), {1024, 768}, {0, 0});
    frame(0.017, {1024, 768}, {1, -0.0f});  // a stick let go along one axis: the sign of its zero matters
    // No frame follows, so only End can still write this event.
    w.NotePause(false);
    w.End(world());
    EXPECT_EQ(w.error(), "");
    // 1 + 40 + 1 + 200 + 1: a run counts by its length, not by its lines.
    EXPECT_EQ(w.frames(), 243);
    return ReadText(file);
  }
  ScratchDir dir;
};

TEST_F(RecordingTest, TheReaderGivesBackWhatTheWriterPutDown) {
  const Recording r = Recording::Parse(WriteSample(), "rec.jsonl");
  EXPECT_EQ(r.header.app, "test");
  EXPECT_EQ(r.header.seed, 18446744073709551615ull);
  EXPECT_EQ(r.header.screen, glm::vec2(800, 600));
  EXPECT_EQ(r.header.insets, glm::vec4(1, 2, 3, 4));
  EXPECT_EQ(r.header.language, 7);
  EXPECT_TRUE(r.header.keyboard);
  EXPECT_EQ(r.header.input, std::string("[{\"at\": 0, \"horizontal\": 1}]"));
  ASSERT_EQ(r.header.files.size(), 2u);
  EXPECT_EQ(r.header.files[0].second, std::string("{\"a\":\0\xff}", 9)) << "bytes of any kind survive";
  EXPECT_TRUE(r.ended);
  EXPECT_FALSE(r.cut);
  EXPECT_EQ(r.frames, 243);

  int64_t frames = 0, checks = 0;
  double time = 0;
  std::vector<RecordedEvent> events;
  // One item can stand for many frames, so at the top of the loop frames is the number of the
  // first frame in the item: once 41 frames are counted, the next frame item starts at 41.
  for (const RecordedItem& i : r.items) {
    if (i.kind == RecordedItem::Kind::frame) {
      if (frames == 0) {
        EXPECT_EQ(i.axes, glm::vec2(0.5f, -0.25f));
        EXPECT_EQ(i.screen, glm::vec2(800, 600));
      }
      if (frames == 41) {
        EXPECT_EQ(i.screen, glm::vec2(1024, 768));
        EXPECT_FALSE(i.axes) << "unchanged axes are not written again";
      }
      if (frames == 242) {
        // ASSERT rather than EXPECT, because the next line dereferences the optional.
        ASSERT_TRUE(i.axes);
        // -0.0 == 0 is true, so the comparison alone would let a lost sign through; signbit tells
        // the two zeros apart.
        EXPECT_TRUE(i.axes->y == 0 && std::signbit(i.axes->y)) << "-0 reads back as -0";
      }
      frames += i.repeat;
      time += i.dt * double(i.repeat);
    } else if (i.kind == RecordedItem::Kind::check) {
      ++checks;
      EXPECT_NEAR(i.check->time, time, 1e-9) << "a check follows the frame it took";
    }
    events.insert(events.end(), i.events.begin(), i.events.end());
  }
  EXPECT_EQ(frames, 243);
  // The cast drops the interval that was only begun: 4.466 s of session give one check for each
  // whole kCheckEvery in them and none for the rest.
  EXPECT_EQ(checks, int64_t(time / RecordingWriter::kCheckEvery));
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].kind, RecordedEvent::Kind::click);
  EXPECT_EQ(events[0].at, glm::vec2(10.5f, 20));
  EXPECT_EQ(events[1].kind, RecordedEvent::Kind::pause);
  EXPECT_TRUE(events[1].paused);
  EXPECT_EQ(events[2].kind, RecordedEvent::Kind::back);
  EXPECT_EQ(events[3].kind, RecordedEvent::Kind::pause) << "the end line carries what came after the last frame";
  EXPECT_FALSE(events[3].paused);
  EXPECT_EQ(r.items.back().kind, RecordedItem::Kind::end);
}

// A crash can stop the file at any byte: every cut reads as the whole lines before it, or, inside the header,
// as a clear refusal.
TEST_F(RecordingTest, ACutAtAnyByteReadsAsTheWholeLinesBeforeIt) {
  const std::string text = WriteSample();
  // Counts the header's newline too, so a piece of exactly headerEnd bytes is the shortest one
  // that can be read.
  const size_t headerEnd = text.find('\n') + 1;
  int64_t lastFrames = 0;
  // Stops one byte short of the whole text, so the end line lacks at least its newline and ended
  // has to stay false throughout.
  for (size_t cut = 0; cut < text.size(); ++cut) {
    const std::string part = text.substr(0, cut);
    if (cut < headerEnd) {
      try {
        Recording::Parse(part, "cut");
        ADD_FAILURE() << "a recording cut at byte " << cut << " inside its header was read";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("cut before its header"), std::string::npos) << e.what();
      }
      continue;
    }
    Recording r = Recording::Parse(part, "cut");
    // A cut right after a newline tears no line and is not flagged. back() is valid here, as part
    // holds at least the header.
    EXPECT_EQ(r.cut, part.back() != '\n') << cut;
    EXPECT_FALSE(r.ended) << cut;
    EXPECT_GE(r.frames, lastFrames) << "a longer piece never holds fewer frames";
    lastFrames = r.frames;
  }
  EXPECT_EQ(lastFrames, 243) << "all but the end line";
}

// Each pass checks the string before adding a byte, so lengths 0 to 299 are tried, and with them
// each remainder by three that decides the padding. As 37 is odd, the first 256 values of n * 37
// give 256 different bytes.
TEST(Base64, RoundTripsEveryLengthAndRefusesWhatIsNotBase64) {
  std::string bytes;
  for (int n = 0; n < 300; ++n) {
    std::string back;
    ASSERT_TRUE(Base64Decode(Base64Encode(bytes), back));
    EXPECT_EQ(back, bytes);
    bytes += char(n * 37);
  }
  // Lengths that are no multiple of four, padding too long, too early or followed by more, a line
  // break, and characters of the URL alphabet.
  for (const char* bad : {"A", "AB", "ABC", "A===", "=AAA", "AB=A", "AB==AAAA", "AB\nA", "ab-_"}) {
    std::string out;
    EXPECT_FALSE(Base64Decode(bad, out)) << bad;
  }
}

// One text to refuse. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct BadRecording {
  const char* name;
  std::string text;
  const char* message;  // part of what the reader says
};

// Gives a header line the reader accepts, or one with change put in as a further member before the
// closing brace. The newline is needed, since a header without it reads as cut.
std::string Header(const std::string& change = "") {
  std::string h = R"({"orbitInnRecording":1,"app":"0.1.0","seed":1,"scene":"","frameTime":0.02,"screen":[800,600],)"
                  R"("insets":[0,0,0,0],"language":10,"autoplay":false,"input":null,"files":[]})";
  if (!change.empty()) h = h.substr(0, h.size() - 1) + "," + change + "}";
  return h + "\n";
}
// Swaps the empty list, 10 characters with its key, for a JSON array of name and content pairs.
std::string WithFiles(const std::string& files) {
  std::string h = Header();
  return h.replace(h.find("\"files\":[]"), 10, "\"files\":" + files);
}

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of BadRecording.
void PrintTo(const BadRecording& b, std::ostream* os) { *os << b.name; }

class BadRecordingTest : public ::testing::TestWithParam<BadRecording> {};

TEST_P(BadRecordingTest, IsRefusedWithAMessageNamingTheLine) {
  try {
    Recording::Parse(GetParam().text, "bad.jsonl");
    ADD_FAILURE() << "read " << GetParam().name;
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("recording bad.jsonl"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadRecordingTest,
    ::testing::Values(
        BadRecording{"Empty", "", "holds no whole line"},
        BadRecording{"NotJson", "hello\n", "line 1: is not valid JSON"},
        BadRecording{"OtherJson", "{\"time\": 1}\n", "not a recording of the game"},
        BadRecording{"NewerFormat", "{\"orbitInnRecording\":2}\n", "format 2; this build reads format 1"},
        BadRecording{"MissingKey", "{\"orbitInnRecording\":1}\n", "has no \"app\""},
        BadRecording{"UnknownKey", Header("\"extra\":1"), "unknown key \"extra\""},
        BadRecording{"NegativeSeed", [] { auto h = Header(); return h.replace(h.find("\"seed\":1"), 8, "\"seed\":-1"); }(), "\"seed\""},
        BadRecording{"SceneWithPath", [] { auto h = Header(); return h.replace(h.find("\"scene\":\"\""), 10, "\"scene\":\"../x\""); }(), "plain scene name"},
        BadRecording{"FileUpward", WithFiles(R"([["../PlayerData.json","e30="]])"), "not a plain name"},
        BadRecording{"FileAbsolute", WithFiles(R"([["/etc/x.json","e30="]])"), "not a plain name"},
        BadRecording{"FileHidden", WithFiles(R"([[".x.json","e30="]])"), "not a plain name"},
        BadRecording{"FileInFolder", WithFiles(R"([["a/b.json","e30="]])"), "not a plain name"},
        BadRecording{"FileNotJson", WithFiles(R"([["notes.txt","e30="]])"), "not a plain name"},
        BadRecording{"FileTwice", WithFiles(R"([["a.json","e30="],["a.json","e30="]])"), "appears twice"},
        BadRecording{"FileBadBase64", WithFiles(R"([["a.json","e30"]])"), "not base64"},
        BadRecording{"FrameTimeNegative", Header() + "[-0.1]\n", "line 2: a frame's time"},
        BadRecording{"AxisBeyondOne", Header() + "[0.02,{\"axes\":[2,0]}]\n", "\"axes\" must lie between"},
        BadRecording{"UnknownEvent", Header() + "[0.02,{\"do\":[[\"jump\"]]}]\n", "unknown event"},
        BadRecording{"RunFirst", Header() + "5\n", "before any frame"},
        BadRecording{"RunZero", Header() + "[0.02]\n0\n", "from 1 to 1000000"},
        BadRecording{"BadHash", Header() + "[0.02]\n{\"check\":0.02,\"hash\":\"xyz\",\"fields\":{}}\n", "16 hex digits"},
        BadRecording{"LineAfterEnd", Header() + "[0.02]\n{\"end\":0.02,\"do\":[],\"hash\":\"0000000000000000\",\"fields\":{}}\n[0.02]\n",
                     "line 4: a line follows the end"},
        BadRecording{"GarbageInTheMiddle", Header() + "[0.02]\n{oops\n[0.02]\n", "line 3: is not valid JSON"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace orbit::test
