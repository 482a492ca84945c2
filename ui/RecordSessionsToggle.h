// The settings' switch that records every session for bug reports, kept in the preference store.
#pragma once
#include <string>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class UiText;

// Flips the "recordSessions" preference and saves it at once; the app records every session that starts with it
// at 1 (into recordings/ in the data directory). It takes effect from the next start: a recording holds a session
// from its first frame.
class RecordSessionsToggle : public Behaviour {
  ORBIT_TYPE(RecordSessionsToggle)

  static constexpr const char* kKey = "recordSessions";

  Ref<UiText> label;                   ///< Says whether it is on.
  std::string onKey = "record_on";     ///< String-table keys of the label; the English texts below stand in
  std::string offKey = "record_off";   ///< for a table without them.

  void Start() override;
  // A settings button's click.
  void Toggle();
  bool on() const;

private:
  void Show();
};

}  // namespace orbit
