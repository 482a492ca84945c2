// The 3D renderer: a starfield sky, instanced meshes with hemisphere lighting, blob shadows.
#pragma once

#include "platform/backends/gl/MeshData.h"
#include "platform/backends/gl/ShaderProgram.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace orbit::gl {

using MeshId = std::uint32_t;
inline constexpr MeshId kNoMesh = 0xFFFFFFFFu;

/// Meshes every renderer has from Init on, in this order.
struct BuiltinMesh {
    static constexpr MeshId box = 0;       ///< Unit cube, centred.
    static constexpr MeshId cylinder = 1;  ///< Radius 0.5, y from -0.5 to 0.5.
    static constexpr MeshId sphere = 2;    ///< Diameter 1.
    static constexpr MeshId capsule = 3;   ///< Radius 0.25, y from -0.5 to 0.5.
    static constexpr MeshId plane = 4;     ///< Unit quad in XZ facing +Y.
    static constexpr MeshId cone = 5;      ///< Base radius 0.5 at y = -0.5, apex at y = 0.5.
    static constexpr MeshId count = 6;
};

/// World: +X right, +Y up, +Z forward (left-handed). The camera looks along its local +Z with
/// local +Y up and +X to the right of the picture; rotations apply as rotation * v.
struct Camera {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fovYDegrees = 40.0f;
    float nearPlane = 0.1f;
    float farPlane = 300.0f;
};

struct Instance {
    MeshId mesh = BuiltinMesh::box;
    glm::mat4 model{1.0f};
    glm::vec4 color{1.0f};     ///< Alpha below 1 draws the instance with the transparent pass.
    bool castShadow = false;   ///< A soft blob on the floor (y = 0) under the instance.
    float emissive = 0.0f;     ///< 0 lit, 1 shows the plain colour (glowing pads, markers). [Limit: 0..1]
    float boneBase = -1.0f;    ///< Skinned meshes: index of the first of its matrices in Render's `bones`; -1 rigid.
    bool transparent = false;  ///< Draws with the transparent pass whatever the alpha (glass parts of a model).
};

/// A camera-facing disc: one particle. All of them go in one instanced draw call, after the transparent meshes.
struct Billboard {
    glm::vec3 position{0.0f};
    float size = 0.1f;          ///< Diameter in world units.
    glm::vec4 color{1.0f};      ///< Alpha fades the disc.
};

struct Stats {
    int drawCalls = 0;
    int instances = 0;
    std::int64_t triangles = 0;
    std::int64_t opaqueShaded = -1;   ///< Opaque fragments that passed the depth test; -1 when not counted.
    std::int64_t opaqueVisible = -1;  ///< Opaque fragments left in the picture; -1 when not counted.
    std::int64_t opaqueRasterised = -1;  ///< Opaque fragments rasterised, hidden or not; -1 when not counted.
};

/// Light and backdrop; change freely between frames.
struct Environment {
    glm::vec3 lightDirection = glm::normalize(glm::vec3(0.35f, -1.0f, 0.5f));  ///< The way the light travels.
    glm::vec3 lightColor{1.0f, 0.95f, 0.88f};
    glm::vec3 skyAmbient{0.46f, 0.5f, 0.66f};    ///< Ambient from above.
    glm::vec3 groundAmbient{0.2f, 0.17f, 0.22f}; ///< Ambient from below.
    float rimStrength = 0.22f;                   ///< A faint rim so silhouettes read against space.
    float shadowStrength = 0.5f;                 ///< Opacity of a blob under an object resting on the floor.
    bool drawSky = true;
    glm::vec3 spaceTop{0.035f, 0.03f, 0.1f};
    glm::vec3 spaceBottom{0.005f, 0.008f, 0.03f};
    glm::vec3 nebula{0.12f, 0.04f, 0.16f};
    float starDensity = 1.0f;                    ///< 0 hides the stars. [Limit: 0..2]
};

