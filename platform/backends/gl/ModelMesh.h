// Turns a loaded model into drawable meshes: an opaque part and a glass part, rigid or skinned.
#pragma once

#include "platform/ModelData.h"
#include "platform/backends/gl/MeshData.h"

namespace orbit::gl {

struct BakedModel {
    MeshData opaque;            ///< May be empty.
    MeshData glass;             ///< Materials with alpha below 1; drawn in the transparent pass. May be empty.
    bool skinned = false;       ///< Vertices carry joints of the model's first skin and stay in its bind space.
    glm::vec3 boundsMin{0.0f};  ///< Of both parts in the rest pose.
    glm::vec3 boundsMax{0.0f};
};

// Materials named "tint..." take the instance colour; the rest keep their own. Emissive materials glow. With a skin,
// rigid meshes hung under one of its joints follow that joint.
BakedModel BakeModel(const ModelData& model);

}  // namespace orbit::gl
