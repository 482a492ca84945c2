// Primitive mesh builders and composite baking.
#include "platform/backends/gl/MeshData.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace orbit::gl {

namespace {

// Wraps a mesh it doesn't own, so the MeshData passed in must outlive the Builder. Add hands out
// vertex indices, and Triangle and Quad take them back to form faces.
class Builder {
public:
    explicit Builder(MeshData& mesh) : mesh_(mesh) {}

    // Takes a normal of any length except zero, which cannot be normalised. Colour starts white,
    // the weights at 0 (rigid), and the material without glow but with full tint.
    std::uint32_t Add(glm::vec3 position, glm::vec3 normal) {
        mesh_.vertices.push_back({position, glm::normalize(normal), {255, 255, 255, 255}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 255, 0, 0}});
        return static_cast<std::uint32_t>(mesh_.vertices.size() - 1);
    }

    // Orients the triangle by its vertex normals, so builders need not track winding by hand;
    // zero-area triangles (at poles and apexes) are dropped.
    void Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& v = mesh_.vertices;
        // The cross product is twice the triangle's area long and points to the side from which a,
        // b, c run counter-clockwise.
        glm::vec3 face = glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        // Compares the squared length, so triangles with a doubled area under 1e-7 go. An exact
        // zero test would miss the south pole, where sin(pi) in float is about -9e-8 and the
        // ring's points don't quite coincide.
        if (glm::dot(face, face) < 1e-14f) return;
        glm::vec3 normals = v[a].normal + v[b].normal + v[c].normal;
        // Swapping two corners negates the cross product, which turns the front face towards the
        // summed normals.
        if (glm::dot(face, normals) < 0.0f) std::swap(b, c);
        mesh_.indices.insert(mesh_.indices.end(), {a, b, c});
    }

    // The corners must run around the outline in either direction, since the split is along the
    // diagonal a-c. Each half is oriented and dropped by itself, so a quad with one collapsed edge
    // leaves one triangle.
    void Quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

private:
    MeshData& mesh_;
};

// Angle 0 lies on +X and a quarter turn on +Z. It serves for normals as well as positions, with
// radius and y as the horizontal and vertical parts.
glm::vec3 Ring(float angle, float radius, float y) {
    return {std::cos(angle) * radius, y, std::sin(angle) * radius};
}

// A flat disc facing `up` (+1 or -1) at height y.
void Cap(Builder& builder, int segments, float radius, float y, float up) {
    glm::vec3 normal{0.0f, up, 0.0f};
    // The disc has vertices of its own, because the side wall's rim vertices carry different
    // normals and sharing them would smooth the hard edge away.
    std::uint32_t centre = builder.Add({0.0f, y, 0.0f}, normal);
    for (int i = 0; i <= segments; ++i) {
        float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        std::uint32_t index = builder.Add(Ring(angle, radius, y), normal);
        // Relies on rim vertices being added back to back, so index - 1 is the previous one. The
        // first has no predecessor to join, and the last repeats the first's position to close the
        // circle.
        if (i > 0) builder.Triangle(centre, index - 1, index);
    }
}

// Latitude rings from the north pole to the south pole; rings above the equator are lifted by
// halfLength and those below lowered, which turns a sphere into a capsule.
void Lathe(Builder& builder, int segments, int rings, float radius, float halfLength) {
    const int ringCount = rings * 2 + 2;  // the equator appears twice when halfLength > 0
    std::vector<std::uint32_t> rows;
    rows.reserve(static_cast<std::size_t>(ringCount));
    std::uint32_t start = 0;
    int rowIndex = 0;
    for (int half = 0; half < 2; ++half) {
        for (int r = 0; r <= rings; ++r) {
            // theta runs from 0 at the north pole to pi/2 in the first half, then on to pi in the
            // second. With rings = 6 each step is 15 degrees.
            float theta = glm::half_pi<float>() * (static_cast<float>(half) + static_cast<float>(r) / static_cast<float>(rings));
            // A sphere's second equator would coincide with the first, so it is left out. A
            // capsule keeps both, at +halfLength and -halfLength, and the quads between them
            // become its straight wall.
            if (half == 1 && r == 0 && halfLength == 0.0f) continue;
            float offset = half == 0 ? halfLength : -halfLength;
            for (int i = 0; i <= segments; ++i) {
                float phi = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
                glm::vec3 normal{std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
                std::uint32_t index = builder.Add(normal * radius + glm::vec3(0.0f, offset, 0.0f), normal);
                if (rowIndex == 0 && i == 0) start = index;
            }
            // Counts only rows really emitted; the skipped equator doesn't reach this line. A
            // sphere with rings = 6 gets 13 rows, a capsule 14, and the index arithmetic below
            // depends on that number.
            ++rowIndex;
        }
    }
    const std::uint32_t stride = static_cast<std::uint32_t>(segments + 1);
    for (int row = 0; row + 1 < rowIndex; ++row) {
        for (int i = 0; i < segments; ++i) {
            // Rows lie one after another, segments + 1 vertices each. With 20 segments, row 1 and
            // i = 2 give a = 21 + 2 = 23 and b = 44, the vertex straight below.
            std::uint32_t a = start + static_cast<std::uint32_t>(row) * stride + static_cast<std::uint32_t>(i);
            std::uint32_t b = a + stride;
            builder.Quad(a, a + 1, b + 1, b);
        }
    }
}

}  // namespace

