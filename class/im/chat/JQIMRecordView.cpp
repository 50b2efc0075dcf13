/*
 * Turns one press on a button into a voice recording and then into either an outgoing audio
 * message or a deleted file. The gesture handler starts and stops the audio helper and notes where
 * the finger lifted; the helper answers through the delegate calls, with levels that choose the
 * overlay's picture and with a finish that decides the outcome. The overlay is attached to the key
 * window, not to this view, so it is shown and removed separately.
 */
#include "JQIMRecordView.h"

#include "JQIMLayerUtils.h"
#include "JQIMMessage.h"
#include "JQIMRouterEvent.h"
#include "JQIMSourceHelper.h"
#include "foundation/FileManager.h"
#include "ui/Window.h"

namespace {
// In this view's coordinates, where negative y lies above its top edge. The comparison is strict:
// -51 cancels, -50 still sends.
constexpr double kCancelZone = -50;
constexpr const char* kSlideUpHint = "手指上滑,取消发送";
constexpr const char* kReleaseHint = "松开手指,取消发送";
}  // namespace

JQIMRecordView::JQIMRecordView(const cg::Rect& frame) : JQIMToolBarBottomBaseView(frame) {
  setRow(1);
  setCloum(1);
  setIsShowPageCount(false);
}

JQIMRecordView::~JQIMRecordView() {
  // The window holds the overlay too, so it would stay on screen after this view is gone.
  if (audioPowerView_) audioPowerView_->removeFromSuperview();
}

// The delegate needs shared_from_this, which doesn't work in a constructor. The helper is made
// before the cells are drawn because longPress uses it without a null check.
void JQIMRecordView::awake() {
  isRecordSuc_ = true;
  audioHelper_ = JQIMAudioHelper::create();
  audioHelper_->setDelegate(std::static_pointer_cast<JQIMRecordView>(shared_from_this()));
  drawView(getConfigDataByKey("voice"));
}

// The title takes the top quarter and the button 0.6 of the height: in a cell 200 high the title
// ends at 50 and the button runs from 55 to 175.
ui::ViewPtr JQIMRecordView::getItem(const ns::Dictionary& entry, const cg::Rect& frame) {
  const double w = frame.width(), h = frame.height();
  auto cell = std::make_shared<ui::View>(frame);
  auto title = std::make_shared<ui::Label>(cg::Rect(0, 0, w, h / 4));
  title->setText(entry.get("key").stringValue());
  title->setFont(cg::Font::systemFont(16));
  title->setTextColor(cg::Color::gray());
  title->setTextAlignment(cg::TextAlignment::Center);
  title->setBackgroundColor(cg::Color::clear());
  cell->addSubview(title);
  const double side = 0.6 * h;
  auto button = std::make_shared<ui::Button>(cg::Rect((w - side) / 2, title->frame().maxY() + 5, side, side));
  button->setImage(JQIMSourceHelper::getImage(entry.get("value").stringValue()), ui::ControlStateNormal);
  button->setBackgroundColor(cg::Color::clear());
  // The view's tree owns the button and its recognizer, so a strong pointer in the callback would
  // form a cycle and the view would never be freed.
  std::weak_ptr<JQIMRecordView> weak = std::static_pointer_cast<JQIMRecordView>(shared_from_this());
  auto press = std::make_shared<ui::LongPressGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (auto self = weak.lock()) self->longPress(static_cast<ui::LongPressGestureRecognizer&>(g));
  });
  // With no minimum duration the press begins on touch and not after a hold.
  press->minimumPressDuration = 0;
  // The finger may wander anywhere while it is held.
  press->allowableMovement = 1e9;
  button->addGestureRecognizer(press);
  cell->addSubview(button);
  // Only the first button made is remembered.
  if (!recordButton_) recordButton_ = button;
  return cell;
}

void JQIMRecordView::setHint(const std::string& hint) { audioPowerLabel()->setText(hint); }

void JQIMRecordView::longPress(ui::LongPressGestureRecognizer& g) {
  // The routed event can run code that releases this view; this reference keeps it alive to the
  // end of the call.
  auto keep = shared_from_this();
  switch (g.state()) {
    case ui::GestureState::Began:
      JQIMRouterEvent(*this, "JQAudioRecordEvent");
      // The label outlives a press, so a release hint left by a cancelled one is put back here.
      setHint(kSlideUpHint);
      if (audioHelper_->canRecord()) showPowerView(true);
      audioHelper_->record();
      break;
    case ui::GestureState::Changed:
      // Worked out afresh on each move, so sliding back down restores the first hint.
      setHint(g.locationInView(this).y < kCancelZone ? kReleaseHint : kSlideUpHint);
      break;
    case ui::GestureState::Ended:
      if (!audioHelper_->canRecord()) break;
      // Stored before stopRecord, because the finish callback reads it to tell a cancel from a
      // send.
      fingerPoint_ = g.locationInView(this);
      setVoiceImage(0);
      showPowerView(false);
      audioHelper_->stopRecord();
      break;
    default:
      break;
  }
}

void JQIMRecordView::audioPowerChange(double level) { setVoiceImage(level); }

