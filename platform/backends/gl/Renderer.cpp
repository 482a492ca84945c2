// The 3D renderer: sky pass, instanced opaque and transparent meshes, blob shadows.
#include "platform/backends/gl/Renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

#include "shaders/Shaders.h"  // generated from shaders/*.vert, *.frag

namespace orbit::gl {

namespace {

// Per-instance attributes, re-pointed at each bucket's slice of the shared buffer
// (base-instance draws are not in GL 3.3 or GLES 3).
constexpr GLuint kInstanceLocation = 3;

}  // namespace

// Teardown deletes GL objects, so the context that made them must still be current when a renderer
// that was initialised is destroyed.
Renderer::~Renderer() { Shutdown(); }

// Starts from a clean slate through Shutdown, so it can be called again, but that also drops the
// meshes registered before: their ids mean nothing afterwards and callers must register again.
// Shaders are built before any buffer or vertex array is made. A failed build returns at once with
// ready_ still false, which makes Render and RegisterMesh do nothing, and the next Init or
// Shutdown frees the programs already built.
bool Renderer::Init(std::string* error) {
    Shutdown();
    const std::string skinnedVertex = std::string("#define SKINNED 1\n") + kMeshVertex;
    if (!meshPrograms_[0].Build("mesh", kMeshVertex, kMeshFragment, error)) return false;
    if (!meshPrograms_[1].Build("skinned mesh", skinnedVertex.c_str(), kMeshFragment, error)) return false;
    if (!skyProgram_.Build("sky", kSkyVertex, kSkyFragment, error)) return false;
    const std::string skyCacheFragment = std::string("#define SKY_CACHE 1\n") + kSkyFragment;
    if (!skyCacheProgram_.Build("sky cache", kSkyVertex, skyCacheFragment.c_str(), error)) return false;
    if (!skyShowProgram_.Build("cached sky", kSkyVertex, kSkyCachedFragment, error)) return false;
    skyShowTime_ = skyShowProgram_.Uniform("u_time");
    glUseProgram(skyShowProgram_.Id());
    // Sampler units are stored in the program object, so setting them once here is enough. The
    // cached sky reads units 1 and 2 because unit 0 belongs to the bone texture; Render binds the
    // two cache textures to these same units.
    glUniform1i(skyShowProgram_.Uniform("u_space"), 1);
    glUniform1i(skyShowProgram_.Uniform("u_stars"), 2);
    glUseProgram(0);
    if (!shadowProgram_.Build("shadow", kShadowVertex, kShadowFragment, error)) return false;
    if (!billboardProgram_.Build("billboard", kBillboardVertex, kBillboardFragment, error)) return false;
    const std::string flatFragment = std::string("#define FLAT_PASS 1\n") + kPostFragment;
    if (!postFlatProgram_.Build("post (flat areas)", kPostVertex, flatFragment.c_str(), error)) return false;
    if (!postProgram_.Build("post", kPostVertex, kPostFragment, error)) return false;
    // The pairing fixes index 0 as the flat pass and index 1 as the full filter. Smooth uses its
    // pass number as the index into postUniforms_, so the two must stay in this order.
    for (auto [program, u] : {std::pair{&postFlatProgram_, &postUniforms_[0]}, std::pair{&postProgram_, &postUniforms_[1]}}) {
        u->texel = program->Uniform("u_texel");
        u->last = program->Uniform("u_last");
        u->uvScale = program->Uniform("u_uvScale");
        glUseProgram(program->Id());
        glUniform1i(program->Uniform("u_scene"), 0);
    }
    glUseProgram(0);
    for (int i = 0; i < 2; ++i) {
        const ShaderProgram& mp = meshPrograms_[i];
        meshUniforms_[i] = {mp.Uniform("u_viewProj"), mp.Uniform("u_lightDir"), mp.Uniform("u_lightColor"), mp.Uniform("u_skyAmbient"),
                            mp.Uniform("u_groundAmbient"), mp.Uniform("u_cameraPos"), mp.Uniform("u_rim"), mp.Uniform("u_bones")};
    }
    // Both sky programs are fed by UseSkyProgram, so they share one uniform layout. The
    // initialiser is positional: the names must stand in the member order of SkyUniforms.
    for (auto [program, uniforms] : {std::pair{&skyProgram_, &skyUniforms_}, std::pair{&skyCacheProgram_, &skyCacheUniforms_}}) {
        const ShaderProgram& sp = *program;
        *uniforms = {sp.Uniform("u_invViewProj"), sp.Uniform("u_spaceTop"), sp.Uniform("u_spaceBottom"), sp.Uniform("u_nebula"),
                     sp.Uniform("u_time"), sp.Uniform("u_starDensity"), sp.Uniform("u_pixelAngle")};
    }
    shadowUniforms_ = {shadowProgram_.Uniform("u_viewProj"), shadowProgram_.Uniform("u_height")};
    billboardUniforms_ = {billboardProgram_.Uniform("u_viewProj"), billboardProgram_.Uniform("u_right"),
                          billboardProgram_.Uniform("u_up")};

    glGenVertexArrays(1, &meshVao_);
    glGenBuffers(1, &vertexBuffer_);
    glGenBuffers(1, &indexBuffer_);
    glGenBuffers(1, &instanceBuffer_);
    // The vertex array records the attribute layout and the index buffer once, so a later draw
    // needs just this binding. Each glVertexAttribPointer call captures the buffer bound to
    // GL_ARRAY_BUFFER at that moment, which is why vertexBuffer_ is bound before the per-vertex
    // attributes and instanceBuffer_ before the per-instance ones.
    glBindVertexArray(meshVao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    glEnableVertexAttribArray(9);
    // Joints are not normalised, so joint 7 reaches the shader as 7.0. Weights and material below
    // are normalised, so a stored 255 arrives as 1.0. Per-vertex attributes skip locations 3 to 8,
    // which the instance data occupies.
    glVertexAttribPointer(9, 4, GL_UNSIGNED_BYTE, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, joints)));
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, weights)));
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, material)));
    // Unlike the array buffer, the element buffer binding belongs to the vertex array.
    // UploadMeshes relies on this: it binds meshVao_ and fills GL_ELEMENT_ARRAY_BUFFER without
    // naming indexBuffer_ again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    // Locations 3 to 8 advance once per instance: four matrix columns, the colour, then the pair
    // that starts at emissive. Enabling and divisor are set once; BindInstanceRange afterwards
    // moves just the pointers.
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(kInstanceLocation + i);
        glVertexAttribDivisor(kInstanceLocation + i, 1);
    }
    BindInstanceRange(0);

    // These two stay without attributes. A core profile refuses to draw with no vertex array
    // bound, so the full-screen triangles of the sky and the post pass need an empty one.
    glGenVertexArrays(1, &skyVao_);
    glGenVertexArrays(1, &postVao_);

    // Bone matrices of every skinned instance of a frame, four RGBA float texels each.
    glGenTextures(1, &boneTexture_);
    glBindTexture(GL_TEXTURE_2D, boneTexture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // One row is allocated up front so that the texture is complete and can be sampled before any
    // bones arrive. UploadBones grows it when a frame needs more rows.
    boneRows_ = 1;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBoneTexels, boneRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);

    glGenVertexArrays(1, &shadowVao_);
    glGenBuffers(1, &shadowQuad_);
    glGenBuffers(1, &shadowBuffer_);
    glBindVertexArray(shadowVao_);
    const float corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, -1.0f, 1.0f, 1.0f, 1.0f};
    glBindBuffer(GL_ARRAY_BUFFER, shadowQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, shadowBuffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(GpuShadow), reinterpret_cast<void*>(offsetof(GpuShadow, centre)));
    // The quad corner advances per vertex and the shadow data per instance, so four corners are
    // expanded once for every entry in shadowBuffer_. The billboard layout below works the same
    // way.
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(GpuShadow), reinterpret_cast<void*>(offsetof(GpuShadow, alpha)));
    glVertexAttribDivisor(2, 1);

    // Billboards share the shadow's unit quad.
    glGenVertexArrays(1, &billboardVao_);
    glGenBuffers(1, &billboardBuffer_);
    glBindVertexArray(billboardVao_);
    glBindBuffer(GL_ARRAY_BUFFER, shadowQuad_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindBuffer(GL_ARRAY_BUFFER, billboardBuffer_);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), reinterpret_cast<void*>(offsetof(Billboard, position)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Billboard), reinterpret_cast<void*>(offsetof(Billboard, color)));
    glVertexAttribDivisor(2, 1);
    glBindVertexArray(0);

    meshes_.clear();
    const char* names[BuiltinMesh::count] = {"box", "cylinder", "sphere", "capsule", "plane", "cone"};
    // Coarse enough for a software rasteriser, which shades vertices on the calling thread; smooth normals hide the facets.
    MeshData builtins[BuiltinMesh::count] = {BuildBox(), BuildCylinder(16), BuildSphere(16, 10), BuildCapsule(16, 4), BuildPlane(), BuildCone(16)};
    // A mesh id is its position in meshes_, so the list must be empty before this loop, and both
    // arrays must follow the order of BuiltinMesh, for the constants there to find the right
    // shape. The zeros are placeholders for the index range, which UploadMeshes fills in.
    for (MeshId id = 0; id < BuiltinMesh::count; ++id) meshes_.push_back({names[id], std::move(builtins[id]), 0, 0});
    UploadMeshes();

    ready_ = CheckGlError("Renderer::Init", error);
    return ready_;
}