void MeshData::ComputeBounds() {
    if (vertices.empty()) {
        boundsMin = boundsMax = glm::vec3(0.0f);
        return;
    }
    // Starts from a real vertex, since starting from zero would pull the origin into the box of a
    // mesh that lies away from it.
    boundsMin = boundsMax = vertices.front().position;
    for (const Vertex& v : vertices) {
        boundsMin = glm::min(boundsMin, v.position);
        boundsMax = glm::max(boundsMax, v.position);
    }
}

MeshData BuildBox() {
    MeshData mesh;
    Builder builder(mesh);
    // Each face: outward normal and two in-plane axes.
    const glm::vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    // Each face gets four vertices of its own so its normal stays flat, 24 in all. For +X the
    // centre is (0.5, 0, 0) and the first corner (0.5, -0.5, -0.5).
    for (const auto& face : faces) {
        glm::vec3 n = face[0], u = face[1] * 0.5f, v = face[2] * 0.5f, c = n * 0.5f;
        std::uint32_t a = builder.Add(c - u - v, n);
        std::uint32_t b = builder.Add(c + u - v, n);
        std::uint32_t d = builder.Add(c + u + v, n);
        std::uint32_t e = builder.Add(c - u + v, n);
        builder.Quad(a, b, d, e);
    }
    mesh.ComputeBounds();
    return mesh;
}

MeshData BuildCylinder(int segments) {
    MeshData mesh;
    Builder builder(mesh);
    std::uint32_t base = 0;
    for (int i = 0; i <= segments; ++i) {
        float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        glm::vec3 normal = Ring(angle, 1.0f, 0.0f);
        std::uint32_t top = builder.Add(Ring(angle, 0.5f, 0.5f), normal);
        builder.Add(Ring(angle, 0.5f, -0.5f), normal);
        if (i == 0) base = top;
    }
    for (int i = 0; i < segments; ++i) {
        // Side vertices alternate top and bottom, so column i starts at base + 2i. Column 3 gives
        // 6, 8, 9, 7: top, next top, next bottom, bottom.
        std::uint32_t a = base + static_cast<std::uint32_t>(i) * 2;
        builder.Quad(a, a + 2, a + 3, a + 1);
    }
    Cap(builder, segments, 0.5f, 0.5f, 1.0f);
    Cap(builder, segments, 0.5f, -0.5f, -1.0f);
    mesh.ComputeBounds();
    return mesh;
}

MeshData BuildSphere(int segments, int rings) {
    MeshData mesh;
    Builder builder(mesh);
    // Here rings spans the whole height, while Lathe counts per hemisphere: 12 becomes 6, and so
    // does 13. The minimum of 2 keeps a ring between pole and equator.
    Lathe(builder, segments, std::max(rings / 2, 2), 0.5f, 0.0f);
    mesh.ComputeBounds();
    return mesh;
}

MeshData BuildCapsule(int segments, int rings) {
    MeshData mesh;
    Builder builder(mesh);
    // Unlike the sphere's, rings is per hemisphere already. Radius 0.25 plus half length 0.25
    // reaches y = 0.5.
    Lathe(builder, segments, std::max(rings, 2), 0.25f, 0.25f);
    mesh.ComputeBounds();
    return mesh;
}

