// A point of a queue: the tail gives arriving guests their place, the head hands out O2 keys and moves the line up.
#pragma once
#include <cstdint>

#include "platform/Behaviour.h"
#include "platform/Coroutine.h"
#include "platform/Ref.h"
#include "platform/TypeDecl.h"

namespace orbit {

class Client;
class GuestLevelState;

// The values are part of the scenes: never renumber.
enum class QueueType : int32_t { receptionQueue_1 = 0, receptionQueue_2 = 1, receptionQueue_3 = 2, o2Queue_1 = 3 };
ORBIT_ENUM_NAMES(QueueType, "receptionQueue_1", "receptionQueue_2", "receptionQueue_3", "o2Queue_1");

class QueuePoint : public Behaviour {
  ORBIT_TYPE(QueuePoint)
  QueueType queueType = QueueType::receptionQueue_1;

private:
  Ref<GuestLevelState> levelManager;

public:
  bool firstPoint = false;  ///< The head, index 0 of the queue's points.
  bool lastPoint = false;   ///< The tail, the last index.

  void Start() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  // A guest has left this head point: off the line, and everyone behind moves up.
  void HeadLeft(Client& g);

  Coroutine DelayReception1Job(int npcNumber);
  Coroutine DelayReception2Job(int npcNumber);
  Coroutine DelayReception3Job(int npcNumber);
  Coroutine DelayO2_1_Job(int npcNumber);

private:
  // Reception queue n (1..3), or 4 for the O2 queue.
  Coroutine DelayJob(int queue, int npcNumber);
};

}  // namespace orbit
