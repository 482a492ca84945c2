// The link-not-opened notice: shown on the frame after the opener reports a failure, closed by its button or back.
#include "ui/LinkNotice.h"

#include "platform/Animator.h"
#include "platform/Types.h"
#include "platform/UiText.h"
#include "platform/UrlOpener.h"
#include "platform/World.h"

namespace orbit {

void LinkNotice::Describe(TypeBuilder<LinkNotice>& t) {
  t.Field("notice", &LinkNotice::notice)
      .Field("noticeAnim", &LinkNotice::noticeAnim)
      .Field("address", &LinkNotice::address)
      .Method("Close", &LinkNotice::Close);
}
ORBIT_REGISTER(LinkNotice);

void LinkNotice::Start() { seen_ = world().Service<UrlOpener>().failureCount(); }

void LinkNotice::Update() {
  const UrlOpener& links = world().Service<UrlOpener>();
  if (links.failureCount() == seen_) return;
  seen_ = links.failureCount();
  if (UiText* t = address.Get()) t->SetText(Display(links.lastFailure()));
  if (Object* n = notice.Get()) n->SetActive(true);
  if (Animator* a = noticeAnim.Get()) a->Play("Icon_pop_up");
}

void LinkNotice::Close() {
  if (Object* n = notice.Get()) n->SetActive(false);
}

bool LinkNotice::Shown() const {
  const Object* n = notice.Get();
  return n && n->activeInHierarchy();
}

std::string LinkNotice::Display(std::string_view url) {
  constexpr std::string_view mail = "mailto:";
  const size_t query = url.find('?');
  if (url.starts_with(mail)) return std::string(url.substr(mail.size(), query == std::string_view::npos ? url.npos : query - mail.size()));
  // A long address has no spaces to wrap at: it breaks before its query instead.
  if (query != std::string_view::npos && url.size() > 40)
    return std::string(url.substr(0, query)) + "\n" + std::string(url.substr(query));
  return std::string(url);
}

}  // namespace orbit
