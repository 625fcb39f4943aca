#include "qt_media_player.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaPlayer>
#include <QUrl>

#include <memory>

#include "platform/file_system.h"

namespace corvina::platform {
namespace {

// Qt Multimedia ends the process (SIGSEGV) when it plays without a working
// backend (GStreamer without its plug-ins) or without an audio output (no
// sound server): both are checked before a player is even made.
std::string missingForPlayback() {
  if (QMediaFormat().supportedFileFormats(QMediaFormat::Decode).isEmpty()) return "no media backend";
  if (QMediaDevices::audioOutputs().isEmpty()) return "no audio output";
  return {};
}

class QtMediaPlayer : public MediaPlayer {
 public:
  ~QtMediaPlayer() override {
    if (player_) player_->stop();
  }

  bool renderFile(const std::string& windowsPath) override {
    failure = missingForPlayback();
    if (failure.empty() && !fileExists(windowsPath)) failure = "file not found";
    if (!failure.empty()) return false;
    // A player of an earlier file goes before the output it plays through.
    player_.reset();
    output_ = std::make_unique<QAudioOutput>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(output_.get());
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, [this](QMediaPlayer::Error, const QString& text) {
      if (onError) onError(text.toStdString());
    });
    player_->setSource(QUrl::fromLocalFile(QString::fromStdString(resolveHostPath(windowsPath))));
    if (player_->error() == QMediaPlayer::NoError) return true;
    failure = player_->errorString().toStdString();
    return false;
  }
  void run() override {
    if (player_) player_->play();
  }
  void stop() override {
    if (player_) player_->stop();
  }

 private:
  std::unique_ptr<QAudioOutput> output_;  // made before the player, released after it
  std::unique_ptr<QMediaPlayer> player_;
};

}  // namespace

void installQtMediaPlayer() {
  setMediaPlayerFactory([] { return std::make_unique<QtMediaPlayer>(); });
}

}  // namespace corvina::platform
