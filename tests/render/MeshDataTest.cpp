// Primitive meshes and composites on the CPU: size, closure, winding and normals.
#include "platform/backends/gl/MeshData.h"

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <functional>
#include <map>
#include <tuple>

namespace orbit::gl {
namespace {

// Checks mesh building on the CPU, with no GL context. A table of builders runs through one
// parameterized test that verifies bounds, unit normals, outward winding and, for closed shapes,
// that the directed edges pair up. A second test bakes two boxes into one mesh and checks that
// colours, bounds and winding survive the part transforms, a mirrored one included. Both rely on
// counter-clockwise order, where cross(b - a, c - a) points out of the surface.
struct PrimitiveCase {
    const char* name;
    std::function<MeshData()> build;
    glm::vec3 halfExtent;
    bool closed;
};

void PrintTo(const PrimitiveCase& c, std::ostream* os) { *os << c.name; }

class PrimitiveTest : public ::testing::TestWithParam<PrimitiveCase> {};

using Key = std::tuple<long, long, long>;
// Vertices that share a position may be stored several times with different normals, so edges are
// matched by position and not by index. Rounding to a 0.0001 grid absorbs float noise: 0.5 becomes
// 5000.
Key Quantize(glm::vec3 p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

TEST_P(PrimitiveTest, FitsTheUnitCubeAndFacesOutward) {
    const PrimitiveCase& c = GetParam();
    const MeshData mesh = c.build();
    ASSERT_FALSE(mesh.indices.empty());
    ASSERT_EQ(mesh.indices.size() % 3, 0u);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(mesh.boundsMin[axis], -c.halfExtent[axis], 1e-5f) << axis;
        EXPECT_NEAR(mesh.boundsMax[axis], c.halfExtent[axis], 1e-5f) << axis;
    }
    for (const Vertex& v : mesh.vertices) EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);

    // Each edge a->b of a closed surface meets exactly one b->a, so no face is turned over.
    std::map<std::pair<Key, Key>, int> edges;
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const glm::vec3 a = mesh.vertices[mesh.indices[i]].position;
        const glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
        const glm::vec3 d = mesh.vertices[mesh.indices[i + 2]].position;
        const glm::vec3 face = glm::cross(b - a, d - a);
        // A triangle without area has no direction, and normalizing its zero cross product further
        // down would give NaN.
        ASSERT_GT(glm::length(face), 0.0f) << "degenerate triangle " << i / 3;
        const glm::vec3 centroid = (a + b + d) / 3.0f;
        // All primitives are convex and centred, so outward means away from the origin.
        if (c.closed) EXPECT_GT(glm::dot(face, centroid), 0.0f) << "triangle " << i / 3 << " faces inward";
        else EXPECT_GT(face.y, 0.0f);
        const glm::vec3 normals = mesh.vertices[mesh.indices[i]].normal + mesh.vertices[mesh.indices[i + 1]].normal + mesh.vertices[mesh.indices[i + 2]].normal;
        // Smooth normals lean away from the flat face, most of all on coarse shapes, so the limit
        // is loose: 0.3 allows about 72 degrees, yet a reversed normal still fails.
        EXPECT_GT(glm::dot(glm::normalize(face), glm::normalize(normals)), 0.3f) << "triangle " << i / 3;
        ++edges[{Quantize(a), Quantize(b)}];
        ++edges[{Quantize(b), Quantize(d)}];
        ++edges[{Quantize(d), Quantize(a)}];
    }
    // An open plane has border edges with no partner, so the pairing check is skipped for it.
    if (!c.closed) return;
    for (const auto& [edge, count] : edges) {
        const auto reverse = edges.find({edge.second, edge.first});
        ASSERT_NE(reverse, edges.end()) << "open edge";
        EXPECT_EQ(reverse->second, count);
    }
}

// The half extents differ where a shape does not fill the cube: the capsule is 0.5 wide and 1
// tall, and the plane has no height. The coarse sphere shows that the rules also hold with few
// segments.
INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest,
                         ::testing::Values(PrimitiveCase{"box", [] { return BuildBox(); }, glm::vec3(0.5f), true},
                                           PrimitiveCase{"cylinder", [] { return BuildCylinder(); }, glm::vec3(0.5f), true},
                                           PrimitiveCase{"sphere", [] { return BuildSphere(); }, glm::vec3(0.5f), true},
                                           PrimitiveCase{"capsule", [] { return BuildCapsule(); }, {0.25f, 0.5f, 0.25f}, true},
                                           PrimitiveCase{"cone", [] { return BuildCone(); }, glm::vec3(0.5f), true},
                                           PrimitiveCase{"plane", [] { return BuildPlane(); }, {0.5f, 0.0f, 0.5f}, false},
                                           PrimitiveCase{"coarseSphere", [] { return BuildSphere(8, 4); }, glm::vec3(0.5f), true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CompositeTest, BakesPartsWithTheirColoursAndKeepsMirroredPartsOutward) {
    const MeshData box = BuildBox();
    // The second part has a negative x scale, which mirrors it and would turn its triangles inside
    // out unless the bake reverses their order.
    const MeshPart parts[] = {
        {&box, glm::translate(glm::mat4(1.0f), {0, 2, 0}), {1.0f, 0.5f, 0.0f, 1.0f}},
        {&box, glm::scale(glm::translate(glm::mat4(1.0f), {3, 0, 0}), {-1.0f, 2.0f, 1.0f}), {0.0f, 0.0f, 1.0f, 1.0f}},
    };
    const MeshData mesh = BakeComposite(parts);
    ASSERT_EQ(mesh.vertices.size(), 2 * box.vertices.size());
    ASSERT_EQ(mesh.indices.size(), 2 * box.indices.size());
    // The first box spans y 1.5 to 2.5 around x = 0; the second spans x 2.5 to 3.5 and y -1 to 1.
    // The union of the two gives these corners.
    EXPECT_EQ(mesh.boundsMin, glm::vec3(-0.5f, -1.0f, -0.5f));
    EXPECT_EQ(mesh.boundsMax, glm::vec3(3.5f, 2.5f, 0.5f));
    // Colours are rounded to bytes, so 0.5 x 255 = 127.5 becomes 128. Parts are appended in order,
    // so the last vertex belongs to the blue box.
    EXPECT_EQ(mesh.vertices.front().color, glm::u8vec4(255, 128, 0, 255));
    EXPECT_EQ(mesh.vertices.back().color, glm::u8vec4(0, 0, 255, 255));
    const glm::vec3 centres[] = {{0, 2, 0}, {3, 0, 0}};
    for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
        const glm::vec3 a = mesh.vertices[mesh.indices[i]].position;
        const glm::vec3 b = mesh.vertices[mesh.indices[i + 1]].position;
        const glm::vec3 c = mesh.vertices[mesh.indices[i + 2]].position;
        // Indices below one box's count belong to the first part, which decides the centre that
        // outward is measured from.
        const glm::vec3 outward = (a + b + c) / 3.0f - centres[i < box.indices.size() ? 0 : 1];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), outward), 0.0f) << "triangle " << i / 3;
        EXPECT_GT(glm::dot(mesh.vertices[mesh.indices[i]].normal, outward), 0.0f) << "normal of triangle " << i / 3;
    }
}

}  // namespace
}  // namespace orbit::gl
