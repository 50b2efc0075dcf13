/*
 * Builds a star-rating card and keeps what it shows in step with dict_, which holds the score
 * fields. setDict and setMessage feed it, and applyState, also run on each layout, picks
 * canEvaluate or canNotEvaluate. A star tap goes through imgClick, which parks the unsent level in
 * the send button's tag; sendEvaluate reads that tag, records the rating and raises the event.
 * setMessage draws at once from dict_, so setDict comes first for the same message.
 */
#include "JQIMKeFuEvaluateView.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "JQIMColorHelper.h"
#include "JQIMInterfaceHelper.h"
#include "JQIMRouterEvent.h"
#include "dispatch/Clock.h"

namespace {

cg::Color kfColor(const char* hex) { return JQIMColorHelper::stringToColor(std::string(hex)).value_or(cg::Color::black()); }

// A whole number written as decimal text (surrounding blanks allowed) or held as a number.
std::optional<int64_t> wholeNumber(const ns::Value* v) {
  if (!v || v->isNull()) return std::nullopt;
  if (v->isNumber()) {
    const double d = v->doubleValue();
    if (!std::isfinite(d)) return std::nullopt;
    return static_cast<int64_t>(d);
  }
  if (!v->isText()) return std::nullopt;
  std::string s = v->text();
  const size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  if (a == std::string::npos) return std::nullopt;
  s = s.substr(a, b - a + 1);
  int64_t out = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Leftover characters fail the whole value: " 5 " gives 5, "5x" gives nullopt.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return out;
}

// The card as the interface file arranges it, in a 200 x 160 view.
constexpr double kCardWidth = 200, kStarSide = 30, kStarGap = 8;

}  // namespace

std::string JQIMScoreLevelWord(int64_t level) {
  switch (level) {
    case 2: return "不满意";
    case 3: return "满意";
    case 4: return "很满意";
    case 5: return "非常满意";
    default: return "非常不满意";
  }
}

// The level is not clamped: "7" comes back as 7, which showStar draws as five lit stars.
int64_t JQIMScoreLevel(const ns::Dictionary& ext) { return wholeNumber(ext.find("scoreLevel")).value_or(0); }

bool JQIMScoreIsRated(const ns::Dictionary& ext) { return ext.get("scoreStatus").stringValue() == "1"; }

bool JQIMScoreInvitationIsClosed(const ns::Dictionary& ext) {
  const auto end = wholeNumber(ext.find("scoreTime"));
  // -1 stands for no end. Otherwise the end itself already counts as closed: with an end of 5000,
  // a clock at 4.9996 s floors to 4999 and is open, and 5.0 s is closed.
  if (!end || *end == -1) return false;
  const double nowMs = std::floor(gcd::now() * 1000);
  return nowMs >= static_cast<double>(*end);
}

bool JQIMHasKeFuRecord() {
  auto record = JQIMInterfaceHelper::sharedInstance()->valueForKeyData(kJQIMKefuUserDataKey);
  return record && !record->isNull();
}

// The labels, stars and button are created here, and setMessage and the state methods use them
// without a null check, so cards have to come from this factory.
std::shared_ptr<JQIMKeFuEvaluateView> JQIMKeFuEvaluateView::JQIMKeFuEvaluateViewInstance() {
  auto v = std::make_shared<JQIMKeFuEvaluateView>();
  v->setFrame(cg::Rect(0, 0, kCardWidth, 160));
  v->setBackgroundColor(cg::Color::clear());
  v->titleLab_ = std::make_shared<ui::Label>(cg::Rect(0, 8, kCardWidth, 20));
  v->titleLab_->setFont(cg::Font::boldSystemFont(14));
  v->titleLab_->setTextColor(kfColor("#333333"));
  v->titleLab_->setTextAlignment(cg::TextAlignment::Center);
  v->addSubview(v->titleLab_);
  // Centres the row: (200 - 150 - 32) / 2 = 9, so the stars start at 9, 47, 85, 123 and 161, and
  // the last ends at 191.
  const double left = (kCardWidth - 5 * kStarSide - 4 * kStarGap) / 2;
  for (int i = 1; i <= 5; ++i) {
    auto star = std::make_shared<ui::ImageView>(cg::Rect(left + (i - 1) * (kStarSide + kStarGap), 36, kStarSide, kStarSide));
    star->setTag(i);
    star->setImage(cg::Image::named("score_img"));
    v->stars_.push_back(star);
    v->addSubview(star);
  }
  v->subtitleLab_ = std::make_shared<ui::Label>(cg::Rect(0, 74, kCardWidth, 20));
  v->subtitleLab_->setFont(cg::Font::systemFont(13));
  v->subtitleLab_->setTextAlignment(cg::TextAlignment::Center);
  v->addSubview(v->subtitleLab_);
  v->sendEvaluateBtn_ = std::make_shared<ui::Button>(cg::Rect(30, 108, 140, 34));
  v->sendEvaluateBtn_->setTitle(std::string("提交评价"), ui::ControlStateNormal);
  v->sendEvaluateBtn_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  v->sendEvaluateBtn_->titleLabel()->setFont(cg::Font::systemFont(15));
  // The view owns this button, so capturing a shared pointer to the view would form a cycle and
  // keep the card alive.
  v->sendEvaluateBtn_->addTarget(
      v.get(), [raw = v.get()](ui::Control& c, const ui::Event*) { raw->sendEvaluate(static_cast<ui::Button&>(c)); },
      ui::ControlEventTouchUpInside);
  v->addSubview(v->sendEvaluateBtn_);
  // Comes last because it walks stars_ and sets up sendEvaluateBtn_.
  v->awakeFromNib();
  return v;
}