// Works on a renderer in any state: never initialised, failed halfway or fully running. Handles
// are set to zero after deletion, so a second call finds nothing to delete. The two failure flags
// are cleared as well, so that a new Init tries the offscreen scene target and the sky cache
// again.
void Renderer::Shutdown() {
    ReleaseSceneTarget();
    if (postVao_) glDeleteVertexArrays(1, &postVao_);
    postVao_ = 0;
    postProgram_.Destroy();
    postFlatProgram_.Destroy();
    if (fragmentQueries_[0]) glDeleteQueries(3, fragmentQueries_);
    fragmentQueries_[0] = fragmentQueries_[1] = fragmentQueries_[2] = 0;
    sceneTargetFailed_ = false;
    meshPrograms_[0].Destroy();
    meshPrograms_[1].Destroy();
    skyProgram_.Destroy();
    skyCacheProgram_.Destroy();
    skyShowProgram_.Destroy();
    ReleaseSkyCache();
    skyCacheFailed_ = false;
    shadowProgram_.Destroy();
    billboardProgram_.Destroy();
    GLuint buffers[] = {vertexBuffer_, indexBuffer_, instanceBuffer_, shadowQuad_, shadowBuffer_, billboardBuffer_};
    GLuint arrays[] = {meshVao_, skyVao_, shadowVao_, billboardVao_};
    // meshVao_ is tested besides ready_ because Init can report a GL error after the buffers were
    // made; ready_ is then false, yet they still have to be freed. If neither is set, no buffers
    // exist and these GL calls are skipped. Names that are still zero are ignored by the delete
    // calls.
    if (ready_ || meshVao_) {
        glDeleteBuffers(6, buffers);
        glDeleteVertexArrays(4, arrays);
        glDeleteTextures(1, &boneTexture_);
    }
    boneTexture_ = 0;
    boneRows_ = 0;
    vertexBuffer_ = indexBuffer_ = instanceBuffer_ = shadowQuad_ = shadowBuffer_ = billboardBuffer_ = 0;
    meshVao_ = skyVao_ = shadowVao_ = billboardVao_ = 0;
    instanceCapacity_ = shadowCapacity_ = billboardCapacity_ = 0;
    meshes_.clear();
    ready_ = false;
}

