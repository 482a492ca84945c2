// End to end on the real first level: the starting coins build the first desk and pod room, and a guest pays soon.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/GameRun.h"
#include "support/ScratchDir.h"

namespace orbit::test {
namespace {

using nlohmann::json;

TEST(FirstLevel, TheStartingCoinsBuildADeskAndAPodRoomAndTheFirstGuestPaysWithinTwentySeconds) {
  ScratchDir scratch;
  const std::string& dir = scratch.path();
  // From the start at the origin: west onto the desk place (-6, 0, 0), on to the pod room place (5.5, 0, -4.5);
  // the pod, built there, puts the player beside it at (6.26, 0, -4.49); north clear of the room, then to the
  // desk's work spot behind its counter (-4.75, 0, -0.4), at 3.3 units a second.
  const std::string input = dir + "/input.json";
  std::ofstream(input) << R"([{"at":0,"horizontal":0,"vertical":0},
    {"at":3.0,"horizontal":-1,"vertical":0},{"at":4.818,"horizontal":0,"vertical":0},
    {"at":6.5,"horizontal":0.9313,"vertical":-0.3644},{"at":10.243,"horizontal":0,"vertical":0},
    {"at":12.0,"horizontal":0,"vertical":1},{"at":12.9,"horizontal":-0.9948,"vertical":0.1012},
    {"at":16.254,"horizontal":0,"vertical":0}])";
  // The rating question, asked once the pod room stands, was answered before: it would hold the player.
  std::ofstream(dir + "/preferences.json") << R"({"rated":1})";
  // The desk is built at about 5.6 s: 24 s is 18.4 s later.
  const std::string dumpFile = dir + "/dump.json";
  const std::string args = "--headless --data-dir '" + dir + "' --run-for 24 --input '" + input + "' --dump '" + dumpFile + "'";
  const RunResult run = RunGame(args);
  ASSERT_EQ(run.status, 0) << args << "\n" << run.err;
  const GameDump dump(dumpFile);

  EXPECT_TRUE(dump.Object("Guests/Desk1").value("active", false));
  EXPECT_TRUE(dump.Object("Guests/Room1").value("active", false));
  EXPECT_FALSE(dump.Object("Guests/Desk2").value("active", true));
  EXPECT_EQ(dump.Field("LevelManager", "LevelManager", "maxClientsCount"), 7);
  EXPECT_EQ(dump.Field("LevelManager", "LevelManager", "receptions"), json::array({"Guests/Desk1"}));
  EXPECT_EQ(dump.Field("Hotel/ReceptionDesk1/Pile", "Payment", "itemAmount"), 5);
  int keyed = 0;
  for (auto& o : dump.doc["objects"]) {
    const std::string path = o["path"];
    if (path.rfind("Guests/Pool/Guest_", 0) == 0 && path.find('/', 12) == std::string::npos &&
        dump.Field(path, "Client", "roomKeysAmount") == 1)
      ++keyed;
  }
  EXPECT_EQ(keyed, 1);
  EXPECT_LE(dump.Field("LevelManager", "LevelManager", "receptionQueue1Clients").size(), 8u);
}

}  // namespace
}  // namespace orbit::test
