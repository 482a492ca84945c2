// Interface widgets: fill, tint, layout, the screen rule, touch routing, click targets, load and dump.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "WorldFixture.h"
#include "platform/Types.h"
#include "support/CountingAllocator.h"
#include "platform/Ui.h"

// Checks the interface widgets without drawing: the tests load scenes from JSON text, ask Ui for
// rectangles and for the target under a point, and click buttons to see which targets run. Many of
// them share one portrait scene, where a spy behaviour counts the clicks that reach it through the
// scene's onClick entries. Others load small scenes of their own to check bad input, several
// canvases and template copies. The allocator macro here replaces allocation for the whole program
// so that the last test can count it.
ORBIT_COUNTING_ALLOCATOR

namespace orbit::test {

// A behaviour with an operation buttons can name.
class UiTestSpy : public Behaviour {
  ORBIT_TYPE(UiTestSpy)
  int pings = 0;
  void Ping() { ++pings; }
};
// The names given here are what scenes can use: an onClick entry finds Ping by this text, and a
// name not listed, such as "Pong", makes the load fail.
void UiTestSpy::Describe(TypeBuilder<UiTestSpy>& t) {
  t.Field("pings", &UiTestSpy::pings).Method("Ping", &UiTestSpy::Ping);
}
// Makes the type known to the scene loader by name. Without it, every scene here that uses the spy
// would be refused as an unknown behaviour type.
ORBIT_REGISTER(UiTestSpy);

namespace {

// A portrait HUD: a settings button top right with a label, two overlapping buttons, and a closed dialog whose
// backdrop covers the screen.
constexpr const char* kHud = R"({"objects":[{"name":"Canvas","behaviours":[{"type":"Canvas"}],"children":[
  {"name":"Manager","behaviours":[{"type":"UiTestSpy"}]},
  {"name":"Settings","behaviours":[
     {"type":"UiRect","fields":{"anchor":[1,0],"pivot":[1,0],"anchoredPosition":[-20,20],"size":[100,100]}},
     {"type":"UiImage","fields":{"sprite":"gear","color":"#ff880080"}},
     {"type":"UiButton","fields":{"onClick":[{"object":"Canvas/Manager","behaviour":"UiTestSpy","method":"Ping"}]}}],
   "children":[{"name":"Label","behaviours":[{"type":"UiRect","fields":{"stretch":true}},
                                             {"type":"UiText","fields":{"text":"Set","raycastTarget":true}}]}]},
  {"name":"Lower","behaviours":[{"type":"UiRect","fields":{"anchoredPosition":[0,0],"size":[200,200]}},
                                {"type":"UiButton"}]},
  {"name":"Upper","behaviours":[{"type":"UiRect","fields":{"anchoredPosition":[50,0],"size":[200,200]}},
                                {"type":"UiButton"}]},
  {"name":"Dialog","active":false,"children":[
     {"name":"Backdrop","behaviours":[{"type":"UiRect","fields":{"stretch":true}},
                                      {"type":"UiImage","fields":{"color":[0,0,0,128]}}]},
     {"name":"Close","behaviours":[{"type":"UiRect","fields":{"anchor":[0.5,1],"pivot":[0.5,1],"size":[300,120]}},
                                   {"type":"UiButton"}]}]}]}]})";

// The same size as the reference resolution of a Canvas that sets none, so the expected positions
// below are plain canvas units.
const Vec2 kCanvas{1080, 1920};
const Vec2 kCentre{540, 960};

// Each test starts with kHud loaded. A test that needs another scene calls Reset before its own
// Load.
class UiTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    Load(kHud);
  }
  Canvas& canvas() { return *Get<Canvas>("Canvas"); }
  UiButton* Button(const char* name) { return Get<UiButton>(std::string("Canvas/") + name); }
  // Gives the button the hit belongs to, which can be a parent of the object touched: a hit on the
  // Settings label gives Settings.
  UiButton* HitAt(Vec2 p) { return Ui::Raycast(canvas(), p, kCanvas).button; }
};

