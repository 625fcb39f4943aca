// A media player for tests: it plays nothing and records what it was asked
// to do in a shared log. Installed as the platform's player for its lifetime;
// players it made may outlive it (their window goes later) and stay safe.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/media_player.h"

namespace corvina::testing {

class FakeMediaPlayers {
  struct State {
    std::vector<std::string> log;
    std::vector<std::string> unplayable;
    platform::MediaPlayer* current = nullptr;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();  // first: the references below use it

 public:
  FakeMediaPlayers() {
    platform::setMediaPlayerFactory([state = state_] { return std::make_unique<Player>(state); });
  }
  ~FakeMediaPlayers() { platform::setMediaPlayerFactory(nullptr); }

  // "render <path>", "run", "stop", "release" in the order they happened.
  std::vector<std::string>& log = state_->log;
  // Paths the players refuse to render.
  std::vector<std::string>& unplayable = state_->unplayable;
  // The player made last, while it exists.
  platform::MediaPlayer* current() const { return state_->current; }

 private:
  class Player : public platform::MediaPlayer {
   public:
    explicit Player(std::shared_ptr<State> state) : state_(std::move(state)) { state_->current = this; }
    ~Player() override {
      state_->log.push_back("release");
      if (state_->current == this) state_->current = nullptr;
    }
    bool renderFile(const std::string& path) override {
      state_->log.push_back("render " + path);
      for (const std::string& bad : state_->unplayable)
        if (bad == path) return false;
      return true;
    }
    void run() override { state_->log.push_back("run"); }
    void stop() override { state_->log.push_back("stop"); }

   private:
    std::shared_ptr<State> state_;
  };
};

}  // namespace corvina::testing
