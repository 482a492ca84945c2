// Models read from glTF 2.0 binary files: meshes, materials, node trees, skins and animation clips, checked on load.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace orbit {

// Everything here is in the game's axes (+X right, +Y up, +Z forward, left-handed): the loader mirrors glTF's
// right-handed X so a model exported facing +Z faces the same way here, with its faces still wound outward.
struct ModelVertex {
  glm::vec3 position{0.0f};
  glm::vec3 normal{0.0f, 1.0f, 0.0f};
  glm::u8vec4 joints{0};      ///< Indices into the skin's joint list.
  glm::vec4 weights{0.0f};    ///< Sum 1 on a skinned mesh, all 0 on a rigid one.
};

struct ModelMaterial {
  std::string name;
  glm::vec4 baseColor{1.0f};  ///< Linear RGBA.
  glm::vec3 emissive{0.0f};   ///< Linear RGB; any channel above 0 marks a glowing part.
};

struct ModelPrimitive {
  std::vector<ModelVertex> vertices;
  std::vector<std::uint32_t> indices;  ///< Triangles, front faces counter-clockwise seen from outside.
  int material = -1;                   ///< -1: plain white.
};

struct ModelMesh {
  std::string name;
  std::vector<ModelPrimitive> primitives;
};

struct ModelNode {
  std::string name;
  int parent = -1;
  std::vector<int> children;
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
  int mesh = -1;
  int skin = -1;
};

struct ModelSkin {
  std::string name;
  std::vector<int> joints;                ///< Node indices.
  std::vector<glm::mat4> inverseBind;     ///< One per joint.
};

enum class ModelChannelPath { translation, rotation, scale };

struct ModelChannel {
  int node = -1;
  ModelChannelPath path = ModelChannelPath::translation;
  bool step = false;                      ///< Step interpolation; otherwise linear (slerp for rotations).
  std::vector<float> times;               ///< Ascending seconds.
  std::vector<glm::vec4> values;          ///< xyz, or a quaternion as (x, y, z, w).
};

struct ModelClip {
  std::string name;
  float duration = 0.0f;
  std::vector<ModelChannel> channels;
};

// A node's local transform while a clip plays.
struct ModelLocal {
  glm::vec3 translation{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

struct ModelData {
  std::string source;                    ///< The file it came from, for messages.
  std::vector<ModelMaterial> materials;
  std::vector<ModelMesh> meshes;
  std::vector<ModelNode> nodes;
  std::vector<int> order;                ///< Every node reachable from the scene, each after its parent.
  std::vector<ModelSkin> skins;
  std::vector<ModelClip> clips;

  int FindClip(std::string_view name) const;
  int FindNode(std::string_view name) const;  ///< -1 when no node has that name.
  // The rest pose: every node's own transform.
  std::vector<ModelLocal> RestPose() const;
  // Samples a clip at `time` (wrapped into its duration when `loop`) into `pose`; channels it lacks stay as they were.
  void Sample(int clip, float time, bool loop, std::span<ModelLocal> pose) const;
  // World matrices of the nodes of `order` from local transforms; nodes outside the scene keep identity.
  void WorldMatrices(std::span<const ModelLocal> pose, std::span<glm::mat4> world) const;
  // Turns `node` and everything below it by `turn` (in the model's axes) about the node's own origin, on top of
  // the world matrices of a pose: the game's head turn over whatever the clips do. `below` is scratch, one per node.
  void TurnNode(int node, const glm::quat& turn, std::span<glm::mat4> world, std::span<std::uint8_t> below) const;
};

// Loads a .glb file. On failure returns nothing and says in `error` which file and what is wrong with it.
std::optional<ModelData> LoadModelFile(const std::string& path, std::string* error);
// The same from bytes in memory; `name` stands for the file in messages.
std::optional<ModelData> LoadModelBytes(std::span<const std::uint8_t> bytes, const std::string& name, std::string* error);

// Models bigger than this are refused before reading: ours are a few hundred kilobytes.
inline constexpr std::size_t kMaxModelFile = 32u << 20;

}  // namespace orbit