TEST(UiImageFill, IsKeptWithinZeroToOne) {
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float in, out;
  };
  // NaN has its own case because it fails every comparison, so a plain pair of limit checks could
  // let it through; here it must become 0.
  const Case cases[] = {{-1, 0},   {0, 0},     {0.25f, 0.25f}, {1, 1},
                        {1.5f, 1}, {inf, 1},   {-inf, 0},      {std::nanf(""), 0}};
  UiImage image;
  for (Case c : cases) {
    image.SetFillAmount(c.in);
    EXPECT_EQ(image.fillAmount(), c.out) << c.in;
  }
}

TEST_F(UiTest, FillAndTintFromTheSceneAreChecked) {
  Reset();
  Load(R"({"objects":[{"name":"Bar","behaviours":[{"type":"UiImage","fields":{"fillAmount":2.5,
      "fillMethod":"radial360","fillClockwise":false,"color":"#10203040"}}]}]})");
  auto* bar = Get<UiImage>("Bar");
  EXPECT_EQ(bar->fillAmount(), 1.0f);
  EXPECT_EQ(bar->fillMethod, FillMethod::radial360);
  EXPECT_EQ(bar->color, Color32(0x10, 0x20, 0x30, 0x40));
  // The digits are red, green, blue, alpha in that order, so the last pair, 0x40 = 64, becomes 64
  // / 255, about 0.251.
  EXPECT_FLOAT_EQ(bar->color.ToVec4().a, 64.0f / 255.0f);

  // In turn: too few digits, a character that is not hexadecimal, a colour name, three components
  // in place of four, a component above 255, and one that is not a whole number.
  for (const char* bad : {R"("#12345")", R"("#1234567g")", R"("red")", R"([255,0,0])", R"([256,0,0,0])",
                          R"([1.5,0,0,0])"}) {
    // Starts each case from an empty world, so nothing from the load before it can affect this
    // one.
    Reset();
    try {
      Load(std::string(R"({"objects":[{"name":"I","behaviours":[{"type":"UiImage","fields":{"color":)") + bad +
           "}}]}]}");
      ADD_FAILURE() << "loaded colour " << bad;
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find("field \"color\""), std::string::npos) << e.what();
    }
  }
}

TEST_F(UiTest, RectsFollowAnchorPivotSizeAndScale) {
  auto rect = [&](const char* path) { return Ui::RectOf(*Find(path), kCanvas); };
  Rect settings = rect("Canvas/Settings");
  // Anchor [1,0] is the top right corner, (1080, 0), and the offset moves it to (1060, 20). Pivot
  // [1,0] puts the rectangle's own top right corner there, so its left edge is 1060 - 100 = 960. Y
  // grows downwards.
  EXPECT_EQ(settings.position, Vec2(960, 20));
  EXPECT_EQ(settings.size, Vec2(100, 100));
  EXPECT_EQ(rect("Canvas/Settings/Label").position, settings.position);
  EXPECT_EQ(rect("Canvas/Settings/Label").size, settings.size);
  // The anchor is the middle of the bottom edge, (540, 1920), and the pivot is the same point of
  // the button: 540 - 150 = 390 and 1920 - 120 = 1800.
  EXPECT_EQ(rect("Canvas/Dialog/Close").position, Vec2(390, 1800));
  EXPECT_EQ(rect("Canvas/Dialog").size, kCanvas);  // no UiRect: covers its parent

  // A dialog scaled to half shrinks about its pivot, children and their offsets with it.
  Find("Canvas/Dialog")->AddComponent<UiRect>()->size = Vec2(800, 1000);
  Find("Canvas/Dialog")->transform().SetLocalScale(Vec3(0.5f, 0.5f, 1));
  // The new UiRect is centred on (540, 960). At half scale it measures 400 x 500, so its corner is
  // at 540 - 200 = 340 and 960 - 250 = 710.
  EXPECT_EQ(rect("Canvas/Dialog").position, Vec2(340, 710));
  EXPECT_EQ(rect("Canvas/Dialog").size, Vec2(400, 500));
  // The dialog's bottom edge is now at 710 + 500 = 1210. The button, halved to 150 x 60, ends
  // there: 540 - 75 = 465 and 1210 - 60 = 1150.
  EXPECT_EQ(rect("Canvas/Dialog/Close").position, Vec2(465, 1150));
  EXPECT_EQ(rect("Canvas/Dialog/Close").size, Vec2(150, 60));
}

