/*
 * Builds a read-aloud bar inside another view and drives two speech engines from one set of
 * buttons. initWithReferView comes first, as it makes the controls the button actions rely on;
 * then the text is set and the bar shown. The start button's title decides whether a tap starts,
 * pauses or resumes, and isNotOnlineSpeech_ picks the speech manager or the document viewer. Both
 * engines send progress back through delegate methods. Switching engine, picking a voice and
 * reaching the end go through canclePlayAction, whose reset runs 0.3 s later and reports the state
 * held at that moment.
 */
#include "kvxSpeechSynthesizerView.h"

#include <cmath>
#include <mutex>

#include "dispatch/Queue.h"
#include "dispatch/TestReset.h"
#include "kvxResourcePath.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "ui/Window.h"

namespace {

// Guards the shared pointer only; the bar's views and state belong to the main queue.
std::mutex g_speechBarMutex;
std::shared_ptr<kvxSpeechSynthesizerView> g_speechBar;
// Exists for its initialiser, which registers the reset at start-up. After a reset the next
// getSpeechSytheView builds a new bar on the key window of that time.
[[maybe_unused]] const bool kSpeechBarReset =
    gcd::registerTestReset("kvxSpeechSynthesizerView", [] { kvxSpeechSynthesizerView::resetForTests(); });

// These titles also carry the play state: startPlayAction compares the button's current title with
// them, so a button text and its constant must stay the same.
constexpr const char* kSpeechPlay = "开始播放";
constexpr const char* kSpeechPause = "暂停播放";
constexpr const char* kSpeechResume = "继续播放";

// Rounds to one decimal, halves away from zero: 0.55 gives 0.6 and 0.875 gives 0.9. A value such
// as 0.96 gives exactly 1, which the offline end check compares with.
double speechRoundTenth(double v) { return std::round(v * 10) / 10; }

std::shared_ptr<ui::View> speechLine(const cg::Rect& r, const cg::Color& c) {
  auto v = ui::View::make(r);
  v->setBackgroundColor(c);
  return v;
}

// The icon is a subview with touches off, so a tap on it goes to the button. iconView, if not
// null, receives the icon for callers that swap the picture later.
std::shared_ptr<ui::Button> speechMediaButton(const std::string& title, const cg::Rect& r, const char* icon,
                                              std::shared_ptr<ui::ImageView>* iconView) {
  auto b = std::make_shared<ui::Button>(r);
  b->setTitle(title, ui::ControlStateNormal);
  b->titleLabel()->setFont(cg::Font::named("HelveticaNeue", 14));
  b->setTitleColor(kvxThemeTextColorLabel(), ui::ControlStateNormal);
  b->titleEdgeInsets = cg::EdgeInsets(0, 10, 0, 0);
  auto image = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 25, 25));
  image->setImage(imageKvxNamed(icon));
  image->setUserInteractionEnabled(false);
  b->addSubview(image);
  if (iconView) *iconView = image;
  return b;
}

}  // namespace

// The reference view holds both views as well, and the dimming button's handler captures this.
// They must leave with the object, or a later tap would call into a destroyed bar.
kvxSpeechSynthesizerView::~kvxSpeechSynthesizerView() {
  if (blackBtn_) blackBtn_->removeFromSuperview();
  if (speechSynthesizerView_) speechSynthesizerView_->removeFromSuperview();
}

std::shared_ptr<kvxSpeechSynthesizerView> kvxSpeechSynthesizerView::getSpeechSytheView() {
  std::lock_guard<std::mutex> lock(g_speechBarMutex);
  if (!g_speechBar) {
    g_speechBar = std::make_shared<kvxSpeechSynthesizerView>();
    auto* key = ui::Application::shared().keyWindow();
    // Runs only when the object is made, so a key window must exist at the first call: without one
    // nothing is built, and later calls return the same object without trying again.
    g_speechBar->initWithReferView(key ? std::static_pointer_cast<ui::View>(key->shared_from_this()) : nullptr);
  }
  return g_speechBar;
}

void kvxSpeechSynthesizerView::resetForTests() {
  std::lock_guard<std::mutex> lock(g_speechBarMutex);
  g_speechBar.reset();
}

// Adds the button to the bar itself, so speechSynthesizerView_ must be made before.
std::shared_ptr<ui::Button> kvxSpeechSynthesizerView::engineButton(const std::string& title, double x, double w) {
  auto b = std::make_shared<ui::Button>(cg::Rect(x, 0, w, 45));
  b->setTitle(title, ui::ControlStateNormal);
  b->setTitleColor(kvxThemeTextColorLabel(), ui::ControlStateNormal);
  b->setTitleColor(kvxThemeTextColorForSectionSel(), ui::ControlStateSelected);
  b->setTitleColor(cg::Color::gray(), ui::ControlStateDisabled);
  b->titleLabel()->setFont(cg::Font::named("HelveticaNeue", 15));
  speechSynthesizerView_->addSubview(b);
  return b;
}

