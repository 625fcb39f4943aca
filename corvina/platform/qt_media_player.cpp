#include "qt_media_player.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

#include "platform/file_system.h"

namespace corvina::platform {
namespace {

class QtMediaPlayer : public MediaPlayer {
 public:
  QtMediaPlayer() {
    player_.setAudioOutput(&output_);
    QObject::connect(&player_, &QMediaPlayer::errorOccurred, [this](QMediaPlayer::Error, const QString& text) {
      if (onError) onError(text.toStdString());
    });
  }
  ~QtMediaPlayer() override { player_.stop(); }

  bool renderFile(const std::string& windowsPath) override {
    if (!fileExists(windowsPath)) return false;
    player_.setSource(QUrl::fromLocalFile(QString::fromStdString(resolveHostPath(windowsPath))));
    return player_.error() == QMediaPlayer::NoError;
  }
  void run() override { player_.play(); }
  void stop() override { player_.stop(); }

 private:
  QAudioOutput output_;  // made before the player, released after it
  QMediaPlayer player_;
};

}  // namespace

void installQtMediaPlayer() {
  setMediaPlayerFactory([] { return std::make_unique<QtMediaPlayer>(); });
}

}  // namespace corvina::platform
