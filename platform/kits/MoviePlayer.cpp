/*
 * Shows a black screen with a file name and a closing button, and records each non-null player
 * presented through the free function in a process-wide list. Loading creates the controls, layout
 * places them, and appearing counts a play if preparation was requested beforehand. The list holds
 * weak pointers, so recording does not prolong a player's life and readers must lock each entry.
 */
#include "MoviePlayer.h"

#include "dispatch/TestReset.h"
#include "foundation/URL.h"
#include "graphics/Font.h"

namespace kits {
namespace {

// A function-local static is built on first use, so it does not depend on initialisation order
// between source files.
std::vector<std::weak_ptr<MoviePlayerViewController>>& moviePlayersPresented() {
  static std::vector<std::weak_ptr<MoviePlayerViewController>> list;
  return list;
}

[[maybe_unused]] const bool kMoviePlayerReset = gcd::registerTestReset("kits movie player", [] { MoviePlayerViewController::resetForTests(); });

}  // namespace

void MoviePlayerViewController::loadView() {
  ui::ViewController::loadView();
  view()->setBackgroundColor(cg::Color::black());
  name_ = std::make_shared<ui::Label>();
  name_->setTextColor(cg::Color::white(0.8));
  name_->setFont(cg::Font::systemFont(14));
  name_->setTextAlignment(cg::TextAlignment::Center);
  name_->setNumberOfLines(0);
  std::string shown = player_.contentURL();
  // Keeps what follows the last slash: "/v/a.mp4" gives "a.mp4". Without a slash, npos + 1 wraps
  // to 0 and the whole path stays. An address that does not parse or has no path is shown in full.
  if (auto u = ns::URL::parse(shown); u && !u->path.empty()) shown = u->path.substr(u->path.rfind('/') + 1);
  name_->setText(shown + "\n（视频播放器不可用）");
  done_ = std::make_shared<ui::Button>();
  done_->setTitle("完成", ui::ControlStateNormal);
  done_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  done_->addTarget(this, [this](ui::Control&, const ui::Event*) {
    player_.stop();
    dismissViewControllerAnimated(true);
  }, ui::ControlEventTouchUpInside);
  view()->addSubview(name_);
  view()->addSubview(done_);
}

void MoviePlayerViewController::viewWillLayoutSubviews() {
  const cg::Rect b = view()->bounds();
  done_->setFrame({10, 20, 60, 40});
  // At 320 by 480 the label spans 20 to 300 across and 200 to 280 down, centred both ways.
  name_->setFrame({20, b.height() / 2 - 40, b.width() - 40, 80});
}

void MoviePlayerViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  // Each appearance of a prepared player adds one to its play count.
  if (player_.isPreparedToPlay()) player_.play();
}

// The reference is to the live list, so later presentations and resets show through it.
const std::vector<std::weak_ptr<MoviePlayerViewController>>& MoviePlayerViewController::presented() {
  return moviePlayersPresented();
}

void MoviePlayerViewController::resetForTests() { moviePlayersPresented().clear(); }

void presentMoviePlayerViewControllerAnimated(ui::ViewController& from, const std::shared_ptr<MoviePlayerViewController>& player) {
  if (!player) return;
  // Recorded before presenting, so the entry already exists when the presentation starts;
  // presenting a player twice lists it twice.
  moviePlayersPresented().push_back(player);
  from.presentViewController(player, true);
}

}  // namespace kits