TEST(CanvasScale, FitsPortraitAndLandscapeScreens) {
  struct Case {
    Vec2 reference;
    CanvasScreenMatch match;
    float matchWidthOrHeight;
    Vec2 screen;
    float scale;
  };
  // Each mode picks from two ratios, screen width and height over the reference. For 1280 x 720 on
  // 1080 x 1920 they are 1.185 and 0.375: expand takes the smaller, so the whole reference fits,
  // and shrink takes the larger. The last three rows have ratios 2 and 0.5: a match of 0 takes the
  // width, 1 the height, and 0.5 gives 1, their geometric mean, not their average of 1.25.
  const Case cases[] = {
      {{1080, 1920}, CanvasScreenMatch::expand, 0, {1280, 720}, 0.375f},   // portrait layout, landscape window
      {{1080, 1920}, CanvasScreenMatch::expand, 0, {1080, 2400}, 1.0f},    // tall phone
      {{1920, 1080}, CanvasScreenMatch::expand, 0, {1280, 720}, 2.0f / 3},
      {{1080, 1920}, CanvasScreenMatch::shrink, 0, {1280, 720}, 1280.0f / 1080},
      {{1000, 1000}, CanvasScreenMatch::matchWidthOrHeight, 0, {2000, 500}, 2.0f},
      {{1000, 1000}, CanvasScreenMatch::matchWidthOrHeight, 1, {2000, 500}, 0.5f},
      {{1000, 1000}, CanvasScreenMatch::matchWidthOrHeight, 0.5f, {2000, 500}, 1.0f},
  };
  Canvas c;
  for (const Case& k : cases) {
    c.referenceResolution = k.reference;
    c.screenMatch = k.match;
    c.matchWidthOrHeight = k.matchWidthOrHeight;
    EXPECT_NEAR(c.ScaleFor(k.screen), k.scale, 1e-5f) << k.screen.x << "x" << k.screen.y;
    // Whichever ratio was taken, the canvas size times the scale must give back the screen width,
    // or the layout would not reach the screen's edges.
    EXPECT_NEAR(c.SizeFor(k.screen).x * c.ScaleFor(k.screen), k.screen.x, 1e-2f);
  }
  // In world space the canvas keeps its reference size and the screen plays no part.
  c.renderMode = CanvasRenderMode::worldSpace;
  c.referenceResolution = Vec2(200, 40);
  EXPECT_EQ(c.SizeFor(Vec2(1280, 720)), Vec2(200, 40));
}

TEST_F(UiTest, TheTopmostTargetTakesTheTouch) {
  EXPECT_EQ(HitAt(Vec2(1000, 50)), Button("Settings"));  // through its label
  // The point is (580, 960). Lower spans x from 440 to 640 and Upper from 490 to 690, so it lies
  // in both.
  EXPECT_EQ(HitAt(kCentre + Vec2(40, 0)), Button("Upper"));  // both are there; the later one is on top
  // Here x is 450, left of Upper's edge at 490.
  EXPECT_EQ(HitAt(kCentre - Vec2(90, 0)), Button("Lower"));  // only Lower is there
  EXPECT_EQ(Ui::Raycast(canvas(), Vec2(10, 10), kCanvas).target, nullptr);

  // A button that is not interactable still shields the one below, and takes no click.
  Button("Upper")->interactable = false;
  EXPECT_FALSE(Ui::Click(canvas(), kCentre + Vec2(40, 0), kCanvas));
  // The sum covers both failures at once: a click taken by the disabled button and one that fell
  // through to Lower.
  EXPECT_EQ(Button("Upper")->clickCount() + Button("Lower")->clickCount(), 0);

  // An inactive one is not there at all.
  Find("Canvas/Upper")->SetActive(false);
  EXPECT_TRUE(Ui::Click(canvas(), kCentre + Vec2(40, 0), kCanvas));
  EXPECT_EQ(Button("Lower")->clickCount(), 1);
}

