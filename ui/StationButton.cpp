// One station of the settings' station list: a press travels there.
#include "ui/StationButton.h"

#include "platform/Types.h"
#include "platform/UiImage.h"
#include "platform/UiText.h"
#include "platform/World.h"
#include "ui/StationTravel.h"

namespace orbit {

void StationButton::Describe(TypeBuilder<StationButton>& t) {
  t.Field("station", &StationButton::station)
      .Field("label", &StationButton::label)
      .Field("image", &StationButton::image)
      .Method("Choose", &StationButton::Choose);
}
ORBIT_REGISTER(StationButton);

void StationButton::Choose() {
  if (StationTravel* travel = world().FindObjectOfType<StationTravel>()) travel->TravelTo(station);
}

}  // namespace orbit
