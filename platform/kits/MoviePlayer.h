#pragma once
// The movie player the chat's video bubble plays a downloaded video with, as a recording
// stand-in: no decoder is behind it. The full-screen player screen keeps its address, its
// preparation, source type and play requests, shows a black screen that names the file with
// a "完成" button that closes it, and every presentation is recorded for tests.
//
// Promises: main thread only; only "file:" addresses are taken as local files; nothing is
// read from the file.
//
//   auto player = kits::MoviePlayerViewController::initWithContentURL("file:///.../v.mp4");
//   player->moviePlayer().prepareToPlay();
//   player->moviePlayer().setMovieSourceType(kits::MovieSourceType::File);
//   kits::presentMoviePlayerViewControllerAnimated(*screen, player);
#include <memory>
#include <string>
#include <vector>

#include "ui/Controls.h"
#include "ui/ViewController.h"

namespace kits {

enum class MovieSourceType { Unknown = 0, File = 1, Streaming = 2 };

class MoviePlayerController {
 public:
  explicit MoviePlayerController(std::string url) : url_(std::move(url)) {}
  const std::string& contentURL() const { return url_; }
  void prepareToPlay() { prepared_ = true; }
  bool isPreparedToPlay() const { return prepared_; }
  void setMovieSourceType(MovieSourceType t) { sourceType_ = t; }
  MovieSourceType movieSourceType() const { return sourceType_; }
  // Recorded; the stand-in shows no frames.
  void play() { ++plays_; }
  void stop() { stopped_ = true; }
  int playCount() const { return plays_; }
  bool isStopped() const { return stopped_; }

 private:
  std::string url_;
  bool prepared_ = false;
  MovieSourceType sourceType_ = MovieSourceType::Unknown;
  int plays_ = 0;
  bool stopped_ = false;
};

class MoviePlayerViewController : public ui::ViewController {
 public:
  explicit MoviePlayerViewController(std::string url) : player_(std::move(url)) {}
  static std::shared_ptr<MoviePlayerViewController> initWithContentURL(const std::string& url) {
    return std::make_shared<MoviePlayerViewController>(url);
  }
  std::string className() const override { return "MPMoviePlayerViewController"; }
  MoviePlayerController& moviePlayer() { return player_; }
  void loadView() override;
  void viewWillLayoutSubviews() override;
  void viewDidAppear(bool animated) override;
  ui::Button* doneButton() const { return done_.get(); }

  // Every player presented since the last reset, oldest first.
  static const std::vector<std::weak_ptr<MoviePlayerViewController>>& presented();
  static void resetForTests();

 private:
  friend void presentMoviePlayerViewControllerAnimated(ui::ViewController&, const std::shared_ptr<MoviePlayerViewController>&);
  MoviePlayerController player_;
  std::shared_ptr<ui::Label> name_;
  std::shared_ptr<ui::Button> done_;
};

// Presents the player full screen from the screen (the platform's movie-player presentation).
void presentMoviePlayerViewControllerAnimated(ui::ViewController& from, const std::shared_ptr<MoviePlayerViewController>& player);

}  // namespace kits
