// The play report's lines and file.
#include "app/Report.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace orbit {

Report::Report(const std::string& file) : file_(file) {
  out_ = std::fopen(file.c_str(), "w");
  if (!out_) throw std::runtime_error("report " + file + " cannot be written: " + std::strerror(errno));
}

Report::~Report() {
  if (out_) std::fclose(out_);
}

std::string Report::Line(const Observer::Snapshot& s, bool final, const std::vector<Observer::LevelUp>& levelUps) {
  nlohmann::ordered_json j;
  j["time"] = std::round(s.time * 1000) / 1000;
  j["coins"] = s.coins;
  j["earned"] = s.earned;
  j["collected"] = s.collected;
  j["spent"] = s.spent;
  j["rewarded"] = s.rewarded;
  j["inPiles"] = s.inPiles;
  j["guestsInPlay"] = s.guestsInPlay;
  j["guestsArrived"] = s.guestsArrived;
  j["guestsServed"] = s.guestsServed;
  j["guestsDeparted"] = s.guestsDeparted;
  j["placesBuilt"] = s.placesBuilt;
  j["unlocked"] = s.unlocked;
  j["goal"] = s.goal;
  j["stage"] = s.stage;
  j["comingSoon"] = s.comingSoon;
  j["firstPurchase"] = std::round(s.firstPurchase * 10) / 10;
  j["longestWaitToAfford"] = std::round(s.longestWaitToAfford * 10) / 10;
  j["longestStall"] = std::round(s.longestStall * 10) / 10;
  j["levelUps"] = nlohmann::ordered_json::array();
  for (const Observer::LevelUp& l : levelUps)
    j["levelUps"].push_back({{"time", std::round(l.time * 10) / 10}, {"unlocked", l.unlocked}, {"goal", l.goal}});
  j["queues"] = {{"reception1", s.queueLengths[0]},
                 {"reception2", s.queueLengths[1]},
                 {"reception3", s.queueLengths[2]},
                 {"o2", s.queueLengths[3]}};
  j["longestWait"] = std::round(s.longestWait * 10) / 10;
  j["longestStay"] = std::round(s.longestStay * 10) / 10;
  j["stuck"] = s.stuck;
  if (final) j["final"] = true;
  return j.dump();
}

void Report::Write(const Observer& observer, bool final) {
  std::string line = Line(observer.now(), final, observer.levelUps()) + "\n";
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);  // a killed run keeps the minutes it reached
  lastWritten_ = observer.now().time;
}

void Report::Tick(const Observer& observer) {
  if (observer.now().time + 1e-7 < next_) return;
  Write(observer, false);
  next_ = (std::floor(observer.now().time / 60 + 1e-9) + 1) * 60;
}

void Report::Close(const Observer& observer) {
  if (observer.now().time > lastWritten_ + 1e-7) Write(observer, true);
}

}  // namespace orbit
