// The notice that a link could not be opened on this machine, with the address to visit by hand.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Animator;
class UiText;

// Watches the link opener: the rate button's store page or the feedback mail that no program could open (no
// browser, no mail client) brings up the notice instead of nothing at all.
class LinkNotice : public Behaviour {
  ORBIT_TYPE(LinkNotice)

  Ref<Object> notice;       ///< The dialog group.
  Ref<Animator> noticeAnim; ///< Plays "Icon_pop_up" when it opens.
  Ref<UiText> address;      ///< Where the address is written.

  void Start() override;
  void Update() override;
  void Close();
  bool Shown() const;
  // The address as a person types it: a mail link's mailbox, a web link with a break before its query.
  static std::string Display(std::string_view url);

private:
  uint64_t seen_ = 0;  // failures already told (or from before this level)
};

}  // namespace orbit