// A linear scan with an exact comparison. RegisterMesh refuses a name that is already found here,
// so a registered mesh can't hide an earlier one.
MeshId Renderer::FindMesh(std::string_view name) const {
    for (std::size_t i = 0; i < meshes_.size(); ++i)
        if (meshes_[i].name == name) return static_cast<MeshId>(i);
    return kNoMesh;
}

// The pointer leads into the meshes_ vector. Registering another mesh may move the elements, so it
// must not be kept across RegisterMesh, RegisterComposite, Init or Shutdown. An id out of range
// gives null.
const MeshData* Renderer::Mesh(MeshId id) const { return id < meshes_.size() ? &meshes_[id].data : nullptr; }

// Returns kNoMesh before Init has succeeded, for a name in use (the built-in names included) and
// for a mesh without indices. Bounds are computed here because BuildBatches sizes the shadows from
// them. New meshes go to the end, so ids given out earlier stay valid.
MeshId Renderer::RegisterMesh(std::string name, MeshData mesh) {
    if (!ready_ || FindMesh(name) != kNoMesh || mesh.indices.empty()) return kNoMesh;
    mesh.ComputeBounds();
    meshes_.push_back({std::move(name), std::move(mesh), 0, 0});
    UploadMeshes();
    return static_cast<MeshId>(meshes_.size() - 1);
}

// One unknown part id rejects the whole composite rather than leaving a hole in it. The pointers
// gathered in baked stay valid because BakeComposite has finished with them before RegisterMesh
// appends to meshes_.
MeshId Renderer::RegisterComposite(std::string name, std::span<const Part> parts) {
    std::vector<MeshPart> baked;
    baked.reserve(parts.size());
    for (const Part& part : parts) {
        const MeshData* mesh = Mesh(part.mesh);
        if (!mesh) return kNoMesh;
        baked.push_back({mesh, part.transform, part.color});
    }
    return RegisterMesh(std::move(name), BakeComposite(baked));
}

// Packs all meshes into one vertex and one index buffer, so that a single vertex array serves
// every mesh draw. Each call rebuilds and uploads everything, so the cost of a registration grows
// with all the meshes held, not with the new one; it suits loading better than per-frame use.
void Renderer::UploadMeshes() {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    for (GpuMesh& mesh : meshes_) {
        // Indices are made absolute: base-vertex draws are not in GLES 3.0 either.
        const auto base = static_cast<std::uint32_t>(vertices.size());
        // The range counts indices, not bytes; DrawBuckets multiplies by the index size. If the
        // meshes before this one hold 24 vertices and 36 indices, it starts at index 36 and its
        // own index 3 is stored as 27.
        mesh.firstIndex = static_cast<std::uint32_t>(indices.size());
        mesh.indexCount = static_cast<std::uint32_t>(mesh.data.indices.size());
        // One vertex with a non-zero weight makes the whole mesh skinned, which selects the
        // program in DrawBuckets. A rigid mesh must therefore keep all its weights at zero.
        mesh.skinned = std::any_of(mesh.data.vertices.begin(), mesh.data.vertices.end(), [](const Vertex& v) {
            return v.weights != glm::u8vec4(0);
        });
        vertices.insert(vertices.end(), mesh.data.vertices.begin(), mesh.data.vertices.end());
        for (std::uint32_t index : mesh.data.indices) indices.push_back(base + index);
    }
    glBindVertexArray(meshVao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(), GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
}

// Points the instance attributes at the entry numbered first, which stands in for a base instance.
// It writes into the bound vertex array and takes whatever is bound to GL_ARRAY_BUFFER, so
// meshVao_ and instanceBuffer_ must both be bound by the caller.
void Renderer::BindInstanceRange(std::uint32_t first) {
    const GLsizei stride = sizeof(GpuInstance);
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(GpuInstance);
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(kInstanceLocation + column, 4, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(base + offsetof(GpuInstance, model) + column * sizeof(glm::vec4)));
    glVertexAttribPointer(kInstanceLocation + 4, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(GpuInstance, color)));
    // Two floats are read from emissive onward, and the staging rows fill boneBase straight after
    // it, so the order of these members in GpuInstance matters to the shader input.
    glVertexAttribPointer(kInstanceLocation + 5, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + offsetof(GpuInstance, emissive)));
}