MeshData BuildCone(int segments) {
    MeshData mesh;
    Builder builder(mesh);
    // The slant normal of a cone of radius 0.5 and height 1 tilts up by atan(0.5).
    const float ny = 0.5f / std::sqrt(1.25f), nr = 1.0f / std::sqrt(1.25f);
    std::uint32_t base = 0;
    for (int i = 0; i <= segments; ++i) {
        float angle = glm::two_pi<float>() * static_cast<float>(i) / static_cast<float>(segments);
        // Each side triangle has its own apex vertex, with the normal halfway between its two rim
        // normals, as the tip has no single normal. With 20 segments a side spans 18 degrees and
        // the apex normal sits 9 further on.
        float mid = angle + glm::pi<float>() / static_cast<float>(segments);
        glm::vec3 normal = Ring(angle, nr, ny);
        std::uint32_t rim = builder.Add(Ring(angle, 0.5f, -0.5f), normal);
        builder.Add({0.0f, 0.5f, 0.0f}, Ring(mid, nr, ny));
        if (i == 0) base = rim;
    }
    for (int i = 0; i < segments; ++i) {
        std::uint32_t a = base + static_cast<std::uint32_t>(i) * 2;
        builder.Triangle(a, a + 1, a + 2);
    }
    Cap(builder, segments, 0.5f, -0.5f, -1.0f);
    mesh.ComputeBounds();
    return mesh;
}

MeshData BuildPlane() {
    MeshData mesh;
    Builder builder(mesh);
    glm::vec3 n{0.0f, 1.0f, 0.0f};
    std::uint32_t a = builder.Add({-0.5f, 0.0f, -0.5f}, n);
    std::uint32_t b = builder.Add({0.5f, 0.0f, -0.5f}, n);
    std::uint32_t c = builder.Add({0.5f, 0.0f, 0.5f}, n);
    std::uint32_t d = builder.Add({-0.5f, 0.0f, 0.5f}, n);
    // In this order a, b, c has its cross product along -Y, so Triangle swaps the corners to match
    // the +Y normals.
    builder.Quad(a, b, c, d);
    mesh.ComputeBounds();
    return mesh;
}

MeshData BakeComposite(std::span<const MeshPart> parts) {
    MeshData out;
    for (const MeshPart& part : parts) {
        if (!part.mesh) continue;
        const glm::mat3 linear(part.transform);
        // The inverse transpose keeps normals perpendicular under uneven scaling: scaling x by 2
        // turns (1, 1, 0) into (0.5, 1, 0) before normalising. The transform must be invertible,
        // so no axis may be scaled to 0.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
        const bool mirrored = glm::determinant(linear) < 0.0f;
        // Taken before this part's vertices are appended, as its indices count from 0 and must be
        // shifted past the earlier parts.
        const auto base = static_cast<std::uint32_t>(out.vertices.size());
        for (const Vertex& v : part.mesh->vertices) {
            Vertex baked;
            baked.position = glm::vec3(part.transform * glm::vec4(v.position, 1.0f));
            baked.normal = glm::normalize(normalMatrix * v.normal);
            // Clamping keeps the product within what a byte holds, and the rounding below stops a
            // result such as 99.99 from being cut to 99. A vertex value of 200 with a part colour
            // of 0.5 gives 100.
            glm::vec4 colour = glm::vec4(v.color) / 255.0f * glm::clamp(part.color, 0.0f, 1.0f);
            baked.color = glm::u8vec4(glm::round(colour * 255.0f));
            // Joints and weights are not carried over; they keep their zero defaults, so the baked
            // mesh is rigid.
            baked.material = v.material;
            out.vertices.push_back(baked);
        }
        const auto& idx = part.mesh->indices;
        for (std::size_t i = 0; i + 2 < idx.size(); i += 3) {
            out.indices.push_back(base + idx[i]);
            // A mirroring transform reverses the winding, so 0, 1, 2 is written as 0, 2, 1 to keep
            // the front outside.
            out.indices.push_back(base + idx[mirrored ? i + 2 : i + 1]);
            out.indices.push_back(base + idx[mirrored ? i + 1 : i + 2]);
        }
    }
    out.ComputeBounds();
    return out;
}

}  // namespace orbit::gl
