// Reads glTF 2.0 binary models through tinygltf, checking every index and range before use.
#include "platform/ModelData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include <fmt/format.h>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/matrix_decompose.hpp>
#include <tiny_gltf.h>

namespace orbit {

namespace {

// glTF is right-handed; the game is left-handed with the same up and forward, so X is mirrored.
const glm::mat4 kMirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
// For positions, directions and translations. Scales are not passed through this, because
// mirroring before and after a scale cancels out.
glm::vec3 Mirror(glm::vec3 v) { return {-v.x, v.y, v.z}; }
// Gives the same rotation as kMirror * R * kMirror. A turn about X is kept, while turns about Y
// and Z change direction: 90 degrees about Y becomes -90.
glm::quat Mirror(glm::quat q) { return {q.w, q.x, -q.y, -q.z}; }

// A model is self-contained: external buffers or images would let a file name read any path on the machine.
bool NoFileExists(const std::string&, void*) { return false; }
std::string KeepPath(const std::string& path, void*) { return path; }
// The newline separates several refusals in one error text; LoadModelBytes strips the last one.
bool RefuseRead(std::vector<unsigned char>*, std::string* err, const std::string& path, void*) {
  if (err) *err += fmt::format("refers to an outside file \"{}\" (only self-contained .glb files are read)\n", path);
  return false;
}
bool RefuseWrite(std::string*, const std::string&, const std::vector<unsigned char>&, void*) { return false; }
// Textures are not drawn: images are skipped without decoding.
bool SkipImage(tinygltf::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int, void*) {
  // Returning true lets a model with textures load; returning false would make the whole load
  // fail.
  return true;
}

// Turns the parsed glTF into ModelData, one kind of content per method. Each returns false at the
// first problem with the reason in error. It holds only a reference to the parsed model, which
// must outlive it.
struct Reader {
  const tinygltf::Model& m;
  std::string error;

  // Keeps the first message, and returns false so a check can report and leave in one statement.
  bool Fail(std::string message) {
    if (error.empty()) error = std::move(message);
    return false;
  }

  // The result is the number of floats per element. Types not listed, such as 2x2 and 3x3
  // matrices, give 0, which Read refuses.
  static int Components(int type) {
    switch (type) {
      case TINYGLTF_TYPE_SCALAR: return 1;
      case TINYGLTF_TYPE_VEC2: return 2;
      case TINYGLTF_TYPE_VEC3: return 3;
      case TINYGLTF_TYPE_VEC4: return 4;
      case TINYGLTF_TYPE_MAT4: return 16;
      default: return 0;
    }
  }
  static int ComponentSize(int type) {
    switch (type) {
      case TINYGLTF_COMPONENT_TYPE_BYTE:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return 1;
      case TINYGLTF_COMPONENT_TYPE_SHORT:
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: return 2;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT:
      case TINYGLTF_COMPONENT_TYPE_FLOAT: return 4;
      default: return 0;
    }
  }