// Sorts the frame's instances into opaque and transparent lists, turns each run of equal meshes
// into a bucket and writes the instance data to staging_, opaque entries first. One upload then
// serves both DrawBuckets calls in Render. The lists are members that are cleared, not freed, so
// their memory is reused from frame to frame.
void Renderer::BuildBatches(const Camera& camera, std::span<const Instance> instances) {
    const auto meshCount = meshes_.size();
    transparent_.clear();
    opaque_.clear();
    shadows_.clear();
    opaqueBuckets_.clear();
    transparentBuckets_.clear();
    const glm::vec3 forward = camera.rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // Only the instance is examined, not the vertex colours. A mesh whose glass look comes from
    // its vertex alpha, such as the glass part of a baked model, needs the transparent flag set,
    // or it is drawn with blending off.
    auto isTransparent = [](const Instance& instance) { return instance.transparent || instance.color.w < 0.999f; };

    for (std::size_t i = 0; i < instances.size(); ++i) {
        const Instance& instance = instances[i];
        // An unknown id drops the instance altogether, shadow included, so the meshes_ lookups
        // further on need no check of their own.
        if (instance.mesh >= meshCount) continue;
        // Depth is measured along the view direction to the instance's origin, not as a distance
        // to its surface. It is negative behind the camera; such instances are still sorted and
        // drawn, since nothing is culled here.
        const float depth = glm::dot(glm::vec3(instance.model[3]) - camera.position, forward);
        if (isTransparent(instance))
            transparent_.push_back({depth, instance.mesh, static_cast<std::uint32_t>(i)});
        else
            opaque_.push_back({depth, instance.mesh, static_cast<std::uint32_t>(i)});
        if (instance.castShadow) {
            const MeshData& data = meshes_[instance.mesh].data;
            const glm::vec3 centre = (data.boundsMin + data.boundsMax) * 0.5f;
            const glm::vec3 half = (data.boundsMax - data.boundsMin) * 0.5f;
            const glm::vec3 worldCentre(instance.model * glm::vec4(centre, 1.0f));
            const glm::mat3 m(instance.model);
            // The absolute matrix columns, scaled by the half sizes, give the half size of the
            // world-aligned box around the transformed bounds. A unit cube turned 45 degrees about
            // Y has 0.5 * 0.707 + 0.5 * 0.707, about 0.707, in x and z.
            const glm::vec3 extent = glm::abs(m[0]) * half.x + glm::abs(m[1]) * half.y + glm::abs(m[2]) * half.z;
            // Lift is the gap between the floor at y = 0 and the lowest point, zero when the
            // object touches or cuts the floor. With its underside at 1, an object gets fade 0.75
            // and a blob 1.55 times its half extent; at 4 the blob is gone. Objects wholly below
            // the floor cast none.
            const float lift = std::max(worldCentre.y - extent.y, 0.0f);
            const float fade = 1.0f - lift / 4.0f;  // fades out four units above the floor
            if (worldCentre.y + extent.y > 0.0f && fade > 0.0f)
                shadows_.push_back({{worldCentre.x, worldCentre.z},
                                    glm::vec2(extent.x, extent.z) * (1.4f + 0.15f * lift),  // wider than the footprint, so it shows around the object
                                    environment.shadowStrength * fade * instance.color.w});
        }
    }

    // Opaque work near to far, within each mesh's call and across the calls by their nearest instance: what is
    // hidden (the hull under the floor, the floor under the furniture) then fails the depth test before it is
    // shaded, which a software rasteriser does in whole blocks.
    std::sort(opaque_.begin(), opaque_.end(), [](const TransparentKey& a, const TransparentKey& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.depth < b.depth;
    });
    const std::uint32_t opaqueTotal = static_cast<std::uint32_t>(opaque_.size());
    staging_.resize(opaqueTotal + transparent_.size());
    // The keys are grouped by mesh, so a change of mesh starts a new bucket, whose depth is that
    // of its first and thus nearest instance. With mesh 0 at depth 7 and mesh 2 at depths 5 and 9,
    // mesh 0 gets entry 0 and mesh 2 gets entries 1 and 2.
    for (std::uint32_t i = 0; i < opaqueTotal; ++i) {
        const TransparentKey& key = opaque_[i];
        if (opaqueBuckets_.empty() || opaqueBuckets_.back().mesh != key.mesh) opaqueBuckets_.push_back({key.mesh, i, 0, key.depth});
        ++opaqueBuckets_.back().count;
        const Instance& instance = instances[key.index];
        staging_[i] = {instance.model, instance.color, instance.emissive, instance.boneBase};
    }
    // Reorders just the bucket records; each keeps its first entry, so staging_ stays as it is. In
    // the example above mesh 2 is now drawn before mesh 0, because 5 is nearer than 7. Equal
    // depths fall back to the mesh id, which keeps the order stable between frames.
    std::sort(opaqueBuckets_.begin(), opaqueBuckets_.end(),
              [](const Bucket& a, const Bucket& b) { return a.depth != b.depth ? a.depth < b.depth : a.mesh < b.mesh; });

    // The reverse of the opaque order: farthest first, so that nearer instances of a mesh blend
    // over those behind them. The first key of each mesh is then its farthest, which becomes the
    // bucket's depth.
    std::sort(transparent_.begin(), transparent_.end(), [](const TransparentKey& a, const TransparentKey& b) {
        return a.mesh != b.mesh ? a.mesh < b.mesh : a.depth > b.depth;
    });
    std::uint32_t cursor = opaqueTotal;
    for (const TransparentKey& key : transparent_) {
        if (transparentBuckets_.empty() || transparentBuckets_.back().mesh != key.mesh)
            transparentBuckets_.push_back({key.mesh, cursor, 0, key.depth});
        ++transparentBuckets_.back().count;
        const Instance& instance = instances[key.index];
        staging_[cursor++] = {instance.model, instance.color, instance.emissive, instance.boneBase};
    }
    // One call per mesh cannot interleave meshes; far-to-near by each mesh's farthest instance.
    std::sort(transparentBuckets_.begin(), transparentBuckets_.end(),
              [](const Bucket& a, const Bucket& b) { return a.depth > b.depth; });
}

