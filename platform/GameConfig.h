// The game's own settings from assets/config.json: where its store page and its feedback mailbox are.
#pragma once
#include <optional>
#include <string>

#include "platform/WorldService.h"

namespace orbit {

class World;

struct GameSettings {
  std::string storePage;        ///< https://<store host>/store/apps/details?id=<package id>
  std::string feedbackAddress;  ///< a plain mail address, no name part or query
};

class GameConfig : public WorldService {
public:
  static constexpr const char* kFileName = "config.json";
  // Reads <asset dir>/config.json. A missing or broken file leaves both addresses empty, so no link opens, and
  // says why in error(); the app refuses to start with it.
  explicit GameConfig(World& w);

  // Unknown keys, missing keys and addresses of the wrong form are errors that name the key. Whatever it
  // accepts, the link opener accepts too: a setting is checked as the link it becomes.
  static std::optional<GameSettings> Parse(const std::string& text, std::string* error);
  // The feedback link the rating flow opens for this address.
  static std::string MailLink(const std::string& address);

  const GameSettings& settings() const { return settings_; }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

private:
  GameSettings settings_;
  std::string error_;
  std::string path_;
};

}  // namespace orbit