  // Every component of an accessor as float (normalized integers scaled to 0..1 or -1..1), after checking that the
  // accessor, its view and its buffer exist and that every element lies inside them.
  bool Read(int index, std::string_view what, int wantComponents, std::vector<float>& out, bool integer = false) {
    // Callers reuse their vectors from one accessor to the next, so old values must go even when a
    // check below fails.
    out.clear();
    if (index < 0 || size_t(index) >= m.accessors.size())
      return Fail(fmt::format("{} names accessor {}, but there are {}", what, index, m.accessors.size()));
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    const int components = Components(a.type);
    const int size = ComponentSize(a.componentType);
    if (components == 0 || size == 0) return Fail(fmt::format("accessor {} ({}) has an unknown type", index, what));
    if (components != wantComponents)
      return Fail(fmt::format("accessor {} ({}) has {} components, expected {}", index, what, components, wantComponents));
    if (integer && a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
      return Fail(fmt::format("accessor {} ({}) holds floats, expected integers", index, what));
    if (a.sparse.isSparse) return Fail(fmt::format("accessor {} ({}) is sparse, which is not supported", index, what));
    // An empty accessor succeeds with out empty, before its buffer view is looked at. Callers that
    // need data must check the size themselves.
    if (a.count == 0) return true;
    if (a.bufferView < 0 || size_t(a.bufferView) >= m.bufferViews.size())
      return Fail(fmt::format("accessor {} ({}) names buffer view {}, but there are {}", index, what, a.bufferView,
                              m.bufferViews.size()));
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    if (v.buffer < 0 || size_t(v.buffer) >= m.buffers.size())
      return Fail(fmt::format("buffer view {} names buffer {}, but there are {}", a.bufferView, v.buffer, m.buffers.size()));
    const std::vector<unsigned char>& data = m.buffers[size_t(v.buffer)].data;
    // Written as a subtraction because byteOffset + byteLength could wrap round and pass; the
    // first test keeps the subtraction from going below zero.
    if (v.byteOffset > data.size() || v.byteLength > data.size() - v.byteOffset)
      return Fail(fmt::format("buffer view {} runs past the end of buffer {} ({} bytes)", a.bufferView, v.buffer, data.size()));
    const size_t element = size_t(components) * size_t(size);
    // A stride of 0 means the elements are packed tightly. Otherwise the view interleaves several
    // attributes and the stride is the distance between element starts.
    const size_t stride = v.byteStride ? v.byteStride : element;
    if (stride < element) return Fail(fmt::format("buffer view {} has a stride smaller than its elements", a.bufferView));
    // The end of the last element, counted from the start of the view. Four vec3 floats at offset
    // 12 with stride 32 end at 12 + 96 + 12 = 120. The last element needs only its own size, not a
    // full stride. Huge values could wrap this sum, so the test below also bounds the offset and
    // the count on their own.
    const size_t last = a.byteOffset + stride * (a.count - 1) + element;
    if (a.byteOffset > v.byteLength || (a.count - 1) > (v.byteLength / stride) || last > v.byteLength)
      return Fail(fmt::format("accessor {} ({}) runs past the end of buffer view {}", index, what, a.bufferView));
    const unsigned char* base = data.data() + v.byteOffset + a.byteOffset;
    out.resize(a.count * size_t(components));
    for (size_t i = 0; i < a.count; ++i) {
      const unsigned char* e = base + i * stride;
      for (int c = 0; c < components; ++c) {
        // The address may not be aligned for its type, which is why wider components are copied
        // out with memcpy instead of read through a cast pointer.
        const unsigned char* p = e + size_t(c) * size_t(size);
        float value = 0;
        switch (a.componentType) {
          case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&value, p, 4); break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: value = float(*p) / (a.normalized ? 255.0f : 1.0f); break;
          case TINYGLTF_COMPONENT_TYPE_BYTE:
            // A signed byte reaches -128, and -128 / 127 is just below -1, so the result is
            // clamped. Shorts have the same case at -32768.
            value = a.normalized ? std::max(float(std::int8_t(*p)) / 127.0f, -1.0f) : float(std::int8_t(*p));
            break;
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
            std::uint16_t s;
            std::memcpy(&s, p, 2);
            value = float(s) / (a.normalized ? 65535.0f : 1.0f);
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_SHORT: {
            std::int16_t s;
            std::memcpy(&s, p, 2);
            value = a.normalized ? std::max(float(s) / 32767.0f, -1.0f) : float(s);
            break;
          }
          case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
            std::uint32_t s;
            std::memcpy(&s, p, 4);
            value = float(s);
            break;
          }
        }
        // Infinities and NaNs are refused here so that they do not reach vertices, matrices or key
        // times.
        if (!std::isfinite(value)) return Fail(fmt::format("accessor {} ({}) holds a value that is not a number", index, what));
        out[i * size_t(components) + size_t(c)] = value;
      }
    }
    return true;
  }

  // Indices need every bit of a 32-bit integer, which a float cannot hold.
  bool ReadIndices(int index, std::vector<std::uint32_t>& out) {
    out.clear();
    std::vector<float> probe;
    if (index < 0 || size_t(index) >= m.accessors.size())
      return Fail(fmt::format("primitive indices name accessor {}, but there are {}", index, m.accessors.size()));
    const tinygltf::Accessor& a = m.accessors[size_t(index)];
    // Indices of 8 or 16 bits are at most 65535, which a float holds exactly, so the values from
    // Read can be used as they are.
    if (a.componentType != TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT) {
      if (!Read(index, "indices", 1, probe, true)) return false;
      out.assign(probe.begin(), probe.end());
      return true;
    }
    // Checked as floats first (ranges, views), then read exactly.
    if (!Read(index, "indices", 1, probe, true)) return false;
    const tinygltf::BufferView& v = m.bufferViews[size_t(a.bufferView)];
    const unsigned char* base = m.buffers[size_t(v.buffer)].data.data() + v.byteOffset + a.byteOffset;
    const size_t stride = v.byteStride ? v.byteStride : 4;
    out.resize(a.count);
    // A float has 24 bits of precision, so index 16777217 would come back from Read as 16777216
    // and pick the wrong vertex.
    for (size_t i = 0; i < a.count; ++i) std::memcpy(&out[i], base + i * stride, 4);
    return true;
  }

