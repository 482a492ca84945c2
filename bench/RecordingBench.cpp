// What recording costs a frame of the full first level: the frame line alone, and the state checksum of a check.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Recording.h"
#include "app/Session.h"
#include "app/StateChecksum.h"

namespace orbit {
namespace {

struct BotLevel {
  std::string dir;
  std::unique_ptr<Session> session;
  // The bot has played a few minutes: guests, staff and built places are in the level.
  BotLevel() {
    std::string t = (std::filesystem::temp_directory_path() / "orbit-bench-XXXXXX").string();
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back(0);
    dir = ::mkdtemp(buf.data());
    AppOptions o;
    o.headless = true;
    o.autoplay = true;
    o.dataDir = dir;
    session = std::make_unique<Session>(o);
    session->Start();
    while (session->world().time().time < 240) session->Frame(o.frameTime);
  }
  ~BotLevel() {
    session.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};

void BM_StateChecksum(benchmark::State& state) {
  BotLevel level;
  StateChecksum sum;
  for (auto _ : state) {
    sum.Compute(level.session->world());
    benchmark::DoNotOptimize(sum.total);
  }
  state.counters["objects"] = double(level.session->world().objectCount());
  state.counters["fields"] = double(sum.fields.size());
}
BENCHMARK(BM_StateChecksum)->Unit(benchmark::kMillisecond);

// A window's frame: a new frame time each frame, the axes moving now and then, written to the system at once.
void BM_RecordFrameLine(benchmark::State& state) {
  RecordingHeader h;
  RecordingWriter w("/dev/null", h);
  World world;
  int i = 0;
  for (auto _ : state) {
    ++i;
    w.Frame(0.0166 + 0.0001 * (i % 7), {1280, 720}, {i % 50 == 0 ? 0.5f : 0.0f, 0});
    w.AfterFrame(world);  // game time stays 0 here: no check is due
  }
}
BENCHMARK(BM_RecordFrameLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orbit