void kvxSpeechSynthesizerView::initWithReferView(std::shared_ptr<ui::View> referView) {
  if (!referView) return;
  referView_ = std::move(referView);
  const double w = referView_->bounds().size.width, h = referView_->bounds().size.height;
  // The dimming ends where the raised bar begins, so taps on the bar do not close it.
  blackBtn_ = std::make_shared<ui::Button>(cg::Rect(0, 0, w, h - kBarHeight));
  blackBtn_->setBackgroundColor(cg::Color::black());
  blackBtn_->setAlpha(0);
  blackBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { disappear(); }, ui::ControlEventTouchUpInside);
  referView_->addSubview(blackBtn_);
  // Starts just below the bottom edge. In a view 800 high it waits at y 800 and rises to 705 when
  // shown.
  speechSynthesizerView_ = ui::View::make(cg::Rect(0, h, w, kBarHeight));
  speechSynthesizerView_->setBackgroundColor(kvxThemeBackgroundColorHQ());
  speechSynthesizerView_->setAlpha(1);
  referView_->addSubview(speechSynthesizerView_);
  // shared_from_this needs an owning shared_ptr, so this set-up cannot move into a constructor.
  kvxVoiceBroadcastManager::voiceBroadcastManager()->setDelegate(
      std::dynamic_pointer_cast<SpeechSynthesizerProgressDelegate>(shared_from_this()));

  const double third = w / 3;
  onlinePlayBtn_ = engineButton("在线播放", 0, third);
  onlinePlayBtn_->setSelected(true);
  offlinePlayBtn_ = engineButton("离线播放", third, third);
  speechPersonBtn_ = engineButton("发音人", 2 * third, third);
  onlinePlayBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { onlinePlayAction(); }, ui::ControlEventTouchUpInside);
  offlinePlayBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { offlinePlayAction(); }, ui::ControlEventTouchUpInside);
  speechPersonBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { speechPersonAction(); }, ui::ControlEventTouchUpInside);
  const cg::Color grid = kvxThemeBorderColorGrid();
  // Each divider takes the last half point of the button to its left: at width 390 a third is 130,
  // and the lines stand at 129.5 and 259.5.
  speechSynthesizerView_->addSubview(speechLine(cg::Rect(third - 0.5, 12, 0.5, 21), grid));
  speechSynthesizerView_->addSubview(speechLine(cg::Rect(2 * third - 0.5, 12, 0.5, 21), grid));
  speechSynthesizerView_->addSubview(speechLine(cg::Rect(0, 0, w, 0.5), grid));

  playProgressView_ = std::make_shared<ui::ProgressView>(cg::Rect(0, 46, w, 1));
  playProgressView_->trackTintColor = grid;
  playProgressView_->progressTintColor = cg::Color(1, 0, 0);
  speechSynthesizerView_->addSubview(playProgressView_);

  // The free width beyond 200 points is split in three. At width 380 a share is 60, so this button
  // spans 65 to 155 and the cancel button 220 to 310.
  startPalyBtn_ = speechMediaButton(kSpeechPlay, cg::Rect((w - 200) / 3 + 5, 56, 90, 26), "kvx_media_start",
                                    &startPalyleftImeage_);
  startPalyBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { startPlayAction(); }, ui::ControlEventTouchUpInside);
  speechSynthesizerView_->addSubview(startPalyBtn_);
  canclePlayBtn_ = speechMediaButton("取消播放", cg::Rect(2 * (w - 200) / 3 + 100, 56, 90, 26), "kvx_media_cancel", nullptr);
  canclePlayBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { canclePlayAction(); }, ui::ControlEventTouchUpInside);
  speechSynthesizerView_->addSubview(canclePlayBtn_);

  // A table that cannot be loaded leaves an empty list, and the bar is built all the same.
  voiceNameArray_ = kvxLoadArrayPlist("kvxSpeechVoices").value_or(ns::Array());
  voiceNameLocalArray_ = ns::Array();
}

// Only stores the text: a reading under way goes on with the old one, and the next start takes the
// new.
void kvxSpeechSynthesizerView::initSpeechSynthesizerViewDataAndContent(const std::string& text) {
  content_ = text;
  fromIndex_ = 0;
}

