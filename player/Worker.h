// A member of staff as the places they work at see it: a job or a pick-up spot names its worker through this,
// without knowing the staff's own class, which lives above them.
#pragma once
#include "platform/Behaviour.h"
#include "platform/Coroutine.h"

namespace orbit {

class Worker : public Behaviour {
public:
  virtual int CarriedO2() const = 0;
  virtual bool HasRoomForO2() const = 0;
  // Changes the carried packs at once; after time seconds shows them and moves on (or stands, if stopDoing).
  virtual Coroutine ShowO2(int currentAmount, int amountToAdd, bool stopDoing, float time) = 0;
  virtual void ShowWorking(bool on) = 0;
  virtual void ShowCarrying(bool on) = 0;
  // The job it held is done or gone.
  virtual void LeaveJob() = 0;
  // Cleaning or an O2 delivery is waiting somewhere: go for it when free.
  virtual void CallToClean() = 0;
  virtual void CallToLoad() = 0;

protected:
  Worker() = default;
};

}  // namespace orbit
