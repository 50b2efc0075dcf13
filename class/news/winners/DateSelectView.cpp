/*
 * Builds a bottom sheet for choosing a date and, separately, a stack of three period buttons. Both
 * sheet factories go through make and build, which creates exactly one of the two wheels; later
 * methods test datePicker_ and pickerView_ to see which form they serve. Taps on the dim area and
 * the cancel label go straight to showOrHidden, while the confirm label goes through
 * confirmDateClick, which ends there too. In the list form the wheel draws its rows from the sheet
 * and reports a turn through didSelectRow.
 */
#include "DateSelectView.h"

#include "KDWString.h"
#include "KORDWEN.h"
#include "NKDW.h"
#include "ZFontSize.h"
#include "ZRLWinnersSupport.h"
#include <algorithm>

#include "foundation/Date.h"
#include "foundation/Text.h"
#include "graphics/Font.h"
#include "ui/Gesture.h"

namespace {

constexpr double kDsvFade = 0.2;

// The recognizer hangs on views the sheet owns, so a strong pointer here would form a cycle and
// keep the sheet alive for good. With the weak one, a tap after the sheet is gone does nothing.
std::shared_ptr<ui::TapGestureRecognizer> dsvTap(const std::weak_ptr<DateSelectView>& weak) {
  return std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (g.state() != ui::GestureRecognized) return;
    if (auto s = weak.lock()) s->showOrHidden();
  });
}

}  // namespace

std::shared_ptr<DateSelectView> DateSelectView::shareViewWithHeight(float height,
                                                                   std::weak_ptr<DateSelectViewDelegate> delegate,
                                                                   ui::View* supView) {
  return make(height, std::move(delegate), supView, true);
}

std::shared_ptr<DateSelectView> DateSelectView::sharePickerViewWithHeight(float height,
                                                                         std::weak_ptr<DateSelectViewDelegate> delegate,
                                                                         ui::View* supView) {
  return make(height, std::move(delegate), supView, false);
}

// The sheet must already belong to a shared_ptr when build runs, because build calls
// shared_from_this; a constructor could not do this work. With a null supView the sheet is
// returned unattached.
std::shared_ptr<DateSelectView> DateSelectView::make(float height, std::weak_ptr<DateSelectViewDelegate> delegate,
                                                     ui::View* supView, bool calendar) {
  auto sheet = std::make_shared<DateSelectView>(cg::Rect(0, 0, ZRLWinnersScreenW(), height));
  sheet->delegate_ = std::move(delegate);
  sheet->build(height, calendar);
  if (supView) supView->addSubview(sheet);
  return sheet;
}

void DateSelectView::build(float height, bool calendar) {
  const double W = ZRLWinnersScreenW(), H = height;
  auto s = [](double n) { return ZRLWinnersS(n); };
  setBackgroundColor(cg::Color::clear());
  setClipsToBounds(true);
  // Alpha and the hidden flag start in the closed state together: showOrHidden reads only the
  // flag, and the first fade needs an alpha of 0 to rise from.
  setAlpha(0);
  setHidden(true);
  std::weak_ptr<DateSelectView> weak = std::static_pointer_cast<DateSelectView>(shared_from_this());

  dim_ = KORDWEN::GetUIView_X(0, 0, W, H, ZRLWinnersHex("000000"), 0);
  dim_->setAlpha(0.5);
  dim_->addGestureRecognizer(dsvTap(weak));
  addSubview(dim_);

  // On the 375 by 667 reference screen this puts the panel at y 423, with the wheel taking the 200
  // below its 44 high bar.
  panel_ = KORDWEN::GetUIView_X(0, H - s(244), W, s(244), ZRLWinnersHex("ffffff"), 0);
  addSubview(panel_);
  auto bar = KORDWEN::GetUIView_X(0, 0, W, s(44), ZRLWinnersHex("f6f6f6"), 0);
  panel_->addSubview(bar);
  title_ = KORDWEN::GetUILabel_X(0, 0, W, s(44), s(17), ZRLWinnersHex("333333"), 1, cg::Color::clear(), 0, 1);
  title_->setText("选择上榜日期");
  bar->addSubview(title_);
  cancel_ = KORDWEN::GetUILabel_X(s(15), 0, s(56), s(44), s(17), ZRLWinnersHex("cc8b20"), 0, cg::Color::clear(), 0, 1);
  cancel_->setText("取消");
  cancel_->addGestureRecognizer(dsvTap(weak));
  bar->addSubview(cancel_);
  confirm_ = KORDWEN::GetUILabel_X(W - s(15) - s(56), 0, s(56), s(44), s(17), ZRLWinnersHex("cc8b20"), 2,
                                   cg::Color::clear(), 0, 1);
  confirm_->setText("确定");
  confirm_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer& g) {
    if (g.state() != ui::GestureRecognized) return;
    if (auto sheet = weak.lock()) sheet->confirmDateClick();
  }));
  bar->addSubview(confirm_);

  const cg::Rect wheel(0, s(44), W, s(244) - s(44));
  if (calendar) {
    datePicker_ = std::make_shared<ui::DatePicker>(wheel);
    datePicker_->datePickerMode = ui::DatePickerMode::Date;
    // A list exists for days that have been: none after today, in the market's zone.
    datePicker_->timeZone = "Asia/Shanghai";
    datePicker_->setMaximumDate(ns::dateNow().secondsSince1970);
    datePicker_->setDate(ns::dateNow().secondsSince1970);
    panel_->addSubview(datePicker_);
  } else {
    pickerView_ = std::make_shared<ui::PickerView>(wheel);
    pickerView_->showsSelectionIndicator = true;
    pickerView_->setDataSource(weak);
    pickerView_->setPickerDelegate(weak);
    panel_->addSubview(pickerView_);
  }
}

