// Recast build of the navigation mesh from boxes, and the allocation-free surface queries.
#include "platform/NavMesh.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <DetourTileCache.h>
#include <DetourTileCacheBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace orbit {
namespace {

// Turns walkable and blocking boxes into a tiled Detour navigation mesh and answers nearest-point,
// slide and path queries on it. Build lays out the tile grid, creates the mesh, tile cache and
// query object, then runs BuildTile on each tile: voxelize, erode, split into layers, hand them to
// the tile cache. RebuildArea repeats BuildTile for the tiles near a change. Obstacles are
// normally queued in the tile cache with pending set, and reach the mesh as Update works that
// queue off. Before a successful Build the mesh, cache and query are null, and the queries return
// early.
constexpr unsigned short kWalkFlag = 1;
constexpr int kMaxLayersPerTile = 8;  // floors stacked above one another in one tile

// Layers are small; keeping them as they are costs a little memory and saves a compressor.
struct PlainCompressor : dtTileCacheCompressor {
  // The tile cache sizes its output buffer from this. Stored bytes equal input bytes, so no
  // headroom is needed.
  int maxCompressedSize(const int bufferSize) override { return bufferSize; }
  dtStatus compress(const unsigned char* buffer, const int bufferSize, unsigned char* compressed,
                    const int maxCompressedSize, int* compressedSize) override {
    if (bufferSize > maxCompressedSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(compressed, buffer, static_cast<size_t>(bufferSize));
    *compressedSize = bufferSize;
    return DT_SUCCESS;
  }
  dtStatus decompress(const unsigned char* compressed, const int compressedSize, unsigned char* buffer,
                      const int maxBufferSize, int* bufferSize) override {
    if (compressedSize > maxBufferSize) return DT_FAILURE | DT_BUFFER_TOO_SMALL;
    std::memcpy(buffer, compressed, static_cast<size_t>(compressedSize));
    *bufferSize = compressedSize;
    return DT_SUCCESS;
  }
};

// Scratch memory of a tile rebuild, taken from one block reserved up front, so an obstacle placed in play
// costs no heap traffic beyond the finished tile; a rebuild that needs more falls back to malloc.
struct ScratchAllocator : dtTileCacheAlloc {
  // If the block cannot be allocated it stays null and each request takes the malloc path in
  // alloc, so construction itself has no failure to report.
  explicit ScratchAllocator(size_t capacity) : block(static_cast<unsigned char*>(std::malloc(capacity))), capacity(capacity) {}
  ~ScratchAllocator() override {
    reset();
    std::free(block);
  }
  // The tile cache calls this at the start of each tile build. It invalidates everything handed
  // out since the last reset, so no pointer from alloc may be kept across tiles.
  void reset() override {
    top = 0;
    for (void* p : spilled) std::free(p);
    spilled.clear();
  }
  void* alloc(const size_t size) override {
    // Rounds up to a multiple of 16 so the next allocation from the block stays 16-byte aligned:
    // 20 bytes become (20 + 15) & ~15 = 32.
    const size_t aligned = (size + 15) & ~size_t(15);
    if (block && top + aligned <= capacity) {
      void* p = block + top;
      top += aligned;
      return p;
    }
    void* p = std::malloc(size);
    // Remembered because free does nothing; reset is where spilled blocks go back to the heap.
    if (p) spilled.push_back(p);
    return p;
  }
  void free(void*) override {}  // everything goes at the next reset
  unsigned char* block;
  size_t capacity;
  size_t top = 0;
  std::vector<void*> spilled;
};

// Runs on each finished tile before it becomes mesh data. A polygon with flag 0 shares no bit with
// the filter's include flags, so queries ignore it.
struct WalkableFlags : dtTileCacheMeshProcess {
  void process(dtNavMeshCreateParams* params, unsigned char* polyAreas, unsigned short* polyFlags) override {
    for (int i = 0; i < params->polyCount; ++i) polyFlags[i] = polyAreas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
  }
};

struct LayerSetDeleter {
  void operator()(rcHeightfieldLayerSet* p) const { rcFreeHeightfieldLayerSet(p); }
};

// Ground-plane bounds of a box, turned by its yaw.
void FootprintBounds(const NavBox& box, glm::vec3* bmin, glm::vec3* bmax) {
  // Absolute sine and cosine project both half extents onto each world axis. With a yaw of 90
  // degrees and half extents x = 2, z = 1, the reach is 1 along x and 2 along z.
  const float rad = glm::radians(box.yawDegrees);
  const float c = std::abs(std::cos(rad)), s = std::abs(std::sin(rad));
  const glm::vec3 reach(c * box.halfExtents.x + s * box.halfExtents.z, box.halfExtents.y,
                        s * box.halfExtents.x + c * box.halfExtents.z);
  *bmin = box.center - reach;
  *bmax = box.center + reach;
}

// Used to reject NaN and infinities before they reach comparisons or conversions to int.
bool Finite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Corners of a box turned by yaw about +Y; +Z turns toward +X for a positive angle.
// Order: bottom face 0..3, top face 4..7, both counter-clockwise seen from above.
void BoxCorners(const NavBox& box, glm::vec3 out[8]) {
  const float rad = glm::radians(box.yawDegrees);
  const float c = std::cos(rad), s = std::sin(rad);
  const glm::vec3 h = box.halfExtents;
  const float xs[4] = {-h.x, h.x, h.x, -h.x};
  const float zs[4] = {-h.z, -h.z, h.z, h.z};
  for (int i = 0; i < 4; ++i) {
    // Check of the turn direction: at 90 degrees c = 0 and s = 1, so the local point (0, 1) in x,
    // z lands on (1, 0). AddSolidBox uses the same convention for its axes; the two must agree or
    // floors and blockers would turn opposite ways.
    const glm::vec3 offset(xs[i] * c + zs[i] * s, 0.0f, -xs[i] * s + zs[i] * c);
    out[i] = box.center + offset + glm::vec3(0.0f, -h.y, 0.0f);
    out[i + 4] = box.center + offset + glm::vec3(0.0f, h.y, 0.0f);
  }
}

// Twelve triangles of a box; the two of the top face come first. Winding is irrelevant to
// rasterization because areas are assigned explicitly.
constexpr int kBoxTris[12][3] = {
    {4, 6, 5}, {4, 7, 6},                        // top
    {0, 1, 2}, {0, 2, 3},                        // bottom
    {0, 4, 5}, {0, 5, 1}, {1, 5, 6}, {1, 6, 2},  // sides
    {2, 6, 7}, {2, 7, 3}, {3, 7, 4}, {3, 4, 0},
};

// Fills every voxel column a blocking box touches from its bottom to agentHeight above its top, so a
// walker can neither stand in it, nor on it, nor step over it however low it is.
bool AddSolidBox(rcContext* ctx, rcHeightfield& hf, const NavBox& box, float extraTop, int mergeThreshold) {
  const float rad = glm::radians(box.yawDegrees);
  const glm::vec2 ax(std::cos(rad), -std::sin(rad));  // the box's local X and Z in the ground plane
  const glm::vec2 az(std::sin(rad), std::cos(rad));
  const glm::vec2 half(box.halfExtents.x, box.halfExtents.z);
  const glm::vec2 centre(box.center.x, box.center.z);
  const glm::vec2 reach = glm::abs(ax) * half.x + glm::abs(az) * half.y;  // half size of its bounding square
  const float cs = hf.cs;
  // Clamped as floats first: a far-away box must not overflow the conversion to int.
  const auto column = [](float v, int last) { return static_cast<int>(std::clamp(std::floor(v), -1.0f, last + 1.0f)); };
  // A box entirely outside the grid leaves an empty range: to the left x1 becomes -1, to the right
  // x0 exceeds width - 1. The loops then simply do not run.
  const int x0 = std::max(0, column((centre.x - reach.x - hf.bmin[0]) / cs, hf.width));
  const int x1 = std::min(hf.width - 1, column((centre.x + reach.x - hf.bmin[0]) / cs, hf.width));
  const int z0 = std::max(0, column((centre.y - reach.y - hf.bmin[2]) / cs, hf.height));
  const int z1 = std::min(hf.height - 1, column((centre.y + reach.y - hf.bmin[2]) / cs, hf.height));
  const float bottom = (box.center.y - box.halfExtents.y - hf.bmin[1]) / hf.ch;
  // The extra height keeps the column's top out of stepping reach. With a grid floor at 0, cells
  // 0.2 high, a box 0.3 tall and extraTop 1.8, top is 2.1 / 0.2 = 10.5, so the column fills cells
  // 0 to 11. A bare low kerb would be turned walkable again by the low-hanging filter in
  // BuildTile.
  const float top = (box.center.y + box.halfExtents.y + extraTop - hf.bmin[1]) / hf.ch;
  // A box wholly below or above the representable span range adds nothing, which counts as
  // success.
  if (top < 0 || bottom > RC_SPAN_MAX_HEIGHT - 1) return true;
  const int smin = static_cast<int>(std::max(0.0f, std::floor(bottom)));
  // At least one cell thick, since Recast needs the top of a span above its bottom.
  const int smax = static_cast<int>(std::clamp(std::ceil(top), smin + 1.0f, static_cast<float>(RC_SPAN_MAX_HEIGHT)));
  // Projects the square cell onto the box axis: 0.5 * cs when the box is aligned with the grid,
  // about 0.71 * cs at 45 degrees. Adding it to the box's half size makes the test below accept
  // cells that are only grazed.
  const float cellReachX = 0.5f * cs * (std::abs(ax.x) + std::abs(ax.y));  // a cell's half size along ax
  const float cellReachZ = 0.5f * cs * (std::abs(az.x) + std::abs(az.y));
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      // Separating axes: the box's two axes (the grid's two are covered by the loop bounds).
      const glm::vec2 cell(hf.bmin[0] + (x + 0.5f) * cs, hf.bmin[2] + (z + 0.5f) * cs);
      const glm::vec2 d = cell - centre;
      if (std::abs(glm::dot(d, ax)) > half.x + cellReachX || std::abs(glm::dot(d, az)) > half.y + cellReachZ) continue;
      // Recast merges this span with overlapping ones. A floor whose top lies more than
      // mergeThreshold cells below the column's top takes the null area and stops being walkable.
      if (!rcAddSpan(ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), RC_NULL_AREA,
                     mergeThreshold))
        return false;
    }
  }
  return true;
}

