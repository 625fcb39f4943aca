// The platform's media player on Qt Multimedia.
#pragma once

#include "platform/media_player.h"

namespace corvina::platform {

// Makes createMediaPlayer() give Qt Multimedia players.
void installQtMediaPlayer();

}  // namespace corvina::platform