void DateSelectView::showDay(const std::string& day) {
  if (!datePicker_) return;
  // Noon in the market's zone: the wheel shows that day whatever the device's zone.
  auto d = ns::DateFormatter("yyyy-MM-dd HH:mm", "Asia/Shanghai").dateFromString(day + " 12:00");
  if (!d) return;
  // Noon of today may still lie ahead: at 09:00 it is later than the maximum taken in build, so
  // the smaller value wins, which is still today.
  datePicker_->setDate(std::min(d->secondsSince1970, datePicker_->maximumDate().value_or(d->secondsSince1970)));
}

std::string DateSelectView::GetCurrentDateStr() { return ns::formatDate(ns::dateNow(), "yyyy-MM-dd"); }

void DateSelectView::setPickerViewWithData(std::vector<std::string> rows) {
  pickerViewDataArray_ = std::move(rows);
  // The earlier choice belonged to the earlier rows.
  selected_.clear();
  if (pickerView_) {
    pickerView_->reloadAllComponents();
    // Puts the wheel on the row that confirmDateClick falls back to, so what is shown and what is
    // sent agree. selected_ stays empty until a turn or a confirmation.
    if (!pickerViewDataArray_.empty()) pickerView_->selectRow(0, 0);
  }
}

// The hidden flag, not the alpha, decides the direction, so a second call during the fade-in
// closes the sheet.
void DateSelectView::showOrHidden() {
  std::weak_ptr<DateSelectView> weak = std::static_pointer_cast<DateSelectView>(shared_from_this());
  if (isHidden()) {
    setHidden(false);
    ui::View::animate(kDsvFade, [weak] {
      if (auto s = weak.lock()) s->setAlpha(1);
    });
    return;
  }
  ui::View::animate(
      kDsvFade,
      [weak] {
        if (auto s = weak.lock()) s->setAlpha(0);
      },
      [weak](bool) {
        // Hidden only once the fade has ended, since a hidden view would vanish at once. Until
        // then isOpen still answers true.
        if (auto s = weak.lock()) s->setHidden(true);
      });
}

void DateSelectView::confirmDateClick() {
  std::string text;
  if (datePicker_) text = ns::formatDate(ns::Date{datePicker_->date()}, "yyyy-MM-dd");
  if (!isEffective(text)) {
    // An untouched wheel has reported no row, so the first one is taken and kept as the choice.
    // With no rows the text stays empty.
    if (selected_.empty() && !pickerViewDataArray_.empty()) selected_ = pickerViewDataArray_.front();
    text = selected_;
  }
  // Ten UTF-16 units are the length of yyyy-MM-dd: "2017-03-22 15:00" is cut to its first ten,
  // while "2017-3-2" has eight and is not sent.
  if (ns::utf16Length(text) >= 10)
    if (auto d = delegate_.lock()) d->ConfirmSelect(ns::utf16Substring(text, 0, 10));
  showOrHidden();
}