struct HeightfieldDeleter {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
};
struct CompactDeleter {
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
};
struct ContourDeleter {
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
};
struct PolyMeshDeleter {
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
};

// Returns false so that callers can report and leave in one statement; error may be null.
bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

// Checked up front because a bad box would spoil the grid bounds or the voxel ranges. The index in
// the message is the position in the caller's own list.
bool CheckBoxes(const std::vector<NavBox>& boxes, const char* kind, std::string* error) {
  for (size_t i = 0; i < boxes.size(); ++i) {
    const NavBox& b = boxes[i];
    if (!Finite(b.center) || !Finite(b.halfExtents) || !std::isfinite(b.yawDegrees))
      return Fail(error, "navigation geometry: " + std::string(kind) + " box " + std::to_string(i) +
                             " has a non-finite centre, size or yaw");
    if (b.halfExtents.x <= 0 || b.halfExtents.y <= 0 || b.halfExtents.z <= 0)
      return Fail(error, "navigation geometry: " + std::string(kind) + " box " + std::to_string(i) +
                             " has a half extent that is not positive");
  }
  return true;
}

bool CheckSettings(const NavSettings& s, std::string* error) {
  const auto bad = [&](const char* what) { return Fail(error, std::string("navigation settings: ") + what); };
  // The comparisons are written as !(x > 0) rather than x <= 0 so that NaN, for which each
  // comparison is false, is rejected as well.
  if (!(s.cellSize > 0) || !std::isfinite(s.cellSize)) return bad("cellSize must be > 0");
  if (!(s.cellHeight > 0) || !std::isfinite(s.cellHeight)) return bad("cellHeight must be > 0");
  if (!(s.agentRadius >= 0) || !std::isfinite(s.agentRadius)) return bad("agentRadius must be >= 0");
  if (!(s.agentHeight > 0) || !std::isfinite(s.agentHeight)) return bad("agentHeight must be > 0");
  if (!(s.maxClimb >= 0) || !std::isfinite(s.maxClimb)) return bad("maxClimb must be >= 0");
  if (!(s.maxSlopeDegrees >= 0 && s.maxSlopeDegrees < 90)) return bad("maxSlopeDegrees must be in [0, 90)");
  if (!(s.minRegionSize >= 0) || !(s.mergeRegionSize >= 0)) return bad("region sizes must be >= 0");
  if (!(s.maxEdgeLength >= 0) || !(s.maxEdgeError >= 0)) return bad("edge length and error must be >= 0");
  if (s.maxVertsPerPoly < 3 || s.maxVertsPerPoly > DT_VERTS_PER_POLYGON)
    return bad("maxVertsPerPoly must be in [3, 6]");
  // Recast's detail pass does not survive a sampling distance of 0 (it is meant to switch sampling off).
  if (!(s.detailSampleDistance >= s.cellSize)) return bad("detailSampleDistance must be >= cellSize");
  if (!(s.detailMaxError >= 0)) return bad("detailMaxError must be >= 0");
  // Detour links search nodes by 16-bit index, hence the upper limit.
  if (s.maxSearchNodes < 1 || s.maxSearchNodes > 65535) return bad("maxSearchNodes must be in [1, 65535]");
  if (!(s.searchHalfExtents.x > 0 && s.searchHalfExtents.y > 0 && s.searchHalfExtents.z > 0))
    return bad("searchHalfExtents must be > 0");
  if (s.maxCells <= 0) return bad("maxCells must be > 0");
  // The tile cache's layer header keeps width and height in one byte each, so BuildTile's casts to
  // unsigned char rely on this range.
  if (s.tileSize < 8 || s.tileSize > 200) return bad("tileSize must be in [8, 200]");
  if (s.maxObstacles < 1 || s.maxObstacles > 4096) return bad("maxObstacles must be in [1, 4096]");
  return true;
}

}  // namespace