class Renderer {
public:
    Renderer() = default;
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Needs a current GL 3.3 core or GLES 3.0 context. Builds shaders and the built-in meshes.
    bool Init(std::string* error = nullptr);
    /// Frees the GL objects; call it (or destroy the renderer) while the context still lives.
    void Shutdown();
    bool IsReady() const { return ready_; }

    /// Names of the built-ins: "box", "cylinder", "sphere", "capsule", "plane", "cone".
    MeshId FindMesh(std::string_view name) const;
    const MeshData* Mesh(MeshId id) const;
    /// Registering a name again replaces nothing and returns kNoMesh. Meant for load time:
    /// each call re-uploads the mesh buffers.
    MeshId RegisterMesh(std::string name, MeshData mesh);
    struct Part {
        MeshId mesh = BuiltinMesh::box;
        glm::mat4 transform{1.0f};
        glm::vec4 color{1.0f};  ///< Multiplied with the instance colour at draw time.
    };
    MeshId RegisterComposite(std::string name, std::span<const Part> parts);

    /// Draws one instanced call per mesh for the opaque instances, the sky where they left the
    /// picture empty, one call for all blob shadows, then one call per mesh for the transparent
    /// ones, far to near.
    /// Instances with an unknown mesh are skipped.
    /// `bones` holds the joint matrices of every skinned instance (mesh space to the instance's own space).
    void Render(const Camera& camera, std::span<const Instance> instances, glm::ivec2 viewport, float timeSeconds = 0.0f,
                std::span<const Billboard> billboards = {}, std::span<const glm::mat4> bones = {});
    const Stats& LastStats() const { return stats_; }

    Environment environment;
    /// Smooths jagged edges with a post pass over the finished scene (an FXAA-style filter): cheap enough for a
    /// software rasteriser, for contexts without multisampling. The interface drawn after it stays sharp.
    bool postAntialias = false;
    /// Share of the viewport's width and height the scene is drawn at; below 1 it is upscaled to the viewport
    /// with a bilinear filter, which then also does the smoothing (postAntialias applies at full size only), so a
    /// software rasteriser shades fewer pixels.
    /// 1 gives exactly the full-size picture. [Limit: kMinRenderScale..1]
    float renderScale = 1.0f;
    static constexpr float kMinRenderScale = 0.25f;
    /// Counts the opaque pass's rasterised, shaded and visible fragments into the stats (benchmarks: it draws the
    /// pass three times and waits for the counts).
    bool countOpaqueFragments = false;
    /// The size the last frame's scene was drawn at.
    glm::ivec2 DrawnSize() const { return drawnSize_; }

    static glm::mat4 ViewMatrix(const Camera& camera);
    static glm::mat4 ProjectionMatrix(const Camera& camera, float aspect);
    /// Pixels, origin top-left. `inFront` is false for points behind the camera.
    static glm::vec2 WorldToScreen(const Camera& camera, glm::vec3 world, glm::ivec2 viewport, bool* inFront = nullptr);

private:
    struct GpuMesh {
        std::string name;
        MeshData data;
        std::uint32_t firstIndex = 0;
        std::uint32_t indexCount = 0;
        bool skinned = false;  ///< Some vertex has bone weights: drawn with the skinning program.
    };
    struct GpuInstance {
        glm::mat4 model;
        glm::vec4 color;
        float emissive;
        float boneBase;
    };
    struct GpuShadow {
        glm::vec2 centre;
        glm::vec2 radius;
        float alpha;
    };
    struct Bucket {
        MeshId mesh;
        std::uint32_t first;
        std::uint32_t count;
        float depth;  ///< Opaque: of the nearest instance, transparent: of the farthest; orders the calls.
    };
    struct TransparentKey {
        float depth;
        MeshId mesh;
        std::uint32_t index;
    };

