// The guest floor's part of the running level: free stations, waiting jobs, queues, guests and the staff who
// work the jobs.
#pragma once
#include <vector>

#include "player/PlayerLevelState.h"

namespace orbit {

class Client;
class Job;
class UseObject;
class Worker;

class GuestLevelState : public PlayerLevelState {
public:
  inline static Instance<GuestLevelState> instance;

  std::vector<Ref<UseObject>> podSpots;     ///< Pods free for a guest.
  std::vector<Ref<UseObject>> spaceShips;
  std::vector<Ref<UseObject>> o2podSpots;   ///< O2 pods free for a guest.
  std::vector<Ref<UseObject>> receptions;
  std::vector<Ref<Job>> cleanSpots;         ///< Jobs waiting for cleaning.
  std::vector<Ref<Job>> loadSpots;          ///< Jobs waiting for an O2 delivery.
  int maxClientsCount = 0;  ///< Most guests at once; raised by 7 per reception registered.
  std::vector<Ref<Transform>> receptionQueuePoints_1;
  std::vector<Ref<Transform>> receptionQueuePoints_2;
  std::vector<Ref<Transform>> receptionQueuePoints_3;
  std::vector<Ref<Transform>> o2QueuePoints_1;
  std::vector<Ref<Client>> clients;
  std::vector<Ref<Client>> receptionQueue1Clients;  ///< Front first.
  std::vector<Ref<Client>> receptionQueue2Clients;
  std::vector<Ref<Client>> receptionQueue3Clients;
  std::vector<Ref<Client>> o2Queue1Clients;
  std::vector<Ref<Worker>> cleaners;
  std::vector<Ref<Worker>> loaders;
  bool isReceptionQueue1 = false;
  bool isReceptionQueue2 = false;
  bool isReceptionQueue3 = false;
  bool isO2Queue1 = false;
  int addPrice = 0;  ///< Coins added to every stay payment.
  int addTips = 0;   ///< Coins added to every tip payment.

  // The queues by number: reception queues 1..3, and 4 for the O2 queue; null for any other number.
  std::vector<Ref<Client>>* QueueClients(int queue) {
    switch (queue) {
      case 1: return &receptionQueue1Clients;
      case 2: return &receptionQueue2Clients;
      case 3: return &receptionQueue3Clients;
      case 4: return &o2Queue1Clients;
      default: return nullptr;
    }
  }
  std::vector<Ref<Transform>>* QueuePoints(int queue) {
    switch (queue) {
      case 1: return &receptionQueuePoints_1;
      case 2: return &receptionQueuePoints_2;
      case 3: return &receptionQueuePoints_3;
      case 4: return &o2QueuePoints_1;
      default: return nullptr;
    }
  }
  bool QueueOpen(int queue) const {
    switch (queue) {
      case 1: return isReceptionQueue1;
      case 2: return isReceptionQueue2;
      case 3: return isReceptionQueue3;
      case 4: return isO2Queue1;
      default: return false;
    }
  }
  // Index of the guest in the list, or -1.
  static int IndexOf(const std::vector<Ref<Client>>& list, const Client* c) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].Get() == c) return int(i);
    return -1;
  }

protected:
  GuestLevelState() = default;
};

}  // namespace orbit