  // Materials keep the file's order, one for one, so a primitive's material index is valid in
  // d.materials too.
  bool Materials(ModelData& d) {
    for (const tinygltf::Material& mat : m.materials) {
      ModelMaterial out;
      out.name = mat.name;
      const auto& c = mat.pbrMetallicRoughness.baseColorFactor;
      // A factor with another number of entries is ignored and the ModelMaterial default stays.
      if (c.size() == 4) out.baseColor = glm::vec4(float(c[0]), float(c[1]), float(c[2]), float(c[3]));
      if (mat.emissiveFactor.size() == 3)
        out.emissive = glm::vec3(float(mat.emissiveFactor[0]), float(mat.emissiveFactor[1]), float(mat.emissiveFactor[2]));
      // Blender writes strong emission as a strength extension on top of the factor.
      auto strength = mat.extensions.find("KHR_materials_emissive_strength");
      if (strength != mat.extensions.end() && strength->second.Has("emissiveStrength"))
        out.emissive *= float(strength->second.Get("emissiveStrength").GetNumberAsDouble());
      d.materials.push_back(std::move(out));
    }
    return true;
  }

  // Adds one ModelMesh per glTF mesh in file order, which lets nodes keep their mesh numbers. For
  // each primitive it reads and mirrors the vertices, then settles the indices, and only then
  // works out any missing normals.
  bool Meshes(ModelData& d) {
    std::vector<float> pos, nrm, jnt, wgt;
    for (size_t mi = 0; mi < m.meshes.size(); ++mi) {
      const tinygltf::Mesh& mesh = m.meshes[mi];
      ModelMesh out;
      out.name = mesh.name;
      for (size_t pi = 0; pi < mesh.primitives.size(); ++pi) {
        const tinygltf::Primitive& p = mesh.primitives[pi];
        const std::string where = fmt::format("mesh \"{}\" primitive {}", mesh.name, pi);
        // A mode of -1 counts as triangles, which glTF assumes when no mode is given.
        if (p.mode != -1 && p.mode != TINYGLTF_MODE_TRIANGLES)
          return Fail(fmt::format("{} is not made of triangles (mode {})", where, p.mode));
        auto attr = [&](const char* name) {
          auto it = p.attributes.find(name);
          // -2 means the attribute is absent. An index of -1 written in the file is different: it
          // goes on to Read and is refused there.
          return it == p.attributes.end() ? -2 : it->second;
        };
        const int posIndex = attr("POSITION");
        if (posIndex == -2) return Fail(fmt::format("{} has no POSITION", where));
        if (!Read(posIndex, "POSITION", 3, pos)) return false;
        const size_t count = pos.size() / 3;
        ModelPrimitive prim;
        prim.vertices.resize(count);
        for (size_t i = 0; i < count; ++i) prim.vertices[i].position = Mirror(glm::make_vec3(&pos[i * 3]));
        if (int n = attr("NORMAL"); n != -2) {
          if (!Read(n, "NORMAL", 3, nrm)) return false;
          // The loop below runs over the positions, so a shorter list of normals would be read
          // past its end.
          if (nrm.size() != pos.size()) return Fail(fmt::format("{} has {} normals for {} positions", where, nrm.size() / 3, count));
          for (size_t i = 0; i < count; ++i) prim.vertices[i].normal = Mirror(glm::make_vec3(&nrm[i * 3]));
        }
        const int j = attr("JOINTS_0"), w = attr("WEIGHTS_0");
        // Joints and weights mean nothing without each other, so having exactly one of them is an
        // error; having neither makes an unskinned primitive.
        if ((j == -2) != (w == -2)) return Fail(fmt::format("{} has joints without weights or weights without joints", where));
        if (j != -2) {
          if (!Read(j, "JOINTS_0", 4, jnt, true) || !Read(w, "WEIGHTS_0", 4, wgt)) return false;
          if (jnt.size() != pos.size() / 3 * 4 || wgt.size() != jnt.size())
            return Fail(fmt::format("{} has joints or weights for a different number of vertices", where));
          for (size_t i = 0; i < count; ++i) {
            glm::vec4 weights = glm::make_vec4(&wgt[i * 4]);
            for (int c = 0; c < 4; ++c) {
              const float joint = jnt[i * 4 + size_t(c)];
              // Joints are stored in one byte, so 256 would wrap round to joint 0.
              if (joint > 255) return Fail(fmt::format("{} uses joint {}; at most 256 joints are supported", where, joint));
              prim.vertices[i].joints[c] = std::uint8_t(joint);
            }
            const float sum = weights.x + weights.y + weights.z + weights.w;
            // Weights are scaled to add up to 1: (2, 1, 1, 0) becomes (0.5, 0.25, 0.25, 0). If the
            // sum is almost zero, dividing would blow up, so the vertex follows its first joint
            // alone.
            prim.vertices[i].weights = sum > 1e-6f ? weights / sum : glm::vec4(1, 0, 0, 0);
          }
        }
        if (p.indices >= 0) {
          if (!ReadIndices(p.indices, prim.indices)) return false;
        } else {
          // Without an index list each three vertices in a row form a triangle. Writing out 0, 1,
          // 2 and so on lets the code below treat both kinds alike.
          prim.indices.resize(count);
          for (size_t i = 0; i < count; ++i) prim.indices[i] = std::uint32_t(i);
        }
        // The corner swap and FaceNormals both step through whole triangles and use the indices as
        // subscripts, so the count and the range are checked before either runs.
        if (prim.indices.size() % 3) return Fail(fmt::format("{} has {} indices, not whole triangles", where, prim.indices.size()));
        for (std::uint32_t i : prim.indices)
          if (i >= count) return Fail(fmt::format("{} has index {} past its {} vertices", where, i, count));
        // Mirroring turns the winding round; swapping two corners turns it back.
        for (size_t t = 0; t < prim.indices.size(); t += 3) std::swap(prim.indices[t + 1], prim.indices[t + 2]);
        // Must come after the corner swap, because the winding decides which way a computed normal
        // points.
        if (attr("NORMAL") == -2) FaceNormals(prim);
        if (p.material >= int(m.materials.size()) || p.material < -1)
          return Fail(fmt::format("{} names material {}, but there are {}", where, p.material, m.materials.size()));
        // -1 stays as it is and means the primitive names no material.
        prim.material = p.material;
        out.primitives.push_back(std::move(prim));
      }
      d.meshes.push_back(std::move(out));
    }
    return true;
  }