void kvxSpeechSynthesizerView::showSpeechSynthesizerView() {
  if (!speechSynthesizerView_) return;
  speechSynthesizerView_->setHidden(false);
  blackBtn_->setHidden(false);
  // The size is read anew at each show, so the bar fits a reference view that has changed since it
  // was built.
  const double w = referView_->bounds().size.width, h = referView_->bounds().size.height;
  // Weak, so that the animation does not keep the views alive after the bar is gone.
  std::weak_ptr<ui::View> bar = speechSynthesizerView_, dim = blackBtn_;
  ui::View::animate(0.25, [bar, dim, w, h] {
    if (auto b = bar.lock()) {
      b->setFrame(cg::Rect(0, h - kBarHeight, w, kBarHeight));
      b->setAlpha(1);
    }
    if (auto d = dim.lock()) d->setAlpha(0.2);
  });
  // Set outside the animation block, so the dimming takes its size at once and only its alpha
  // fades.
  blackBtn_->setFrame(cg::Rect(0, 0, w, h - kBarHeight));
}

// Closes the bar without touching the reading, which goes on, or the reported state. The bar is
// left below the edge at alpha 0.3, and the next show brings both back.
void kvxSpeechSynthesizerView::disappear() {
  if (!speechSynthesizerView_) return;
  speechSynthesizerView_->setHidden(true);
  blackBtn_->setHidden(true);
  const double w = referView_->bounds().size.width, h = referView_->bounds().size.height;
  std::weak_ptr<ui::View> bar = speechSynthesizerView_, dim = blackBtn_;
  ui::View::animate(0.25, [bar, w, h] {
    if (auto b = bar.lock()) {
      b->setFrame(cg::Rect(0, h, w, kBarHeight));
      b->setAlpha(0.3);
    }
  });
  ui::View::animate(0.1, [dim] {
    if (auto d = dim.lock()) d->setAlpha(0);
  });
}

void kvxSpeechSynthesizerView::onlinePlayAction() {
  isNotOnlineSpeech_ = false;
  onlinePlayBtn_->setSelected(true);
  offlinePlayBtn_->setSelected(false);
  // Sets the state to 0 now, but the engine is stopped 0.3 s later, after the switch below.
  canclePlayAction();
  kvxVoiceBroadcastManager::voiceBroadcastManager()->changeSpeechTypeLocalOrCloud("cloud");
  speechPersonBtn_->setEnabled(true);
  speechPersonBtn_->setTitleColor(kvxThemeTextColorLabel(), ui::ControlStateNormal);
}

void kvxSpeechSynthesizerView::offlinePlayAction() {
  isNotOnlineSpeech_ = true;
  offlinePlayBtn_->setSelected(true);
  onlinePlayBtn_->setSelected(false);
  canclePlayAction();
  // The voices belong to the online engine, so the choice is closed here; onlinePlayAction has to
  // undo both this and the grey title.
  speechPersonBtn_->setEnabled(false);
  speechPersonBtn_->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
}

void kvxSpeechSynthesizerView::speechPersonAction() {
  // A disabled button gets no taps, but this method is public and can be called directly.
  if (!speechPersonBtn_->isEnabled()) return;
  const bool offline = offlinePlayBtn_->isSelected();
  // Remembers which list fills the menu, so the index that comes back is looked up in the same
  // one.
  fromIndex_ = offline ? 2 : 0;
  const ns::Array& list = offline ? voiceNameLocalArray_ : voiceNameArray_;
  const double screenWidth = ui::Screen::mainScreen().bounds().size.width;
  const cg::Rect barFrame = speechSynthesizerView_->frame();
  const cg::Rect anchor(screenWidth - 140, barFrame.origin.y - 5, 160, offline ? 100 : 280);
  voiceMenu_ = kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, weak_from_this(), list, -1, 160, 44, 15);
}

void kvxSpeechSynthesizerView::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView&, int64_t index, const ns::Value&) {
  const ns::Array& list = fromIndex_ == 2 ? voiceNameLocalArray_ : voiceNameArray_;
  // The sign is tested before the cast, which would turn a negative index into a huge one. An
  // index out of range leaves voice and reading alone.
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return;
  const ns::Value* name = list[static_cast<size_t>(index)].ifDictionary()
                              ? list[static_cast<size_t>(index)].dictionary().find("voice_name")
                              : nullptr;
  if (name) kvxVoiceBroadcastManager::voiceBroadcastManager()->changeSpeechPerson(name->stringValue());
  // Also runs when the entry has no voice_name. The reset brings back the start title, so the next
  // tap reads the whole text again, with the new voice if one was set.
  canclePlayAction();
}

