// The settings' switch that records every session.
#include "ui/RecordSessionsToggle.h"

#include "platform/Localization.h"
#include "platform/Types.h"
#include "platform/UiText.h"
#include "platform/World.h"

namespace orbit {

// The switch keeps no state of its own: the stored preference is the single source, read again for
// each toggle and each label update. Toggle therefore writes and saves first and refreshes the
// label last.
void RecordSessionsToggle::Describe(TypeBuilder<RecordSessionsToggle>& t) {
  t.Field("label", &RecordSessionsToggle::label)
      .Field("onKey", &RecordSessionsToggle::onKey)
      .Field("offKey", &RecordSessionsToggle::offKey)
      .Method("Toggle", &RecordSessionsToggle::Toggle);
}
ORBIT_REGISTER(RecordSessionsToggle);

void RecordSessionsToggle::Start() { Show(); }

// Any stored number other than 1 counts as off.
bool RecordSessionsToggle::on() const { return world().preferences().GetInt(kKey) == 1; }

void RecordSessionsToggle::Toggle() {
  Preferences& p = world().preferences();
  p.SetInt(kKey, on() ? 0 : 1);
  p.Save();
  Show();
}

void RecordSessionsToggle::Show() {
  UiText* t = label.Get();
  if (!t) return;
  const bool isOn = on();
  auto text = world().Service<Localization>().Text(isOn ? onKey : offKey);
  // A key with no translation falls back to the English wording.
  t->SetText(text ? *text : isOn ? "Recording sessions" : "Record sessions");
}

}  // namespace orbit
