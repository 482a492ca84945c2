// Fuzzes the model loader and what the renderer makes of a model: the input is a .glb file.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/ModelData.h"
#include "platform/backends/gl/ModelMesh.h"

using namespace orbit;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto model = LoadModelBytes(std::span<const uint8_t>(data, size), "fuzz.glb", &error);
  if (!model) return 0;  // refused with a message: the expected outcome for a bad file
  const gl::BakedModel baked = gl::BakeModel(*model);
  (void)baked;
  // What a drawn character does each frame: sample every clip, then place the nodes.
  std::vector<ModelLocal> pose = model->RestPose();
  std::vector<glm::mat4> world(model->nodes.size());
  for (int c = 0; c < int(model->clips.size()); ++c) {
    model->Sample(c, 0.37f, true, pose);
    model->Sample(c, model->clips[size_t(c)].duration + 1.0f, false, pose);
  }
  model->WorldMatrices(pose, world);
  if (!model->nodes.empty()) {
    std::vector<uint8_t> below(model->nodes.size());
    model->TurnNode(0, glm::quat(0.9f, 0.0f, 0.43f, 0.0f), world, below);
  }
  return 0;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Log::SetQuiet(true);
  return 0;
}