// Uniforms belong to a program, so the same frame values are set on both the rigid and the skinned
// one. The light direction must not be a zero vector, which can't be normalised.
void Renderer::SetMeshUniforms(const Camera& camera, const glm::mat4& viewProj) {
    const Environment& env = environment;
    const glm::vec3 lightDir = glm::normalize(env.lightDirection);
    for (int i = 0; i < 2; ++i) {
        const MeshUniforms& u = meshUniforms_[i];
        glUseProgram(meshPrograms_[i].Id());
        glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(u.lightDir, 1, glm::value_ptr(lightDir));
        glUniform3fv(u.lightColor, 1, glm::value_ptr(env.lightColor));
        glUniform3fv(u.skyAmbient, 1, glm::value_ptr(env.skyAmbient));
        glUniform3fv(u.groundAmbient, 1, glm::value_ptr(env.groundAmbient));
        glUniform3fv(u.cameraPos, 1, glm::value_ptr(camera.position));
        glUniform1f(u.rim, env.rimStrength);
        // A uniform the linker did not find has location -1, so the bone sampler is set just where
        // it exists. Unit 0 is where UploadBones binds the texture.
        if (u.bones >= 0) glUniform1i(u.bones, 0);
    }
}

// Expects meshVao_ to be bound, instanceBuffer_ on GL_ARRAY_BUFFER and the frame's uniforms
// already set. Depth, blend and cull state come from the caller, which lets Render use it for the
// opaque, counting and transparent passes alike.
void Renderer::DrawBuckets(std::span<const Bucket> buckets) {
    GLuint bound = 0;
    for (const Bucket& bucket : buckets) {
        const GpuMesh& mesh = meshes_[bucket.mesh];
        const GLuint program = meshPrograms_[mesh.skinned ? 1 : 0].Id();
        if (program != bound) glUseProgram(bound = program);
        BindInstanceRange(bucket.first);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(mesh.indexCount), GL_UNSIGNED_INT,
                                reinterpret_cast<void*>(static_cast<std::size_t>(mesh.firstIndex) * sizeof(std::uint32_t)),
                                static_cast<GLsizei>(bucket.count));
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(bucket.count);
        // Counts triangles submitted, whether or not they end up visible: 36 indices drawn for 10
        // instances add 120.
        stats_.triangles += static_cast<std::int64_t>(mesh.indexCount / 3) * bucket.count;
    }
}

namespace {

// Orphans the buffer each frame so the driver need not wait for the previous frame's draws.
void Stream(GLuint buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // Capacity is in bytes and grows by at least half, so a slowly rising count does not ask for a
    // larger store every frame: with 100 held and 120 needed it becomes 150. It does not shrink
    // here. The buffer stays bound on return, which the DrawBuckets call after the instance upload
    // depends on.
    if (bytes > capacity) capacity = std::max(bytes, capacity + capacity / 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace

// Lays the matrices out row by row, four texels each, and leaves the texture bound to unit 0 even
// when there are none. kBoneTexels must be a multiple of 4, because full rows are copied straight
// from the packed array and a matrix may not straddle two rows.
void Renderer::UploadBones(std::span<const glm::mat4> bones) {
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, boneTexture_);
    if (bones.empty()) return;
    constexpr std::size_t kPerRow = kBoneTexels / 4;
    // Rounds up to whole rows. If a row held 256 matrices, 300 of them would need two rows: one
    // full, then a partial upload of 44 matrices, which is 176 texels.
    const auto rows = static_cast<GLsizei>((bones.size() + kPerRow - 1) / kPerRow);
    if (rows > boneRows_) {
        // Allocating anew discards the old contents, which is harmless because the whole set is
        // uploaded right after.
        boneRows_ = std::max(rows, boneRows_ + boneRows_ / 2);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBoneTexels, boneRows_, 0, GL_RGBA, GL_FLOAT, nullptr);
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    const std::size_t full = bones.size() / kPerRow;
    if (full) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBoneTexels, static_cast<GLsizei>(full), GL_RGBA, GL_FLOAT, bones.data());
    if (const std::size_t rest = bones.size() % kPerRow)
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(full), static_cast<GLsizei>(rest * 4), 1, GL_RGBA, GL_FLOAT,
                        bones.data() + full * kPerRow);
}

