// Navigation mesh built with Recast from box-shaped level geometry, and the queries that keep walkers on it.
#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <string>
#include <vector>

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace orbit {

/// An oriented box: a floor slab, a wall or a fixture.
struct NavBox {
  glm::vec3 center{0.0f};       ///< Centre of the box. [Unit: m]
  glm::vec3 halfExtents{0.5f};  ///< Half size along the box's own axes. [Unit: m] [Limit: > 0, finite]
  /// Turn about +Y, in degrees. Positive turns +Z toward +X (clockwise seen from above). [Limit: finite]
  float yawDegrees = 0.0f;
};

/// Level geometry as the navigation mesh sees it.
struct NavGeometry {
  std::vector<NavBox> walkable;  ///< Floors: the top face of each is walkable. [Limit: at least one]
  /// Walls and fixtures: solid from their bottom to agentHeight above their top, so nothing walks in,
  /// on or over one however low it is; the mesh keeps agentRadius of clearance around them. A floor
  /// below one stays walkable only where the box's bottom is at least agentHeight above it.
  std::vector<NavBox> blocking;
};

/// Something built in play that walkers must go round: an upright box turned about +Y, or an upright
/// cylinder. Walkers keep agentRadius from it as from a wall and cannot step onto it.
struct NavObstacleShape {
  NavBox box;              ///< The box; for a cylinder, its centre and half height.
  bool cylinder = false;
  float radius = 0.5f;     ///< Cylinder radius. [Unit: m] [Limit: > 0]
};

/// Build parameters. Defaults fit human-sized walkers in a level of about 40 x 30 m, built in a few
/// tens of milliseconds.
struct NavSettings {
  /// Horizontal voxel size; halving it makes the build about 4x slower. [Unit: m] [Limit: > 0]
  float cellSize = 0.1f;
  float cellHeight = 0.05f;       ///< Vertical voxel size. [Unit: m] [Limit: > 0]
  float agentRadius = 0.3f;       ///< Clearance kept from walls, fixtures and floor edges. [Unit: m] [Limit: >= 0]
  float agentHeight = 1.8f;       ///< Free height a walker needs above the floor. [Unit: m] [Limit: > 0]
  float maxClimb = 0.4f;          ///< Highest step between floors a walker takes. [Unit: m] [Limit: >= 0]
  float maxSlopeDegrees = 45.0f;  ///< Steepest walkable surface. [Unit: degrees] [Limit: 0 <= value < 90]
  /// Islands of walkable area smaller than this side squared are dropped. [Unit: m] [Limit: >= 0]
  float minRegionSize = 0.8f;
  /// Regions smaller than this side squared are merged into their neighbours. [Unit: m] [Limit: >= 0]
  float mergeRegionSize = 2.0f;
  /// Longest polygon edge along a border; 0 means no limit. [Unit: m] [Limit: >= 0]
  float maxEdgeLength = 12.0f;
  /// How far a simplified border may stray from the voxels. [Unit: cells] [Limit: >= 0]
  float maxEdgeError = 1.3f;
  int maxVertsPerPoly = 6;            ///< Vertices per navigation polygon. [Limit: 3 <= value <= 6]
  float detailSampleDistance = 0.6f;  ///< Height sampling step of the detail mesh. [Unit: m] [Limit: >= cellSize]
  float detailMaxError = 0.05f;       ///< Largest height error of the detail mesh. [Unit: m] [Limit: >= 0]
  int maxSearchNodes = 2048;          ///< Node pool of the mesh's own query object. [Limit: 1 <= value <= 65535]
  /// Half size of the box searched around a point for the nearest polygon (FindNearest, MoveAlongSurface).
  /// [Unit: m] [Limit: > 0]
  glm::vec3 searchHalfExtents{1.0f, 2.0f, 1.0f};
  /// Largest voxel grid accepted (width x depth cells); bigger levels must raise cellSize. [Limit: > 0]
  long long maxCells = 16LL * 1024 * 1024;
  /// Side of one tile in cells; a change in play rebuilds only the tiles it touches. [Limit: 8..200]
  int tileSize = 48;
  int maxObstacles = 256;  ///< Obstacles alive at once. [Limit: 1..4096]
};

/// A built navigation mesh, tiled over a tile cache, and a query object kept ready for the game's per-frame
/// queries. Things built in play change it without a full build: obstacles are marked into the cached tiles
/// they touch, and a changed floor or wall rebuilds only the tiles under it. The Detour mesh object stays the
/// same across such changes, so crowds on it keep running (DetourCrowd replans paths through a rebuilt tile).
///
/// Limitations: the level must fit in maxCells voxels, and floors added later must lie inside the grid
/// made by Build (see its gridBounds); at most 8 floor layers above one another in a tile; an obstacle
/// reaches at most 8 tile layers (about a 4 m footprint with the default tileSize); obstacles do not move;
/// no off-mesh links; a full Build invalidates every NavCrowd made on this mesh (re-initialize them). Not
/// thread-safe: queries share one query object.
class NavMesh {
public:
  NavMesh();
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  /// Builds the mesh. On failure the mesh is empty, false is returned and *error (if given) says why.
  /// The tile grid also covers gridBounds: floors that may appear later (RebuildArea cannot grow the grid).
  bool Build(const NavGeometry& geometry, const NavSettings& settings, std::string* error,
             const std::vector<NavBox>& gridBounds = {});
  void Clear();
  bool IsBuilt() const { return navMesh != nullptr; }
  const NavSettings& Settings() const { return settings; }

  /// Nearest point on the mesh within settings.searchHalfExtents of p. False (out untouched) if none.
  bool FindNearest(glm::vec3 p, glm::vec3* out) const;

  /// Where a walker starting at from ends up when it tries to go to to while staying on the walkable
  /// surface: walls, fixtures and floor edges stop it and it slides along them. from is first snapped to
  /// the mesh (FindNearest); if that fails, from is returned unchanged. Meant for short per-frame steps
  /// (a few polygons): a long move may find its way round a short obstacle. The height of the result is
  /// that of the floor under it. Allocates nothing.
  glm::vec3 MoveAlongSurface(glm::vec3 from, glm::vec3 to) const;

  /// The shortest way along the mesh from the mesh point nearest from to the one nearest to (each found as
  /// by FindNearest): its corners, both ends included, are written to corners and their count returned; a
  /// way with more corners than corners holds keeps its first ones. -1 when either end has no mesh near it or
  /// to cannot be reached from from (walled in, more than kMaxPathPolygons polygons away, or beyond the
  /// search's maxSearchNodes). Allocates nothing.
  int FindPath(glm::vec3 from, glm::vec3 to, std::span<glm::vec3> corners) const;
  static constexpr int kMaxPathPolygons = 256;

  /// p moved 1 mm into a tile when it lies on a border between tiles (within 0.1 mm), else p. Detour's walk
  /// along the surface fails for an end point exactly on such a border (neither tile's polygon holds it)
  /// and ends on the far wall of the next tile instead, up to a tile's depth away.
  glm::vec3 OffTileBorder(glm::vec3 p) const;

  /// Places an obstacle; it takes effect over the next Update calls. Returns its id, or -1 when the mesh is
  /// not built or maxObstacles are in use.
  int AddObstacle(const NavObstacleShape& shape);
  void RemoveObstacle(int id);
  /// Rebuilds up to maxTileBuilds tiles that obstacles added or removed have touched. True if it changed
  /// anything. A few tiles take well under a millisecond each.
  bool Update(int maxTileBuilds = 16);
  bool HasPendingChanges() const { return pending; }
  /// Rebuilds the tiles overlapping the ground-plane area from the given geometry (a floor or wall switched
  /// on or off); obstacles there are placed again over the next Update calls. False with *error set when a
  /// floor lies outside the grid (Build again) or a tile fails to build.
  bool RebuildArea(const NavGeometry& geometry, glm::vec3 areaMin, glm::vec3 areaMax, std::string* error);
  /// Changes whenever tiles are replaced.
  unsigned Revision() const { return revision; }

  /// Counts of the built mesh, for tests and tools.
  int PolygonCount() const;
  /// The mesh as triangles (three corners each), for debug drawing. Allocates.
  std::vector<glm::vec3> Triangles() const;

private:
  friend struct NavDetour;  // Detour's objects stay out of the game's sight
  struct Cache;
  struct Obstacle {
    bool used = false;
    NavObstacleShape shape;
    glm::vec3 bmin{0.0f}, bmax{0.0f};  // the marked volume, clearance included
    unsigned int ref = 0;              // the tile cache's obstacle; 0 while waiting to be placed
  };
  bool BuildTile(const NavGeometry& geometry, int tx, int tz, std::string* error);
  void PlaceObstacle(Obstacle& o);

  NavSettings settings;
  std::unique_ptr<Cache> cache;
  std::vector<Obstacle> obstacles;
  glm::vec3 origin{0.0f};
  float top = 0;
  int tilesX = 0, tilesZ = 0;
  unsigned revision = 0;
  bool pending = false;
  std::vector<float> scratchVerts;
  std::vector<int> scratchTris;
  std::vector<unsigned char> scratchAreas;
  dtNavMesh* navMesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtQueryFilter* filter = nullptr;
};

}  // namespace orbit