// One button goes through start, pause and resume. The selected flag only picks the icon, while
// the title read before any change picks the action. From a fresh bar three taps report 1, 2 and
// 1.
void kvxSpeechSynthesizerView::startPlayAction() {
  startPalyBtn_->setSelected(!startPalyBtn_->isSelected());
  startPalyleftImeage_->setImage(imageKvxNamed(startPalyBtn_->isSelected() ? "kvx_media_pause" : "kvx_media_start"));
  // Stands if the title is none of the three, so such a tap reports 0 and sends nothing to an
  // engine.
  speechState_ = 0;
  const std::string title = startPalyBtn_->currentTitle();
  auto doc = kvxUIDocumentViewController::getShareInstance();
  auto manager = kvxVoiceBroadcastManager::voiceBroadcastManager();
  if (title == kSpeechPlay) {
    startPalyBtn_->setTitle(kSpeechPause, ui::ControlStateNormal);
    speechState_ = 1;
    if (isNotOnlineSpeech_) {
      // This bar hears the progress of what it started.
      doc->setDelegate(std::dynamic_pointer_cast<kvxUIDocumentViewControllerSpeechProgressDelegate>(shared_from_this()));
      doc->setSpeechInfoContent(content_);
    } else {
      manager->startSpeechWithContent(content_);
    }
  } else if (title == kSpeechPause) {
    startPalyBtn_->setTitle(kSpeechResume, ui::ControlStateNormal);
    speechState_ = 2;
    // The same status 1 is sent for pausing and for resuming, so the viewer itself must know which
    // is due.
    if (isNotOnlineSpeech_) doc->setSpeechInfoStatus(1);
    else manager->pauseSpeech();
  } else if (title == kSpeechResume) {
    startPalyBtn_->setTitle(kSpeechPause, ui::ControlStateNormal);
    speechState_ = 1;
    if (isNotOnlineSpeech_) doc->setSpeechInfoStatus(1);
    else manager->resumeSpeech();
  }
  reportState();
}

// Works in two steps: flag and state change now, while engines, progress, icon and title follow
// after 0.3 s. Until then the old title still decides what a tap does, and a reading started
// meanwhile is stopped by the reset too.
void kvxSpeechSynthesizerView::canclePlayAction() {
  startPalyBtn_->setSelected(false);
  speechState_ = 0;
  // The delayed block holds the bar weakly, so a bar destroyed within the 0.3 s is skipped.
  std::weak_ptr<kvxSpeechSynthesizerView> weak = std::static_pointer_cast<kvxSpeechSynthesizerView>(shared_from_this());
  gcd::after(std::chrono::milliseconds(300), gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->playProgressView_->setProgress(0);
    // Both engines are stopped whichever is selected, because an engine switch has already changed
    // the flag by now.
    kvxVoiceBroadcastManager::voiceBroadcastManager()->stopSpeech();
    kvxUIDocumentViewController::getShareInstance()->setSpeechInfoStatus(2);
    self->startPalyleftImeage_->setImage(imageKvxNamed("kvx_media_start"));
    self->startPalyBtn_->setTitle(kSpeechPlay, ui::ControlStateNormal);
    // Reports the state as it is now, not as the cancel left it: 0 after a plain cancel, 3 after a
    // finished reading.
    self->reportState();
  });
}

void kvxSpeechSynthesizerView::reportState() {
  if (speakState_) speakState_(speechState_);
}

// Takes online progress in percent: 55 shows as 0.6. The end is judged on the unrounded number, so
// 96 fills the bar but does not finish the reading.
std::optional<bool> kvxSpeechSynthesizerView::blackWithProgress(int32_t progress) {
  playProgressView_->setProgress(speechRoundTenth(progress / 100.0));
  if (progress == 100) {
    std::weak_ptr<kvxSpeechSynthesizerView> weak = std::static_pointer_cast<kvxSpeechSynthesizerView>(shared_from_this());
    gcd::after(std::chrono::seconds(2), gcd::mainQueue(), [weak] {
      auto self = weak.lock();
      if (!self) return;
      self->canclePlayAction();
      // Must follow canclePlayAction, which sets 0. The callback gets 3 here and once more from
      // the reset 0.3 s later.
      self->speechState_ = 3;
      self->reportState();
    });
  }
  return true;
}

// Takes offline progress as a fraction. The reading counts as finished when the viewer has stopped
// speaking and the rounded value is 1, so a last report of 0.875, shown as 0.9, does not end it.
void kvxSpeechSynthesizerView::kvxUIDocumentViewControllerSpeechProgress(float progress) {
  const double rounded = speechRoundTenth(progress);
  playProgressView_->setProgress(rounded);
  if (!kvxUIDocumentViewController::getShareInstance()->isSpeech() && rounded == 1) {
    canclePlayAction();
    speechState_ = 3;
    reportState();
  }
}
