#include "music_window.h"

#include "program/language.h"

namespace corvina::music {

void setStatus(MusicWindow& window, const std::string& text) {
  window.setStatusPanel(1, GetLangText("405") + text);
}

}  // namespace corvina::music