  // Gives each vertex the combined normal of the triangles that share it. The cross products are
  // added at full length, which is twice the triangle's area, so large faces count for more than
  // small ones.
  static void FaceNormals(ModelPrimitive& p) {
    std::vector<glm::vec3> sum(p.vertices.size(), glm::vec3(0));
    for (size_t t = 0; t < p.indices.size(); t += 3) {
      const glm::vec3 a = p.vertices[p.indices[t]].position, b = p.vertices[p.indices[t + 1]].position,
                      c = p.vertices[p.indices[t + 2]].position;
      const glm::vec3 n = glm::cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) sum[p.indices[t + size_t(k)]] += n;
    }
    for (size_t i = 0; i < sum.size(); ++i) {
      const float len = glm::length(sum[i]);
      // A vertex that no triangle uses, or whose triangles have no area or cancel out, has no
      // direction to normalize and gets straight up instead.
      p.vertices[i].normal = len > 1e-12f ? sum[i] / len : glm::vec3(0, 1, 0);
    }
  }

  // Copies the nodes with their mirrored local transforms, links parents to children, then fills
  // d.order with the nodes reachable from the scene's roots. WorldMatrices and TurnNode rely on
  // that order.
  bool Nodes(ModelData& d) {
    const int count = int(m.nodes.size());
    // All nodes are made up front because a child may have a higher number than its parent, and
    // its parent field is set before its own turn comes.
    d.nodes.resize(m.nodes.size());
    for (int i = 0; i < count; ++i) {
      const tinygltf::Node& n = m.nodes[size_t(i)];
      ModelNode& out = d.nodes[size_t(i)];
      out.name = n.name;
      if (n.mesh < -1 || n.mesh >= int(m.meshes.size()))
        return Fail(fmt::format("node \"{}\" names mesh {}, but there are {}", n.name, n.mesh, m.meshes.size()));
      if (n.skin < -1 || n.skin >= int(m.skins.size()))
        return Fail(fmt::format("node \"{}\" names skin {}, but there are {}", n.name, n.skin, m.skins.size()));
      out.mesh = n.mesh;
      out.skin = n.skin;
      if (n.matrix.size() == 16) {
        // The mirror is its own inverse, so applying it on both sides restates the matrix in the
        // game's axes: a translation of (3, 1, 2) becomes (-3, 1, 2). The result is split up
        // because poses and clips work on translation, rotation and scale separately.
        glm::mat4 local = kMirror * glm::mat4(glm::make_mat4(n.matrix.data())) * kMirror;
        glm::vec3 skew;
        glm::vec4 perspective;
        if (!glm::decompose(local, out.scale, out.rotation, out.translation, skew, perspective))
          return Fail(fmt::format("node \"{}\" has a matrix that is not a transform", n.name));
      } else {
        if (n.translation.size() == 3)
          out.translation = Mirror(glm::vec3(float(n.translation[0]), float(n.translation[1]), float(n.translation[2])));
        // glTF stores a quaternion as x, y, z, w while this constructor takes w first. It is
        // normalized because the file's values may be slightly off unit length.
        if (n.rotation.size() == 4)
          out.rotation = Mirror(glm::normalize(
              glm::quat(float(n.rotation[3]), float(n.rotation[0]), float(n.rotation[1]), float(n.rotation[2]))));
        if (n.scale.size() == 3) out.scale = glm::vec3(float(n.scale[0]), float(n.scale[1]), float(n.scale[2]));
      }
      for (int c : n.children) {
        if (c < 0 || c >= count) return Fail(fmt::format("node \"{}\" has child {}, but there are {} nodes", n.name, c, count));
        // A parent already set means another node, or this one, has listed the child before.
        if (c == i || d.nodes[size_t(c)].parent != -1)
          return Fail(fmt::format("node {} has more than one parent, or is its own child", c));
        d.nodes[size_t(c)].parent = i;
        out.children.push_back(c);
      }
    }
    std::vector<int> roots;
    if (!m.scenes.empty()) {
      // A missing or out-of-range default scene falls back to the first one. Only that scene's
      // nodes get into the order.
      const int scene = m.defaultScene >= 0 && m.defaultScene < int(m.scenes.size()) ? m.defaultScene : 0;
      for (int r : m.scenes[size_t(scene)].nodes) {
        if (r < 0 || r >= count) return Fail(fmt::format("the scene names node {}, but there are {}", r, count));
        if (d.nodes[size_t(r)].parent != -1) return Fail(fmt::format("the scene names node {}, which has a parent", r));
        roots.push_back(r);
      }
    } else {
      // Without scenes, each node that has no parent is a root.
      for (int i = 0; i < count; ++i)
        if (d.nodes[size_t(i)].parent == -1) roots.push_back(i);
    }
    // Every node has at most one parent, so a walk down from the roots meets each node at most once; a cycle is
    // unreachable from any root and simply not drawn.
    std::vector<char> seen(size_t(count), 0);
    for (int r : roots) {
      // Roots have no parent, so a root can only have been seen already if the scene lists it
      // twice.
      if (seen[size_t(r)]) return Fail(fmt::format("the scene names node {} twice", r));
      const size_t start = d.order.size();
      d.order.push_back(r);
      seen[size_t(r)] = 1;
      // The list grows while it is walked, so its size is read anew each time round. Root 0 with
      // children 1 and 2, where 1 has child 3, gives 0, 1, 2, 3: a parent stands before its
      // children.
      for (size_t k = start; k < d.order.size(); ++k)
        for (int c : d.nodes[size_t(d.order[k])].children) {
          seen[size_t(c)] = 1;
          d.order.push_back(c);
        }
    }
    return true;
  }

