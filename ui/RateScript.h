// One star button of the rate dialog: fills the stars up to its own, locks the row and sends the rating on.
#pragma once
#include <string>
#include <vector>

#include "platform/Behaviour.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class SoundManager;
class UI_Manager;
class UiButton;
class UiImage;

class RateScript : public Behaviour {
  ORBIT_TYPE(RateScript)
  std::vector<Ref<UiImage>> starsImgs;    ///< The five star images, first to fifth.
  std::vector<Ref<UiButton>> rateButtons; ///< Every star button.
  int starNumber = 0;                     ///< This button's rating, 1 to 5.
  std::string starSprite;                 ///< Filled star.
  std::string emtpySprite;                ///< Empty star.

private:
  Ref<UI_Manager> uiManager;
  Ref<SoundManager> soundManager;

public:
  void Start() override;
  void PressStar();

private:
  void PlaceStars(int number);
};

}  // namespace orbit