TEST_F(UiTest, AnOpenDialogShieldsTheHud) {
  auto* spy = Get<UiTestSpy>("Canvas/Manager");
  EXPECT_TRUE(Ui::Click(canvas(), Vec2(1000, 50), kCanvas));
  EXPECT_EQ(spy->pings, 1);

  Find("Canvas/Dialog")->SetActive(true);
  // The point is still over Settings, but the backdrop covers the whole canvas and has no button,
  // so the touch ends there without a click.
  EXPECT_FALSE(Ui::Click(canvas(), Vec2(1000, 50), kCanvas));
  EXPECT_EQ(spy->pings, 1);
  EXPECT_EQ(Ui::Raycast(canvas(), Vec2(1000, 50), kCanvas).target, Find("Canvas/Dialog/Backdrop"));
  // Close spans x from 390 to 690 and y from 1800 to 1920, and as a later child it lies above the
  // backdrop.
  EXPECT_EQ(HitAt(Vec2(540, 1850)), Button("Dialog/Close"));

  // Closing the group gives the touches back.
  Find("Canvas/Dialog")->SetActive(false);
  EXPECT_TRUE(Ui::Click(canvas(), Vec2(1000, 50), kCanvas));
  EXPECT_EQ(spy->pings, 2);
}

TEST_F(UiTest, ClickRunsSceneTargetsThenTheHandlerOnlyWhenItCan) {
  auto* spy = Get<UiTestSpy>("Canvas/Manager");
  UiButton& b = *Button("Settings");
  std::vector<int> order;
  Ref<UiTestSpy> spyRef(spy);  // reads null once the manager is destroyed below
  // Records the ping count at the moment the handler runs: 1 means Ping has already run, while 0
  // would mean the handler came first.
  b.onClickHandler = [&] { order.push_back(spyRef ? spyRef->pings : -1); };
  EXPECT_TRUE(b.Click());
  EXPECT_EQ(order, std::vector<int>{1});  // the scene target ran first

  // Only one condition is off at a time, so each refusal has a single cause. The counts at the end
  // show that none of the refused clicks reached the target or was counted.
  b.interactable = false;
  EXPECT_FALSE(b.Click());
  b.interactable = true;
  b.SetEnabled(false);
  EXPECT_FALSE(b.Click());
  b.SetEnabled(true);
  Find("Canvas/Settings")->SetActive(false);
  EXPECT_FALSE(b.Click());
  EXPECT_EQ(spy->pings, 1);
  EXPECT_EQ(b.clickCount(), 1);

  // A target whose object is gone is skipped; the handler still runs.
  Find("Canvas/Settings")->SetActive(true);
  world().Destroy(Find("Canvas/Manager"));
  // Lets the destruction finish, so that spyRef reads null and the handler records -1.
  Step(1);
  order.clear();
  EXPECT_TRUE(b.Click());
  EXPECT_EQ(order, std::vector<int>{-1});
}