// The tile cache keeps raw pointers to the three helpers here, so they must stay at one address
// and outlive it. The destructor body frees the tile cache before the members are destroyed.
struct NavMesh::Cache {
  PlainCompressor compressor;
  // 2 MiB, reused for each tile.
  ScratchAllocator scratch{2u << 20};
  WalkableFlags flags;
  dtTileCache* tileCache = nullptr;
  ~Cache() { dtFreeTileCache(tileCache); }
};

// The filter belongs to the object rather than to one build: Clear leaves it alone and only the
// destructor deletes it.
NavMesh::NavMesh() : filter(new dtQueryFilter()) {
  filter->setIncludeFlags(kWalkFlag);
  filter->setExcludeFlags(0);
}

NavMesh::~NavMesh() {
  Clear();
  delete filter;
}

// Build calls this first and again on later failures, so a failed Build leaves no mesh, even where
// an earlier one existed. The query goes before the mesh it points into. Obstacles are dropped too
// and their ids become invalid.
void NavMesh::Clear() {
  cache.reset();
  dtFreeNavMeshQuery(query);
  query = nullptr;
  dtFreeNavMesh(navMesh);
  navMesh = nullptr;
  obstacles.clear();
  tilesX = tilesZ = 0;
}


bool NavMesh::Build(const NavGeometry& geometry, const NavSettings& s, std::string* error,
                    const std::vector<NavBox>& gridBounds) {
  Clear();
  if (geometry.walkable.empty()) return Fail(error, "navigation geometry has no walkable boxes");
  if (!CheckBoxes(geometry.walkable, "walkable", error) || !CheckBoxes(geometry.blocking, "blocking", error) ||
      !CheckBoxes(gridBounds, "grid bounds", error) || !CheckSettings(s, error))
    return false;

  // The tile grid covers every floor, and the boxes that may become floors later.
  glm::vec3 bmin(INFINITY), bmax(-INFINITY);
  // Boxes in gridBounds only stretch the grid and put no floor in the mesh. RebuildArea rejects
  // floors outside the grid, so space for later floors has to be claimed here.
  for (const std::vector<NavBox>* list : {&geometry.walkable, &gridBounds})
    for (const NavBox& box : *list) {
      glm::vec3 lo, hi;
      FootprintBounds(box, &lo, &hi);
      bmin = glm::min(bmin, lo);
      bmax = glm::max(bmax, hi);
    }
  // Headroom above the highest floor, and one spare cell around the level. Blocking boxes outside
  // these bounds cannot matter and are clipped.
  bmin -= glm::vec3(s.cellSize, 0.0f, s.cellSize);
  bmax += glm::vec3(s.cellSize, s.agentHeight, s.cellSize);
  // Doubles keep the product below from overflowing an int. A floor of 20 x 10 m with cellSize
  // 0.25 becomes 20.5 x 10.5 m with its spare cells, so 82 x 42 = 3444 cells.
  const double cellsX = std::ceil((bmax.x - bmin.x) / s.cellSize), cellsZ = std::ceil((bmax.z - bmin.z) / s.cellSize);
  if (cellsX * cellsZ > static_cast<double>(s.maxCells))
    return Fail(error, "navigation geometry is too large for cellSize " + std::to_string(s.cellSize) + ": " +
                           std::to_string(static_cast<long long>(cellsX)) + " x " +
                           std::to_string(static_cast<long long>(cellsZ)) + " cells exceed maxCells " +
                           std::to_string(s.maxCells));
  // Recast's layers store a cell's height in one byte and reserve 255 for cells without floor. The
  // span runs from the bottom of the lowest floor box to the headroom above the highest; at
  // cellHeight 0.1 that allows 25 m.
  if ((bmax.y - bmin.y) / s.cellHeight > 250.0f)
    return Fail(error, "navigation geometry is too tall: floors span more than 250 cells of cellHeight " +
                           std::to_string(s.cellHeight));
  // BuildTile and RebuildArea read these members instead of parameters, so they must be set before
  // the first tile is built.
  settings = s;
  origin = bmin;
  top = bmax.y;
  // Rounded up, so the grid may reach past the geometry: 82 x 42 cells with tileSize 32 give 3 x 2
  // tiles.
  tilesX = static_cast<int>(std::ceil(cellsX / s.tileSize));
  tilesZ = static_cast<int>(std::ceil(cellsZ / s.tileSize));
  const int maxTiles = tilesX * tilesZ * kMaxLayersPerTile;
  // Detour packs tile and polygon indices into one reference. With 32-bit references 22 bits are
  // shared out here, leaving the 10 Detour requires for its salt. For 3 x 2 tiles maxTiles is 48,
  // rounded up to 64, so 6 bits for tiles and 16 for polygons. The cap of 14 keeps at least 8
  // bits, 256 polygons, per tile.
  const int tileBits = std::min(static_cast<int>(dtIlog2(dtNextPow2(static_cast<unsigned>(maxTiles)))), 14);
  if ((1 << tileBits) < maxTiles) {
    Clear();
    return Fail(error, "navigation geometry needs " + std::to_string(maxTiles) + " tiles; raise tileSize");
  }

  dtNavMeshParams np{};
  rcVcopy(np.orig, &origin.x);
  // World units here, whereas the tile cache below takes its tile size in cells.
  np.tileWidth = np.tileHeight = s.tileSize * s.cellSize;
  np.maxTiles = 1 << tileBits;
  np.maxPolys = 1 << (22 - tileBits);
  navMesh = dtAllocNavMesh();
  if (!navMesh || dtStatusFailed(navMesh->init(&np))) {
    Clear();
    return Fail(error, "navigation build: out of memory for the tiled mesh");
  }
  cache = std::make_unique<Cache>();
  dtTileCacheParams tp{};
  rcVcopy(tp.orig, &origin.x);
  tp.cs = s.cellSize;
  tp.ch = s.cellHeight;
  tp.width = tp.height = s.tileSize;
  tp.walkableHeight = s.agentHeight;
  // The tile cache does not shrink the floor by this radius. BuildTile erodes the floor
  // beforehand, and obstacles are grown by the radius before they are placed.
  tp.walkableRadius = s.agentRadius;
  tp.walkableClimb = s.maxClimb;
  tp.maxSimplificationError = s.maxEdgeError;
  tp.maxTiles = maxTiles;
  tp.maxObstacles = s.maxObstacles;
  cache->tileCache = dtAllocTileCache();
  if (!cache->tileCache ||
      dtStatusFailed(cache->tileCache->init(&tp, &cache->scratch, &cache->compressor, &cache->flags))) {
    Clear();
    return Fail(error, "navigation build: out of memory for the tile cache");
  }
  query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(navMesh, s.maxSearchNodes))) {
    Clear();
    return Fail(error, "navigation build: out of memory for the query object");
  }
  for (int tz = 0; tz < tilesZ; ++tz)
    for (int tx = 0; tx < tilesX; ++tx)
      if (!BuildTile(geometry, tx, tz, error)) {
        Clear();
        return false;
      }
  // Every tile can succeed without producing a polygon, for instance when the floors are narrower
  // than the agent, so emptiness can only be judged after the whole loop.
  if (PolygonCount() == 0) {
    Clear();
    return Fail(error, "navigation mesh is empty: no walkable area is left once floors are eroded by agentRadius " +
                           std::to_string(s.agentRadius) + " m and cut by blocking boxes");
  }
  // Raised only on success; RebuildArea and Update raise the same counter when they have changed
  // the mesh.
  ++revision;
  return true;
}

