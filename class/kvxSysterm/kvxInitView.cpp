/*
 * Shows the start picture, or an advertisement over it, while start-up runs, and turns time-outs,
 * the count-down and taps into delegate calls. The picture can be read ahead on a background
 * queue: prepareLaunchPicture leaves a future in a mutex-guarded slot and the next constructed
 * view takes it. Two independent timers run on the main queue, one for the waiting step and one
 * for the skip button. Both need the view to be owned by a shared_ptr, since their handlers hold
 * it weakly.
 */
#include "kvxInitView.h"

#include <future>
#include <mutex>

#include "KVXCSystermConfig.h"
#include "KVXServerListDeal.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "kvxFormatFill.h"
#include "kvxHttpStringExt.h"
#include "kvxUIImagePrivate.h"
#include "kvxUIImageViewPrivate.h"
#include "ui/Gesture.h"

namespace {
constexpr double kJumpWidth = 64, kJumpHeight = 28, kTipHeight = 24;

// The picture prepareLaunchPicture read, by its name; taken once.
struct PreparedPicture {
  std::mutex mutex;
  std::string name;
  std::shared_future<cg::ImagePtr> image;
};
PreparedPicture& preparedPicture() {
  static auto* p = new PreparedPicture;  // outlives a read still running at the exit
  return *p;
}

// Hands the prepared picture over once: the slot is emptied under the lock, so a second view reads
// its own. A different name returns null and leaves the slot as it was.
cg::ImagePtr takePreparedPicture(const std::string& name) {
  std::shared_future<cg::ImagePtr> image;
  {
    PreparedPicture& p = preparedPicture();
    std::lock_guard<std::mutex> lock(p.mutex);
    if (p.name != name || !p.image.valid()) return nullptr;
    image = std::move(p.image);
    p.image = {};
    p.name.clear();
  }
  // This waits if the background read is still under way. The lock is already released, so a new
  // prepareLaunchPicture is not held up by the wait.
  return image.get();
}
}  // namespace

void kvxInitView::prepareLaunchPicture() {
  const std::string name = launchPicture().picture;
  auto read = std::make_shared<std::promise<cg::ImagePtr>>();
  {
    PreparedPicture& p = preparedPicture();
    std::lock_guard<std::mutex> lock(p.mutex);
    p.name = name;
    // The future is stored before the read is queued, so a view built in between finds it and
    // waits instead of reading the same file again.
    p.image = read->get_future().share();
  }
  gcd::async(gcd::globalQueue(), [read, name] { read->set_value(imageKvxNamed(name)); });
}

kvxInitView::LaunchPicture kvxInitView::launchPicture() {
  const dev::DeviceFacts f = dev::facts();
  if (f.idiom == dev::InterfaceIdiom::Pad) {
    const auto o = f.orientation;
    const bool portrait = o == dev::DeviceOrientation::Portrait || o == dev::DeviceOrientation::PortraitUpsideDown;
    return {portrait ? "Default.png" : "Default-Landscape.png", ""};
  }
  const double w = f.screenSize.width, h = f.screenSize.height;
  if (w == 414 && h == 736) return {"Default6p@2x.png", "204"};
  if (w == 375 && h == 667) return {"Default6@2x.png", "203"};
  // This compares pixels, not points: 320 x 568 at scale 2 gives 640 x 1136. The two cases above
  // compare points and ignore the scale.
  if (w * f.screenScale == 640 && h * f.screenScale == 1136) return {"Default-568h@2x.png", "202"};
  return {"Default.png", "201"};
}

std::string kvxInitView::advertisementAddress(const std::string& code) {
  auto cfg = KVXCSystermConfig::currentShareClass();
  std::string format = cfg ? cfg->kvxiniturl() : std::string();
  if (format.empty()) return format;
  auto servers = KVXServerListDeal::getShareClass();
  std::string address = servers->GetAddressInfo(4);
  int32_t port = kvxHostPort(address);
  // A port carried in the address itself wins; the separately configured one fills in when the
  // address yields zero or less.
  if (port <= 0) port = servers->GetPortInfo(4);
  return kvxFillPlaceholders(format, {kvxHostAdd(address), std::to_string(port), code});
}