TEST_F(UiTest, ScreenTouchesGoToTheHighestCanvasFirst) {
  Reset();
  Load(R"({"objects":[
    {"name":"Hud","behaviours":[{"type":"Canvas","fields":{"sortingOrder":0}}],"children":[
      {"name":"B","behaviours":[{"type":"UiRect","fields":{"stretch":true}},{"type":"UiButton"}]}]},
    {"name":"Popup","behaviours":[{"type":"Canvas","fields":{"sortingOrder":5}}],"children":[
      {"name":"B","behaviours":[{"type":"UiRect","fields":{"anchor":[0,0],"pivot":[0,0],"size":[540,960]}},
                                {"type":"UiButton"}]}]},
    {"name":"Tag","behaviours":[{"type":"Canvas","fields":{"renderMode":"worldSpace","sortingOrder":9}}],
     "children":[{"name":"B","behaviours":[{"type":"UiRect","fields":{"stretch":true}},{"type":"UiButton"}]}]}]})");
  const Vec2 screen{1280, 720};  // scale 0.375: the popup covers screen pixels up to 202.5 x 360
  // Divided by the scale, (100, 100) is about (267, 267) on the canvas, inside the popup's 540 x
  // 960.
  EXPECT_TRUE(Ui::ClickScreen(world(), Vec2(100, 100), screen));
  EXPECT_EQ(Get<UiButton>("Popup/B")->clickCount(), 1);
  // Here x is 300 / 0.375 = 800, past the popup's edge at 540, so the touch goes on to the canvas
  // below.
  EXPECT_TRUE(Ui::ClickScreen(world(), Vec2(300, 100), screen));
  EXPECT_EQ(Get<UiButton>("Hud/B")->clickCount(), 1);
  // Tag has the highest sorting order, 9, and its button fills it, so it would be first in line if
  // world canvases took part.
  EXPECT_EQ(Get<UiButton>("Tag/B")->clickCount(), 0);  // world canvases take no touches

  Find("Popup")->SetActive(false);
  EXPECT_EQ(Ui::RaycastScreen(world(), Vec2(100, 100), screen).button, Get<UiButton>("Hud/B"));
}

TEST_F(UiTest, BadClickTargetsFailAtLoad) {
  struct Case {
    const char* call;
    const char* message;
  };
  // Each case breaks one part of an otherwise good entry: the method, the type, an object that
  // lacks the behaviour, the path, and an unexpected key.
  const Case cases[] = {
      {R"({"object":"M","behaviour":"UiTestSpy","method":"Pong"})", "no operation \"Pong\""},
      {R"({"object":"M","behaviour":"NoSuchType","method":"Ping"})", "unknown behaviour type \"NoSuchType\""},
      {R"({"object":"B","behaviour":"UiTestSpy","method":"Ping"})", "has no behaviour UiTestSpy"},
      {R"({"object":"Nowhere","behaviour":"UiTestSpy","method":"Ping"})", "no object at path \"Nowhere\""},
      {R"({"object":"M","behaviour":"UiTestSpy","method":"Ping","extra":1})", "unknown key \"extra\""},
  };
  for (const Case& c : cases) {
    Reset();
    try {
      Load(std::string(R"({"objects":[{"name":"M","behaviours":[{"type":"UiTestSpy"}]},
        {"name":"B","behaviours":[{"type":"UiButton","fields":{"onClick":[)") + c.call + "]}}]}]}");
      ADD_FAILURE() << "loaded " << c.call;
    } catch (const SceneError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // The error must name the field as well as the cause, so that the bad entry can be found in
      // a scene.
      EXPECT_NE(std::string(e.what()).find("field \"onClick\""), std::string::npos) << e.what();
    }
  }
}