void JQIMKeFuEvaluateView::awakeFromNib() {
  for (const auto& star : stars_) {
    star->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    const int64_t tag = star->tag();
    tap->addTarget([this, tag](ui::GestureRecognizer&) { imgClick(tag); });
    star->addGestureRecognizer(tap);
  }
  sendEvaluateBtn_->setTag(0);
  sendEvaluateBtn_->setBackgroundColor(kfColor("#2678bf"));
  sendEvaluateBtn_->layer()->setCornerRadius(5);
  sendEvaluateBtn_->setClipsToBounds(true);
}

void JQIMKeFuEvaluateView::setDict(const ns::Dictionary& dict) {
  dict_ = dict;
  setNeedsLayout();
}

void JQIMKeFuEvaluateView::setMessage(const std::shared_ptr<JQIMMessage>& msg) {
  // A new card starts without a chosen level.
  if (msg != message_) sendEvaluateBtn_->setTag(0);
  message_ = msg;
  std::string title;
  if (msg) {
    title = msg->extValue("title").stringValue();
    if (title.empty()) title = msg->text().value_or("");
  }
  titleLab_->setText(title.empty() ? std::string("请对本次服务进行评价") : title);
  applyState();
}

void JQIMKeFuEvaluateView::layoutSubviews() {
  ui::View::layoutSubviews();
  // No timer watches the invitation's end; a card on screen turns read-only at its next layout or
  // setMessage.
  applyState();
}

bool JQIMKeFuEvaluateView::isEvaluable() const {
  return JQIMHasKeFuRecord() && !JQIMScoreInvitationIsClosed(dict_) && !JQIMScoreIsRated(dict_);
}

void JQIMKeFuEvaluateView::applyState() {
  // A rated card whose invitation is open goes to canEvaluate, which hides the send button itself.
  // isEvaluable also tests the rating, so the two conditions are not interchangeable.
  if (!JQIMHasKeFuRecord() || JQIMScoreInvitationIsClosed(dict_)) {
    canNotEvaluate();
  } else {
    canEvaluate();
  }
}

int64_t JQIMKeFuEvaluateView::shownLevel() const {
  // Tag 0 means nothing is picked. With tag 4 on an unrated card this gives 4, so a relayout does
  // not wipe the choice; once rated, dict_ decides.
  if (!JQIMScoreIsRated(dict_) && sendEvaluateBtn_->tag() > 0) return sendEvaluateBtn_->tag();
  return JQIMScoreLevel(dict_);
}

void JQIMKeFuEvaluateView::canEvaluate() {
  showStar(shownLevel());
  if (JQIMScoreIsRated(dict_)) {
    sendEvaluateBtn_->setHidden(true);
    subtitleLab_->setText(JQIMScoreLevelWord(JQIMScoreLevel(dict_)));
    subtitleLab_->setTextColor(kfColor("#2678bf"));
  } else {
    sendEvaluateBtn_->setHidden(false);
    sendEvaluateBtn_->setEnabled(true);
    subtitleLab_->setText(kPrompt);
    subtitleLab_->setTextColor(cg::Color::lightGray());
  }
}

void JQIMKeFuEvaluateView::canNotEvaluate() {
  // Reads dict_ rather than shownLevel, so an unsent pick disappears once the invitation has
  // closed.
  showStar(JQIMScoreLevel(dict_));
  sendEvaluateBtn_->setHidden(true);
  if (JQIMScoreIsRated(dict_)) {
    subtitleLab_->setText(JQIMScoreLevelWord(JQIMScoreLevel(dict_)));
    subtitleLab_->setTextColor(kfColor("#2678bf"));
  } else {
    subtitleLab_->setText(kPrompt);
    subtitleLab_->setTextColor(cg::Color::lightGray());
  }
}

void JQIMKeFuEvaluateView::imgClick(int64_t tag) {
  // A closed invitation is read-only like a rated one.
  if (!isEvaluable()) return;
  sendEvaluateBtn_->setEnabled(true);
  sendEvaluateBtn_->setTag(tag);
  showStar(tag);
}

void JQIMKeFuEvaluateView::showStar(int64_t level) {
  for (const auto& star : stars_)
    star->setImage(cg::Image::named(star->tag() <= level ? "score_img1" : "score_img"));
}

void JQIMKeFuEvaluateView::sendEvaluate(ui::Button& button) {
  const int64_t level = button.tag();
  // Tested again on sending, because the session or invitation may have ended after the star was
  // tapped while the button was still visible.
  if (level == 0 || !isEvaluable()) return;
  // With the status at "1" isEvaluable turns false, so a second press raises no second event.
  // message_ gets the same fields, so a card filled from its extension later shows the rating.
  dict_.set("scoreLevel", ns::Value(std::to_string(level)));
  dict_.set("scoreStatus", ns::Value("1"));
  if (message_) {
    message_->setExtValue("scoreLevel", ns::Value(std::to_string(level)));
    message_->setExtValue("scoreStatus", ns::Value("1"));
  }
  // shared_from_this needs the view to be held by a shared_ptr, as the factory arranges. The
  // fields are set before this, so a handler reading dict() finds the new level.
  JQIMRouterEvent(*this, "JQIMToScoreEvent", ns::Value(std::static_pointer_cast<JQIMKeFuEvaluateView>(shared_from_this())));
}