  // Runs after Meshes and Nodes, because the check at its end follows each node in d to its mesh
  // and its skin.
  bool Skins(ModelData& d) {
    std::vector<float> ibm;
    for (const tinygltf::Skin& s : m.skins) {
      ModelSkin out;
      out.name = s.name;
      if (s.joints.empty() || s.joints.size() > 256)
        return Fail(fmt::format("skin \"{}\" has {} joints (1 to 256 supported)", s.name, s.joints.size()));
      for (int j : s.joints) {
        if (j < 0 || j >= int(m.nodes.size()))
          return Fail(fmt::format("skin \"{}\" names joint node {}, but there are {}", s.name, j, m.nodes.size()));
        out.joints.push_back(j);
      }
      // Identity matrices stand in when the file gives none, which glTF defines as the default.
      out.inverseBind.assign(s.joints.size(), glm::mat4(1.0f));
      if (s.inverseBindMatrices >= 0) {
        if (!Read(s.inverseBindMatrices, "inverseBindMatrices", 16, ibm)) return false;
        // More matrices than joints are accepted and the extra ones ignored; fewer would leave
        // joints without one.
        if (ibm.size() / 16 < s.joints.size())
          return Fail(fmt::format("skin \"{}\" has {} inverse bind matrices for {} joints", s.name, ibm.size() / 16, s.joints.size()));
        // Mirrored on both sides like the node matrices, so that the two still cancel out in the
        // rest pose.
        for (size_t k = 0; k < s.joints.size(); ++k) out.inverseBind[k] = kMirror * glm::make_mat4(&ibm[k * 16]) * kMirror;
      }
      d.skins.push_back(std::move(out));
    }
    // A skinned mesh may only use joints its skin has.
    for (const ModelNode& n : d.nodes) {
      if (n.mesh < 0 || n.skin < 0) continue;
      const size_t joints = d.skins[size_t(n.skin)].joints.size();
      for (const ModelPrimitive& p : d.meshes[size_t(n.mesh)].primitives)
        for (const ModelVertex& v : p.vertices)
          for (int c = 0; c < 4; ++c)
            if (v.weights[c] > 0 && v.joints[c] >= joints)
              return Fail(fmt::format("mesh \"{}\" uses joint {} of skin \"{}\", which has {}", d.meshes[size_t(n.mesh)].name,
                                      int(v.joints[c]), d.skins[size_t(n.skin)].name, joints));
    }
    return true;
  }