TEST_F(UiTest, ClickTargetsInACopyPointIntoTheCopy) {
  Reset();
  Load(R"({"objects":[],"templates":[{"name":"Row","behaviours":[{"type":"UiTestSpy"}],"children":[
    {"name":"Button","behaviours":[{"type":"UiButton","fields":{"onClick":[
      {"object":".","behaviour":"UiTestSpy","method":"Ping"}]}}]}]}]})");
  // The path "." in the template means Row, its root, and not the button that holds the entry,
  // which has no UiTestSpy. Two copies are needed to tell a target inside the clicked copy from
  // one shared between them.
  Object* a = world().Instantiate(*world().FindTemplate("Row"), Vec3(0), Math::Identity());
  Object* b = world().Instantiate(*world().FindTemplate("Row"), Vec3(0), Math::Identity());
  b->transform().Find("Button")->gameObject().GetComponent<UiButton>()->Click();
  EXPECT_EQ(a->GetComponent<UiTestSpy>()->pings, 0);
  EXPECT_EQ(b->GetComponent<UiTestSpy>()->pings, 1);
}

TEST_F(UiTest, WidgetsDumpTheirState) {
  Get<UiImage>("Canvas/Settings")->SetFillAmount(0.5f);
  Get<UiText>("Canvas/Settings/Label")->SetText("Settings");
  Button("Settings")->Click();
  Json dump = world().Dump();
  // Gives a null value when the path or the type is not in the dump, so a missing widget fails the
  // comparisons below.
  auto fields = [&](const std::string& path, const std::string& type) {
    for (const Json& o : dump["objects"])
      if (o["path"] == path)
        for (const Json& b : o["behaviours"])
          if (b["type"] == type) return b["fields"];
    return Json();
  };
  EXPECT_EQ(fields("Canvas", "Canvas")["renderMode"], "screenSpace");
  EXPECT_EQ(fields("Canvas", "Canvas")["referenceResolution"], Json::parse("[1080,1920]"));
  Json image = fields("Canvas/Settings", "UiImage");
  EXPECT_EQ(image["sprite"], "gear");
  // The scene's #ff880080 comes back as numbers: ff is 255, 88 is 136, 00 is 0 and 80 is 128.
  EXPECT_EQ(image["color"], Json::parse("[255,136,0,128]"));
  EXPECT_EQ(image["fillAmount"], 0.5);
  EXPECT_EQ(image["fillMethod"], "none");
  Json button = fields("Canvas/Settings", "UiButton");
  EXPECT_EQ(button["interactable"], true);
  EXPECT_EQ(button["clickCount"], 1);
  // The dump writes the click target in the same form the scene uses, with its full path.
  EXPECT_EQ(button["onClick"], Json::parse(R"([{"object":"Canvas/Manager","behaviour":"UiTestSpy","method":"Ping"}])"));
  Json text = fields("Canvas/Settings/Label", "UiText");
  EXPECT_EQ(text["text"], "Settings");
  EXPECT_EQ(text["alignment"], "middleCenter");
  EXPECT_EQ(fields("Canvas/Settings", "UiRect")["anchor"], Json::parse("[1.0,0.0]"));
  for (const Json& o : dump["objects"])
    if (o["path"] == "Canvas/Dialog") {
      EXPECT_EQ(o["active"], false);  // a closed group is still dumped
    }
}

TEST_F(UiTest, RewritingALabelAndAFillAllocatesNothing) {
  UiText& label = *Get<UiText>("Canvas/Settings/Label");
  UiImage& image = *Get<UiImage>("Canvas/Settings");
  // Makes the label hold a large buffer before counting starts; the short texts written later must
  // fit into it without a new one.
  label.SetText("a label long enough to live on the heap: 1234567890");
  // Counting starts here, after the setup above, whose allocations are allowed.
  AllocationScope scope;
  char buf[32];
  for (int i = 0; i < 100; ++i) {
    int n = std::snprintf(buf, sizeof buf, "%d", i * 37);
    // The view hands over the digits without a temporary string. The largest number is 99 * 37 =
    // 3663, so the buffer never cuts one short.
    label.SetText(std::string_view(buf, size_t(n)));
    // Runs from 0 to 1.98, so from i = 51 on the upper limit is applied as well, and that must not
    // allocate either.
    image.SetFillAmount(float(i) / 50.0f);
  }
  EXPECT_EQ(scope.Count(), 0);
}

}  // namespace
}  // namespace orbit::test
