// The models a scene names, loaded once each from the models folder and registered with the renderer.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/ModelData.h"
#include "platform/backends/gl/Renderer.h"

namespace orbit::gl {

// The clips a character model carries, by name; a model lacking one stands in its rest pose for it.
enum class CharacterClip { idle, walk, carry, sleep, work, bored, count };
inline constexpr int kCharacterClips = int(CharacterClip::count);
inline constexpr const char* kCharacterClipNames[kCharacterClips] = {"idle", "walk", "carry", "sleep", "work", "bored"};

class ModelLibrary {
public:
    explicit ModelLibrary(Renderer& renderer) : renderer_(renderer) {}

    struct Entry {
        bool ok = false;               ///< False: the file is missing or broken; draw a placeholder.
        MeshId opaque = kNoMesh;
        MeshId glass = kNoMesh;
        glm::vec3 boundsMin{-0.5f, 0.0f, -0.5f};
        glm::vec3 boundsMax{0.5f, 1.0f, 0.5f};
        bool skinned = false;
        std::array<int, kCharacterClips> clips{};  ///< Clip index per character clip, -1 when missing.
        std::unique_ptr<ModelData> data;           ///< Kept for skinned models only.
        size_t joints = 0;
        // Scratch for posing, sized once.
        std::vector<ModelLocal> rest, blend, sample;
        std::vector<glm::mat4> world;
        std::vector<std::uint8_t> below;
    };

    // Where the .glb files live; names resolve to <dir>/<name>.glb.
    void SetDirectory(std::string dir) { dir_ = std::move(dir); }
    // Loads the model on first use. Its meshes are named "model:<name>" in the renderer, so libraries that share a
    // renderer (a new scene adapter on the same window) share them too. A missing or broken one is logged once, naming the file and the fault, and
    // its entry says so; a name that is not plain letters, digits, '_' or '-' is refused without touching a file.
    Entry& Get(const std::string& name);
    // Joint matrices of a blend of clips (weights summing to about 1; each clip at its own time, looping) appended
    // to `out`, one per joint of the model's skin. A `turnNode` of the model's nodes is then turned by `turn` with
    // everything it carries (the game's head turn); -1 turns nothing.
    static void Pose(Entry& entry, std::span<const float, kCharacterClips> weights,
                     std::span<const float, kCharacterClips> times, std::vector<glm::mat4>& out, int turnNode = -1,
                     const glm::quat& turn = glm::quat(1.0f, 0.0f, 0.0f, 0.0f));

private:
    Renderer& renderer_;
    std::string dir_;
    std::unordered_map<std::string, std::unique_ptr<Entry>> entries_;
};

}  // namespace orbit::gl
