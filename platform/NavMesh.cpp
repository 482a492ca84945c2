// Recast build of the navigation mesh from boxes, and the allocation-free surface queries.
#include "platform/NavMesh.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace orbit {
namespace {

constexpr unsigned short kWalkFlag = 1;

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
  const int x0 = std::max(0, column((centre.x - reach.x - hf.bmin[0]) / cs, hf.width));
  const int x1 = std::min(hf.width - 1, column((centre.x + reach.x - hf.bmin[0]) / cs, hf.width));
  const int z0 = std::max(0, column((centre.y - reach.y - hf.bmin[2]) / cs, hf.height));
  const int z1 = std::min(hf.height - 1, column((centre.y + reach.y - hf.bmin[2]) / cs, hf.height));
  const float bottom = (box.center.y - box.halfExtents.y - hf.bmin[1]) / hf.ch;
  const float top = (box.center.y + box.halfExtents.y + extraTop - hf.bmin[1]) / hf.ch;
  if (top < 0 || bottom > RC_SPAN_MAX_HEIGHT - 1) return true;
  const int smin = static_cast<int>(std::max(0.0f, std::floor(bottom)));
  const int smax = static_cast<int>(std::clamp(std::ceil(top), smin + 1.0f, static_cast<float>(RC_SPAN_MAX_HEIGHT)));
  const float cellReachX = 0.5f * cs * (std::abs(ax.x) + std::abs(ax.y));  // a cell's half size along ax
  const float cellReachZ = 0.5f * cs * (std::abs(az.x) + std::abs(az.y));
  for (int z = z0; z <= z1; ++z) {
    for (int x = x0; x <= x1; ++x) {
      // Separating axes: the box's two axes (the grid's two are covered by the loop bounds).
      const glm::vec2 cell(hf.bmin[0] + (x + 0.5f) * cs, hf.bmin[2] + (z + 0.5f) * cs);
      const glm::vec2 d = cell - centre;
      if (std::abs(glm::dot(d, ax)) > half.x + cellReachX || std::abs(glm::dot(d, az)) > half.y + cellReachZ) continue;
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
struct DetailDeleter {
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};

bool Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return false;
}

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
  if (s.maxSearchNodes < 1 || s.maxSearchNodes > 65535) return bad("maxSearchNodes must be in [1, 65535]");
  if (!(s.searchHalfExtents.x > 0 && s.searchHalfExtents.y > 0 && s.searchHalfExtents.z > 0))
    return bad("searchHalfExtents must be > 0");
  if (s.maxCells <= 0) return bad("maxCells must be > 0");
  return true;
}

}  // namespace

NavMesh::NavMesh() : filter(new dtQueryFilter()) {
  filter->setIncludeFlags(kWalkFlag);
  filter->setExcludeFlags(0);
}

NavMesh::~NavMesh() {
  Clear();
  delete filter;
}

void NavMesh::Clear() {
  dtFreeNavMeshQuery(query);
  query = nullptr;
  dtFreeNavMesh(navMesh);
  navMesh = nullptr;
}