// Expects the tile's place in both the tile cache and the mesh to be empty, as it is after Clear
// or after RebuildArea's removals. The caller also owns the recovery when this returns false.
bool NavMesh::BuildTile(const NavGeometry& geometry, int tx, int tz, std::string* error) {
  const NavSettings& s = settings;
  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  // Each rounding errs towards less walkable space: height and radius up, climb down. For example
  // 1.85 / 0.2 gives 10 cells of height, 0.5 / 0.2 gives 2 of climb, and 0.3 / 0.25 gives 2 of
  // radius.
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.tileSize = s.tileSize;
  // With a radius of 2 cells the border is 5, so a tile of 32 cells is voxelized as 42 x 42.
  // Without it erosion would not see walls just across the tile edge, and neighbouring tiles would
  // disagree along their seam. The layer step cuts the border off again.
  cfg.borderSize = cfg.walkableRadius + 3;  // what the tile's neighbours contribute to its edges
  cfg.width = cfg.height = cfg.tileSize + cfg.borderSize * 2;
  const float tileWorld = s.tileSize * s.cellSize;
  const glm::vec3 tmin(origin.x + tx * tileWorld, origin.y, origin.z + tz * tileWorld);
  const glm::vec3 tmax(tmin.x + tileWorld, top, tmin.z + tileWorld);
  const glm::vec3 border(cfg.borderSize * s.cellSize, 0.0f, cfg.borderSize * s.cellSize);
  const glm::vec3 hmin = tmin - border, hmax = tmax + border;
  rcVcopy(cfg.bmin, &hmin.x);
  rcVcopy(cfg.bmax, &hmax.x);

  // Tests against the bounds including the border, so a box that lies only in the border still
  // influences this tile.
  const auto overlaps = [&](const NavBox& box) {
    glm::vec3 lo, hi;
    FootprintBounds(box, &lo, &hi);
    return lo.x <= hmax.x && hi.x >= hmin.x && lo.z <= hmax.z && hi.z >= hmin.z;
  };
  // Floors go in as triangles (their top face walkable). Blocking boxes go in below as solid columns:
  // Recast rasterizes surfaces, so a box given as faces would be hollow and the floor inside it walkable.
  std::vector<float>& verts = scratchVerts;
  std::vector<int>& tris = scratchTris;
  std::vector<unsigned char>& areas = scratchAreas;
  verts.clear();
  tris.clear();
  areas.clear();
  for (const NavBox& box : geometry.walkable) {
    if (!overlaps(box)) continue;
    glm::vec3 corners[8];
    BoxCorners(box, corners);
    // Index of this box's first corner; the triangle table counts from 0 within a box, so the
    // second box is shifted by 8.
    const int base = static_cast<int>(verts.size() / 3);
    for (const glm::vec3& c : corners) verts.insert(verts.end(), {c.x, c.y, c.z});
    for (int t = 0; t < 12; ++t) {
      tris.insert(tris.end(), {base + kBoxTris[t][0], base + kBoxTris[t][1], base + kBoxTris[t][2]});
      // The first two triangles are the top face. The sides and bottom are rasterized too but stay
      // unwalkable.
      areas.push_back(t < 2 ? RC_WALKABLE_AREA : RC_NULL_AREA);
    }
  }
  // Blocking boxes alone can yield no mesh, so they are not looked at. When rebuilding, the old
  // tile is already gone and the spot stays empty.
  if (tris.empty()) return true;  // no floor here

  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail(error, "navigation build: out of memory for the voxel grid");
  if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
    return Fail(error, "navigation build: rasterizing the boxes failed");
  // Must follow the floors. A walkable span added to a taller null one would take over its height,
  // and the merge would then keep the larger area id, making the top of the blocker walkable.
  for (const NavBox& box : geometry.blocking)
    if (overlaps(box) && !AddSolidBox(&ctx, *solid, box, s.agentHeight, cfg.walkableClimb))
      return Fail(error, "navigation build: out of memory rasterizing blocking boxes");
  // Order matters: this filter can make spans walkable again, so it runs before the ledge and
  // headroom filters, which then have the last word.
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return Fail(error, "navigation build: building the compact heightfield failed");
  // The voxel grid is no longer needed once the compact form exists; freeing it here lowers the
  // peak memory of the remaining steps.
  solid.reset();
  // Done before the split into layers, so the cached layers already carry the agent's clearance
  // and a later obstacle rebuild need not erode again.
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return Fail(error, "navigation build: eroding by the agent radius failed");
  std::unique_ptr<rcHeightfieldLayerSet, LayerSetDeleter> lset(rcAllocHeightfieldLayerSet());
  if (!lset || !rcBuildHeightfieldLayers(&ctx, *chf, cfg.borderSize, cfg.walkableHeight, *lset))
    return Fail(error, "navigation build: splitting a tile into layers failed");
  // Layers beyond the limit are left out. That keeps the total within the maxTiles computed in
  // Build, and lets RebuildArea fetch all layers of a tile into arrays of fixed size.
  for (int i = 0; i < std::min(lset->nlayers, kMaxLayersPerTile); ++i) {
    const rcHeightfieldLayer& layer = lset->layers[i];
    dtTileCacheLayerHeader header{};
    header.magic = DT_TILECACHE_MAGIC;
    header.version = DT_TILECACHE_VERSION;
    header.tx = tx;
    // Detour's tile y is the world's z; the same holds for miny and maxy below, which count cells
    // along z.
    header.ty = tz;
    header.tlayer = i;
    rcVcopy(header.bmin, layer.bmin);
    rcVcopy(header.bmax, layer.bmax);
    header.width = static_cast<unsigned char>(layer.width);
    header.height = static_cast<unsigned char>(layer.height);
    header.minx = static_cast<unsigned char>(layer.minx);
    header.maxx = static_cast<unsigned char>(layer.maxx);
    header.miny = static_cast<unsigned char>(layer.miny);
    header.maxy = static_cast<unsigned char>(layer.maxy);
    header.hmin = static_cast<unsigned short>(layer.hmin);
    header.hmax = static_cast<unsigned short>(layer.hmax);
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (dtStatusFailed(dtBuildTileCacheLayer(&cache->compressor, &header, layer.heights, layer.areas, layer.cons,
                                             &data, &dataSize)))
      return Fail(error, "navigation build: packing a tile layer failed");
    // On success the tile cache owns data and frees it with the tile; on failure ownership stays
    // here, hence the dtFree.
    if (dtStatusFailed(cache->tileCache->addTile(data, dataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
      dtFree(data);
      return Fail(error, "navigation build: the tile cache is full");
    }
  }
  // Reads back all layers just added at this position and makes one mesh tile from each, so it has
  // to come after the loop.
  if (dtStatusFailed(cache->tileCache->buildNavMeshTilesAt(tx, tz, navMesh)))
    return Fail(error, "navigation build: building a mesh tile failed");
  return true;
}

// Replaces the tiles around the given area using the complete geometry, not just the changed
// boxes, since each tile is voxelized from scratch. It needs a built mesh, whose grid and settings
// stay as Build fixed them.
bool NavMesh::RebuildArea(const NavGeometry& geometry, glm::vec3 areaMin, glm::vec3 areaMax, std::string* error) {
  if (!cache) return Fail(error, "navigation mesh is not built");
  if (!CheckBoxes(geometry.walkable, "walkable", error) || !CheckBoxes(geometry.blocking, "blocking", error))
    return false;
  for (const NavBox& box : geometry.walkable) {
    glm::vec3 lo, hi;
    FootprintBounds(box, &lo, &hi);
    // Only floors are tested: a blocking box outside the grid is clipped without harm, while a
    // floor there would silently be missing.
    if (lo.x < origin.x || lo.z < origin.z || hi.x > origin.x + tilesX * settings.tileSize * settings.cellSize ||
        hi.z > origin.z + tilesZ * settings.tileSize * settings.cellSize)
      return Fail(error, "a floor lies outside the navigation tile grid");
  }
  // A change reaches as far as a neighbour tile's border takes it into account.
  const float tileWorld = settings.tileSize * settings.cellSize;
  // Never less than a tile's border: ceil(r / cs) + 3 cells is below r / cs + 4. With r = 0.3 and
  // cs = 0.25 the reach is 1.3 m and the border 1.25 m.
  const float reach = settings.agentRadius + 4 * settings.cellSize;
  const auto tileOf = [&](float v, float o, int count) {
    // With tiles of 8 m and a reach of 1.3 m, a change from 7 to 7.5 m along x covers 5.7 to 8.8
    // m, so tiles 0 and 1 are both rebuilt. Clamping maps an area outside the grid to its
    // outermost tiles.
    return std::clamp(static_cast<int>(std::floor((v - o) / tileWorld)), 0, count - 1);
  };
  const int x0 = tileOf(areaMin.x - reach, origin.x, tilesX), x1 = tileOf(areaMax.x + reach, origin.x, tilesX);
  const int z0 = tileOf(areaMin.z - reach, origin.z, tilesZ), z1 = tileOf(areaMax.z + reach, origin.z, tilesZ);
  dtTileCache& tc = *cache->tileCache;
  for (int tz = z0; tz <= z1; ++tz)
    for (int tx = x0; tx <= x1; ++tx) {
      dtCompressedTileRef refs[kMaxLayersPerTile];
      const int n = tc.getTilesAt(tx, tz, refs, kMaxLayersPerTile);
      // The tile cache refuses a layer whose position is still taken, so the old ones must go
      // before BuildTile adds the new.
      for (int i = 0; i < n; ++i) tc.removeTile(refs[i], nullptr, nullptr);
      dtMeshTile const* tiles[kMaxLayersPerTile];
      const int m = static_cast<const dtNavMesh*>(navMesh)->getTilesAt(tx, tz, tiles, kMaxLayersPerTile);
      // Removed explicitly because the new tile may have fewer layers than the old, or none;
      // leftover upper layers would otherwise stay walkable.
      for (int i = 0; i < m; ++i) navMesh->removeTile(navMesh->getTileRef(tiles[i]), nullptr, nullptr);
      if (!BuildTile(geometry, tx, tz, error)) return false;
    }
  // Obstacles keep the tiles they touched by reference; the new tiles need them placed again.
  const float x0w = origin.x + x0 * tileWorld, x1w = origin.x + (x1 + 1) * tileWorld;
  const float z0w = origin.z + z0 * tileWorld, z1w = origin.z + (z1 + 1) * tileWorld;
  for (Obstacle& o : obstacles) {
    // Without a ref the obstacle is already waiting for Update to place it.
    if (!o.used || !o.ref) continue;
    if (o.bmax.x < x0w || o.bmin.x > x1w || o.bmax.z < z0w || o.bmin.z > z1w) continue;
    tc.removeObstacle(o.ref);
    o.ref = 0;  // added again by Update
    pending = true;
  }
  ++revision;
  return true;
}

// Ids are slot numbers. The lowest free slot is taken first, so an id may be handed out again
// after RemoveObstacle. Returns -1 when nothing is built or maxObstacles are in use.
int NavMesh::AddObstacle(const NavObstacleShape& shape) {
  if (!cache) return -1;
  size_t slot = 0;
  while (slot < obstacles.size() && obstacles[slot].used) ++slot;
  if (slot == obstacles.size()) {
    if (static_cast<int>(obstacles.size()) >= settings.maxObstacles) return -1;
    obstacles.emplace_back();
  }
  Obstacle& o = obstacles[slot];
  o = Obstacle{};
  o.used = true;
  o.shape = shape;
  // Walkers keep their radius from an obstacle as from a wall, and cannot step onto it.
  const float r = settings.agentRadius;
  if (shape.cylinder) {
    // Surfaces between bmin.y and bmax.y are cut out. With centre height 0.5, half height 0.5,
    // maxClimb 0.4 and agentHeight 1.8 that is -0.4 to 2.8, which includes the floor it stands on
    // and its own top.
    o.bmin = shape.box.center - glm::vec3(shape.radius + r, shape.box.halfExtents.y + settings.maxClimb, shape.radius + r);
    o.bmax = shape.box.center + glm::vec3(shape.radius + r, shape.box.halfExtents.y + settings.agentHeight, shape.radius + r);
  } else {
    NavBox grown = shape.box;
    // Grown before the turn, so the clearance follows the box's own sides. The resulting bounds
    // are axis-aligned; PlaceObstacle takes only their heights and RebuildArea uses them for its
    // overlap test.
    grown.halfExtents += glm::vec3(r, 0, r);
    FootprintBounds(grown, &o.bmin, &o.bmax);
    o.bmin.y -= settings.maxClimb;
    o.bmax.y += settings.agentHeight;
  }
  // May leave the obstacle without a ref; it still holds its slot and the id is valid.
  PlaceObstacle(o);
  return static_cast<int>(slot);
}

// Hands the obstacle to the tile cache and sets pending either way. If both attempts fail, ref
// stays 0, which is how the first loop in Update recognizes an obstacle still to be placed.
void NavMesh::PlaceObstacle(Obstacle& o) {
  dtTileCache& tc = *cache->tileCache;
  const float r = settings.agentRadius;
  for (int attempt = 0; attempt < 2 && !o.ref; ++attempt) {
    dtStatus st;
    if (o.shape.cylinder) {
      // Detour expects the centre of a cylinder's bottom and its full height, but a box's centre
      // and half extents. For heights -0.4 to 2.8 that means base -0.4 with height 3.2, or centre
      // 1.2 with half height 1.6.
      const glm::vec3 base(o.shape.box.center.x, o.bmin.y, o.shape.box.center.z);
      st = tc.addObstacle(&base.x, o.shape.radius + r, o.bmax.y - o.bmin.y, &o.ref);
    } else {
      const glm::vec3 centre(o.shape.box.center.x, 0.5f * (o.bmin.y + o.bmax.y), o.shape.box.center.z);
      const glm::vec3 half(o.shape.box.halfExtents.x + r, 0.5f * (o.bmax.y - o.bmin.y), o.shape.box.halfExtents.z + r);
      st = tc.addBoxObstacle(&centre.x, &half.x, glm::radians(o.shape.box.yawDegrees), &o.ref);
    }
    if (dtStatusSucceed(st)) break;
    o.ref = 0;
    // This can also build a tile, so the mesh may change here, ahead of Update.
    tc.update(0, navMesh);  // the request queue is full: let it take the waiting ones first
  }
  pending = true;
}

// Unknown or already removed ids are ignored. The slot is free at once, while the hole in the mesh
// closes only as the tile cache works through the request.
void NavMesh::RemoveObstacle(int id) {
  if (!cache || id < 0 || id >= static_cast<int>(obstacles.size()) || !obstacles[static_cast<size_t>(id)].used) return;
  Obstacle& o = obstacles[static_cast<size_t>(id)];
  // A full request queue makes this fail; one update step gives it the chance to take the waiting
  // requests before the second try.
  if (o.ref && dtStatusFailed(cache->tileCache->removeObstacle(o.ref))) {
    cache->tileCache->update(0, navMesh);
    cache->tileCache->removeObstacle(o.ref);
  }
  o = Obstacle{};
  pending = true;
}

// Spreads the rebuilding over several calls. Returns true when there was work to do, even if some
// is left, and false when nothing was pending.
bool NavMesh::Update(int maxTileBuilds) {
  if (!cache || !pending) return false;
  for (Obstacle& o : obstacles)
    if (o.used && !o.ref) PlaceObstacle(o);
  bool upToDate = false;
  int built = 0;
  while (!upToDate && built < maxTileBuilds) {
    // Each call builds at most one tile. An obstacle touching 4 tiles with maxTileBuilds 2
    // therefore takes two calls of Update, and pending stays set after the first.
    cache->tileCache->update(0, navMesh, &upToDate);
    ++built;
  }
  pending = !upToDate;
  ++revision;
  return true;
}

bool NavMesh::FindNearest(glm::vec3 p, glm::vec3* out) const {
  if (!query) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  // Detour reports success with a zero ref when the search box holds no polygon, so both have to
  // be checked.
  if (dtStatusFailed(query->findNearestPoly(&p.x, &settings.searchHalfExtents.x, filter, &ref, nearest)) || !ref)
    return false;
  if (out) *out = glm::vec3(nearest[0], nearest[1], nearest[2]);
  return true;
}

// Nudges a point off the line where two tiles meet, so that it belongs to one of them. Heights are
// left alone.
glm::vec3 NavMesh::OffTileBorder(glm::vec3 p) const {
  if (!navMesh) return p;
  const float tileWorld = settings.tileSize * settings.cellSize;
  const auto off = [&](float v, float o) {
    const float f = (v - o) / tileWorld;
    // Works in tile units, then back to metres. With 8 m tiles and origin 0, x = 16.00005 is 0.05
    // mm from border 2 and becomes 16.00105; a point 1 cm away is returned unchanged.
    return std::abs(f - std::round(f)) * tileWorld < 1e-4f ? v + 1e-3f : v;
  };
  return glm::vec3(off(p.x, origin.x), p.y, off(p.z, origin.z));
}

// Slides from one point towards another, stopping at mesh edges, so the result can fall short of
// to. When no mesh is near from, from comes back, shifted by OffTileBorder if it lay on a border.
glm::vec3 NavMesh::MoveAlongSurface(glm::vec3 from, glm::vec3 to) const {
  if (!query) return from;
  from = OffTileBorder(from);
  to = OffTileBorder(to);
  dtPolyRef startRef = 0;
  float start[3];
  if (dtStatusFailed(query->findNearestPoly(&from.x, &settings.searchHalfExtents.x, filter, &startRef, start)) ||
      !startRef)
    return from;
  constexpr int kMaxVisited = 16;
  dtPolyRef visited[kMaxVisited];
  int visitedCount = 0;
  float result[3];
  if (dtStatusFailed(
          query->moveAlongSurface(startRef, start, &to.x, filter, result, visited, &visitedCount, kMaxVisited)))
    return glm::vec3(start[0], start[1], start[2]);
  // moveAlongSurface works in the ground plane; put the result back on the floor.
  float h = 0.0f;
  // The last polygon visited is the one the result lies on. If its height cannot be read, the
  // height from the slide is kept.
  if (visitedCount > 0 && dtStatusSucceed(query->getPolyHeight(visited[visitedCount - 1], result, &h))) result[1] = h;
  return glm::vec3(result[0], result[1], result[2]);
}

// Returns the number of corners written, or -1 when there is no complete path. An empty span turns
// this into a pure reachability test that returns 0 on success.
int NavMesh::FindPath(glm::vec3 from, glm::vec3 to, std::span<glm::vec3> corners) const {
  static_assert(sizeof(glm::vec3) == 3 * sizeof(float), "corners are written as Detour's float triples");
  if (!query) return -1;
  const float* half = &settings.searchHalfExtents.x;
  float start[3], end[3];
  dtPolyRef startRef = 0, endRef = 0;
  // The status is not needed: the refs start at 0 and stay so when nothing is found.
  query->findNearestPoly(&from.x, half, filter, &startRef, start);
  query->findNearestPoly(&to.x, half, filter, &endRef, end);
  if (!startRef || !endRef) return -1;
  dtPolyRef polys[kMaxPathPolygons];
  int polyCount = 0;
  if (dtStatusFailed(query->findPath(startRef, endRef, start, end, filter, polys, &polyCount, kMaxPathPolygons)) ||
      polyCount == 0)
    return -1;
  // A partial path ends at the polygon nearest the goal, which then cannot be reached.
  if (polys[polyCount - 1] != endRef) return -1;
  if (corners.empty()) return 0;
  int n = 0;
  // Corners include the start point, so an unobstructed walk gives 2. If the span is too short for
  // the whole path, only its first part is written and the last corner is not the goal.
  query->findStraightPath(start, end, polys, polyCount, &corners[0].x, nullptr, nullptr, &n,
                          static_cast<int>(corners.size()));
  return n;
}

int NavMesh::PolygonCount() const {
  if (!navMesh) return 0;
  // Through a const pointer because Detour's non-const getTile is private.
  const dtNavMesh* nav = navMesh;
  int n = 0;
  for (int t = 0; t < nav->getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav->getTile(t);
    // Unused tile slots have no header.
    if (tile && tile->header) n += tile->header->polyCount;
  }
  return n;
}

// Returns a plain triangle list, three points in a row for each triangle, without shared vertices.
std::vector<glm::vec3> NavMesh::Triangles() const {
  std::vector<glm::vec3> out;
  if (!navMesh) return out;
  const dtNavMesh* nav = navMesh;
  for (int t = 0; t < nav->getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav->getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      // Such links have no surface, hence no detail triangles.
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        // Four bytes per triangle: three vertex indices, then edge flags, which are not needed
        // here.
        const unsigned char* tri = &tile->detailTris[(pd.triBase + j) * 4];
        for (int k = 0; k < 3; ++k) {
          // Indices below vertCount name the polygon's own corners, higher ones its extra detail
          // vertices. In a polygon with 4 corners, index 2 is its third corner and index 4 the
          // detail vertex at vertBase + 0.
          const float* v = tri[k] < poly.vertCount ? &tile->verts[poly.verts[tri[k]] * 3]
                                                   : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
          out.emplace_back(v[0], v[1], v[2]);
        }
      }
    }
  }
  return out;
}

}  // namespace orbit