kvxInitView::kvxInitView(const cg::Rect& frame) : ui::View(frame) {
  setBackgroundColor(cg::Color::black());
  picture_ = std::make_shared<ui::ImageView>(bounds());
  launch_ = launchPicture();
  cg::ImagePtr launchImage = takePreparedPicture(launch_.picture);
  // Nothing was prepared, the name differs (a tablet turned since then, say) or the read gave no
  // picture: it is read here, on the calling thread.
  if (!launchImage) launchImage = imageKvxNamed(launch_.picture);
  picture_->setImage(launchImage ? launchImage : imageKvxNamed("Default.png"));
  picture_->setContentMode(ui::ContentMode::ScaleAspectFill);
  picture_->setClipsToBounds(true);
  addSubview(picture_);
  if (std::string ad = advertisementAddress(launch_.code); !ad.empty()) {
    setImageFromUrl(picture_, ad, launch_.picture);
    // The click address is looked up under the launch picture's name, the same name the image load
    // was given. Without one it stays empty and a tap does nothing.
    adAddress_ = getImageClickURLForFile(launch_.picture).value_or("");
  }

  busy_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
  addSubview(busy_);
  tip_ = std::make_shared<ui::Label>();
  tip_->setTextColor(cg::Color::white());
  tip_->setFont(cg::Font::systemFont(14));
  tip_->setTextAlignment(cg::TextAlignment::Center);
  addSubview(tip_);

  jump_ = std::make_shared<ui::Button>();
  jump_->setBackgroundColor(cg::Color(0, 0, 0, 0.45));
  // Visible over a dark picture too.
  jump_->layer()->setBorderWidth(1);
  jump_->layer()->setBorderColor(cg::Color(1, 1, 1, 0.7));
  jump_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  jump_->titleLabel()->setFont(cg::Font::systemFont(13));
  jump_->layer()->setCornerRadius(kJumpHeight / 2);
  jump_->setHidden(true);
  jump_->addTarget(this, [this](ui::Control&, const ui::Event*) { skip(); }, ui::ControlEventTouchUpInside);
  addSubview(jump_);

  picture_->setUserInteractionEnabled(true);
  // The address is read at the moment of the tap, so one set later through setAdvertisement takes
  // effect without a new recognizer.
  picture_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
    if (adAddress_.empty()) return;
    if (auto d = kvxdelegate()) d->OnADURLClick(adAddress_);
  }));
}

kvxInitView::~kvxInitView() {
  initTimer_.cancel();
  jumpTimer_.cancel();
}

void kvxInitView::setTipText(const std::string& text) { tip_->setText(text); }
const std::string& kvxInitView::tipText() const { return tip_->text(); }

void kvxInitView::setupInitTimerWithTimeout(double seconds) {
  initTimer_.cancel();
  initTimerRunning_ = true;
  busy_->startAnimating();
  // shared_from_this needs an existing shared owner, so this cannot be called from the
  // constructor.
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  initTimer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(seconds), gcd::kOneShot, [this, weak] {
    auto self = weak.lock();
    if (!self) return;
    // The timer is cleared before the delegate hears of it, so the delegate may start the next
    // step's time-out inside the call and have it stay running. The busy ring keeps turning until
    // endInitTimer.
    initTimer_.cancel();
    initTimerRunning_ = false;
    if (auto d = kvxdelegate()) d->kvxInitViewTimeOut(*this);
  });
}

void kvxInitView::endInitTimer() {
  initTimer_.cancel();
  initTimerRunning_ = false;
  busy_->stopAnimating();
}

void kvxInitView::setJumpBtnText() {
  // The flag stays set after the count-down ends or is skipped, so the button appears once in the
  // view's life.
  if (counting_) return;
  counting_ = true;
  left_ = jumpSeconds_;
  jump_->setHidden(false);
  jump_->setTitle("跳过 " + std::to_string(left_), ui::ControlStateNormal);
  std::weak_ptr<ui::View> weak = std::static_pointer_cast<ui::View>(shared_from_this());
  jumpTimer_ = gcd::TimerSource(gcd::mainQueue(), gcd::seconds(1), gcd::seconds(1), [this, weak] {
    if (weak.lock()) tick();
  });
}

void kvxInitView::tick() {
  // With 3 seconds the titles read 3, 2 and 1, and the third tick reaches 0 and reports the end.
  // With the default of 1 the first tick already ends it.
  if (--left_ > 0) {
    jump_->setTitle("跳过 " + std::to_string(left_), ui::ControlStateNormal);
    return;
  }
  jumpTimer_.cancel();
  jump_->setHidden(true);
  if (auto d = kvxdelegate()) d->OnADTimeOut(true);
}

void kvxInitView::skip() {
  jumpTimer_.cancel();
  jump_->setHidden(true);
  if (auto d = kvxdelegate()) d->OnADTimeOut(false);
}

void kvxInitView::setAdvertisement(cg::ImagePtr picture, const std::string& address) {
  // A null picture keeps the one on show, while the address is replaced either way; an empty
  // address therefore switches the tap off.
  if (picture) picture_->setImage(std::move(picture));
  adAddress_ = address;
}

void kvxInitView::layoutSubviews() {
  ui::View::layoutSubviews();
  cg::Rect b = bounds();
  picture_->setFrame(b);
  // In a 375 x 667 view at the origin the button starts at x = 375 - 64 - 16 = 295. The ring spans
  // y 575 to 595 and the tip starts at 607, 12 below it.
  jump_->setFrame(cg::Rect(b.maxX() - kJumpWidth - 16, b.origin.y + 28, kJumpWidth, kJumpHeight));
  tip_->setFrame(cg::Rect(b.origin.x + 10, b.maxY() - 60, b.size.width - 20, kTipHeight));
  busy_->setFrame(cg::Rect(b.midX() - 10, b.maxY() - 92, 20, 20));
}
