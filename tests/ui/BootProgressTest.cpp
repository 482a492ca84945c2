// The boot screen shows progress: its bar fills steadily over the start-up waits and is nearly full when the level
// is requested.
#include <gtest/gtest.h>

#include <vector>

#include "WorldFixture.h"
#include "platform/UiImage.h"
#include "platform/UiRect.h"

namespace orbit::test {
namespace {

class BootProgressTest : public WorldTest {};

TEST_F(BootProgressTest, TheBarFillsOverTheStartUpWaitsAndItsGlowMoves) {
  world().LoadSceneNow("Level_0");
  Step();
  ASSERT_TRUE(Find("BootCanvas/MobileBack")->activeInHierarchy());
  std::vector<float> fills;
  std::vector<float> glows;
  while (UiImage* fill = Get<UiImage>("BootCanvas/MobileBack/Bar/Fill")) {
    fills.push_back(fill->fillAmount());
    glows.push_back(Get<UiRect>("BootCanvas/MobileBack/Bar/Fill/Glow")->anchor.x);
    Step(6);  // a tenth of a second
    if (fills.size() > 60) break;
  }
  ASSERT_GE(fills.size(), 24u) << "the boot screen went before its 2.5 s";
  EXPECT_LT(fills.front(), 0.05f);
  EXPECT_GT(fills.back(), 0.95f);
  for (size_t i = 1; i < fills.size(); ++i) EXPECT_GT(fills[i], fills[i - 1]) << "at " << i / 10.0 << " s";
  int moved = 0;
  for (size_t i = 1; i < glows.size(); ++i) moved += glows[i] != glows[i - 1];
  EXPECT_GT(moved, int(glows.size()) / 2);
}

}  // namespace
}  // namespace orbit::test
