// Triangle meshes on the CPU: primitive builders and composites baked from primitives.
#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace orbit::gl {

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::u8vec4 color{255, 255, 255, 255};  ///< Multiplied with the instance colour; lets a composite keep per-part colours.
    glm::u8vec4 joints{0};                  ///< Skinned meshes: indices into the instance's bone matrices.
    glm::u8vec4 weights{0};                 ///< Skinned meshes: 0..255 each, summing to 255; all 0 on a rigid mesh.
    /// x: glows at 255 whatever the instance says; y: how far the instance colour tints the rgb (255 fully; a
    /// model keeps its skin and eyes while its suit takes the tint). The instance alpha always applies.
    glm::u8vec4 material{0, 255, 0, 0};
};

/// Indexed triangles. Front faces have cross(b - a, c - a) along the outward normal.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    glm::vec3 boundsMin{0.0f};
    glm::vec3 boundsMax{0.0f};

    void ComputeBounds();
    std::size_t TriangleCount() const { return indices.size() / 3; }
};

// All primitives are centred on the origin and fit the unit cube [-0.5, 0.5]^3.
MeshData BuildBox();
MeshData BuildCylinder(int segments = 20);               ///< Radius 0.5, y from -0.5 to 0.5.
MeshData BuildSphere(int segments = 20, int rings = 12);  ///< Diameter 1.
MeshData BuildCapsule(int segments = 20, int rings = 5);   ///< Radius 0.25, y from -0.5 to 0.5 (scale 2 gives the usual 1 x 2 capsule).
MeshData BuildCone(int segments = 20);                    ///< Base radius 0.5 at y = -0.5, apex at y = 0.5.
MeshData BuildPlane();                                    ///< Unit quad in XZ at y = 0, facing +Y.

struct MeshPart {
    const MeshData* mesh = nullptr;
    glm::mat4 transform{1.0f};
    glm::vec4 color{1.0f};
};

/// Bakes the parts into one mesh; a mirroring transform keeps its faces front-facing.
MeshData BakeComposite(std::span<const MeshPart> parts);

}  // namespace orbit::gl