    void UploadMeshes();
    /// The offscreen picture the post pass reads, sized to the viewport; false if the driver refuses it.
    bool EnsureSceneTarget(glm::ivec2 size);
    void ReleaseSceneTarget();
    /// Smooths the offscreen scene into target, or upscales it when it was drawn smaller (inner).
    void DrawPostPass(GLint target, glm::ivec2 viewport, glm::ivec2 inner);
    /// The edge-smoothing filter over the lower-left size of the scene picture, into the bound framebuffer.
    void Smooth(glm::ivec2 size);
    void BuildBatches(const Camera& camera, std::span<const Instance> instances);
    void BindInstanceRange(std::uint32_t first);
    /// Switches between the rigid and the skinning program as the buckets need.
    void DrawBuckets(std::span<const Bucket> buckets);
    void SetMeshUniforms(const Camera& camera, const glm::mat4& viewProj);
    void UploadBones(std::span<const glm::mat4> bones);
    static constexpr GLsizei kBoneTexels = 1024;  ///< Width of the bone texture.

    bool ready_ = false;
    std::vector<GpuMesh> meshes_;
    ShaderProgram meshPrograms_[2], skyProgram_, shadowProgram_, billboardProgram_, postProgram_, postFlatProgram_;  ///< Mesh: rigid, skinned.
    struct PostUniforms {
        GLint texel, last, uvScale;
    } postUniforms_[2]{};  ///< Flat pass, full filter.
    struct MeshUniforms {
        GLint viewProj, lightDir, lightColor, skyAmbient, groundAmbient, cameraPos, rim, bones;
    } meshUniforms_[2]{};
    struct SkyUniforms {
        GLint invViewProj, spaceTop, spaceBottom, nebula, time, starDensity, pixelAngle;
    } skyUniforms_{}, skyCacheUniforms_{};
    /// What the sky's picture depends on but the twinkle: the camera's turn and lens, the screen, the colours.
    struct SkyKey {
        glm::mat4 invViewProj;
        glm::vec3 spaceTop, spaceBottom, nebula;
        float starDensity, pixelAngle;
        glm::ivec2 size;
    };
    void UseSkyProgram(const ShaderProgram& program, const SkyUniforms& uniforms, const SkyKey& key);
    /// The sky is drawn to two screen-sized pictures (space with each pixel's twinkle speed, the stars with its
    /// phase) when the key changes, which the camera, only following the player, rarely does; a frame then reads
    /// them. False if the driver refuses the target: the full sky is drawn every frame instead.
    bool UpdateSkyCache(const SkyKey& key);
    void ReleaseSkyCache();
    ShaderProgram skyCacheProgram_, skyShowProgram_;
    GLint skyShowTime_ = -1;
    GLuint skyCacheFbo_ = 0, skyCacheColor_[2] = {0, 0};
    SkyKey skyCacheKey_{};
    bool skyCacheFailed_ = false;
    struct {
        GLint viewProj, height;
    } shadowUniforms_{};
    struct {
        GLint viewProj, right, up;
    } billboardUniforms_{};
    GLuint meshVao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, instanceBuffer_ = 0;
    GLuint skyVao_ = 0;
    GLuint boneTexture_ = 0;
    GLsizei boneRows_ = 0;
    GLuint shadowVao_ = 0, shadowQuad_ = 0, shadowBuffer_ = 0;
    GLuint billboardVao_ = 0, billboardBuffer_ = 0;
    GLuint postVao_ = 0, sceneFbo_ = 0, sceneColor_ = 0, sceneDepth_ = 0;
    glm::ivec2 sceneSize_{0, 0};
    bool sceneTargetFailed_ = false;
    glm::ivec2 drawnSize_{0, 0};
    GLuint fragmentQueries_[3] = {0, 0, 0};  ///< Shaded, visible, rasterised.
    std::size_t instanceCapacity_ = 0, shadowCapacity_ = 0, billboardCapacity_ = 0;

    // Reused every frame so steady-state frames do not allocate.
    std::vector<GpuInstance> staging_;
    std::vector<GpuShadow> shadows_;
    std::vector<TransparentKey> transparent_, opaque_;
    std::vector<Bucket> opaqueBuckets_, transparentBuckets_;
    Stats stats_;
};

}  // namespace orbit::gl
