// End to end: the built game walks onto the first place, builds it, half pays the next, and a second run restores both.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>  // mkdtemp, system
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace orbit::test {
namespace {

using nlohmann::json;

class Dir {
public:
  Dir() {
    std::string t = (std::filesystem::temp_directory_path() / "orbit-places-XXXXXX").string();
    std::vector<char> buf(t.begin(), t.end());
    buf.push_back(0);
    path_ = ::mkdtemp(buf.data());
  }
  ~Dir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

int RunGame(const std::string& dataDir, double seconds, const std::string& dump, const std::string& input = "") {
  std::string cmd = std::string("'") + ORBIT_BINARY + "' --headless --data-dir '" + dataDir + "' --run-for " +
                    std::to_string(seconds) + " --dump '" + dump + "'";
  if (!input.empty()) cmd += " --input '" + input + "'";
  int status = std::system((cmd + " >/dev/null 2>&1").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One object of a dump by path.
struct Dump {
  json doc;
  explicit Dump(const std::string& file) : doc(json::parse(Read(file))) {}
  const json& Object(const std::string& path) const {
    for (auto& o : doc["objects"])
      if (o["path"] == path) return o;
    ADD_FAILURE() << "no object " << path;
    static const json none = json::object();
    return none;
  }
  json Field(const std::string& path, const std::string& type, const std::string& field) const {
    const json& o = Object(path);
    if (o.contains("behaviours"))
      for (auto& b : o["behaviours"])
        if (b["type"] == type) return b["fields"][field];
    return nullptr;
  }
  bool Active(const std::string& path) const { return Object(path).value("active", false); }
  std::string Text(const std::string& path) const { return Field(path, "UiText", "text").get<std::string>(); }
};

TEST(PlacesBinary, TheFirstPlaceIsBuiltByWalkingOntoItAndBothPlacesComeBackAfterARestart) {
  Dir data, out;
  // 13 coins: 10 build the desk, the other 3 go into the 5-coin pod room.
  std::ofstream(data / "PlayerData.json") << R"({"coins":13,"playedGamesCount":0,"openedLevels":1})";
  // The stick is relative to the camera, which looks along +z: west to the desk place at (-6, 0, 0) from the start
  // at the origin, then along (11.5, -4.5) to the pod room place at (5.5, 0, -4.5), 3.3 units a second.
  std::ofstream(out / "input.json") << R"([{"at":0,"horizontal":0,"vertical":0},
    {"at":3.0,"horizontal":-1,"vertical":0},{"at":4.818,"horizontal":0,"vertical":0},
    {"at":6.5,"horizontal":0.9313,"vertical":-0.3644},{"at":10.243,"horizontal":0,"vertical":0}])";

  ASSERT_EQ(RunGame(data.path(), 4.5, out / "early.json", out / "input.json"), 0);
  {
    Dump early(out / "early.json");
    EXPECT_EQ(early.Text("HUD/ProgressBar/Caption"), "0/20");
    EXPECT_FALSE(early.Active("Hotel/ReceptionDesk1"));
  }
  // The early run saved too; start the real one from the same first state.
  std::ofstream(data / "PlayerData.json") << R"({"coins":13,"playedGamesCount":0,"openedLevels":1})";
  std::filesystem::remove(data / "LevelData0.json");

  ASSERT_EQ(RunGame(data.path(), 12, out / "first.json", out / "input.json"), 0);
  {
    Dump first(out / "first.json");
    EXPECT_TRUE(first.Active("Hotel/ReceptionDesk1"));
    EXPECT_FALSE(first.Active("Places/Place_ReceptionDesk1/Display"));
    EXPECT_EQ(first.Text("HUD/ProgressBar/Caption"), "1/20");
    EXPECT_TRUE(first.Active("Places/Place_Room1"));
    EXPECT_EQ(first.Field("Places/Place_Room1", "ObjectsToCreate", "currentPrice"), 2);
    EXPECT_EQ(first.Text("Places/Place_Room1/Display/PriceTag/Price"), "2");
    EXPECT_FALSE(first.Active("Hotel/Room1"));
    EXPECT_EQ(first.Field("GlobalControl", "GlobalControl", "coins"), 0);
    EXPECT_EQ(first.Text("HUD/RightSide/CoinPill/MoneyCount"), "0");
  }
  const json level = json::parse(Read(data / "LevelData0.json"));
  EXPECT_EQ(level["unlockedObjects"], 1);
  EXPECT_EQ(level["places"][0], json::parse(R"({"apeared":1,"currentPaid":10,"activated":1,"moneyAmount":0})"));
  EXPECT_EQ(level["places"][1], json::parse(R"({"apeared":1,"currentPaid":3,"activated":0,"moneyAmount":0})"));

  ASSERT_EQ(RunGame(data.path(), 4.5, out / "second.json"), 0);
  Dump second(out / "second.json");
  EXPECT_TRUE(second.Active("Hotel/ReceptionDesk1"));
  EXPECT_FALSE(second.Active("Places/Place_ReceptionDesk1/Display"));
  EXPECT_TRUE(second.Active("Places/Place_Room1"));
  EXPECT_EQ(second.Text("Places/Place_Room1/Display/PriceTag/Price"), "2");
  EXPECT_FLOAT_EQ(second.Field("Places/Place_Room1/Display/PriceTag/BarFill", "UiImage", "fillAmount").get<float>(),
                  0.6f);
  EXPECT_FALSE(second.Active("Places/Place_Room2"));
  EXPECT_EQ(second.Text("HUD/ProgressBar/Caption"), "1/20");
  EXPECT_EQ(json::parse(Read(data / "LevelData0.json"))["unlockedObjects"], 1);
}

}  // namespace
}  // namespace orbit::test