  // Flattens each channel and its sampler into one ModelChannel with times and values side by
  // side. Values are mirrored here, as the nodes were, so sampled and rest transforms can be mixed
  // in one pose.
  bool Clips(ModelData& d) {
    std::vector<float> in, outv;
    for (const tinygltf::Animation& a : m.animations) {
      ModelClip clip;
      clip.name = a.name;
      for (const tinygltf::AnimationChannel& c : a.channels) {
        ModelChannel ch;
        if (c.target_path == "translation") ch.path = ModelChannelPath::translation;
        else if (c.target_path == "rotation") ch.path = ModelChannelPath::rotation;
        else if (c.target_path == "scale") ch.path = ModelChannelPath::scale;
        else continue;  // morph weights are not drawn
        if (c.target_node < 0 || c.target_node >= int(m.nodes.size()))
          return Fail(fmt::format("clip \"{}\" animates node {}, but there are {}", a.name, c.target_node, m.nodes.size()));
        if (c.sampler < 0 || c.sampler >= int(a.samplers.size()))
          return Fail(fmt::format("clip \"{}\" names sampler {}, but there are {}", a.name, c.sampler, a.samplers.size()));
        const tinygltf::AnimationSampler& s = a.samplers[size_t(c.sampler)];
        ch.node = c.target_node;
        ch.step = s.interpolation == "STEP";
        const bool cubic = s.interpolation == "CUBICSPLINE";
        const int width = ch.path == ModelChannelPath::rotation ? 4 : 3;
        if (!Read(s.input, "animation input", 1, in) || !Read(s.output, "animation output", width, outv)) return false;
        const size_t keys = in.size();
        if (keys == 0) return Fail(fmt::format("clip \"{}\" has a channel without keys", a.name));
        // A cubic spline stores three values per key, so two rotation keys need 2 * 4 * 3 = 24
        // floats; linear and step channels need 8.
        if (outv.size() != keys * size_t(width) * (cubic ? 3 : 1))
          return Fail(fmt::format("clip \"{}\" has {} keys but {} values", a.name, keys, outv.size() / size_t(width)));
        for (size_t k = 0; k < keys; ++k) {
          // Sample finds its keys by binary search, which needs sorted times. Equal times are
          // allowed.
          if (k && in[k] < in[k - 1]) return Fail(fmt::format("clip \"{}\" has key times out of order", a.name));
          // A cubic spline's key holds in-tangent, value, out-tangent: the value alone plays it as linear.
          const float* v = &outv[(cubic ? k * 3 + 1 : k) * size_t(width)];
          glm::vec4 value(v[0], v[1], v[2], width == 4 ? v[3] : 0.0f);
          if (ch.path == ModelChannelPath::translation) value.x = -value.x;
          // The same sign changes as Mirror makes on a quaternion, here in x, y, z, w order.
          if (ch.path == ModelChannelPath::rotation) value = glm::vec4(value.x, -value.y, -value.z, value.w);
          ch.times.push_back(in[k]);
          ch.values.push_back(value);
          // The clip lasts until the latest key of its channels, and channels that end sooner hold
          // their last value.
          clip.duration = std::max(clip.duration, in[k]);
        }
        clip.channels.push_back(std::move(ch));
      }
      d.clips.push_back(std::move(clip));
    }
    return true;
  }
};