bool NavMesh::Build(const NavGeometry& geometry, const NavSettings& s, std::string* error) {
  Clear();
  if (geometry.walkable.empty()) return Fail(error, "navigation geometry has no walkable boxes");
  if (!CheckBoxes(geometry.walkable, "walkable", error) || !CheckBoxes(geometry.blocking, "blocking", error) ||
      !CheckSettings(s, error))
    return false;

  // Floors go in as triangles (their top face walkable). Blocking boxes go in below as solid columns:
  // Recast rasterizes surfaces, so a box given as faces would be hollow and the floor inside it walkable.
  std::vector<float> verts;
  std::vector<int> tris;
  std::vector<unsigned char> areas;
  verts.reserve(geometry.walkable.size() * 8 * 3);
  tris.reserve(geometry.walkable.size() * 12 * 3);
  areas.reserve(geometry.walkable.size() * 12);
  glm::vec3 bmin(INFINITY), bmax(-INFINITY);
  for (const NavBox& box : geometry.walkable) {
    glm::vec3 corners[8];
    BoxCorners(box, corners);
    const int base = static_cast<int>(verts.size() / 3);
    for (const glm::vec3& c : corners) {
      verts.insert(verts.end(), {c.x, c.y, c.z});
      bmin = glm::min(bmin, c);
      bmax = glm::max(bmax, c);
    }
    for (int t = 0; t < 12; ++t) {
      tris.insert(tris.end(), {base + kBoxTris[t][0], base + kBoxTris[t][1], base + kBoxTris[t][2]});
      areas.push_back(t < 2 ? RC_WALKABLE_AREA : RC_NULL_AREA);
    }
  }
  // Headroom above the highest floor, and one spare cell around the level. Blocking boxes outside
  // these bounds cannot matter and are clipped.
  bmin -= glm::vec3(s.cellSize, 0.0f, s.cellSize);
  bmax += glm::vec3(s.cellSize, s.agentHeight, s.cellSize);

  rcConfig cfg{};
  cfg.cs = s.cellSize;
  cfg.ch = s.cellHeight;
  cfg.walkableSlopeAngle = s.maxSlopeDegrees;
  cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
  cfg.walkableClimb = static_cast<int>(std::floor(s.maxClimb / s.cellHeight));
  cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
  cfg.maxEdgeLen = static_cast<int>(s.maxEdgeLength / s.cellSize);
  cfg.maxSimplificationError = s.maxEdgeError;
  cfg.minRegionArea = static_cast<int>(std::lround(std::pow(s.minRegionSize / s.cellSize, 2.0f)));
  cfg.mergeRegionArea = static_cast<int>(std::lround(std::pow(s.mergeRegionSize / s.cellSize, 2.0f)));
  cfg.maxVertsPerPoly = s.maxVertsPerPoly;
  cfg.detailSampleDist = s.detailSampleDistance;
  cfg.detailSampleMaxError = s.detailMaxError;
  rcVcopy(cfg.bmin, &bmin.x);
  rcVcopy(cfg.bmax, &bmax.x);
  const double cellsX = std::ceil((bmax.x - bmin.x) / s.cellSize), cellsZ = std::ceil((bmax.z - bmin.z) / s.cellSize);
  if (cellsX * cellsZ > static_cast<double>(s.maxCells))
    return Fail(error, "navigation geometry is too large for cellSize " + std::to_string(s.cellSize) + ": " +
                           std::to_string(static_cast<long long>(cellsX)) + " x " +
                           std::to_string(static_cast<long long>(cellsZ)) + " cells exceed maxCells " +
                           std::to_string(s.maxCells));
  rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

  rcContext ctx(false);
  std::unique_ptr<rcHeightfield, HeightfieldDeleter> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
    return Fail(error, "navigation build: out of memory for the voxel grid");
  if (!rcRasterizeTriangles(&ctx, verts.data(), static_cast<int>(verts.size() / 3), tris.data(), areas.data(),
                            static_cast<int>(areas.size()), *solid, cfg.walkableClimb))
    return Fail(error, "navigation build: rasterizing the boxes failed");
  for (const NavBox& box : geometry.blocking)
    if (!AddSolidBox(&ctx, *solid, box, s.agentHeight, cfg.walkableClimb))
      return Fail(error, "navigation build: out of memory rasterizing blocking boxes");
  rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

  std::unique_ptr<rcCompactHeightfield, CompactDeleter> chf(rcAllocCompactHeightfield());
  if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
    return Fail(error, "navigation build: building the compact heightfield failed");
  solid.reset();
  if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf))
    return Fail(error, "navigation build: eroding by the agent radius failed");
  if (!rcBuildDistanceField(&ctx, *chf) || !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
    return Fail(error, "navigation build: partitioning the walkable area failed");

  std::unique_ptr<rcContourSet, ContourDeleter> cset(rcAllocContourSet());
  if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset))
    return Fail(error, "navigation build: tracing contours failed");
  std::unique_ptr<rcPolyMesh, PolyMeshDeleter> pmesh(rcAllocPolyMesh());
  if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh))
    return Fail(error, "navigation build: building polygons failed");
  if (pmesh->npolys == 0)
    return Fail(error, "navigation mesh is empty: no walkable area is left once floors are eroded by agentRadius " +
                           std::to_string(s.agentRadius) + " m and cut by blocking boxes");
  std::unique_ptr<rcPolyMeshDetail, DetailDeleter> dmesh(rcAllocPolyMeshDetail());
  if (!dmesh || !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh))
    return Fail(error, "navigation build: building the detail mesh failed");
  chf.reset();
  cset.reset();

  for (int i = 0; i < pmesh->npolys; ++i) pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;

  dtNavMeshCreateParams params{};
  params.verts = pmesh->verts;
  params.vertCount = pmesh->nverts;
  params.polys = pmesh->polys;
  params.polyAreas = pmesh->areas;
  params.polyFlags = pmesh->flags;
  params.polyCount = pmesh->npolys;
  params.nvp = pmesh->nvp;
  params.detailMeshes = dmesh->meshes;
  params.detailVerts = dmesh->verts;
  params.detailVertsCount = dmesh->nverts;
  params.detailTris = dmesh->tris;
  params.detailTriCount = dmesh->ntris;
  params.walkableHeight = s.agentHeight;
  params.walkableRadius = s.agentRadius;
  params.walkableClimb = s.maxClimb;
  rcVcopy(params.bmin, pmesh->bmin);
  rcVcopy(params.bmax, pmesh->bmax);
  params.cs = cfg.cs;
  params.ch = cfg.ch;
  params.buildBvTree = true;
  unsigned char* data = nullptr;
  int dataSize = 0;
  if (!dtCreateNavMeshData(&params, &data, &dataSize))
    return Fail(error, "navigation build: the mesh is too large for one Detour tile (" + std::to_string(pmesh->nverts) +
                           " vertices); raise cellSize");

  navMesh = dtAllocNavMesh();
  if (!navMesh || dtStatusFailed(navMesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
    if (!navMesh) dtFree(data);
    Clear();
    return Fail(error, "navigation build: Detour rejected the mesh data");
  }
  query = dtAllocNavMeshQuery();
  if (!query || dtStatusFailed(query->init(navMesh, s.maxSearchNodes))) {
    Clear();
    return Fail(error, "navigation build: out of memory for the query object");
  }
  settings = s;
  return true;
}

