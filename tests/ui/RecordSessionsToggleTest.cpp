// The settings' switch that records every session: a click flips the kept preference, saved at once.
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "platform/UiButton.h"
#include "platform/UiText.h"
#include "support/ScratchDir.h"
#include "ui/RecordSessionsToggle.h"

namespace orbit::test {
namespace {

// Loads a canvas with one button whose click target is the toggle on the same object, clicks it
// twice, and compares the world's preferences, the text of preferences.json and the label after
// each click. The clicks go through the button's onClick entry, so the wiring by behaviour and
// method name is exercised together with the toggle.
class RecordSessionsToggleTest : public WorldTest {
protected:
  void SetUp() override {
    WorldOptions o;
    o.dataDir = data.path();
    Reset(o);
    Load(R"({"objects": [{"name": "Canvas", "behaviours": [{"type": "Canvas"}], "children": [
      {"name": "Button", "behaviours": [
        {"type": "UiRect"}, {"type": "UiImage"},
        {"type": "UiButton", "fields": {"onClick": [
          {"object": "Canvas/Button", "behaviour": "RecordSessionsToggle", "method": "Toggle"}]}},
        {"type": "RecordSessionsToggle", "fields": {"label": "Canvas/Button/Label"}}],
       "children": [{"name": "Label", "behaviours": [{"type": "UiRect"}, {"type": "UiText"}]}]}]}]})");
    // The scene gives the label no text, so the toggle needs this step to write it before the
    // first check.
    Step(1);
  }
  std::string Label() { return Get<UiText>("Canvas/Button/Label")->text; }
  ScratchDir data;
};

TEST_F(RecordSessionsToggleTest, EachClickFlipsTheKeptSettingAndItsLabel) {
  EXPECT_EQ(Label(), "Record sessions") << "off until turned on";
  ASSERT_TRUE(Get<UiButton>("Canvas/Button")->Click());
  EXPECT_EQ(world().preferences().GetInt(RecordSessionsToggle::kKey), 1);
  // Compares raw text, so it also relies on the file having no space after the colon.
  EXPECT_NE(ReadText(data / "preferences.json").find("\"recordSessions\":1"), std::string::npos) << "saved at once";
  EXPECT_EQ(Label(), "Recording sessions");
  ASSERT_TRUE(Get<UiButton>("Canvas/Button")->Click());
  EXPECT_EQ(world().preferences().GetInt(RecordSessionsToggle::kKey), 0);
  EXPECT_NE(ReadText(data / "preferences.json").find("\"recordSessions\":0"), std::string::npos);
  EXPECT_EQ(Label(), "Record sessions");
}

}  // namespace
}  // namespace orbit::test
