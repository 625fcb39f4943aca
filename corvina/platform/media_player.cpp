/*
 * Keeps one process-wide player factory, replaced by setMediaPlayerFactory; createMediaPlayer
 * calls it, or gives nullptr while none is set.
 */
#include "media_player.h"

namespace corvina::platform {
namespace {

MediaPlayerFactory& factory() {
  static MediaPlayerFactory installed;
  return installed;
}

}  // namespace

std::unique_ptr<MediaPlayer> createMediaPlayer() { return factory() ? factory()() : nullptr; }

void setMediaPlayerFactory(MediaPlayerFactory f) { factory() = std::move(f); }

}  // namespace corvina::platform
