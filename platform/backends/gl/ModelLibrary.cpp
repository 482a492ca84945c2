// Loads, bakes and registers models on first use, and poses skinned ones from blended clips.
#include "platform/backends/gl/ModelLibrary.h"

#include <algorithm>
#include <cmath>

#include "platform/Log.h"
#include "platform/backends/gl/ModelMesh.h"

namespace orbit::gl {

namespace {

// The name becomes part of a file path. Neither '/' nor '.' passes, so it can't point outside the
// model folder.
bool PlainName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
}

}  // namespace

// Failures are cached like successes, so a broken model is read and logged once per library. A
// cached name is not reloaded after SetDirectory changes the folder. The reference stays valid
// while the library lives, as entries are not removed.
ModelLibrary::Entry& ModelLibrary::Get(const std::string& name) {
    auto found = entries_.find(name);
    if (found != entries_.end()) return *found->second;
    auto entry = std::make_unique<Entry>();
    // The array's default of 0 would be a valid clip index, so missing clips need an explicit -1.
    entry->clips.fill(-1);
    std::string error;
    std::optional<ModelData> data;
    if (!PlainName(name)) error = "model \"" + name + "\": not a plain model name";
    else data = LoadModelFile(dir_ + "/" + name + ".glb", &error);
    if (data) {
        BakedModel baked = BakeModel(*data);
        if (baked.opaque.vertices.empty() && baked.glass.vertices.empty()) {
            error = "model \"" + data->source + "\": has no triangles to draw";
        } else {
            entry->ok = true;
            entry->boundsMin = baked.boundsMin;
            entry->boundsMax = baked.boundsMax;
            entry->skinned = baked.skinned;
            // Another library on the same renderer may have registered it already (a new scene adapter, a test).
            auto add = [&](const std::string& mesh, MeshData&& data) {
                const MeshId known = renderer_.FindMesh(mesh);
                return known != kNoMesh ? known : renderer_.RegisterMesh(mesh, std::move(data));
            };
            // An empty half is not registered and keeps kNoMesh.
            if (!baked.opaque.indices.empty()) entry->opaque = add("model:" + name, std::move(baked.opaque));
            if (!baked.glass.indices.empty()) entry->glass = add("model:" + name + ":glass", std::move(baked.glass));
            if (entry->skinned) {
                for (int c = 0; c < kCharacterClips; ++c) entry->clips[size_t(c)] = data->FindClip(kCharacterClipNames[c]);
                entry->joints = data->skins[0].joints.size();
                // Sizes the scratch buffers for good: Pose copies rest into sample and blend
                // without resizing them.
                entry->rest = data->RestPose();
                entry->blend = entry->rest;
                entry->sample = entry->rest;
                entry->world.resize(data->nodes.size());
                entry->below.resize(data->nodes.size());
                // Must come last, since the lines above still read from the model that is moved
                // away here.
                entry->data = std::make_unique<ModelData>(std::move(*data));
            }
        }
    }
    if (!entry->ok) Log::Warn("{}; drawn as a placeholder", error);
    return *entries_.emplace(name, std::move(entry)).first->second;
}

// Needs a skinned entry, because others hold no data. The scratch buffers belong to the entry, so
// two instances of one model must be posed one after the other, not at the same time.
void ModelLibrary::Pose(Entry& e, std::span<const float, kCharacterClips> weights,
                        std::span<const float, kCharacterClips> times, std::vector<glm::mat4>& out, int turnNode,
                        const glm::quat& turn) {
    const ModelData& d = *e.data;
    float total = 0;
    bool first = true;
    for (int c = 0; c < kCharacterClips; ++c) {
        const float w = weights[size_t(c)];
        if (w < 0.01f) continue;
        // Restores the rest pose first, so nodes the clip leaves alone don't keep the previous
        // clip's values.
        std::copy(e.rest.begin(), e.rest.end(), e.sample.begin());
        d.Sample(e.clips[size_t(c)], times[size_t(c)], true, e.sample);
        // Sums only the weights used. For 0.6, 0.395 and 0.005 the last is skipped, and dividing
        // by 0.995 below makes up for it.
        total += w;
        for (size_t i = 0; i < e.sample.size(); ++i) {
            const ModelLocal& s = e.sample[i];
            ModelLocal& b = e.blend[i];
            if (first) {
                // Overwrites, because blend still holds the result of the previous call.
                b = {s.translation * w, s.rotation * w, s.scale * w};
                continue;
            }
            b.translation += s.translation * w;
            b.scale += s.scale * w;
            // Quaternions blend by weighted sum on one hemisphere, normalised below.
            const float sign = glm::dot(b.rotation, s.rotation) < 0 ? -1.0f : 1.0f;
            // q and -q are the same rotation; without the sign, equal shares of both would cancel
            // to zero.
            b.rotation = b.rotation + s.rotation * (w * sign);
        }
        first = false;
    }
    // No clip had enough weight, so the rest pose stands in and a division by a zero total is
    // avoided.
    if (first) {
        std::copy(e.rest.begin(), e.rest.end(), e.blend.begin());
    } else {
        for (ModelLocal& b : e.blend) {
            b.translation /= total;
            b.scale /= total;
            b.rotation = glm::normalize(b.rotation);
        }
    }
    d.WorldMatrices(e.blend, e.world);
    // Works on finished world matrices, so it must follow WorldMatrices and precede the joint
    // matrices below.
    if (turnNode >= 0) d.TurnNode(turnNode, turn, e.world, e.below);
    const ModelSkin& skin = d.skins[0];
    // The inverse bind matrix applies first, taking a vertex into the joint's space, then the
    // world matrix places it. The order follows the skin's joint list.
    for (size_t j = 0; j < skin.joints.size(); ++j) out.push_back(e.world[size_t(skin.joints[j])] * skin.inverseBind[j]);
}

}  // namespace orbit::gl
