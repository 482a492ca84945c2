// End to end on the real first level: the starting coins build the first desk and pod room, and a guest pays soon.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

namespace orbit::test {
namespace {

using nlohmann::json;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

const json& ObjectAt(const json& dump, const std::string& path) {
  for (auto& o : dump["objects"])
    if (o["path"] == path) return o;
  static const json none = json::object();
  ADD_FAILURE() << "no object " << path;
  return none;
}

json FieldOf(const json& dump, const std::string& path, const std::string& type, const std::string& field) {
  const json& o = ObjectAt(dump, path);
  if (o.contains("behaviours"))
    for (auto& b : o["behaviours"])
      if (b["type"] == type) return b["fields"][field];
  return nullptr;
}

TEST(FirstLevel, TheStartingCoinsBuildADeskAndAPodRoomAndTheFirstGuestPaysWithinTwentySeconds) {
  std::string dir = (std::filesystem::temp_directory_path() / "orbit-first-XXXXXX").string();
  std::vector<char> buf(dir.begin(), dir.end());
  buf.push_back(0);
  dir = ::mkdtemp(buf.data());
  // From the start at the origin: west onto the desk place (-6, 0, 0), on to the pod room place (5.5, 0, -4.5);
  // the pod, built there, puts the player beside it at (6.26, 0, -4.49); north clear of the room, then to the
  // desk's work spot behind its counter (-4.75, 0, -0.4), at 3.3 units a second.
  const std::string input = dir + "/input.json";
  std::ofstream(input) << R"([{"at":0,"horizontal":0,"vertical":0},
    {"at":3.0,"horizontal":-1,"vertical":0},{"at":4.818,"horizontal":0,"vertical":0},
    {"at":6.5,"horizontal":0.9313,"vertical":-0.3644},{"at":10.243,"horizontal":0,"vertical":0},
    {"at":12.0,"horizontal":0,"vertical":1},{"at":12.9,"horizontal":-0.9948,"vertical":0.1012},
    {"at":16.254,"horizontal":0,"vertical":0}])";
  // The desk is built at about 5.6 s: 24 s is 18.4 s later.
  const std::string dumpFile = dir + "/dump.json";
  const std::string cmd = std::string("'") + ORBIT_BINARY + "' --headless --data-dir '" + dir +
                          "' --run-for 24 --input '" + input + "' --dump '" + dumpFile + "' >/dev/null 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
  const json dump = json::parse(Read(dumpFile));
  std::filesystem::remove_all(dir);

  EXPECT_TRUE(ObjectAt(dump, "Guests/Desk1").value("active", false));
  EXPECT_TRUE(ObjectAt(dump, "Guests/Room1").value("active", false));
  EXPECT_FALSE(ObjectAt(dump, "Guests/Desk2").value("active", true));
  EXPECT_EQ(FieldOf(dump, "LevelManager", "LevelManager", "maxClientsCount"), 7);
  EXPECT_EQ(FieldOf(dump, "LevelManager", "LevelManager", "receptions"), json::array({"Guests/Desk1"}));
  EXPECT_EQ(FieldOf(dump, "Hotel/ReceptionDesk1/Pile", "Payment", "itemAmount"), 5);
  int keyed = 0;
  for (auto& o : dump["objects"]) {
    const std::string path = o["path"];
    if (path.rfind("Guests/Pool/Guest_", 0) == 0 && path.find('/', 12) == std::string::npos &&
        FieldOf(dump, path, "Client", "roomKeysAmount") == 1)
      ++keyed;
  }
  EXPECT_EQ(keyed, 1);
  EXPECT_LE(FieldOf(dump, "LevelManager", "LevelManager", "receptionQueue1Clients").size(), 8u);
}

}  // namespace
}  // namespace orbit::test