bool NavMesh::FindNearest(glm::vec3 p, glm::vec3* out) const {
  if (!query) return false;
  dtPolyRef ref = 0;
  float nearest[3];
  if (dtStatusFailed(query->findNearestPoly(&p.x, &settings.searchHalfExtents.x, filter, &ref, nearest)) || !ref)
    return false;
  if (out) *out = glm::vec3(nearest[0], nearest[1], nearest[2]);
  return true;
}

glm::vec3 NavMesh::MoveAlongSurface(glm::vec3 from, glm::vec3 to) const {
  if (!query) return from;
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
  if (visitedCount > 0 && dtStatusSucceed(query->getPolyHeight(visited[visitedCount - 1], result, &h))) result[1] = h;
  return glm::vec3(result[0], result[1], result[2]);
}

int NavMesh::PolygonCount() const {
  if (!navMesh) return 0;
  const dtNavMesh* nav = navMesh;
  const dtMeshTile* tile = nav->getTile(0);
  return tile && tile->header ? tile->header->polyCount : 0;
}

std::vector<glm::vec3> NavMesh::Triangles() const {
  std::vector<glm::vec3> out;
  if (!navMesh) return out;
  const dtNavMesh* nav = navMesh;
  for (int t = 0; t < nav->getMaxTiles(); ++t) {
    const dtMeshTile* tile = nav->getTile(t);
    if (!tile || !tile->header) continue;
    for (int i = 0; i < tile->header->polyCount; ++i) {
      const dtPoly& poly = tile->polys[i];
      if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      const dtPolyDetail& pd = tile->detailMeshes[i];
      for (int j = 0; j < pd.triCount; ++j) {
        const unsigned char* tri = &tile->detailTris[(pd.triBase + j) * 4];
        for (int k = 0; k < 3; ++k) {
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
