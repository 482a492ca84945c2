// Cached world poses: every change above or at a transform shows in its next read, bit for bit as if composed anew.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <utility>

#include "WorldFixture.h"

namespace orbit::test {
namespace {

// The world pose composed from the local values on every call, as reads did before they were cached.
struct Pose {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};
Pose Compose(const Transform& t) {
  if (!t.parent()) return {t.localPosition(), t.localRotation(), t.localScale()};
  const Pose p = Compose(*t.parent());
  return {p.position + p.rotation * (p.scale * t.localPosition()), p.rotation * t.localRotation(),
          p.scale * t.localScale()};
}
template <class T>
bool Bits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

class TransformCacheTest : public WorldTest {
protected:
  // A under root R with a child C and grandchild G; S a second root to re-parent onto.
  void SetUp() override {
    WorldTest::SetUp();
    Load(R"({"objects":[
      {"name":"R","position":[1,2,3],"rotation":[0,30,0],"scale":[2,2,2],"children":[
        {"name":"A","position":[0.5,0,1],"rotation":[10,0,0],"children":[
          {"name":"C","position":[0,1,0],"scale":[1,3,1],"children":[{"name":"G","position":[1,1,1]}]}]}]},
      {"name":"S","position":[-4,0,7],"rotation":[0,-75,0],"scale":[0.5,1,0.5]}]})");
  }
  // Held by pointer: re-parenting changes their paths.
  std::vector<Transform*> All() {
    if (all_.empty())
      for (const char* p : {"R", "R/A", "R/A/C", "R/A/C/G", "S"}) all_.push_back(&Find(p)->transform());
    return all_;
  }
  // Also: whoever kept a pose with its stamp sees the stamp move whenever that pose changed.
  void ExpectFresh(const std::string& what) {
    for (Transform* t : All()) {
      const Pose want = Compose(*t);
      EXPECT_TRUE(Bits(t->position(), want.position)) << what << ": position of " << t->gameObject().Path();
      EXPECT_TRUE(Bits(t->rotation(), want.rotation)) << what << ": rotation of " << t->gameObject().Path();
      EXPECT_TRUE(Bits(t->lossyScale(), want.scale)) << what << ": scale of " << t->gameObject().Path();
      auto kept = seen_.find(t);
      if (kept != seen_.end() && !Bits(kept->second.first, want)) {
        EXPECT_NE(t->changeStamp(), kept->second.second) << what << ": stamp of " << t->gameObject().Path();
      }
      seen_[t] = {want, t->changeStamp()};
    }
  }
  std::vector<Transform*> all_;
  std::map<Transform*, std::pair<Pose, uint32_t>> seen_;
};

TEST_F(TransformCacheTest, EveryChangeAboveOrAtATransformShowsInItsNextRead) {
  Transform& r = Find("R")->transform();
  Transform& a = Find("R/A")->transform();
  Transform& c = Find("R/A/C")->transform();
  Transform& s = Find("S")->transform();
  All();
  const std::vector<std::pair<std::string, std::function<void()>>> changes = {
      {"move the root", [&] { r.SetPosition(Vec3(9, 0, -2)); }},
      {"turn the root", [&] { r.SetRotation(Math::Euler(0, 120, 0)); }},
      {"scale the root", [&] { r.SetLocalScale(Vec3(1, 0.5f, 4)); }},
      {"move the parent locally", [&] { a.SetLocalPosition(Vec3(3, 0, 0)); }},
      {"turn the parent locally", [&] { a.SetLocalRotation(Math::Euler(0, 0, 45)); }},
      {"set the child's world position", [&] { c.SetPosition(Vec3(0, 5, 0)); }},
      {"set the child's world rotation", [&] { c.SetRotation(Math::Euler(0, 90, 0)); }},
      {"translate the child", [&] { c.Translate(Vec3(0, 0, 2)); }},
      {"re-parent keeping the world pose", [&] { c.SetParent(&s); }},
      {"re-parent keeping the local pose", [&] { c.SetParent(&a, false); }},
      {"move the old parent after re-parenting", [&] {
         c.SetParent(&s);
         a.SetPosition(Vec3(-1, -1, -1));
       }},
      {"move the new parent", [&] { s.SetPosition(Vec3(2, 2, 2)); }},
      {"detach to the root", [&] { c.SetParent(nullptr); }},
      {"hang the old root under the other", [&] { r.SetParent(&s); }},
  };
  ExpectFresh("at load");
  for (const auto& [what, change] : changes) {
    change();
    ExpectFresh(what);
  }
}

TEST_F(TransformCacheTest, ChangesBetweenReadsOfDifferentLevelsAllShow) {
  // Read only the parent, change the grandparent, then read the grandchild: nothing stale survives below.
  Transform& r = Find("R")->transform();
  Transform& a = Find("R/A")->transform();
  Transform& g = Find("R/A/C/G")->transform();
  (void)g.position();
  (void)a.position();
  r.SetLocalPosition(Vec3(0, 10, 0));
  (void)a.rotation();
  r.SetLocalRotation(Math::Euler(0, 0, 90));
  ExpectFresh("grandparent changed twice between reads");
  // Writing back the same local value changes nothing; writing a new one after it still shows.
  const uint32_t stamp = g.changeStamp();
  r.SetLocalPosition(r.localPosition());
  ExpectFresh("same value written back");
  EXPECT_EQ(g.changeStamp(), stamp) << "an animator writing back the same pose each frame would look like motion";
  r.SetLocalPosition(Vec3(0, 11, 0));
  ExpectFresh("new value after the same one");
}

TEST_F(TransformCacheTest, ObjectsMadeUnderAMovedParentStartFresh) {
  Transform& a = Find("R/A")->transform();
  (void)a.position();
  Object* made = world().CreateObject("New", &a);
  made->transform().SetLocalPosition(Vec3(0, 0, 1));
  Find("R")->transform().SetPosition(Vec3(0, 0, 0));
  const Pose want = Compose(made->transform());
  EXPECT_TRUE(Bits(made->transform().position(), want.position));
}

}  // namespace
}  // namespace orbit::test
