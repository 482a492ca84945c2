// Bakes a model's node tree into one opaque and one glass mesh, keeping skin weights for the GPU.
#include "platform/backends/gl/ModelMesh.h"

#include <algorithm>
#include <cmath>

namespace orbit::gl {

namespace {

// Our colours are written as display values and lit as they stand; glTF factors are linear.
std::uint8_t ToDisplay(float linear) {
    linear = std::clamp(linear, 0.0f, 1.0f);
    const float s = linear <= 0.0031308f ? linear * 12.92f : 1.055f * std::pow(linear, 1.0f / 2.4f) - 0.055f;
    return static_cast<std::uint8_t>(std::lround(s * 255.0f));
}

glm::u8vec4 Weights(glm::vec4 w) {
    glm::u8vec4 out(glm::round(glm::clamp(w, 0.0f, 1.0f) * 255.0f));
    // Rounding may lose or gain a step; the heaviest joint takes the difference so the sum stays 255.
    int sum = out.x + out.y + out.z + out.w;
    int heaviest = 0;
    for (int c = 1; c < 4; ++c)
        if (out[c] > out[heaviest]) heaviest = c;
    out[heaviest] = static_cast<std::uint8_t>(std::clamp(int(out[heaviest]) + 255 - sum, 0, 255));
    return out;
}

}  // namespace

BakedModel BakeModel(const ModelData& model) {
    BakedModel out;
    std::vector<glm::mat4> world(model.nodes.size());
    model.WorldMatrices(model.RestPose(), world);
    const ModelSkin* skin = model.skins.empty() ? nullptr : &model.skins[0];
    out.skinned = skin != nullptr;
    // The joint of the first skin each node hangs under, -1 for none.
    std::vector<int> jointOf(model.nodes.size(), -1);
    if (skin)
        for (int i : model.order) {
            const auto it = std::find(skin->joints.begin(), skin->joints.end(), i);
            if (it != skin->joints.end()) jointOf[size_t(i)] = int(it - skin->joints.begin());
            else if (model.nodes[size_t(i)].parent >= 0) jointOf[size_t(i)] = jointOf[size_t(model.nodes[size_t(i)].parent)];
        }

    for (int n : model.order) {
        const ModelNode& node = model.nodes[size_t(n)];
        if (node.mesh < 0) continue;
        const bool bySkin = skin && node.skin == 0;
        const int rigidJoint = skin && !bySkin ? jointOf[size_t(n)] : -1;
        // A skinned mesh's vertices stay in bind space (its joints place it); a rigid one is placed by its node.
        const glm::mat4 place = bySkin ? glm::mat4(1.0f) : world[size_t(n)];
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(place)));
        const bool mirrored = glm::determinant(glm::mat3(place)) < 0.0f;
        for (const ModelPrimitive& p : model.meshes[size_t(node.mesh)].primitives) {
            const ModelMaterial* mat = p.material >= 0 ? &model.materials[size_t(p.material)] : nullptr;
            const glm::vec4 colour = mat ? mat->baseColor : glm::vec4(1.0f);
            const bool glass = colour.a < 0.99f;
            MeshData& target = glass ? out.glass : out.opaque;
            Vertex v;
            v.color = {ToDisplay(colour.r), ToDisplay(colour.g), ToDisplay(colour.b),
                       static_cast<std::uint8_t>(std::lround(std::clamp(colour.a, 0.0f, 1.0f) * 255.0f))};
            const bool glows = mat && std::max({mat->emissive.r, mat->emissive.g, mat->emissive.b}) > 0.01f;
            const bool tinted = mat && mat->name.rfind("tint", 0) == 0;
            v.material = {glows ? 255 : 0, tinted ? 255 : 0, 0, 0};
            const auto base = static_cast<std::uint32_t>(target.vertices.size());
            for (const ModelVertex& mv : p.vertices) {
                v.position = glm::vec3(place * glm::vec4(mv.position, 1.0f));
                const glm::vec3 normal = normalMatrix * mv.normal;
                v.normal = glm::length(normal) > 1e-12f ? glm::normalize(normal) : glm::vec3(0, 1, 0);
                if (bySkin) {
                    v.joints = mv.joints;
                    v.weights = Weights(mv.weights);
                } else if (rigidJoint >= 0) {
                    v.joints = {std::uint8_t(rigidJoint), 0, 0, 0};
                    v.weights = {255, 0, 0, 0};
                } else if (skin) {
                    // Not under any joint: the skin's first joint, whose bind pose matches the rest pose.
                    v.joints = {0, 0, 0, 0};
                    v.weights = {255, 0, 0, 0};
                }
                target.vertices.push_back(v);
            }
            for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
                target.indices.push_back(base + p.indices[t]);
                target.indices.push_back(base + p.indices[mirrored ? t + 2 : t + 1]);
                target.indices.push_back(base + p.indices[mirrored ? t + 1 : t + 2]);
            }
        }
    }
    out.opaque.ComputeBounds();
    out.glass.ComputeBounds();
    if (out.opaque.vertices.empty()) {
        out.boundsMin = out.glass.boundsMin;
        out.boundsMax = out.glass.boundsMax;
    } else if (out.glass.vertices.empty()) {
        out.boundsMin = out.opaque.boundsMin;
        out.boundsMax = out.opaque.boundsMax;
    } else {
        out.boundsMin = glm::min(out.opaque.boundsMin, out.glass.boundsMin);
        out.boundsMax = glm::max(out.opaque.boundsMax, out.glass.boundsMax);
    }
    return out;
}

}  // namespace orbit::gl