std::shared_ptr<ui::View> DateSelectView::viewForRow(int64_t row) const {
  const double w = pickerView_ ? pickerView_->frame().width() : ZRLWinnersScreenW();
  const double h = ZRLWinnersS(40);
  auto v = KORDWEN::GetUIView_X(0, 0, w, h, cg::Color::clear(), 0);
  auto label = KORDWEN::GetUILabel_X(0, 0, w, h, ZRLWinnersS(24), ZRLWinnersHex("2e2e37"), 1, cg::Color::clear(), 0, 1);
  // A row outside the data gives a blank label.
  if (row >= 0 && static_cast<size_t>(row) < pickerViewDataArray_.size())
    label->setText(pickerViewDataArray_[static_cast<size_t>(row)]);
  v->addSubview(label);
  return v;
}

int64_t DateSelectView::numberOfRowsInComponent(ui::PickerView&, int64_t) {
  return static_cast<int64_t>(pickerViewDataArray_.size());
}

std::optional<std::string> DateSelectView::titleForRow(ui::PickerView&, int64_t row, int64_t) {
  if (row < 0 || static_cast<size_t>(row) >= pickerViewDataArray_.size()) return std::nullopt;
  return pickerViewDataArray_[static_cast<size_t>(row)];
}

void DateSelectView::didSelectRow(ui::PickerView&, int64_t row, int64_t) {
  if (row >= 0 && static_cast<size_t>(row) < pickerViewDataArray_.size())
    selected_ = pickerViewDataArray_[static_cast<size_t>(row)];
}

std::optional<double> DateSelectView::widthForComponent(ui::PickerView& p, int64_t) { return p.frame().width(); }
// The same s(40) as in viewForRow; change both together so that row views keep fitting the wheel.
std::optional<double> DateSelectView::rowHeightForComponent(ui::PickerView&, int64_t) { return ZRLWinnersS(40); }

// --- the period chooser ---

ZRLDateGapChooseView::ZRLDateGapChooseView(const cg::Rect& frame, std::vector<std::string> buttonTextArrays)
    : ui::View(frame), buttonTextArrays_(std::move(buttonTextArrays)) {
  setupViews();
}

void ZRLDateGapChooseView::setupViews() {
  const double w = frame().width(), h = frame().height();
  auto panel = creatViewBackgroundColor(cg::Color::white());
  panel->setFrame(cg::Rect(0, 0, w, h));
  addSubview(panel);
  // The defaults are stored back, so buttonTextArrays() returns the titles in use.
  if (buttonTextArrays_.empty()) buttonTextArrays_ = {"一个月", "三个月", "半年"};
  if (buttonTextArrays_.size() < 3) return;
  // Each button has a gap of 0.5 above it, 1.5 in all. A height of 90 gives (90 - 1.5) / 3 = 29.5
  // and tops at 0.5, 30.5 and 60.5, so the last button ends exactly at 90.
  const double bh = (h - 1.5) / 3;
  const cg::Font font = cg::Font::systemFont(ZFontSize::shareZFontSize()->getFontSize(14));
  // Top to bottom, in the order of the titles. The members are weak because the panel owns the
  // buttons.
  std::weak_ptr<ui::Button>* slots[] = {&top_, &middle_, &bottom_};
  double y = 0.5;
  for (size_t k = 0; k < 3; ++k) {
    auto b = creatButtonText(buttonTextArrays_[k], ZRLWinnersHex("3b3a3e"), font, ZRLWinnersHex("#f4ce46"), nullptr,
                             ui::ContentMode::ScaleToFill);
    b->setFrame(cg::Rect(0, y, w, bh));
    y += bh + 0.5;
    // The chooser is owned by its host's view, which outlives the button's target.
    ZRLDateGapChooseView* self = this;
    b->addTarget(
        this, [self](ui::Control& c, const ui::Event*) {
          if (auto* button = dynamic_cast<ui::Button*>(&c)) self->btnClick(*button);
        },
        ui::ControlEventTouchUpInside);
    panel->addSubview(b);
    *slots[k] = b;
  }
}

void ZRLDateGapChooseView::btnClick(ui::Button& button) {
  if (auto d = delegate_.lock()) d->DateGapChooseViewBtnDidClickWithView(*this, button);
}
