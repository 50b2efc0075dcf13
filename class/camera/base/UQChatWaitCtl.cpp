/*
 * Lays out the waiting screen from the screen size at load and starts the shared recorder's
 * preview in it. After that the status line is rewritten through updateNoticeStr and updateNotice,
 * and a tap on the cancel button goes through doBack to the weakly held delegate. The recorder
 * holds this screen as its frame delegate until viewWillDisappear stops the capture and lets go.
 */
#include "UQChatWaitCtl.h"

#include <cstdio>

#include "device/Device.h"
#include "foundation/Log.h"
#include "ui/Window.h"

namespace {
cg::Color uqRgb(int r, int g, int b) { return cg::Color::rgb255(r, g, b); }
}  // namespace

void UQChatWaitCtl::viewDidLoad() {
  const cg::Rect screen = ui::Screen::mainScreen().bounds();
  view()->setFrame(screen);
  view()->setBackgroundColor(cg::Color::white());
  const double W = view()->frame().width(), H = view()->frame().height();
  char size[64];
  std::snprintf(size, sizeof size, "w=%f,h=%f", W, H);
  ns::logLine(size);

  auto container = std::make_shared<ui::View>(screen);
  container->setBackgroundColor(uqRgb(16, 19, 23));
  container->setCenter(view()->center());

  auto bar = std::make_shared<ui::View>(cg::Rect(0, 0, W, 44));
  bar->setBackgroundColor(uqRgb(29, 34, 39));
  auto title = std::make_shared<ui::Label>(cg::Rect(0, 0, W, 44));
  title->setBackgroundColor(cg::Color::clear());
  title->setTextColor(cg::Color::white());
  title->setTextAlignment(cg::TextAlignment::Center);
  title->setText("视频认证");
  title->setCenter(cg::Point(W / 2, 22));
  bar->addSubview(title);
  container->addSubview(bar);

  // Children of content count from below the 44-point bar. On a 667-point screen ch is 623, so the
  // picture is 543 high and ends where the button starts (667 - 124 = 543, or 587 from the top of
  // container).
  auto content = std::make_shared<ui::View>(cg::Rect(0, 44, W, H - 44));
  content->setBackgroundColor(cg::Color::clear());
  const double cw = content->frame().width(), ch = content->frame().height();
  auto picture = std::make_shared<ui::ImageView>(cg::Rect(0, 0, W, ch - 80));
  picture->setImage(cg::Image::named("JQAsset.bundle/page_bg.jpg"));
  content->addSubview(picture);

  connBut = ui::Button::buttonWithType(ui::ButtonType::Custom);
  connBut->setBackgroundColor(uqRgb(0, 155, 231));
  connBut->titleLabel()->setFont(cg::Font::systemFont(22));
  connBut->setFrame(cg::Rect(20, H - 60 - 44 - 20, W - 40, 54));
  connBut->setTitle("取消排队", ui::ControlStateNormal);
  connBut->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  // The button belongs to this controller and keeps the closure, so a strong pointer in it would
  // form a cycle that keeps both alive.
  std::weak_ptr<UQChatWaitCtl> weak = std::static_pointer_cast<UQChatWaitCtl>(sharedSelf());
  connBut->addTarget(this, [weak](ui::Control&, const ui::Event*) {
    if (auto self = weak.lock()) self->doBack();
  }, ui::ControlEventTouchUpInside);
  content->addSubview(connBut);

  notiLab = std::make_shared<ui::Label>(cg::Rect(0, 0, W, 50));
  notiLab->setBackgroundColor(cg::Color::clear());
  notiLab->setFont(cg::Font::boldSystemFont(12));
  notiLab->setTextColor(cg::Color::red());
  notiLab->setTextAlignment(cg::TextAlignment::Center);
  notiLab->setNumberOfLines(2);
  notiLab->setCenter(cg::Point(cw * 0.5, ch * 0.5 - 40));
  notiLab->setText("排队和见证过程请不要切换程序，否则需要重新排队见证.");
  content->addSubview(notiLab);

  // Both labels are 50 high with centres 20 apart, so they overlap; the clear backgrounds keep one
  // from covering the other's text.
  queueLab = std::make_shared<ui::Label>(cg::Rect(0, 0, W, 50));
  queueLab->setBackgroundColor(cg::Color::clear());
  queueLab->setFont(cg::Font::boldSystemFont(12));
  queueLab->setTextColor(cg::Color::white());
  queueLab->setTextAlignment(cg::TextAlignment::Center);
  queueLab->setNumberOfLines(0);
  queueLab->setCenter(cg::Point(cw * 0.5, ch * 0.5 - 20));
  queueLab->setText("你已取消排队");
  content->addSubview(queueLab);
  container->addSubview(content);

  // Sits in container, not content, so y counts from the top of container: at 667 high it spans
  // 358.5 to 577, ending 10 above the button.
  previewView = std::make_shared<ui::View>(cg::Rect(view()->frame().x() + 60, H * 0.5 + 25, W - 120, H * 0.5 - 115));
  container->addSubview(previewView);
  auto recorder = UQGLRecord::shareGLRecord();
  // With no session yet the view is only remembered; startVideoCapture then attaches the picture.
  recorder->setPreview(previewView);
  recorder->setVideoFileOutput(std::static_pointer_cast<UQChatWaitCtl>(sharedSelf()));
  recorder->startVideoCapture();
  view()->addSubview(container);
}

void UQChatWaitCtl::viewWillAppear(bool) {
  if (dev::systemVersionNumber() >= 7) {
    cg::Rect r = view()->bounds();
    view()->setFrame(cg::Rect(r.x(), r.y() + 20, r.width(), r.height() - 20));
  }
}

void UQChatWaitCtl::viewWillDisappear(bool) {
  // currentShared makes nothing, so leaving after closeCamera does not bring a recorder back.
  if (auto recorder = UQGLRecord::currentShared()) {
    recorder->stopVideoCapture();
    recorder->setVideoFileOutput(nullptr);
  }
}

void UQChatWaitCtl::updateNoticeStr(const std::optional<std::string>& text) {
  // No text keeps the current line, while an empty string blanks it. The label is null until the
  // view has loaded.
  if (text && queueLab) queueLab->setText(*text);
}

void UQChatWaitCtl::updateNotice(const ns::Value& position) {
  if (!queueLab) return;
  queueLab->setText("您当前排在第" + std::to_string(position.integerValue()) + "位");
}

void UQChatWaitCtl::doBack() {
  if (auto d = delegate_.lock()) {
    d->endRequest();
    // The delegate is read again because endRequest may have replaced or cleared it. endConn
    // follows whatever endRequest answered.
    if (auto again = delegate_.lock()) again->endConn();
  }
}

void UQChatWaitCtl::doConn() {
  if (auto d = delegate_.lock()) d->chatWaitDelegateDoConn();
}
