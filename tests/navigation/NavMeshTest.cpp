// Navigation mesh: building from boxes, clear errors for bad input, keeping a walker on the floor, and paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/NavMesh.h"

namespace orbit {
namespace {

NavBox Floor(float halfX, float halfZ, glm::vec3 center = {0, -0.25f, 0}) {
  return NavBox{center, {halfX, 0.25f, halfZ}};
}

// Distance in the ground plane from p to a (possibly turned) box's footprint; 0 inside.
float DistanceToFootprint(glm::vec3 p, const NavBox& box) {
  const float rad = glm::radians(box.yawDegrees), c = std::cos(rad), s = std::sin(rad);
  const glm::vec2 d(p.x - box.center.x, p.z - box.center.z);
  const glm::vec2 local(d.x * c - d.y * s, d.x * s + d.y * c);  // inverse of the build's turn
  const glm::vec2 out = glm::max(glm::abs(local) - glm::vec2(box.halfExtents.x, box.halfExtents.z), glm::vec2(0));
  return glm::length(out);
}

// A 20 x 20 floor with its top at y = 0 and a wall whose near face is the plane x = 3.
NavGeometry WallRoom() {
  NavGeometry g;
  g.walkable.push_back(Floor(10, 10));
  g.blocking.push_back(NavBox{{3.5f, 1.0f, 0.0f}, {0.5f, 1.0f, 5.0f}});
  return g;
}

TEST(NavMesh, BuildsHotelSizedLevelWithFixtures) {
  // About the size of a level: 40 x 30 floor, outer walls, a row of pods, a desk.
  NavGeometry g;
  g.walkable.push_back(Floor(20, 15));
  g.blocking.push_back({{0, 1.5f, 15.2f}, {20, 1.5f, 0.2f}});
  g.blocking.push_back({{0, 1.5f, -15.2f}, {20, 1.5f, 0.2f}});
  for (int i = 0; i < 8; ++i) g.blocking.push_back({{-14.0f + i * 4.0f, 0.6f, 10}, {1.0f, 0.6f, 1.5f}, 15.0f * i});
  g.blocking.push_back({{0, 0.5f, 0}, {3, 0.5f, 0.6f}});
  NavMesh mesh;
  std::string error;
  ASSERT_TRUE(mesh.Build(g, NavSettings{}, &error)) << error;
  EXPECT_GT(mesh.PolygonCount(), 0);
  EXPECT_FALSE(mesh.Triangles().empty());

  glm::vec3 p;
  ASSERT_TRUE(mesh.FindNearest({5, 0.3f, -5}, &p));
  EXPECT_NEAR(p.x, 5, 1e-3f);
  EXPECT_NEAR(p.z, -5, 1e-3f);
  EXPECT_NEAR(p.y, 0, 0.06f);
  // A point on top of the desk snaps off it, to the floor beside it (agentRadius of clearance).
  ASSERT_TRUE(mesh.FindNearest({0, 1.0f, 0.2f}, &p));
  EXPECT_GE(std::abs(p.z), 0.6f + 0.3f - 0.11f);
  EXPECT_NEAR(p.y, 0, 0.06f);
  // Nothing walkable far below the floor.
  EXPECT_FALSE(mesh.FindNearest({0, -30, 0}, &p));
}

struct BadInput {
  const char* name;
  NavGeometry geometry;
  NavSettings settings;
  const char* mustMention;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

class NavMeshBadInput : public ::testing::TestWithParam<BadInput> {};

TEST_P(NavMeshBadInput, FailsWithClearErrorAndEmptyMesh) {
  const BadInput& c = GetParam();
  NavMesh mesh;
  ASSERT_TRUE(mesh.Build(WallRoom(), NavSettings{}, nullptr));
  std::string error;
  EXPECT_FALSE(mesh.Build(c.geometry, c.settings, &error));
  EXPECT_NE(error.find(c.mustMention), std::string::npos) << error;
  EXPECT_FALSE(mesh.IsBuilt());
  glm::vec3 p;
  EXPECT_FALSE(mesh.FindNearest({0, 0, 0}, &p));
  EXPECT_EQ(mesh.MoveAlongSurface({1, 0, 1}, {2, 0, 2}), glm::vec3(1, 0, 1));
}

NavGeometry WithWalkable(NavBox b) {
  NavGeometry g;
  g.walkable.push_back(b);
  return g;
}

NavSettings Tweak(void (*f)(NavSettings&)) {
  NavSettings s;
  f(s);
  return s;
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Cases, NavMeshBadInput,
    ::testing::Values(BadInput{"Empty", NavGeometry{}, NavSettings{}, "no walkable boxes"},
                      BadInput{"OnlyBlocking", NavGeometry{{}, {NavBox{}}}, NavSettings{}, "no walkable boxes"},
                      BadInput{"FlatBox", WithWalkable({{0, 0, 0}, {5, 0, 5}}), NavSettings{}, "walkable box 0"},
                      BadInput{"NegativeSize", NavGeometry{{Floor(5, 5)}, {NavBox{{0, 0, 0}, {-1, 1, 1}}}},
                               NavSettings{}, "blocking box 0"},
                      BadInput{"NaNCentre", WithWalkable({{kNaN, 0, 0}, {5, 1, 5}}), NavSettings{}, "non-finite"},
                      BadInput{"ZeroCellSize", WallRoom(), Tweak([](NavSettings& s) { s.cellSize = 0; }), "cellSize"},
                      BadInput{"VerticalSlope", WallRoom(), Tweak([](NavSettings& s) { s.maxSlopeDegrees = 90; }),
                               "maxSlopeDegrees"},
                      BadInput{"FloorNarrowerThanAgent", WithWalkable(Floor(0.25f, 5)), NavSettings{}, "agentRadius"},
                      BadInput{"FloorFullyBlocked", NavGeometry{{Floor(5, 5)}, {NavBox{{0, 1, 0}, {6, 1, 6}}}},
                               NavSettings{}, "empty"},
                      BadInput{"TooManyCells", WithWalkable(Floor(2000, 2000)), NavSettings{}, "maxCells"}),
    [](const ::testing::TestParamInfo<BadInput>& info) { return std::string(info.param.name); });

TEST(NavMesh, MoveAlongSurfaceStopsAtWallAndSlidesAlongIt) {
  NavMesh mesh;
  std::string error;
  ASSERT_TRUE(mesh.Build(WallRoom(), NavSettings{}, &error)) << error;
  const float edge = 3.0f - NavSettings{}.agentRadius;  // walkable up to here, to a cell

  // Straight into the wall: stops at the edge, no further.
  glm::vec3 r = mesh.MoveAlongSurface({2, 0, 0}, {4, 0, 0});
  EXPECT_NEAR(r.x, edge, 0.11f);
  EXPECT_NEAR(r.z, 0, 1e-3f);
  EXPECT_NEAR(r.y, 0, 0.06f);

  // Diagonally into it: the blocked part is dropped, the part along the wall is kept.
  r = mesh.MoveAlongSurface({2, 0, 0}, {4, 0, 1});
  EXPECT_NEAR(r.x, edge, 0.11f);
  EXPECT_NEAR(r.z, 1, 0.05f);

  // Walking along the wall over many small steps never crosses it.
  glm::vec3 p{2, 0, -3};
  for (int i = 0; i < 60; ++i) {
    p = mesh.MoveAlongSurface(p, p + glm::vec3(0.1f, 0, 0.1f));
    ASSERT_LT(p.x, 3.0f - 0.15f) << "step " << i;
  }
  EXPECT_NEAR(p.z, 3, 0.05f);

  // A free move is exact, and the floor's edge stops the walker like a wall.
  r = mesh.MoveAlongSurface({-2, 0, -2}, {-1, 0, -1.5f});
  EXPECT_NEAR(r.x, -1, 1e-4f);
  EXPECT_NEAR(r.z, -1.5f, 1e-4f);
  r = mesh.MoveAlongSurface({-9, 0, 0}, {-12, 0, 0});
  EXPECT_NEAR(r.x, -10 + 0.3f, 0.11f);

  // A walker that starts slightly off the mesh is first put back on it.
  r = mesh.MoveAlongSurface({2.95f, 0, 0}, {2.95f, 0, 0.5f});
  EXPECT_LT(r.x, edge + 0.11f);
}

TEST(NavMesh, AWalkerOnABorderBetweenTilesStepsAlongIt) {
  // A 40 x 30 floor: the tile grid starts a cell outside it, so tiles border one another along z = -15.1 + 4.8 k
  // and x = -20.1 + 4.8 k. A step that ended on such a line, to the last bit, could end on the far edge of
  // the next tile instead: at z = 13.7 (just below it) 0.9 m sideways.
  NavMesh mesh;
  std::string error;
  ASSERT_TRUE(mesh.Build(NavGeometry{{Floor(20, 15)}, {}}, NavSettings{}, &error)) << error;
  const float tile = NavSettings{}.tileSize * NavSettings{}.cellSize;
  for (int k = 1; k <= 6; ++k) {
    const float border[2] = {-20.1f + tile * float(k), -15.1f + tile * float(k)};
    for (const float toward : {-100.0f, 0.0f, 100.0f}) {
      const glm::vec2 line(std::nextafter(border[0], toward), std::nextafter(border[1], toward));
      SCOPED_TRACE(testing::Message() << "x = " << line.x << ", z = " << line.y);
      const glm::vec3 alongZ = mesh.MoveAlongSurface({0, 0, line.y}, {0.06f, 0, line.y});
      EXPECT_NEAR(alongZ.x, 0.06f, 2e-3f);
      EXPECT_NEAR(alongZ.z, line.y, 2e-3f);
      const glm::vec3 alongX = mesh.MoveAlongSurface({line.x, 0, 0}, {line.x, 0, 0.06f});
      EXPECT_NEAR(alongX.x, line.x, 2e-3f);
      EXPECT_NEAR(alongX.z, 0.06f, 2e-3f);
    }
  }
}

// WallRoom plus a closed 3 x 3 m pen in one corner: floor inside it, no way in.
NavGeometry RoomWithPen() {
  NavGeometry g = WallRoom();
  const glm::vec3 c{-6, 1, -6};
  g.blocking.push_back(NavBox{c + glm::vec3(0, 0, 1.6f), {1.8f, 1, 0.1f}});
  g.blocking.push_back(NavBox{c - glm::vec3(0, 0, 1.6f), {1.8f, 1, 0.1f}});
  g.blocking.push_back(NavBox{c + glm::vec3(1.6f, 0, 0), {0.1f, 1, 1.8f}});
  g.blocking.push_back(NavBox{c - glm::vec3(1.6f, 0, 0), {0.1f, 1, 1.8f}});
  return g;
}

TEST(NavMesh, PathGoesRoundTheWallAndStaysOffIt) {
  NavMesh mesh;
  std::string error;
  ASSERT_TRUE(mesh.Build(RoomWithPen(), NavSettings{}, &error)) << error;
  const NavBox wall = WallRoom().blocking[0];  // a copy: the room is a temporary
  glm::vec3 corners[16];
  const glm::vec3 from{0, 0, 1}, to{6, 0, -1};
  const int n = mesh.FindPath(from, to, corners);
  ASSERT_GE(n, 3);  // it must turn round an end of the wall
  EXPECT_NEAR(glm::distance(corners[0], from), 0, 0.06f);
  EXPECT_NEAR(glm::distance(corners[n - 1], to), 0, 0.06f);
  float length = 0;
  for (int i = 1; i < n; ++i) {
    length += glm::distance(corners[i - 1], corners[i]);
    for (int k = 0; k <= 20; ++k) {
      const glm::vec3 p = glm::mix(corners[i - 1], corners[i], float(k) / 20);
      EXPECT_GE(DistanceToFootprint(p, wall), 0.3f - 0.11f) << "segment " << i << " at " << k;
    }
  }
  EXPECT_GT(length, 8.0f);  // round the 10 m wall, not 6 m straight through it

  // A span too short for the whole way keeps its beginning.
  glm::vec3 two[2];
  ASSERT_EQ(mesh.FindPath(from, to, two), 2);
  EXPECT_EQ(two[0], corners[0]);
  EXPECT_EQ(two[1], corners[1]);
}

TEST(NavMesh, PathFailsWhereNoWayLeads) {
  NavMesh mesh;
  glm::vec3 corners[8];
  EXPECT_EQ(mesh.FindPath({0, 0, 0}, {1, 0, 1}, corners), -1);  // not built
  std::string error;
  ASSERT_TRUE(mesh.Build(RoomWithPen(), NavSettings{}, &error)) << error;
  const glm::vec3 pen{-6, 0, -6};
  glm::vec3 p;
  ASSERT_TRUE(mesh.FindNearest(pen, &p));  // floor inside the pen, but no way in
  const struct {
    const char* name;
    glm::vec3 from, to;
    int expected;  // -1, or at least this many corners
  } cases[] = {
      {"into the pen", {5, 0, 5}, pen, -1},
      {"out of the pen", pen, {5, 0, 5}, -1},
      {"within the pen", pen + glm::vec3(0.5f, 0, 0.5f), pen - glm::vec3(0.5f, 0, 0.5f), 2},
      {"from far off the mesh", {0, -30, 0}, {5, 0, 5}, -1},
      {"to far off the mesh", {5, 0, 5}, {40, 0, 0}, -1},
      {"to where it stands", {5, 0, 5}, {5, 0, 5}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int n = mesh.FindPath(c.from, c.to, corners);
    if (c.expected < 0)
      EXPECT_EQ(n, -1);
    else
      EXPECT_GE(n, c.expected);
  }
}

TEST(NavMesh, BlockingBoxesCutTheMeshWhateverTheirHeightAndYaw) {
  NavGeometry g;
  g.walkable.push_back(Floor(10, 10));
  g.blocking.push_back(NavBox{{-4, 0.1f, 0}, {1, 0.1f, 1}});           // kerb, lower than maxClimb
  g.blocking.push_back(NavBox{{4, 1.0f, 0}, {2.0f, 1.0f, 0.3f}, 45});  // a turned wall
  g.blocking.push_back(NavBox{{0, 3.5f, 6}, {1, 0.5f, 1}});
  g.blocking.push_back(
      NavBox{{1e20f, 0, -1e20f}, {1, 1, 1}});  // far outside: ignored            // overhead: walkable below
  NavMesh mesh;
  std::string error;
  ASSERT_TRUE(mesh.Build(g, NavSettings{}, &error)) << error;

  // Nobody walks onto the kerb: stepping toward its middle stops at its edge.
  glm::vec3 r{-7, 0, 0};
  for (int i = 0; i < 40; ++i) r = mesh.MoveAlongSurface(r, r + glm::vec3(0.1f, 0.2f, 0));
  EXPECT_NEAR(r.x, -5 - 0.3f, 0.11f);
  EXPECT_NEAR(r.y, 0, 0.06f);

  // Turned by 45 degrees its long axis runs along (1, 0, -1) and crosses z = 1 at x = 3, where the
  // unturned box would leave the way free. Pushing along +X in small steps slides the walker down its
  // face without ever touching it.
  const NavBox& turned = g.blocking[1];
  glm::vec3 p{1, 0, 1};
  float closest = 1e9f;
  for (int i = 0; i < 40; ++i) {
    p = mesh.MoveAlongSurface(p, p + glm::vec3(0.1f, 0, 0));
    closest = std::min(closest, DistanceToFootprint(p, turned));
  }
  EXPECT_GE(closest, 0.3f - 0.12f);
  EXPECT_LT(p.z, 0.5f);

  // Under the overhead box there is room to walk.
  ASSERT_TRUE(mesh.FindNearest({0, 0, 6}, &p));
  EXPECT_NEAR(p.x, 0, 1e-3f);
  EXPECT_NEAR(p.z, 6, 1e-3f);
}

}  // namespace
}  // namespace orbit