// Channel values keep w last, but the glm constructor takes it first.
glm::quat ToQuat(glm::vec4 v) { return glm::quat(v.w, v.x, v.y, v.z); }

}  // namespace

// Checks the header, lets tinygltf parse the bytes, then has Reader check and convert the result.
// On failure it returns nothing and, if error is given, a message starting with the model's name.
std::optional<ModelData> LoadModelBytes(std::span<const std::uint8_t> bytes, const std::string& name, std::string* error) {
  auto fail = [&](const std::string& what) -> std::optional<ModelData> {
    if (error) *error = fmt::format("model \"{}\": {}", name, what);
    return std::nullopt;
  };
  // The header is 12 bytes: the magic, the version and the total length. The size is tested first
  // so that the copies below stay inside the data.
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "glTF", 4) != 0) return fail("not a glTF binary file (bad magic)");
  std::uint32_t version = 0, length = 0;
  std::memcpy(&version, bytes.data() + 4, 4);
  std::memcpy(&length, bytes.data() + 8, 4);
  if (version != 2) return fail(fmt::format("glTF binary version {}, expected 2", version));
  if (length > bytes.size()) return fail(fmt::format("truncated: the header says {} bytes, the file has {}", length, bytes.size()));
  if (bytes.size() > kMaxModelFile) return fail("too large");

  tinygltf::TinyGLTF gltf;
  // Set before parsing, since the parser calls these whenever the model refers to something
  // outside itself.
  gltf.SetFsCallbacks({&NoFileExists, &KeepPath, &RefuseRead, &RefuseWrite, nullptr});
  gltf.SetImageLoader(&SkipImage, nullptr);
  tinygltf::Model model;
  std::string err, warn;
  if (!gltf.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), unsigned(bytes.size()), "", tinygltf::REQUIRE_VERSION)) {
    while (!err.empty() && (err.back() == '\n' || err.back() == ' ')) err.pop_back();
    return fail(err.empty() ? "unreadable" : err);
  }
  for (const tinygltf::Buffer& b : model.buffers)
    if (b.data.empty()) return fail("a buffer has no data (missing binary chunk?)");

  ModelData d;
  d.source = name;
  Reader r{model, {}};
  // The steps stop at the first failure, whose message is in r.error. Skins needs the meshes and
  // nodes already in d, so it cannot move ahead of them.
  if (!r.Materials(d) || !r.Meshes(d) || !r.Nodes(d) || !r.Skins(d) || !r.Clips(d)) return fail(r.error);
  return d;
}

std::optional<ModelData> LoadModelFile(const std::string& path, std::string* error) {
  // Opening at the end makes tellg give the file's size, which is checked before memory is set
  // aside for it.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) {
    if (error) *error = fmt::format("model \"{}\": cannot open the file", path);
    return std::nullopt;
  }
  const std::streamoff size = in.tellg();
  if (size < 0 || std::uint64_t(size) > kMaxModelFile) {
    if (error) *error = fmt::format("model \"{}\": too large or unreadable", path);
    return std::nullopt;
  }
  std::vector<std::uint8_t> bytes(static_cast<size_t>(size));
  in.seekg(0);
  // An empty file skips the read and is then refused by LoadModelBytes for its missing header.
  if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size)) {
    if (error) *error = fmt::format("model \"{}\": read failed", path);
    return std::nullopt;
  }
  return LoadModelBytes(bytes, path, error);
}

// The first clip wins when names repeat. The -1 for an unknown name can go straight to Sample,
// which then leaves the pose alone.
int ModelData::FindClip(std::string_view name) const {
  for (size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return int(i);
  return -1;
}

// Also takes the first match, and TurnNode ignores the -1.
int ModelData::FindNode(std::string_view name) const {
  for (size_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].name == name) return int(i);
  return -1;
}

// The nodes' own transforms, one entry per node. Fill a pose with this before Sample, which writes
// only what its clip animates.
std::vector<ModelLocal> ModelData::RestPose() const {
  std::vector<ModelLocal> pose(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) pose[i] = {nodes[i].translation, nodes[i].rotation, nodes[i].scale};
  return pose;
}

