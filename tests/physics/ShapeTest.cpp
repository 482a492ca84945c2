// Which bodies a volume sees: each volume shape against points, spheres, capsules and boxes, turned and scaled.
#include <gtest/gtest.h>

#include "PhysicsSupport.h"

namespace orbit::test {
namespace {

struct ShapeCase {
  const char* name;
  std::string volume;      // collider fields (isTrigger is added)
  std::string volumePose;  // extra object keys, e.g. ,"rotation":[0,45,0]
  std::string body;        // collider fields
  std::string bodyPosition;
  std::string bodyPose;
  bool inside;
};

const std::string kPoint = R"({"shape":"sphere","radius":0})";

std::string Volume(const std::string& fields) { return "{\"isTrigger\":true," + fields.substr(1); }

class Shapes : public PhysicsTest {};

TEST_F(Shapes, VolumesSeeTheBodiesThatOverlapThem) {
  const std::string unitBox = R"({"shape":"box"})";
  const std::string cylinder = R"({"shape":"cylinder","radius":1,"height":2})";
  const std::string guest = R"({"shape":"capsule","radius":0.3,"height":1.8})";
  // A capsule along z (turned 90 degrees about x) whose segment runs from z = -1.5 to 1.5, given its radius.
  auto rail = [](float r) {
    return R"({"shape":"capsule","radius":)" + std::to_string(r) + R"(,"height":)" + std::to_string(3 + 2 * r) + "}";
  };
  const std::string alongZ = R"(,"rotation":[90,0,0])";
  const ShapeCase cases[] = {
      // A body standing where a volume is placed is inside it, whatever the shape.
      {"point at a box", unitBox, "", kPoint, "[0,0,0]", "", true},
      {"point at a sphere", R"({"shape":"sphere"})", "", kPoint, "[0,0,0]", "", true},
      {"point at a cylinder", cylinder, "", kPoint, "[0,0,0]", "", true},
      {"point at a capsule", R"({"shape":"capsule"})", "", kPoint, "[0,0,0]", "", true},
      // Half a unit away from a volume of size 1 is outside.
      {"guest 0.5 beside a unit box", unitBox, "", guest, "[1.3,0,0]", "", false},
      {"sphere 0.5 beside a unit box", unitBox, "", R"({"shape":"sphere","radius":0.25})", "[1.25,0,0]", "", false},
      {"sphere just into a unit box", unitBox, "", R"({"shape":"sphere","radius":0.25})", "[0.74,0,0]", "", true},
      {"cube 0.5 beside a unit box", unitBox, "", "{}", "[1.5,0,0]", "", false},
      {"cube overlapping a unit box", unitBox, "", "{}", "[0.9,0.2,0]", "", true},
      {"tall box body 0.5 beside a unit box", unitBox, "", R"({"size":[0.6,1.8,0.6]})", "[1.3,0,0]", "", false},
      {"point below a unit box", unitBox, "", kPoint, "[0,-0.51,0]", "", false},
      // A long box turned 45 degrees about up: its long axis runs along (1, 0, -1).
      {"point on the long axis of a turned box", R"({"size":[2,1,1]})", R"(,"rotation":[0,45,0])", kPoint,
       "[0.636,0,-0.636]", "", true},
      {"point across the turned box", R"({"size":[2,1,1]})", R"(,"rotation":[0,45,0])", kPoint, "[0.636,0,0.636]", "",
       false},
      {"box moved by its centre", R"({"center":[2,0,0]})", "", kPoint, "[2.4,0,0]", "", true},
      {"box centre follows the turn", R"({"center":[2,0,0]})", R"(,"rotation":[0,90,0])", kPoint, "[0,0,-2.4]", "",
       true},
      // Sphere radius scales by the largest axis.
      {"sphere scaled by 2 reaches a ball at 2.2", R"({"shape":"sphere","radius":1})", R"(,"scale":[2,1,1])",
       R"({"shape":"sphere","radius":0.25})", "[2.2,0,0]", "", true},
      {"sphere scaled by 2 misses a ball at 2.3 up", R"({"shape":"sphere","radius":1})", R"(,"scale":[2,1,1])",
       R"({"shape":"sphere","radius":0.25})", "[0,2.3,0]", "", false},
      // A cylinder is round, not square, and flat at its ends.
      {"point inside a cylinder", cylinder, "", kPoint, "[0.9,0,0.3]", "", true},
      {"point in the cylinder's corner square", cylinder, "", kPoint, "[0.8,0,0.8]", "", false},
      {"point above a cylinder", cylinder, "", kPoint, "[0,1.05,0]", "", false},
      {"point by the flat end of a cylinder", cylinder, "", kPoint, "[0.95,-0.99,0]", "", true},
      {"point along a cylinder turned on its side", cylinder, R"(,"rotation":[0,0,90])", kPoint, "[0.95,0,0]", "",
       true},
      {"point off a cylinder turned on its side", cylinder, R"(,"rotation":[0,0,90])", kPoint, "[0,0.8,0.8]", "",
       false},
      {"cylinder scaled in height", cylinder, R"(,"scale":[1,2,1])", kPoint, "[0,1.9,0]", "", true},
      // Capsule height includes its caps.
      {"point in a capsule's cap", R"({"shape":"capsule","radius":0.5,"height":3})", "", kPoint, "[0,1.45,0]", "",
       true},
      {"point beside a capsule's cap", R"({"shape":"capsule","radius":0.5,"height":3})", "", kPoint, "[0.4,1.4,0]", "",
       false},
      // Lying capsule bodies: only the middle of their segment comes near the volume.
      {"rail r 0.6 passing 0.5 from a cylinder", cylinder, "", rail(0.6f), "[1.5,0,0]", alongZ, true},
      {"rail r 0.4 passing 0.5 from a cylinder", cylinder, "", rail(0.4f), "[1.5,0,0]", alongZ, false},
      {"rail r 0.6 passing 0.5 from a box", R"({"size":[2,2,2]})", "", rail(0.6f), "[1.5,0,0]", alongZ, true},
      {"rail r 0.4 passing 0.5 from a box", R"({"size":[2,2,2]})", "", rail(0.4f), "[1.5,0,0]", alongZ, false},
      {"rail r 0.4 passing 0.5 from a capsule", R"({"shape":"capsule","radius":1,"height":2})", "", rail(0.4f),
       "[1.5,0,0]", alongZ, false},
      {"rail r 0.6 passing 0.5 from a capsule", R"({"shape":"capsule","radius":1,"height":2})", "", rail(0.6f),
       "[1.5,0,0]", alongZ, true},
      {"rail r 0.6 passing 0.5 from a sphere", R"({"shape":"sphere","radius":1})", "", rail(0.6f), "[1.5,0,0]", alongZ,
       true},
      {"rail through a box", R"({"size":[2,2,2]})", "", rail(0.1f), "[0.5,0,0]", alongZ, true},
      // Wide shapes: a floor-sized volume and a long body span many cells.
      {"floor volume sees a far corner", R"({"size":[200,1,200]})", "", kPoint, "[90,0,-90]", "", true},
      {"long box body reaches a volume far along it", R"({"size":[0.5,0.5,0.5]})", R"(,"position":[25,0,0])",
       R"({"size":[60,1,1]})", "[0,0,0]", "", true},
      {"cells at negative coordinates", R"({"size":[0.5,0.5,0.5]})", R"(,"position":[-2.1,0,-0.1])",
       R"({"shape":"sphere","radius":0.1})", "[-1.8,0,0.05]", "", true},
  };
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    std::vector<std::string> objs = {"{\"name\":\"Volume\"" + c.volumePose +
                                         R"(,"behaviours":[{"type":"Collider","fields":)" + Volume(c.volume) + "}," +
                                         R"({"type":"TriggerSpy"}]})",
                                     ObjectJson("Body", c.bodyPosition, c.body, "", c.bodyPose)};
    // Far-off bodies make the grid do its work rather than test every body.
    for (int i = 0; i < 40; ++i)
      objs.push_back(
          ObjectJson("Filler" + std::to_string(i), "[" + std::to_string(-300 + 15 * i) + ",50,300]", kPoint));
    Load(SceneJson(objs));
    const Collider& volume = *Get<Collider>("Volume");
    const Collider& body = *Get<Collider>("Body");
    EXPECT_EQ(PhysicsWorld::Overlaps(volume, body), c.inside);
    if (c.body == kPoint) {
      EXPECT_EQ(volume.Contains(Find("Body")->transform().position()), c.inside);
    }
    Physics(1);
    EXPECT_EQ(Spy("Volume")->Count(TriggerKind::enter), c.inside ? 1 : 0);
  }
}

TEST_F(Shapes, ChildVolumesTakeTheirParentsScaleAndTurn) {
  Load(R"({"objects":[{"name":"Parent","position":[5,0,0],"rotation":[0,90,0],"scale":[2,2,2],"children":[
           {"name":"Volume","position":[1,0,0],"behaviours":[{"type":"Collider","fields":{"isTrigger":true}}]}]}]})");
  // The child sits 2 units along the parent's turned x axis, i.e. at (5, 0, -2), and is 2 units wide.
  const Collider& v = *Get<Collider>("Parent/Volume");
  EXPECT_TRUE(v.Contains(Vec3(5.9f, 0, -2.9f)));
  EXPECT_FALSE(v.Contains(Vec3(5, 0, -0.9f)));
  EXPECT_FALSE(v.Contains(Vec3(7, 0, 0)));
}

}  // namespace
}  // namespace orbit::test