// Each test can only turn success into failure. A lift at y = -80 after half a second fails both
// the position and the duration test, and still shows the tip for a short recording.
void JQIMRecordView::audioRecorderDidFinishRecording(const std::string& path, const std::string& fileName,
                                                     float audioDuration, bool successfully) {
  auto keep = shared_from_this();
  isRecordSuc_ = successfully;
  if (fingerPoint_.y < kCancelZone) isRecordSuc_ = false;
  if (audioDuration < 1) {
    isRecordSuc_ = false;
    JQIMLayerUtils::instance()->showTip("录音时间太短", static_cast<int64_t>(2), 2.0);
  }
  if (isRecordSuc_) {
    auto msg = std::make_shared<JQIMAudioMessage>();
    msg->setAudioDuration(audioDuration);
    msg->setLocalUrl(path);
    msg->setType(JQIMMsgTypeAudio);
    msg->setIsSender(true);
    msg->setFileName(fileName);
    JQIMRouterEvent(*this, "JQAudioSendEvent", ns::Value(msg));
    return;
  }
  // The helper has already let go of a finished recording, so its cancel finds nothing to
  // delete: the file is removed here.
  if (!audioHelper_->cancel()) {
    // Searching backwards from position 0 makes this a prefix test: "///tmp/a" becomes "/tmp/a",
    // and a path without the two slashes is used unchanged.
    std::string file = path.rfind("//", 0) == 0 ? path.substr(2) : path;
    if (!file.empty() && ns::FileManager::fileExists(file)) ns::FileManager::removeItem(file);
  }
}

// Upper bounds are inclusive: 0.3 gives picture 03 and 0.31 gives 04. Everything above 0.75, even
// beyond 1, gives 07.
std::string JQIMRecordView::voiceImageName(double level) {
  if (level <= 0) return "im_record_animate_01";
  if (level <= 0.1) return "im_record_animate_02";
  if (level <= 0.3) return "im_record_animate_03";
  if (level <= 0.5) return "im_record_animate_04";
  if (level <= 0.6) return "im_record_animate_05";
  if (level <= 0.75) return "im_record_animate_06";
  return "im_record_animate_07";
}

void JQIMRecordView::setVoiceImage(double level) {
  const std::string name = voiceImageName(level);
  // Levels arrive often, and those in the same band, such as 0.35 and 0.45, need no new picture.
  if (name == voiceImageName_ && audioPowerImageView_) return;
  voiceImageName_ = name;
  audioPowerImageView()->setImage(JQIMSourceHelper::getImage(name));
}

const std::shared_ptr<ui::View>& JQIMRecordView::audioPowerView() {
  if (!audioPowerView_) {
    ui::Window* w = ui::Application::shared().keyWindow();
    const cg::Rect wb = w ? w->bounds() : ui::Screen::mainScreen().bounds();
    audioPowerView_ = std::make_shared<ui::View>(cg::Rect(0, 0, wb.width(), wb.height() / 2));
    audioPowerView_->setBackgroundColor(cg::Color::clear());
    // The overlay covers the upper half of the window and must not take touches from what lies
    // below.
    audioPowerView_->setUserInteractionEnabled(false);
    auto panel = std::make_shared<ui::View>(cg::Rect((wb.width() - 108) / 2, wb.height() * 0.3, 108, 100));
    panel->setBackgroundColor(cg::Color::black());
    panel->setAlpha(0.5);
    panel->layer()->setCornerRadius(5);
    // Picture and label are added beside the panel, not inside it, so its half transparency
    // doesn't dim them. In a 400 by 800 window the panel spans y 240 to 340, the picture 253 to
    // 303 and the label 303 to 333.
    audioPowerView_->addSubview(panel);
    audioPowerImageView();
    audioPowerImageView_->setFrame(cg::Rect(panel->frame().minX() + 29, panel->frame().minY() + 13, 50, 50));
    audioPowerView_->addSubview(audioPowerImageView_);
    audioPowerLabel();
    audioPowerLabel_->setFrame(cg::Rect(0, audioPowerImageView_->frame().maxY(), wb.width(), 30));
    audioPowerView_->addSubview(audioPowerLabel_);
  }
  return audioPowerView_;
}

const std::shared_ptr<ui::ImageView>& JQIMRecordView::audioPowerImageView() {
  if (!audioPowerImageView_) {
    audioPowerImageView_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 50, 50));
    audioPowerImageView_->setImage(JQIMSourceHelper::getImage("im_record_animate_01"));
    voiceImageName_ = "im_record_animate_01";
  }
  return audioPowerImageView_;
}

const std::shared_ptr<ui::Label>& JQIMRecordView::audioPowerLabel() {
  if (!audioPowerLabel_) {
    audioPowerLabel_ = std::make_shared<ui::Label>(cg::Rect(0, 0, 108, 30));
    audioPowerLabel_->setText(kSlideUpHint);
    audioPowerLabel_->setFont(cg::Font::systemFont(12));
    audioPowerLabel_->setTextColor(cg::Color::white());
    audioPowerLabel_->setTextAlignment(cg::TextAlignment::Center);
    audioPowerLabel_->setBackgroundColor(cg::Color::clear());
  }
  return audioPowerLabel_;
}

void JQIMRecordView::showPowerView(bool show) {
  auto overlay = audioPowerView();
  if (show) {
    ui::Window* w = ui::Application::shared().keyWindow();
    // The superview test keeps a second call from adding the overlay twice. Hiding only detaches
    // it, so the next press reuses it.
    if (w && !overlay->superviewPtr()) w->addSubview(overlay);
  } else {
    overlay->removeFromSuperview();
  }
}