// Overwrites the animated parts of the pose and leaves all others as the caller set them. An
// unknown clip changes nothing.
void ModelData::Sample(int clip, float time, bool loop, std::span<ModelLocal> pose) const {
  if (clip < 0 || size_t(clip) >= clips.size()) return;
  const ModelClip& c = clips[size_t(clip)];
  if (loop && c.duration > 0) {
    time = std::fmod(time, c.duration);
    // fmod keeps the sign of its input: in a clip of 2 seconds, -0.5 stays -0.5 and becomes 1.5
    // here.
    if (time < 0) time += c.duration;
  }
  for (const ModelChannel& ch : c.channels) {
    if (size_t(ch.node) >= pose.size()) continue;
    // Finds the first key later than time. With keys at 0, 1 and 2 and a time of 1.25 that is key
    // 2, so k0 = 1, k1 = 2 and t = 0.25.
    const auto after = std::upper_bound(ch.times.begin(), ch.times.end(), time);
    size_t k1 = size_t(after - ch.times.begin());
    size_t k0 = k1 == 0 ? 0 : k1 - 1;
    // Past the last key both ends are that key, and before the first key both are key 0. Either
    // way t stays 0 and the value is held.
    if (k1 >= ch.times.size()) k1 = k0;
    float t = 0;
    // A step channel keeps t at 0 and so holds the earlier key until the next one. The lower bound
    // keeps keys that almost coincide from giving a tiny divisor.
    if (k1 != k0 && !ch.step) t = (time - ch.times[k0]) / std::max(ch.times[k1] - ch.times[k0], 1e-6f);
    ModelLocal& l = pose[size_t(ch.node)];
    const glm::vec4 a = ch.values[k0], b = ch.values[k1];
    switch (ch.path) {
      case ModelChannelPath::translation: l.translation = glm::mix(glm::vec3(a), glm::vec3(b), t); break;
      case ModelChannelPath::scale: l.scale = glm::mix(glm::vec3(a), glm::vec3(b), t); break;
      // Blending can leave the quaternion slightly off unit length, which would add scaling to the
      // matrix built from it.
      case ModelChannelPath::rotation: l.rotation = glm::normalize(glm::slerp(ToQuat(a), ToQuat(b), t)); break;
    }
  }
}

void ModelData::WorldMatrices(std::span<const ModelLocal> pose, std::span<glm::mat4> world) const {
  // Nodes outside the order, such as those not in the chosen scene, keep this identity matrix.
  for (glm::mat4& m : world) m = glm::mat4(1.0f);
  for (int i : order) {
    if (size_t(i) >= pose.size() || size_t(i) >= world.size()) continue;
    const ModelLocal& l = pose[size_t(i)];
    // Scale applies first, then rotation, then translation.
    glm::mat4 local = glm::translate(glm::mat4(1.0f), l.translation) * glm::mat4_cast(l.rotation);
    local = glm::scale(local, l.scale);
    const int p = nodes[size_t(i)].parent;
    // The parent's matrix is already final, because the order puts parents first. A root's local
    // matrix is its world matrix.
    world[size_t(i)] = p >= 0 && size_t(p) < world.size() ? world[size_t(p)] * local : local;
  }
}

// Call after WorldMatrices, whose results it changes in place. Turns the node and everything under
// it, and marks them with 1 in below; the other nodes in the order get 0. If a span is shorter
// than the node list, nothing happens.
void ModelData::TurnNode(int node, const glm::quat& turn, std::span<glm::mat4> world,
                         std::span<std::uint8_t> below) const {
  if (node < 0 || size_t(node) >= nodes.size() || world.size() < nodes.size() || below.size() < nodes.size()) return;
  const glm::vec3 pivot(world[size_t(node)][3]);
  // Read from right to left: move the node's origin to zero, turn, move back. The node therefore
  // stays where it is while its branch swings round it, and the turn is about the model's axes,
  // not the node's own.
  const glm::mat4 about = glm::translate(glm::mat4(1.0f), pivot) * glm::mat4_cast(turn) * glm::translate(glm::mat4(1.0f), -pivot);
  // The order lists a parent before its children, so one pass finds the whole branch.
  for (int i : order) {
    const int p = nodes[size_t(i)].parent;
    // The parent's mark was written earlier in this same pass, so old contents of below do not
    // matter.
    const bool in = i == node || (p >= 0 && below[size_t(p)]);
    below[size_t(i)] = in ? 1 : 0;
    if (in) world[size_t(i)] = about * world[size_t(i)];
  }
}

}  // namespace orbit