// Draws opaque meshes, sky, blob shadows, transparent meshes and billboards in that order, then
// filters or upscales the result if an offscreen target was used. The order matters: the sky fills
// what the opaque depth left open, and the blended layers need the finished background beneath
// them.
void Renderer::Render(const Camera& camera, std::span<const Instance> instances, glm::ivec2 viewport, float timeSeconds,
                      std::span<const Billboard> billboards, std::span<const glm::mat4> bones) {
    // Cleared before the early return, so a skipped frame reports zeros and not the previous
    // frame's numbers.
    stats_ = {};
    if (!ready_ || viewport.x <= 0 || viewport.y <= 0) return;
    const Environment& env = environment;
    const float aspect = static_cast<float>(viewport.x) / static_cast<float>(viewport.y);
    const glm::mat4 view = ViewMatrix(camera);
    const glm::mat4 projection = ProjectionMatrix(camera, aspect);
    const glm::mat4 viewProj = projection * view;

    // With the post pass, or drawn smaller than the viewport, the scene goes to an offscreen picture first, then
    // through the filter and the upscale to where it was asked.
    GLint target = 0;
    const float scale = std::clamp(renderScale, kMinRenderScale, 1.0f);
    glm::ivec2 inner = viewport;
    if (scale < 1.0f)
        inner = glm::max(glm::ivec2(glm::round(glm::vec2(viewport) * scale)), glm::ivec2(1));
    // The target is requested at viewport size even when less of it is drawn, so changing
    // renderScale does not reallocate it. At scale 0.75 a 1280 by 720 viewport uses its lower-left
    // 960 by 540. If the target can't be made, inner goes back to the full viewport and the scene
    // is drawn directly.
    const bool post = (postAntialias || inner != viewport) && EnsureSceneTarget(viewport);
    if (!post) inner = viewport;
    if (post) {
        // Whatever framebuffer the caller had bound is the destination, so it is noted before the
        // offscreen one replaces it. EnsureSceneTarget puts the binding back before it returns, so
        // this still reads the caller's.
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    }
    drawnSize_ = inner;

    glViewport(0, 0, inner.x, inner.y);
    // glClear obeys the scissor and the depth mask, so both are reset first; otherwise state left
    // by other drawing could keep old colour or depth alive.
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(env.spaceBottom.x, env.spaceBottom.y, env.spaceBottom.z, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    BuildBatches(camera, instances);
    glBindVertexArray(meshVao_);
    if (!staging_.empty()) Stream(instanceBuffer_, instanceCapacity_, staging_.data(), staging_.size() * sizeof(GpuInstance));

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Meshes wind counter-clockwise seen from outside in world space; the left-to-right-handed
    // flip in the view matrix mirrors that on screen.
    glFrontFace(GL_CW);
    UploadBones(bones);
    SetMeshUniforms(camera, viewProj);

    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // Draws the opaque buckets three times to measure overdraw. The two extra passes write neither
    // colour nor depth, so the picture is unchanged. Reading the results waits for the GPU to
    // finish, so this slows the frame and is for measuring only.
    if (countOpaqueFragments) {
        if (!fragmentQueries_[0]) glGenQueries(3, fragmentQueries_);
        glBeginQuery(GL_SAMPLES_PASSED, fragmentQueries_[0]);
        DrawBuckets(opaqueBuckets_);
        glEndQuery(GL_SAMPLES_PASSED);
        // Again where the depth is what was kept: the fragments the picture shows.
        glDepthFunc(GL_EQUAL);
        glDepthMask(GL_FALSE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glBeginQuery(GL_SAMPLES_PASSED, fragmentQueries_[1]);
        DrawBuckets(opaqueBuckets_);
        glEndQuery(GL_SAMPLES_PASSED);
        // And with no depth test: every fragment rasterised, hidden or not.
        glDepthFunc(GL_ALWAYS);
        glBeginQuery(GL_SAMPLES_PASSED, fragmentQueries_[2]);
        DrawBuckets(opaqueBuckets_);
        glEndQuery(GL_SAMPLES_PASSED);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glDepthFunc(GL_LESS);
        GLint64 shaded = 0, visible = 0, rasterised = 0;
        glGetQueryObjecti64v(fragmentQueries_[0], GL_QUERY_RESULT, &shaded);
        glGetQueryObjecti64v(fragmentQueries_[1], GL_QUERY_RESULT, &visible);
        glGetQueryObjecti64v(fragmentQueries_[2], GL_QUERY_RESULT, &rasterised);
        const Stats counted = stats_;
        // Takes the extra passes out of the figures again. At this point stats_ holds nothing but
        // the three opaque passes: 2 buckets with 10 instances counted 6 calls and 30 instances,
        // and come out as 2 and 10.
        stats_.drawCalls = counted.drawCalls - 2 * static_cast<int>(opaqueBuckets_.size());
        stats_.instances = counted.instances / 3;
        stats_.triangles = counted.triangles / 3;
        stats_.opaqueShaded = shaded;
        stats_.opaqueVisible = visible;
        stats_.opaqueRasterised = rasterised;
    } else {
        DrawBuckets(opaqueBuckets_);
    }

    if (env.drawSky) {
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glBindVertexArray(skyVao_);
        SkyKey key{};
        // Cutting the view down to its 3x3 part removes the translation. The sky then does not
        // shift as the camera moves, and since this matrix is part of the key, movement without
        // turning keeps the cached sky valid.
        key.invViewProj = glm::inverse(projection * glm::mat4(glm::mat3(view)));
        key.spaceTop = env.spaceTop;
        key.spaceBottom = env.spaceBottom;
        key.nebula = env.nebula;
        key.starDensity = env.starDensity;
        // The height of one pixel on a plane at distance 1. At 60 degrees and 720 rows it is 2 *
        // 0.577 / 720, about 0.0016. It uses the size really drawn, so it follows renderScale.
        key.pixelAngle = 2.0f * std::tan(glm::radians(camera.fovYDegrees) * 0.5f) / static_cast<float>(inner.y);
        key.size = inner;
        const bool cached = UpdateSkyCache(key);
        // Set after UpdateSkyCache, which switches the depth test off when it redraws. GL_LEQUAL
        // lets a fragment at the far value left by the clear pass, so the sky can fill pixels no
        // opaque mesh covered; it writes no depth itself.
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_FALSE);
        if (cached) {
            glUseProgram(skyShowProgram_.Id());
            glUniform1f(skyShowTime_, timeSeconds);
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, skyCacheColor_[0]);
            glActiveTexture(GL_TEXTURE2);
            glBindTexture(GL_TEXTURE_2D, skyCacheColor_[1]);
            // Back to unit 0, because code such as EnsureSceneTarget binds textures on whichever
            // unit is active.
            glActiveTexture(GL_TEXTURE0);
        } else {
            UseSkyProgram(skyProgram_, skyUniforms_, key);
            glUniform1f(skyUniforms_.time, timeSeconds);
        }
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
        stats_.triangles += 1;
        glDepthFunc(GL_LESS);
        glEnable(GL_CULL_FACE);
        glBindVertexArray(meshVao_);
    }

    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque background stays opaque: a source alpha of 0.5
    // over 1 gives 0.5 + 1 * 0.5 = 1. With the colour factors it would give 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // From here on depth is tested but not written, so opaque objects still hide blended ones
    // while blended ones do not cut each other out.
    glDepthMask(GL_FALSE);

    if (!shadows_.empty()) {
        glBindVertexArray(shadowVao_);
        Stream(shadowBuffer_, shadowCapacity_, shadows_.data(), shadows_.size() * sizeof(GpuShadow));
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1.0f, -4.0f);  // wins against a floor at y = 0 without floating visibly
        glUseProgram(shadowProgram_.Id());
        glUniformMatrix4fv(shadowUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform1f(shadowUniforms_.height, 0.002f);
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadows_.size()));
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
        ++stats_.drawCalls;
        stats_.triangles += static_cast<std::int64_t>(shadows_.size()) * 2;
        glBindVertexArray(meshVao_);
    }

    // The shadow upload leaves its own buffer on GL_ARRAY_BUFFER. Without this, BindInstanceRange
    // would point the mesh attributes at shadow data.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    DrawBuckets(transparentBuckets_);

    if (!billboards.empty()) {
        // Unsorted: soft discs in one call; their overlap order hardly shows.
        glBindVertexArray(billboardVao_);
        Stream(billboardBuffer_, billboardCapacity_, billboards.data(), billboards.size() * sizeof(Billboard));
        glDisable(GL_CULL_FACE);
        glUseProgram(billboardProgram_.Id());
        glUniformMatrix4fv(billboardUniforms_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        // The camera's right and up axes span each quad, so billboards stay parallel to the screen
        // however the camera turns.
        const glm::quat turn = glm::normalize(camera.rotation);
        const glm::vec3 right = turn * glm::vec3(1, 0, 0), up = turn * glm::vec3(0, 1, 0);
        glUniform3fv(billboardUniforms_.right, 1, glm::value_ptr(right));
        glUniform3fv(billboardUniforms_.up, 1, glm::value_ptr(up));
        glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(billboards.size()));
        ++stats_.drawCalls;
        stats_.instances += static_cast<int>(billboards.size());
        stats_.triangles += static_cast<std::int64_t>(billboards.size()) * 2;
    }

    glDepthMask(GL_TRUE);
    // The post triangle must be neither blended nor culled, so both are switched off before
    // DrawPostPass.
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (post) DrawPostPass(target, viewport, inner);
    glBindVertexArray(0);
    glUseProgram(0);
}

