// The 3D renderer drawn offscreen: orientation, sky, lighting, shadows, transparency, batching.
#include "render/RenderFixture.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <vector>

// SDL's X11 video opens a D-Bus connection whose buffers libdbus keeps until exit.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace orbit::gl::testing {
namespace {

using RendererTest = RenderFixture;

// Each colour has one clearly dominant channel, which lets the tests pick the spheres apart in a
// single picture by colour alone.
constexpr glm::vec4 kRed{0.9f, 0.1f, 0.1f, 1.0f};
constexpr glm::vec4 kGreen{0.1f, 0.85f, 0.15f, 1.0f};
constexpr glm::vec4 kBlue{0.1f, 0.2f, 0.95f, 1.0f};

// `forward` need not have unit length: `turnedRight` is about 1.41 long. The test uses it to build
// the rotation and takes its distances from the rotated axes instead.
struct CameraCase {
    const char* name;
    glm::vec3 position;
    glm::vec3 forward;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is reported by
// its name instead of a dump of the struct's bytes.
void PrintTo(const CameraCase& c, std::ostream* os) { *os << c.name; }

class CameraOrientationTest : public RenderFixture, public ::testing::WithParamInterface<CameraCase> {};

// Objects placed by the camera's own axes must land on the matching side of the picture,
// whatever way the camera faces; and WorldToScreen must agree with where they were drawn.
TEST_P(CameraOrientationTest, CameraAxesMatchThePicture) {
    // The camera's axes are read back from the rotation rather than from the case. Rotated unit
    // vectors stay one unit long, so the offsets below are real distances: the spheres' reference
    // point is 10 units ahead, with red 2 units to the left, green 2 to the right and blue 1.5
    // above.
    const CameraCase& c = GetParam();
    Camera camera;
    camera.position = c.position;
    camera.rotation = LookRotation(c.forward);
    const glm::vec3 forward = camera.rotation * glm::vec3(0, 0, 1);
    const glm::vec3 right = camera.rotation * glm::vec3(1, 0, 0);
    const glm::vec3 up = camera.rotation * glm::vec3(0, 1, 0);
    const glm::vec3 centre = camera.position + forward * 10.0f;
    // Unlit spheres: their silhouettes centre on their projected centres.
    std::vector<Instance> scene = {
        Solid(BuiltinMesh::sphere, centre - right * 2.0f, kRed),
        Solid(BuiltinMesh::sphere, centre + right * 2.0f, kGreen),
        Solid(BuiltinMesh::sphere, centre + up * 1.5f, kBlue),
    };
    for (Instance& instance : scene) instance.emissive = 1.0f;
    const Image image = Frame(camera, scene);
    const glm::vec2 half = glm::vec2(viewport) * 0.5f;

    // One counter serves the three searches and each call overwrites it, so every check has to
    // follow its own search directly. The checks are fatal because a centroid of almost no pixels
    // would make the comparisons below meaningless.
    int n = 0;
    const glm::vec2 red = Centroid(image, Reddish, &n);
    ASSERT_GT(n, 50) << "red sphere not drawn";
    const glm::vec2 green = Centroid(image, Greenish, &n);
    ASSERT_GT(n, 50) << "green sphere not drawn";
    const glm::vec2 blue = Centroid(image, Bluish, &n);
    ASSERT_GT(n, 50) << "blue sphere not drawn";
    // Picture coordinates grow to the right and downwards, so the camera's up means a smaller y.
    // The 20 pixel margin demands a clear offset, not one that rounding could cause.
    EXPECT_LT(red.x, half.x - 20.0f) << "camera-left object is not on the left";
    EXPECT_GT(green.x, half.x + 20.0f) << "camera-right object is not on the right";
    EXPECT_LT(blue.y, half.y - 20.0f) << "camera-up object is not at the top";
    // Red is offset along the camera's right axis alone, so it must stay on the middle row. A
    // camera with unwanted roll would lift or lower it.
    EXPECT_NEAR(red.y, half.y, 2.0f);

    // The fourth column of a model matrix holds its translation, here the sphere's centre in world
    // space. Projecting it must land within 2 pixels of the centroid measured in the picture,
    // which ties the CPU projection to the one used for drawing.
    for (const auto& [instance, drawn] : {std::pair{scene[0], red}, std::pair{scene[1], green}, std::pair{scene[2], blue}}) {
        bool inFront = false;
        const glm::vec2 projected = Renderer::WorldToScreen(camera, glm::vec3(instance.model[3]), viewport, &inFront);
        EXPECT_TRUE(inFront);
        EXPECT_NEAR(projected.x, drawn.x, 2.0f);
        EXPECT_NEAR(projected.y, drawn.y, 2.0f);
    }
    // The flag starts as the opposite of the expected answer, as it does in the loop above, so a
    // projection that left it untouched would fail. The point lies 5 units behind the camera.
    bool inFront = true;
    Renderer::WorldToScreen(camera, camera.position - forward * 5.0f, viewport, &inFront);
    EXPECT_FALSE(inFront);
}

// The cases cover a level view, tilted views, one facing backwards and one straight down. In the
// last, the view direction is parallel to the world's vertical axis, where a cross product with
// that axis is zero and cannot supply a right vector.
INSTANTIATE_TEST_SUITE_P(Cameras, CameraOrientationTest,
                         ::testing::Values(CameraCase{"alongZ", {0, 1, -10}, {0, 0, 1}},
                                           CameraCase{"hotelView", {0, 9, -9}, {0, -1, 1}},
                                           CameraCase{"turnedRight", {3, 6, -4}, {1, -0.8f, 0.6f}},
                                           CameraCase{"facingBack", {-2, 5, 8}, {0.3f, -0.6f, -1}},
                                           CameraCase{"straightDown", {0, 12, 0}, {0, -1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererTest, SkyIsDarkSpaceWithStarsFixedToDirections) {
    Camera camera;
    camera.rotation = LookRotation({0.2f, 0.3f, 1.0f});
    const Image sky = Frame(camera, {});
    // An empty scene still costs one draw call, the sky. The `1 +` in the draw call counts of
    // later tests stands for it.
    EXPECT_EQ(renderer().LastStats().drawCalls, 1);

    // The mean brightness and the number of bright pixels are measured together. A low mean alone
    // would accept a black picture, and bright pixels alone would accept a bright sky; the upper
    // limit keeps the stars below a thirtieth of the picture.
    double sum = 0.0;
    int bright = 0;
    for (int y = 0; y < sky.size.y; ++y)
        for (int x = 0; x < sky.size.x; ++x) {
            const float l = Luminance(sky.At(x, y));
            sum += l;
            // The comparison yields 0 or 1, so the sum counts the pixels brighter than 90.
            bright += l > 90.0f;
        }
    const int pixels = sky.size.x * sky.size.y;
    EXPECT_LT(sum / pixels, 30.0) << "space should be dark";
    EXPECT_GT(bright, 5) << "no stars";
    EXPECT_LT(bright, pixels / 30) << "too many stars";

    // Moving the camera must not move the stars; turning it must.
    Camera moved = camera;
    // The whole pictures are compared byte for byte, so even a slight parallax from this large
    // move would show up as a difference.
    moved.position += glm::vec3(40.0f, -7.0f, 13.0f);
    EXPECT_EQ(Frame(moved, {}).rgba, sky.rgba);
    Camera turned = camera;
    turned.rotation = LookRotation({-0.5f, 0.3f, 1.0f});
    EXPECT_NE(Frame(turned, {}).rgba, sky.rgba);
}

// A frame keeps the sky's picture while the camera's turn holds: time only twinkles the stars, and a new colour or
// turn redraws it.
TEST_F(RendererTest, TheKeptSkyTwinklesItsStarsAndFollowsTurnsAndColours) {
    Camera camera;
    camera.rotation = LookRotation({0.2f, 0.3f, 1.0f});
    // This draws without the `Frame` helper because the test chooses the time itself. The pixels
    // are read before the swap, since the back buffer's contents are undefined afterwards.
    auto at = [&](float time) {
        renderer().Render(camera, {}, viewport, time);
        Image image = ReadFramebuffer(viewport);
        context->window->Swap();
        return image;
    };
    // The two declarators are initialised from left to right, so the picture for time 0 is drawn
    // first and the one for 1.3 follows with the same turn and colours.
    const Image first = at(0.0f), later = at(1.3f);
    // A pixel counts when it is bright at time 0 and differs by more than 3 levels at 1.3. The
    // small threshold ignores rounding, and the dark background does not take part.
    int twinkled = 0;
    for (int y = 0; y < first.size.y; ++y)
        for (int x = 0; x < first.size.x; ++x)
            twinkled += Luminance(first.At(x, y)) > 90.0f && std::abs(Luminance(first.At(x, y)) - Luminance(later.At(x, y))) > 3.0f;
    EXPECT_GT(twinkled, 0);
    renderer().environment.starDensity = 0.0f;
    // Either frame may be drawn first, as the order in which the macro's arguments are evaluated
    // is not fixed. The check holds for both orders because it asks for equality.
    EXPECT_EQ(at(0.0f).rgba, at(1.3f).rgba) << "without stars, time changes nothing";
    renderer().environment.starDensity = 1.0f;
    // `later` was drawn at the same time, so bringing the stars back must restore exactly that
    // picture. A sky still kept from the frames without stars would fail here.
    EXPECT_EQ(at(1.3f).rgba, later.rgba);

    // Both background colours change while the camera stays put. The new colour therefore has to
    // cause the redraw on its own; a picture reused because the turn is unchanged would still be
    // dark.
    renderer().environment.spaceTop = renderer().environment.spaceBottom = glm::vec3(0.5f, 0.0f, 0.0f);
    const Image red = at(1.3f);
    // Half red is about 127 of 255, so a limit of 100 accepts the new colour with some room to
    // spare.
    EXPECT_GT(Rgb(red.At(3, 3)).x, 100.0f);
    // The turn and the colours change together before the last frame. It uses the same time as
    // `later`, so a match would mean that the picture of the earlier turn had come back.
    camera.rotation = LookRotation({-0.5f, 0.3f, 1.0f});
    renderer().environment = Environment{};
    EXPECT_NE(at(1.3f).rgba, later.rgba);
}

// A single-sided plane shows from above and is culled from below: the front-face convention
// survives the left-handed view.
TEST_F(RendererTest, PlaneFacesUp) {
    // Scaled by 50 the plane reaches far past the point looked at, and full emission removes the
    // lighting, so the expected value is simply 0.7 * 255 = 178.5.
    Instance floor = Solid(BuiltinMesh::plane, {0, 0, 0}, {0.7f, 0.7f, 0.7f, 1.0f}, glm::vec3(50.0f));
    floor.emissive = 1.0f;
    const glm::vec2 centre = glm::vec2(viewport) * 0.5f;
    // The camera is mirrored from one side of the floor to the other and looks at the origin both
    // times. The centre of the picture therefore hits the plane's upper face from height 6 and its
    // lower face from -6, where the dark sky has to show through.
    for (float height : {6.0f, -6.0f}) {
        Camera camera;
        camera.position = {0, height, -6};
        camera.rotation = LookRotation(glm::vec3(0, 0, 0) - camera.position);
        const glm::vec3 seen = MeanAround(Frame(camera, std::span(&floor, 1)), centre);
        if (height > 0) EXPECT_NEAR(seen.x, 0.7f * 255.0f, 3.0f) << "floor not visible from above";
        else EXPECT_LT(seen.x, 60.0f) << "floor drawn from below";
    }
}

// Normals follow rotation and non-uniform scale: a box turned upside down and squashed shows
// the same lit top as an upright one.
TEST_F(RendererTest, NormalsFollowTheModelMatrix) {
    // Looking straight down shows the three boxes by their tops, which face the light alike if
    // their normals are right. They stand at different places, so one picture holds all the
    // samples.
    Camera camera;
    camera.position = {0, 12, 0};
    camera.rotation = LookRotation({0, -1, 0});
    Instance upright = Solid(BuiltinMesh::box, {-2, 0, 0}, {0.8f, 0.8f, 0.8f, 1.0f});
    Instance flipped = upright;
    // Half a turn about z brings the bottom face up. The height of 0.4 puts that face 0.2 above
    // the centre, which is the height sampled for this box below.
    flipped.model = Trs({2, 0, 0}, {1.5f, 0.4f, 1.0f}, glm::angleAxis(glm::pi<float>(), glm::vec3(0, 0, 1)));
    Instance side = upright;  // a side face turned up by a quarter turn
    side.model = Trs({0, 0, 2}, {1, 3, 1}, glm::angleAxis(glm::half_pi<float>(), glm::vec3(1, 0, 0)));
    const std::vector<Instance> scene = {upright, flipped, side};
    const Image image = Frame(camera, scene);
    // The boxes are grey, so one channel is enough for the comparison. The sample sits on the
    // upright box's top face, 0.5 above its centre.
    const float reference = MeanAround(image, Renderer::WorldToScreen(camera, {-2, 0.5f, 0}, viewport)).x;
    // Without this lower bound three tops that were equally dark would agree with each other and
    // pass.
    EXPECT_GT(reference, 150.0f);
    EXPECT_NEAR(MeanAround(image, Renderer::WorldToScreen(camera, {2, 0.2f, 0}, viewport)).x, reference, 6.0f);
    EXPECT_NEAR(MeanAround(image, Renderer::WorldToScreen(camera, {0, 1.5f, 2}, viewport)).x, reference, 6.0f);
}

// Two equal capsules stand side by side over one floor and differ in x and in the `castShadow`
// flag. The second is the control: darkening below it would come from something other than the
// flag.
TEST_F(RendererTest, BlobShadowDarkensTheFloorOnlyUnderCasters) {
    Camera camera;
    camera.position = {0, 7, -9};
    camera.rotation = LookRotation(glm::vec3(0, 0, 0) - camera.position);
    Instance floor = Solid(BuiltinMesh::plane, {0, 0, 0}, {0.6f, 0.6f, 0.6f, 1.0f}, glm::vec3(30.0f));
    // With full emission the bare floor has the known value 0.6 * 255 = 153, so a drop in
    // brightness can be put down to the shadow and not to shading.
    floor.emissive = 1.0f;
    Instance caster = Solid(BuiltinMesh::capsule, {-2.5f, 1.5f, 0}, kRed, glm::vec3(1.5f));
    caster.castShadow = true;
    Instance other = Solid(BuiltinMesh::capsule, {2.5f, 1.5f, 0}, kRed, glm::vec3(1.5f));
    const std::vector<Instance> scene = {floor, caster, other};
    const Image image = Frame(camera, scene);
    // The two capsules share one draw call although one of them casts a shadow, so the flag does
    // not split a mesh's batch. Shadows are a single call of their own.
    EXPECT_EQ(renderer().LastStats().drawCalls, 1 + 2 + 1);  // sky, plane, capsules, shadows

    const float bare = 0.6f * 255.0f;
    const float under = MeanAround(image, Renderer::WorldToScreen(camera, {-2.5f, 0, 0}, viewport)).x;
    const float underOther = MeanAround(image, Renderer::WorldToScreen(camera, {2.5f, 0, 0}, viewport)).x;
    // This point lies 3 units behind the caster on the floor and must be as bright as the bare
    // floor, which proves that the shadow is limited in size.
    const float aside = MeanAround(image, Renderer::WorldToScreen(camera, {-2.5f, 0, 3.0f}, viewport)).x;
    EXPECT_LT(under, bare - 40.0f);
    EXPECT_NEAR(underOther, bare, 3.0f);
    EXPECT_NEAR(aside, bare, 3.0f);
}

// Transparent instances draw after the opaque ones, far to near, whatever the submission order,
// within one mesh's batch and across meshes.
TEST_F(RendererTest, TransparentInstancesBlendFarToNearOverOpaqueOnes) {
    // The camera stands at z = -10 and the scene extends from z = 4 towards it, so a smaller z
    // means nearer: the wall at 4, the green pane at -1, the blue one at -4.
    Camera camera;
    camera.position = {0, 0, -10};
    const auto unlit = [](MeshId mesh, glm::vec3 position, glm::vec4 color, float size) {
        Instance instance = Solid(mesh, position, color, glm::vec3(size));
        instance.emissive = 1.0f;
        return instance;
    };
    // The layers blend at the centre as follows: the wall gives (1, 0, 0), half green over it
    // (0.5, 0.5, 0), and half blue over that (0.25, 0.25, 0.5). Blending blue before green would
    // give (0.25, 0.5, 0.25), some 64 levels off in two channels and far outside the tolerance of
    // 3.
    const Instance wall = unlit(BuiltinMesh::box, {0, 0, 4}, {1, 0, 0, 1}, 6.0f);
    const glm::vec2 centre = glm::vec2(viewport) * 0.5f;
    // Red wall, half-green glass over it, half-blue glass nearest.
    const glm::vec3 expected = (glm::vec3(0.25f, 0.25f, 0.5f)) * 255.0f;
    // With a box as the near pane both transparent objects share a mesh, so the order within a
    // batch is tested. With a sphere they belong to different meshes, and the order between
    // batches counts.
    for (MeshId nearMesh : {BuiltinMesh::box, BuiltinMesh::sphere}) {
        const Instance far = unlit(BuiltinMesh::box, {0, 0, -1}, {0, 1, 0, 0.5f}, 2.0f);
        const Instance near = unlit(nearMesh, {0, 0, -4}, {0, 0, 1, 0.5f}, 1.5f);
        std::vector<Instance> scene = {wall, far, near};
        // `std::next_permutation` stops after the last ordering, so the walk has to begin with the
        // sorted one to visit all 3! = 6 orders. Sorting and permuting must use the same
        // comparison, and the three z values are distinct, so no order is skipped as a duplicate.
        std::sort(scene.begin(), scene.end(), [](const Instance& a, const Instance& b) { return a.model[3].z < b.model[3].z; });
        do {
            const glm::vec3 seen = MeanAround(Frame(camera, scene), centre);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(seen[c], expected[c], 3.0f) << "channel " << c << ", near mesh " << nearMesh << ", order "
                                                         << scene[0].model[3].z << " " << scene[1].model[3].z << " " << scene[2].model[3].z;
        } while (std::next_permutation(scene.begin(), scene.end(), [](const Instance& a, const Instance& b) { return a.model[3].z < b.model[3].z; }));
    }
}

// Particles: every billboard in one call after the meshes, round discs facing the camera, fading by alpha.
TEST_F(RendererTest, BillboardsDrawInOneCallAsFadingDiscsFacingTheCamera) {
    Camera camera;
    camera.position = {0, 4, -10};
    camera.rotation = LookRotation(glm::vec3(0, 0, 0) - camera.position);
    // Without the sky and without meshes the billboards are the only thing drawn, so the expected
    // draw call count is exactly 1.
    renderer().environment.drawSky = false;
    std::vector<Billboard> parts;
    // The 200 small green discs run from x = -3 to 2.97 at height 3, clear of the two large red
    // ones at height 0. Together they make the 202 instances expected below.
    for (int i = 0; i < 200; ++i) parts.push_back({{-3.0f + 0.03f * float(i), 3.0f, 0}, 0.2f, {0, 1, 0, 1}});
    parts.push_back({{0, 0, 0}, 2.0f, {1, 0, 0, 1}});
    parts.push_back({{3, 0, 0}, 2.0f, {1, 0, 0, 0.5f}});
    // The renderer is called directly to pass the billboards along, so reading the pixels and
    // swapping must be done here, in that order.
    renderer().Render(camera, {}, viewport, 0.0f, parts);
    const Image image = ReadFramebuffer(viewport);
    context->window->Swap();
    EXPECT_EQ(renderer().LastStats().drawCalls, 1);
    EXPECT_EQ(renderer().LastStats().instances, 202);
    const glm::vec3 solid = MeanAround(image, Renderer::WorldToScreen(camera, {0, 0, 0}, viewport));
    const glm::vec3 faded = MeanAround(image, Renderer::WorldToScreen(camera, {3, 0, 0}, viewport));
    EXPECT_GT(solid.r, 200.0f);
    EXPECT_LT(solid.g, 40.0f);
    // At alpha 0.5 over a dark background about half of the solid disc's red remains. The wide
    // tolerance allows for what the background adds.
    EXPECT_NEAR(faded.r, solid.r * 0.5f, 30.0f);
    // Round: a disc of diameter 2 leaves the corners of its square empty.
    const glm::vec2 corner = Renderer::WorldToScreen(camera, glm::vec3(0.9f, 0, 0) + glm::vec3(0, 0.9f, 0) *
                                                                 glm::normalize(glm::vec3(0, 10, 4)), viewport);
    EXPECT_LT(MeanAround(image, corner, 1).r, solid.r * 0.5f);
    EXPECT_GT(MeanAround(image, Renderer::WorldToScreen(camera, {-1.5f, 3.0f, 0}, viewport)).g, 100.0f);
}

// The shader's normal transform must agree with the exact inverse transpose: a sphere squashed
// by its instance matrix shades like the same ellipsoid baked on the CPU.
TEST_F(RendererTest, ScaledInstanceShadesLikeTheSameShapeBaked) {
    // The scale differs on each axis and the rotation axis is tilted. Under a uniform scale,
    // normals sent through the plain model matrix would still point the right way, and an error
    // would stay hidden.
    const glm::mat4 squash = Trs({0, 0, 0}, {3.0f, 0.7f, 1.6f}, glm::angleAxis(0.6f, glm::normalize(glm::vec3(1, 2, 0))));
    // A name can be registered once, and a second attempt yields `kNoMesh`. Looking it up first
    // keeps the test repeatable when the renderer already holds the mesh.
    MeshId baked = renderer().FindMesh("testEllipsoid");
    if (baked == kNoMesh) baked = renderer().RegisterComposite("testEllipsoid", std::vector<Renderer::Part>{{BuiltinMesh::sphere, squash, glm::vec4(1.0f)}});
    ASSERT_NE(baked, kNoMesh);
    Camera camera;
    camera.position = {1, 4, -6};
    camera.rotation = LookRotation(-camera.position);
    Instance scaled = Solid(BuiltinMesh::sphere, {0, 0, 0}, {0.8f, 0.8f, 0.8f, 1.0f});
    // The same matrix is applied in two places: here by the instance when it is drawn, and in
    // `reference` by the composite's part, before the instance matrix comes into play.
    scaled.model = squash;
    Instance reference = Solid(baked, {0, 0, 0}, {0.8f, 0.8f, 0.8f, 1.0f});
    const Image a = Frame(camera, std::span(&scaled, 1));
    const Image b = Frame(camera, std::span(&reference, 1));
    // `covered` counts the pixels that are bright in both pictures, and `differing` those of them
    // whose colours lie more than 6 levels apart.
    int differing = 0, covered = 0;
    for (int y = 0; y < a.size.y; ++y)
        for (int x = 0; x < a.size.x; ++x) {
            const glm::vec3 pa = Rgb(a.At(x, y)), pb = Rgb(b.At(x, y));
            if (pa.x < 80.0f || pb.x < 80.0f) continue;  // silhouettes may round differently
            ++covered;
            differing += glm::length(pa - pb) > 6.0f;
        }
    // The check on covered pixels comes first because an empty or very dark picture would leave
    // nothing to compare. At just over 2000 pixels the limit below allows fewer than 20 to differ.
    ASSERT_GT(covered, 2000);
    EXPECT_LT(differing, covered / 100) << differing << " of " << covered << " pixels";
}

// Every instance must be drawn with its own matrix and colour, also when meshes, classes and
// submission order are mixed: each bucket reads its own slice of the instance buffer.
TEST_F(RendererTest, InterleavedMeshesKeepTheirInstanceData) {
    // The composite holds a single untransformed box. It looks like the built-in one but has a
    // mesh id of its own, so it must get its own share of the instance data.
    const MeshId pod = renderer().FindMesh("testPod") != kNoMesh
                           ? renderer().FindMesh("testPod")
                           : renderer().RegisterComposite("testPod", std::vector<Renderer::Part>{{BuiltinMesh::box, glm::mat4(1.0f), glm::vec4(1.0f)}});
    ASSERT_NE(pod, kNoMesh);
    Camera camera;
    camera.position = {0, 30, 0};
    camera.rotation = LookRotation({0, -1, 0});
    // The floor is white and unlit, which gives the transparent instances a known background to
    // blend with.
    Instance floor = Solid(BuiltinMesh::plane, {0, 0, 0}, glm::vec4(1.0f), glm::vec3(40.0f));
    floor.emissive = 1.0f;
    std::vector<Instance> scene = {floor};
    const MeshId meshes[] = {BuiltinMesh::box, BuiltinMesh::cylinder, BuiltinMesh::sphere, pod, BuiltinMesh::cone};
    // The instances form 8 columns and 6 rows; `i / 8` is an integer division that gives the row.
    // A spacing of 2.2 against a size of 1.6 keeps neighbours apart, so each can be sampled by
    // itself.
    for (int i = 0; i < 48; ++i) {
        const glm::vec3 position{(i % 8 - 3.5f) * 2.2f, 1.0f, (i / 8 - 2.5f) * 2.2f};
        // Multiplying by an odd number modulo 256 gives no repeats within 48 steps, so each
        // instance differs from the others in every channel, and data taken from a wrong slot
        // shows. For i = 10 the levels are 114, 142 and 18. Every third instance is transparent
        // while the mesh repeats every five, so each mesh occurs both opaque and transparent.
        const glm::vec4 color{(i * 37 % 256) / 255.0f, (i * 91 % 256) / 255.0f, (i * 53 % 256) / 255.0f, i % 3 == 0 ? 0.5f : 1.0f};
        Instance instance = Solid(meshes[i % 5], position, color, glm::vec3(1.6f));
        instance.emissive = 1.0f;
        scene.push_back(instance);
    }
    const Image image = Frame(camera, scene);
    // The loop starts at 1 because entry 0 is the floor.
    for (std::size_t i = 1; i < scene.size(); ++i) {
        const Instance& instance = scene[i];
        // Half of the size 1.6 is 0.8, so this is the highest point of each shape, seen from
        // directly above the grid's centre.
        const glm::vec3 top = glm::vec3(instance.model[3]) + glm::vec3(0, 0.8f, 0);
        glm::vec3 expected = glm::vec3(instance.color) * 255.0f;
        // Opaque instances keep their colour, as the floor's share is zero. Instance 0 is black at
        // alpha 0.5 and is expected at 127.5 in each channel.
        expected = expected * instance.color.w + glm::vec3(255.0f) * (1.0f - instance.color.w);  // over the white floor
        // The radius of 0 keeps the sample to the target pixel, since a cone has just its tip at
        // this point.
        const glm::vec3 seen = MeanAround(image, Renderer::WorldToScreen(camera, top, viewport), 0);
        EXPECT_NEAR(seen.x, expected.x, 3.0f) << "instance " << i;
        EXPECT_NEAR(seen.y, expected.y, 3.0f) << "instance " << i;
        EXPECT_NEAR(seen.z, expected.z, 3.0f) << "instance " << i;
    }
}

TEST_F(RendererTest, CompositeKeepsPartColoursUnderTheInstanceTint) {
    // A negative scale on one axis reverses the winding of a part's triangles, so with culling by
    // winding its outer faces would count as back faces unless the order is corrected.
    const std::vector<Renderer::Part> parts = {
        {BuiltinMesh::box, Trs({0, 0, 0}, {1, 1, 1}), {1, 0, 0, 1}},
        {BuiltinMesh::sphere, Trs({0, 1, 0}, {0.8f, 0.8f, 0.8f}), {1, 1, 1, 1}},
        {BuiltinMesh::box, Trs({1.2f, 0, 0}, {-0.6f, 0.6f, 0.6f}), {0, 0, 1, 1}},  // mirrored
    };
    MeshId id = renderer().FindMesh("testGuest");
    if (id == kNoMesh) id = renderer().RegisterComposite("testGuest", parts);
    ASSERT_NE(id, kNoMesh);
    // The second registration returns `kNoMesh` even though its parts are identical. The next
    // check shows that a part naming no mesh makes the whole registration fail.
    EXPECT_EQ(renderer().RegisterComposite("testGuest", parts), kNoMesh) << "names are unique";
    EXPECT_EQ(renderer().RegisterComposite("testBroken", std::vector<Renderer::Part>{{kNoMesh, glm::mat4(1), glm::vec4(1)}}), kNoMesh);

    Camera camera;
    camera.position = {0, 0.5f, -8};
    // The yellow tint multiplies each part's colour: red stays (1, 0, 0), white becomes (1, 1, 0),
    // and blue becomes (0, 0, 0).
    Instance guest = Solid(id, {0, 0, 0}, {1, 1, 0, 1});
    guest.emissive = 1.0f;
    const Image image = Frame(camera, std::span(&guest, 1));
    // The sample points lie towards the camera on each part's near side: the body box reaches z =
    // -0.5, the sphere -0.4 and the small box -0.3.
    const glm::vec3 body = MeanAround(image, Renderer::WorldToScreen(camera, {0, -0.2f, -0.5f}, viewport));
    const glm::vec3 head = MeanAround(image, Renderer::WorldToScreen(camera, {0, 1.2f, -0.4f}, viewport));
    const glm::vec3 side = MeanAround(image, Renderer::WorldToScreen(camera, {1.2f, 0, -0.3f}, viewport));
    EXPECT_NEAR(body.x, 255.0f, 3.0f);
    EXPECT_NEAR(body.y, 0.0f, 3.0f);
    EXPECT_NEAR(head.x, 255.0f, 3.0f);
    EXPECT_NEAR(head.y, 255.0f, 3.0f);
    EXPECT_LT(side.x + side.y + side.z, 10.0f) << "blue part times yellow tint is black, and its mirrored faces are not culled away";
    // One call is the sky and the other the guest, so the three parts have become one mesh instead
    // of three draws.
    EXPECT_EQ(renderer().LastStats().drawCalls, 2);
}

// `vary` edits instance i of an otherwise uniform grid of boxes, and the two numbers state what
// the renderer's statistics must then report.
struct BatchCase {
    const char* name;
    int count;
    std::function<void(int, Instance&)> vary;
    int meshCalls;  ///< Draw calls beyond the sky.
    int drawnInstances;
};

void PrintTo(const BatchCase& c, std::ostream* os) { *os << c.name; }

class BatchingTest : public RenderFixture, public ::testing::WithParamInterface<BatchCase> {};

TEST_P(BatchingTest, OneDrawCallPerMeshAndClass) {
    const BatchCase& c = GetParam();
    std::vector<Instance> scene;
    for (int i = 0; i < c.count; ++i) {
        // The boxes form rows of 40, so a thousand of them fill 25 rows. The 0.6 spacing leaves
        // gaps between boxes of 0.4.
        Instance instance = Solid(BuiltinMesh::box, {(i % 40 - 20) * 0.6f, 0.0f, (i / 40) * 0.6f}, kRed, glm::vec3(0.4f));
        // The variation runs after the defaults are set, so each case names just what it changes.
        c.vary(i, instance);
        scene.push_back(instance);
    }
    Camera camera;
    camera.position = {0, 15, -12};
    camera.rotation = LookRotation({0, -1, 1});
    // The picture itself is not needed; the call is made for the statistics it leaves behind.
    Frame(camera, scene);
    const Stats& stats = renderer().LastStats();
    EXPECT_EQ(stats.drawCalls, 1 + c.meshCalls);
    EXPECT_EQ(stats.instances, c.drawnInstances);
    // The expected total is rebuilt from the scene: one triangle for the sky, each known mesh's
    // own count, and two for each shadow. An unknown mesh yields a null pointer and adds nothing,
    // in line with its being skipped when drawn.
    std::int64_t triangles = 1;  // the sky
    for (const Instance& instance : scene)
        if (const MeshData* mesh = renderer().Mesh(instance.mesh)) triangles += static_cast<std::int64_t>(mesh->TriangleCount());
    for (const Instance& instance : scene) triangles += instance.castShadow && renderer().Mesh(instance.mesh) ? 2 : 0;
    EXPECT_EQ(stats.triangles, triangles);
}

// Transparency splits one mesh into two calls, and shadows add a call without raising the instance
// count. With every tenth mesh unknown, 100 of the 1000 instances drop out and 900 remain.
INSTANTIATE_TEST_SUITE_P(
    Scenes, BatchingTest,
    ::testing::Values(BatchCase{"thousandBoxes", 1000, [](int, Instance&) {}, 1, 1000},
                      BatchCase{"boxesAndSpheres", 1000, [](int i, Instance& s) { if (i % 2) s.mesh = BuiltinMesh::sphere; }, 2, 1000},
                      BatchCase{"halfTransparent", 1000, [](int i, Instance& s) { if (i % 2) s.color.w = 0.4f; }, 2, 1000},
                      BatchCase{"withShadows", 1000, [](int, Instance& s) { s.castShadow = true; }, 2, 1000},
                      BatchCase{"unknownMeshSkipped", 1000, [](int i, Instance& s) { if (i % 10 == 0) s.mesh = 999; }, 1, 900}),
    [](const auto& info) { return std::string(info.param.name); });

// A white box turned against black: without smoothing its edge is a staircase of pure pixels; the post pass
// leaves in-between shades along it, and leaves the flat inside and outside alone.
TEST_F(RendererTest, ThePostPassSoftensEdgesAndLeavesFlatAreasAlone) {
    // With the sky switched off `spaceBottom` serves as the plain background, and black makes any
    // shade between black and white the product of an edge.
    renderer().environment.drawSky = false;
    renderer().environment.spaceBottom = glm::vec3(0.0f);
    Camera camera;
    camera.position = {0, 0, -6};
    Instance box = Solid(BuiltinMesh::box, {0, 0, 0}, glm::vec4(1.0f), glm::vec3(2.0f));
    // The turn of 20 degrees makes the edges cross the pixel grid at a slant. Edges along the rows
    // and columns would have no steps to soften.
    box.model = glm::rotate(box.model, glm::radians(20.0f), glm::vec3(0, 0, 1));
    box.emissive = 1.0f;
    // This counts the pixels that are neither nearly black nor nearly white, which in this scene
    // can only lie along the box's outline.
    auto shades = [](const Image& image) {
        int n = 0;
        for (int y = 0; y < image.size.y; ++y)
            for (int x = 0; x < image.size.x; ++x) {
                const float v = Rgb(image.At(x, y)).x;
                n += v > 40.0f && v < 215.0f ? 1 : 0;
            }
        return n;
    };
    const Image plain = Frame(camera, std::span(&box, 1));
    renderer().postAntialias = true;
    const Image smooth = Frame(camera, std::span(&box, 1));
    const Image again = Frame(camera, std::span(&box, 1));  // the offscreen picture is kept and reused
    renderer().postAntialias = false;
    EXPECT_LT(shades(plain), 20);
    EXPECT_GT(shades(smooth), 100);
    // The second smoothed frame must have as many in-between pixels as the first. Smoothing piled
    // onto a picture left from the previous frame would change that number.
    EXPECT_EQ(shades(again), shades(smooth));
    const glm::vec2 centre = glm::vec2(viewport) * 0.5f;
    EXPECT_GT(MeanAround(smooth, centre, 3).x, 250.0f);
    EXPECT_LT(MeanAround(smooth, {4, 4}, 3).x, 5.0f);
}

// Drawn at half size, the scene is smoothed there and upscaled over the whole picture: the box covers what it
// covers at full size, nothing left over from an earlier, larger picture shows at the top and right edges, and an
// interface drawn afterwards is the same pixels as over a full-size scene.
TEST_F(RendererTest, AScaledSceneFillsThePictureAndTheInterfaceOverItStaysFullSize) {
    renderer().environment.drawSky = false;
    renderer().environment.spaceBottom = glm::vec3(0.0f);
    renderer().postAntialias = true;
    Camera camera;
    camera.position = {0, 0, -6};
    Instance box = Solid(BuiltinMesh::box, {0, 0, 0}, glm::vec4(1.0f), glm::vec3(2.0f));
    box.model = glm::rotate(box.model, glm::radians(20.0f), glm::vec3(0, 0, 1));
    box.emissive = 1.0f;
    // A threshold of 128 places the outline midway along a soft edge, so the counted area barely
    // depends on how wide the blur is.
    auto covered = [](const Image& image) {
        int n = 0;
        for (int y = 0; y < image.size.y; ++y)
            for (int x = 0; x < image.size.x; ++x) n += Rgb(image.At(x, y)).x > 128.0f ? 1 : 0;
        return n;
    };
    // `Frame` receives this as its last argument and the label goes over the finished scene. It
    // uses the full viewport and a scale of 1 whatever `renderScale` is.
    auto label = [&] { ui().Begin(viewport, 1.0f); ui().DrawText("Level 1  19/20", {8, 8}, 24, glm::vec4(1, 0.8f, 0.3f, 1)); ui().End(); };
    const Image full = Frame(camera, std::span(&box, 1), label);
    EXPECT_EQ(renderer().DrawnSize(), viewport);

    // A wall of 20 by 20 covers the entire view from 6 units away. The white it leaves is the
    // worst case for the smaller picture drawn next, where sampling past its edge would bring in
    // bright pixels.
    Instance wall = Solid(BuiltinMesh::box, {0, 0, 0}, glm::vec4(1.0f), glm::vec3(20.0f, 20.0f, 0.1f));
    wall.emissive = 1.0f;
    Frame(camera, std::span(&wall, 1));  // fills the whole offscreen picture with white
    renderer().renderScale = 0.5f;
    const Image empty = Frame(camera, {});
    const Image half = Frame(camera, std::span(&box, 1), label);
    renderer().renderScale = 1.0f;
    renderer().postAntialias = false;

    EXPECT_EQ(covered(empty), 0) << "the larger picture left behind bled into the upscale";
    // Upscaling shifts the outline slightly, so the areas may differ by 3 percent. A scene drawn
    // into just a quarter of the picture would miss by far more.
    EXPECT_NEAR(covered(half), covered(full), covered(full) * 0.03);
    const glm::vec2 centre = glm::vec2(viewport) * 0.5f;
    EXPECT_GT(MeanAround(half, centre, 3).x, 250.0f);
    EXPECT_LT(MeanAround(half, glm::vec2(viewport) - 4.0f, 3).x, 5.0f);
    int differing = 0;
    // The block of 200 by 34 pixels holds the label, which starts at (8, 8) with size 24, and
    // stays clear of the box in the middle. It can therefore be compared exactly, although the
    // box's edges differ between the two frames.
    for (int y = 0; y < 34; ++y)
        for (int x = 0; x < 200; ++x) differing += half.At(x, y) != full.At(x, y) ? 1 : 0;
    EXPECT_EQ(differing, 0) << "the interface over a scaled scene is not drawn at full size";
}

}  // namespace
}  // namespace orbit::gl::testing
