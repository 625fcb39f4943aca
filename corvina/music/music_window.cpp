#include "music_window.h"

#include "platform/text_file.h"
#include "program/language.h"

namespace corvina::music {

void setStatus(MusicWindow& window, const std::string& text) {
  // The localized word is UTF-8 already; the rest is the music backup's
  // single-byte text (tag texts among it).
  window.setStatusPanel(1, GetLangText("405") + platform::fromWindows1252(text));
}

}  // namespace corvina::music