// Sets everything but the time, which is not part of SkyKey. That is what allows a cached sky to
// outlive the frame: Render gives the time to the program that shows it, or to the full sky
// program when there is no cache.
void Renderer::UseSkyProgram(const ShaderProgram& program, const SkyUniforms& u, const SkyKey& key) {
    glUseProgram(program.Id());
    glUniformMatrix4fv(u.invViewProj, 1, GL_FALSE, glm::value_ptr(key.invViewProj));
    glUniform3fv(u.spaceTop, 1, glm::value_ptr(key.spaceTop));
    glUniform3fv(u.spaceBottom, 1, glm::value_ptr(key.spaceBottom));
    glUniform3fv(u.nebula, 1, glm::value_ptr(key.nebula));
    glUniform1f(u.starDensity, key.starDensity);
    glUniform1f(u.pixelAngle, key.pixelAngle);
}

// Returns true when the cache textures match the key, redrawing them first if needed, and false
// when the caller must draw the sky in full. It relies on Render having set the viewport to
// key.size, the culling and blending off, and skyVao_ bound.
bool Renderer::UpdateSkyCache(const SkyKey& key) {
    if (skyCacheFailed_) return false;
    // Compares raw bytes, so the slightest turn of the camera or change of colour counts as a new
    // sky. A still view costs just this comparison.
    if (skyCacheFbo_ && std::memcmp(&key, &skyCacheKey_, sizeof key) == 0) return true;
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    // Only a new size needs new textures; any other change is drawn into the existing ones.
    if (!skyCacheFbo_ || key.size != skyCacheKey_.size) {
        ReleaseSkyCache();
        glGenTextures(2, skyCacheColor_);
        for (GLuint texture : skyCacheColor_) {
            glBindTexture(GL_TEXTURE_2D, texture);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, key.size.x, key.size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            // The textures have a single level, while GL's default minifying filter expects
            // mipmaps and would leave them incomplete. Nearest suits a cache the same size as the
            // picture.
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        }
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenFramebuffers(1, &skyCacheFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, skyCacheFbo_);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, skyCacheColor_[0], 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, skyCacheColor_[1], 0);
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, buffers);
        if (glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Drawn in full every frame from now on.
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
            ReleaseSkyCache();
            skyCacheFailed_ = true;
            return false;
        }
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, skyCacheFbo_);
    glDisable(GL_DEPTH_TEST);
    UseSkyProgram(skyCacheProgram_, skyCacheUniforms_, key);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(previous));
    skyCacheKey_ = key;
    return true;
}

void Renderer::ReleaseSkyCache() {
    if (skyCacheFbo_) glDeleteFramebuffers(1, &skyCacheFbo_);
    if (skyCacheColor_[0]) glDeleteTextures(2, skyCacheColor_);
    skyCacheFbo_ = skyCacheColor_[0] = skyCacheColor_[1] = 0;
}

// Makes the offscreen colour and depth target, or keeps the present one if the size matches. The
// caller's framebuffer is bound again on either outcome. A failure is remembered until Shutdown,
// so it is not retried each frame.
bool Renderer::EnsureSceneTarget(glm::ivec2 size) {
    if (sceneTargetFailed_) return false;
    if (sceneFbo_ && sceneSize_ == size) return true;
    ReleaseSceneTarget();
    GLint previous = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previous);
    glGenTextures(1, &sceneColor_);
    glBindTexture(GL_TEXTURE_2D, sceneColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &sceneDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.x, size.y);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &sceneFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneColor_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (!complete) {
        // Drawn straight to the screen from now on: jagged, but drawn.
        ReleaseSceneTarget();
        sceneTargetFailed_ = true;
        return false;
    }
    sceneSize_ = size;
    return true;
}

