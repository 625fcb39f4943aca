// The media player of the platform: renders a file given its path, runs and
// stops it; releasing it ends its playback. The program installs the Qt
// Multimedia player; tests install a fake.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace corvina::platform {

class MediaPlayer {
 public:
  virtual ~MediaPlayer() = default;
  // Prepares the file (a Windows path); false when it cannot be rendered,
  // with the reason in `failure`.
  virtual bool renderFile(const std::string& windowsPath) = 0;
  virtual void run() = 0;
  virtual void stop() = 0;
  // Called when playback fails after it started (a file the player turns
  // out not to understand), with the player's description.
  std::function<void(const std::string&)> onError;
  // Why the last renderFile failed ("no audio output"), for the status line.
  std::string failure;
};

using MediaPlayerFactory = std::function<std::unique_ptr<MediaPlayer>()>;

// A new player from the installed factory; nullptr when none is installed.
std::unique_ptr<MediaPlayer> createMediaPlayer();
void setMediaPlayerFactory(MediaPlayerFactory factory);

}  // namespace corvina::platform