void Renderer::ReleaseSceneTarget() {
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteTextures(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    sceneFbo_ = sceneColor_ = sceneDepth_ = 0;
    sceneSize_ = {0, 0};
}

void Renderer::Smooth(glm::ivec2 size) {
    // Cleared though fully covered: a tiled rasteriser then need not read back what the target held before.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Has to follow the clear, since a depth mask of false would have kept glClear from touching
    // the depth buffer.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // A texel is measured against the whole texture, while uvScale limits sampling to the part
    // that holds the picture. For a 1280 by 720 target fully used, the texel is 1/1280 by 1/720
    // and uvScale is 1.
    const glm::vec2 texel(1.0f / static_cast<float>(sceneSize_.x), 1.0f / static_cast<float>(sceneSize_.y));
    const glm::vec2 uvScale = glm::vec2(size) / glm::vec2(sceneSize_);
    // Without a stencil buffer the test passes everywhere and the full filter redoes the flat pixels: the same picture.
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xFF);
    glStencilFunc(GL_ALWAYS, 1, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    for (int pass = 0; pass < 2; ++pass) {
        const PostUniforms& u = postUniforms_[pass];
        glUseProgram(pass == 0 ? postFlatProgram_.Id() : postProgram_.Id());
        glUniform2f(u.texel, texel.x, texel.y);
        glUniform2i(u.last, size.x - 1, size.y - 1);
        glUniform2f(u.uvScale, uvScale.x, uvScale.y);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        // Pixels the first pass wrote now hold 1, so the second pass runs just where the stencil
        // is still 0. The first pass replaces the value and the second keeps it.
        glStencilFunc(GL_EQUAL, 0, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    glDisable(GL_STENCIL_TEST);
    stats_.drawCalls += 2;
    stats_.triangles += 2;
}

// Brings the picture from sceneColor_ into the caller's framebuffer. At full size it goes through
// Smooth; a smaller picture is stretched by a blit and gets no filter pass, even with
// postAntialias on.
void Renderer::DrawPostPass(GLint target, glm::ivec2 viewport, glm::ivec2 inner) {
    // Each picture is bound for reading only after the framebuffer drawing into it is left: bound while it is still
    // the target, a software rasteriser waits for the scene to finish right there, on the submitting thread.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(postVao_);
    if (inner == viewport) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, viewport.x, viewport.y);
        glBindTexture(GL_TEXTURE_2D, sceneColor_);
        Smooth(viewport);
    } else {
        // Upscaled by a filtered blit, whose blending also smooths the edges: a smoothing pass over the small picture
        // first would cost a software rasteriser another wait for the scene to finish, which on a busy machine costs
        // more than its pixels, and a drawn upscale was dearer than the driver's blit.
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        glViewport(0, 0, viewport.x, viewport.y);
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);  // what is drawn after starts as over a fresh screen
        // Only the read side moves to the scene, so the blit still writes to the target.
        // Afterwards both sides are set to the target again, as the caller had it for drawing.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFbo_);
        glBlitFramebuffer(0, 0, inner.x, inner.y, 0, 0, viewport.x, viewport.y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(target));
        ++stats_.drawCalls;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Moves the world so the camera sits at the origin, then undoes its rotation; the conjugate is the
// inverse only for a unit quaternion, hence the normalising. The final flip takes a point 5 units
// ahead of an unturned camera at the origin from z = 5 to z = -5. It also reverses winding, which
// Render matches with GL_CW.
glm::mat4 Renderer::ViewMatrix(const Camera& camera) {
    // Camera space keeps the world's left-handed axes (+Z ahead); GL's eye space looks down -Z.
    const glm::mat4 worldToCamera = glm::mat4_cast(glm::conjugate(glm::normalize(camera.rotation))) *
                                    glm::translate(glm::mat4(1.0f), -camera.position);
    return glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * worldToCamera;
}

// Right-handed with depth from -1 to 1, to fit the eye space ViewMatrix makes. Clip w then equals
// the distance ahead of the camera, which WorldToScreen uses to tell front from behind.
glm::mat4 Renderer::ProjectionMatrix(const Camera& camera, float aspect) {
    return glm::perspectiveRH_NO(glm::radians(camera.fovYDegrees), aspect, camera.nearPlane, camera.farPlane);
}

// Gives pixels with the origin at the top left, so y is turned over: on an 800 by 600 viewport the
// centre of view lands at (400, 300) and the top right corner at (800, 0). A point behind the
// camera still yields a position, but a mirrored one, so callers should look at inFront before
// using it.
glm::vec2 Renderer::WorldToScreen(const Camera& camera, glm::vec3 world, glm::ivec2 viewport, bool* inFront) {
    const float aspect = viewport.y > 0 ? static_cast<float>(viewport.x) / static_cast<float>(viewport.y) : 1.0f;
    const glm::vec4 clip = ProjectionMatrix(camera, aspect) * ViewMatrix(camera) * glm::vec4(world, 1.0f);
    if (inFront) *inFront = clip.w > 1e-6f;
    // Keeps the division finite for a point level with the camera, where w is near zero. Larger
    // negative values pass unchanged.
    const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    const glm::vec2 ndc = glm::vec2(clip) / w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(viewport.x), (0.5f - ndc.y * 0.5f) * static_cast<float>(viewport.y)};
}

}  // namespace orbit::gl
