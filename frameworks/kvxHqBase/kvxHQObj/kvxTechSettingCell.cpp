/*
 * Builds a settings row from the bits of its cell type and keeps its controls and its row model in
 * step. Controls are made once, on the first content or layout pass; setContentDict then copies
 * the model into them, and control events write edits back into the same shared model object. The
 * slider and the typed entry stand for one value: dragging rewrites the entry, and ending an edit
 * holds the entry to the range and moves the slider. Slider, entry and switch changes reach the
 * delegate after the model is updated.
 */
#include "kvxTechSettingCell.h"

#include <algorithm>
#include <cmath>

#include "dispatch/Queue.h"
#include "kvxMessageLabel.h"
#include "kvxUIColorPrivate.h"
#include "kvxUIImagePrivate.h"
#include "kvxUITextField.h"

namespace {
constexpr const char* kTechCellFont = "HelveticaNeue";
const char* const kTechCellTint = "0,171,242";

std::shared_ptr<ui::Label> techCellLabel(double size) {
  auto l = std::make_shared<ui::Label>();
  l->setFont(cg::Font(kTechCellFont, size));
  l->setBackgroundColor(cg::Color::clear());
  return l;
}

// The whole-number value of an entry; a text too long to be a number reads as beyond every bound.
int64_t techCellNumber(const std::string& text) {
  size_t digits = 0;
  for (char c : text)
    if (c >= '0' && c <= '9') ++digits;
  // Counting digits avoids parsing a number that may not fit. Twenty nines return INT32_MAX, which
  // the range check then cuts to the row's upper bound.
  if (digits > 9) return INT32_MAX;
  return ns::textIntegerValue(text);
}
}  // namespace

// One segment would give 50 and is raised to 100, three give 150, and six would give 300 and are
// held at 200.
double kvxTechSegmentsWidth(size_t segments) { return std::clamp(50.0 * static_cast<double>(segments), 100.0, 200.0); }

// No controls are made here: makeControls uses shared_from_this, which needs a shared_ptr that
// already owns the cell.
kvxTechSettingCell::kvxTechSettingCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier, uint64_t type)
    : ui::TableViewCell(style, reuseIdentifier), cellType(type) {}

void kvxTechSettingCell::makeControls() {
  // Both setContentDict and layoutSubviews call this, and the flag stops a second set of controls.
  // For the same reason, a change of cellType after the first call adds no control.
  if (made_) return;
  made_ = true;
  auto* content = contentView();
  auto self = std::dynamic_pointer_cast<kvxTechSettingCell>(shared_from_this());
  if (cellType == 0) {
    labelText = techCellLabel(12);
    labelText->setNumberOfLines(0);
    labelText->setAdjustsFontSizeToFitWidth(true);
    content->addSubview(labelText);
  }
  if (cellType & kvxTechCellLeft) {
    labelEdit = techCellLabel(15);
    labelEdit->setAdjustsFontSizeToFitWidth(true);
    content->addSubview(labelEdit);
  }
  if (cellType & kvxTechCellEntry) {
    textField = kvxUITextField::initWithProperty(
        "textAlignment=center|backgroundcolor=255,255,255|textcolor=0,0,0|keyboardtype=number|type=isnumber&noabc&nodot");
    textField->layer()->setBorderWidth(1);
    textField->layer()->setBorderColor(colorWithKvxRGBStr("220,220,220"));
    textField->layer()->setCornerRadius(3.5);
    textField->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    content->addSubview(textField);
  }
  if (cellType & kvxTechCellRight) {
    labelEditRight = techCellLabel(15);
    content->addSubview(labelEditRight);
  }
  if (cellType & kvxTechCellSlider) {
    sliderView = std::make_shared<ui::Slider>();
    sliderView->minimumTrackTintColor = colorWithKvxRGBStr(kTechCellTint);
    sliderView->continuous = true;
    // The handlers capture a plain this. A shared pointer would make a cycle, since the cell owns
    // the control that holds the handler.
    sliderView->addTarget(this, [this](ui::Control&, const ui::Event*) { OnSliderControl(); }, ui::ControlEventValueChanged);
    lbSliderMin = techCellLabel(11);
    lbSliderMin->setTextColor(cg::Color::black());
    lbSliderMin->setTextAlignment(cg::TextAlignment::Left);
    lbSliderMax = techCellLabel(11);
    lbSliderMax->setTextColor(cg::Color::black());
    lbSliderMax->setTextAlignment(cg::TextAlignment::Right);
    // "250" in a 20-point label.
    lbSliderMin->setAdjustsFontSizeToFitWidth(true);
    lbSliderMax->setAdjustsFontSizeToFitWidth(true);
    content->addSubview(sliderView);
    content->addSubview(lbSliderMin);
    content->addSubview(lbSliderMax);
  }
  if (cellType & kvxTechCellSwitch) {
    btnSwitch = std::make_shared<ui::Switch>();
    btnSwitch->onTintColor = colorWithKvxRGBStr(kTechCellTint);
    btnSwitch->addTarget(this, [this](ui::Control&, const ui::Event*) { OnSwitchChanged(); }, ui::ControlEventValueChanged);
    content->addSubview(btnSwitch);
  }
  if (cellType & kvxTechCellSegments) {
    segControl = std::make_shared<ui::SegmentedControl>();
    segControl->setTintColor(colorWithKvxRGBStr(kTechCellTint));
    segControl->addTarget(this, [this](ui::Control&, const ui::Event*) { OnSegControl(); }, ui::ControlEventValueChanged);
    content->addSubview(segControl);
  }
  if (cellType & (kvxTechCellInfo | kvxTechCellSetting)) {
    btnMore = std::make_shared<ui::Button>();
    // When both bits are set, the info picture wins.
    btnMore->setImage(imageKvxNamed((cellType & kvxTechCellInfo) ? "kvxTechSettingInfo.png" : "kvxTechSetting.png"),
                      ui::ControlStateNormal);
    btnMore->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnMore(); }, ui::ControlEventTouchUpInside);
    content->addSubview(btnMore);
  }
  // The mark and the two buttons below are made for every cell type and start hidden, because
  // layoutSubviews and showSlider use them without a null check.
  imgSelected = std::make_shared<ui::ImageView>(imageKvxNamed("kvxUserStockSelected.png"));
  imgSelected->setHidden(true);
  content->addSubview(imgSelected);
  btnDelete = std::make_shared<ui::Button>();
  btnDelete->setTitle("删除", ui::ControlStateNormal);
  btnDelete->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  btnDelete->titleLabel()->setFont(cg::Font(kTechCellFont, 15));
  btnDelete->setBackgroundColor(cg::Color::red());
  btnDelete->setHidden(true);
  btnDelete->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnDelete(); }, ui::ControlEventTouchUpInside);
  content->addSubview(btnDelete);
  // Added last so that it lies over the other controls; while shown, it covers the whole cell and
  // takes the taps.
  btnClick = std::make_shared<ui::Button>();
  btnClick->setBackgroundColor(cg::Color::clear());
  btnClick->setHidden(true);
  btnClick->addTarget(this, [this](ui::Control&, const ui::Event*) { OnBtnClick(); }, ui::ControlEventTouchUpInside);
  content->addSubview(btnClick);
}

void kvxTechSettingCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  // Layout may come before any row is set, and the code below needs the controls to exist.
  makeControls();
  const cg::Rect area = bounds().insetBy(5, 8);
  // W is the width of the inset area, not its right edge. In a 320 by 44 cell the area is 310 by
  // 28 at (5, 8), so W is 310 and a slider runs from 190 to 310.
  const double W = area.size.width, top = area.origin.y, h = area.size.height;
  double x = 5;
  if (cellType & kvxTechCellMark) {
    // x is the left edge of the next control. The mark moves the start from 5 to 30, and a left
    // label or an entry each take 65: 60 wide and a gap of 5.
    x = 30;
    imgSelected->setFrame(cg::Rect(5, (bounds().size.height - 20) / 2, 20, 20));
  }
  if (cellType == 0 && labelText) labelText->setFrame(area);
  if (labelEdit) {
    labelEdit->setFrame(cg::Rect(x, top, 60, h));
    x += 65;
  }
  if (textField) {
    textField->setFrame(cg::Rect(x, top, 60, h));
    x += 65;
  }
  if (labelEditRight) labelEditRight->setFrame(cg::Rect(5 + x, top, sliderView ? 60 : 150, h));
  if (sliderView) {
    const double bottom = top + h;
    // The slider gives up 5 points so that the bound labels start where it ends. With top 8 and
    // height 28, the slider ends at 31 and the labels run from 31 to 41.
    sliderView->setFrame(cg::Rect(W - 120, top, 120, h - 5));
    lbSliderMin->setFrame(cg::Rect(W - 120, bottom - 5, 20, 10));
    lbSliderMax->setFrame(cg::Rect(W - 20, bottom - 5, 20, 10));
  }
  if (btnSwitch) btnSwitch->setFrame(cg::Rect(W - 60, top, 60, h));
  if (segControl) {
    const double w = kvxTechSegmentsWidth(segControl->numberOfSegments());
    segControl->setFrame(cg::Rect(W - w, top, w, h));
  }
  if (btnMore) btnMore->setFrame(cg::Rect(W - 90, top, 60, h));
  btnDelete->setFrame(cg::Rect(W - 100, top, 100, h));
  btnClick->setFrame(bounds());
  // Applied again here because setCellSelected may have been called before the mark existed.
  imgSelected->setHidden(bSelectHidden);
}

void kvxTechSettingCell::setContentDict(const kvxTechCellObjPtr& row) {
  makeControls();
  // Stored even when null: the old texts then stay on show, but the event handlers find no row and
  // change nothing.
  techObj = row;
  if (!row) return;
  if (labelEdit) labelEdit->setText(row->nsEditLeft);
  if (labelText) labelText->setText(row->nsCellText);
  if (labelEditRight) labelEditRight->setText(row->nsEditRight);
  if (textField) textField->setText(row->nsEditValue);
  if (row->bFirstResign && textField) {
    // Once the cell is on screen: the keyboard opens on the new row.
    std::weak_ptr<kvxTechSettingCell> weak = std::dynamic_pointer_cast<kvxTechSettingCell>(shared_from_this());
    gcd::async(gcd::mainQueue(), [weak] {
      auto cell = weak.lock();
      // By now the cell may show another row, whose own flag then decides. Clearing the flag keeps
      // the keyboard from opening again when the row is shown later.
      if (!cell || !cell->techObj || !cell->techObj->bFirstResign) return;
      cell->techObj->bFirstResign = false;
      cell->textField->becomeFirstResponder();
    });
  }
  if (segControl) {
    // A cell can be given one row after another, so the segments of the previous row must go
    // first. The index is set after the inserts, when the segment it names exists.
    segControl->removeAllSegments();
    for (size_t i = 0; i < row->aySegItem.size(); ++i) segControl->insertSegment(row->aySegItem[i], i);
    segControl->setSelectedSegmentIndex(row->nSegIndex);
  }
  if (btnSwitch) btnSwitch->setOn(row->switchOn);
  if (sliderView) {
    // The bounds go in before the value, so the value is not set against the range of the row
    // shown before.
    sliderView->setMinimumValue(row->fSlideMinValue);
    sliderView->setMaximumValue(row->fSlideMaxValue);
    sliderView->setValue(row->fSlideValue);
    lbSliderMin->setText(std::to_string(static_cast<int>(row->fSlideMinValue)));
    lbSliderMax->setText(std::to_string(static_cast<int>(row->fSlideMaxValue)));
  }
  btnClick->setHidden(!row->bButton);
  setNeedsLayout();
}

void kvxTechSettingCell::setCellSelected(bool selected) {
  bSelectHidden = !selected;
  if (imgSelected) imgSelected->setHidden(bSelectHidden);
}

void kvxTechSettingCell::OnSliderControl() {
  if (!sliderView || !techObj) return;
  // The cast drops the fraction: 37.8 is written as 37 to the entry and the model. The slider is
  // not moved, so its knob stays at 37.8.
  const int v = static_cast<int>(sliderView->value());
  if (textField) textField->setText(std::to_string(v));
  techObj->nsEditValue = std::to_string(v);
  techObj->fSlideValue = v;
  if (auto d = kvxDelegate_.lock()) d->OnSliderControl(techObj);
}

void kvxTechSettingCell::OnSwitchChanged() {
  if (!btnSwitch || !techObj) return;
  techObj->switchOn = btnSwitch->isOn();
  if (auto d = kvxDelegate_.lock()) d->OnSwitchChanged(techObj);
}

void kvxTechSettingCell::OnSegControl() {
  // The delegate has no call for segments, so the choice is only recorded in the row for the
  // screen to read.
  if (segControl && techObj) techObj->nSegIndex = segControl->selectedSegmentIndex();
}

void kvxTechSettingCell::OnBtnMore() {
  if (!techObj) return;
  // The row's key holds the view type as text, so the key alone picks the page and the delegate is
  // not asked.
  kvxOpenTechSettingPage(ns::textIntegerValue(techObj->nsCellKey));
}

void kvxTechSettingCell::OnBtnDelete() {
  if (auto d = kvxDelegate_.lock(); d && techObj) d->OnDeleteMAObj(techObj);
}

void kvxTechSettingCell::OnBtnClick() {
  if (auto d = kvxDelegate_.lock(); d && techObj) d->OnAddMAObj(techObj);
}

void kvxTechSettingCell::showSlider(bool show) {
  if (sliderView) sliderView->setHidden(!show);
  if (lbSliderMin) lbSliderMin->setHidden(!show);
  if (lbSliderMax) lbSliderMax->setHidden(!show);
  // The delete button takes the slider's place at the right edge, so one is shown when the other
  // is hidden. The button needs no null check, as the callers are events of the entry, which is
  // made in the same makeControls call.
  btnDelete->setHidden(show);
}

void kvxTechSettingCell::textFieldDidBeginEditing(ui::TextField&) {
  // Without a row, or with one that cannot be deleted, the slider stays.
  showSlider(!(techObj && techObj->bCanDelete));
}

void kvxTechSettingCell::textFieldDidEndEditing(ui::TextField& field) {
  // Comes before the row check, so the slider returns even when the row is gone.
  showSlider(true);
  if (!techObj) return;
  const int64_t n = techCellNumber(field.text());
  const int64_t lo = static_cast<int64_t>(techObj->fSlideMinValue), hi = static_cast<int64_t>(techObj->fSlideMaxValue);
  int64_t value = n;
  if (n > hi || n < lo) {
    kvxToastAttributes white;
    white.kvxLabelTextColor = cg::Color::white();
    kvxShowToast("数值区间: " + std::to_string(lo) + " - " + std::to_string(hi), white);
    // With a range of 2 to 40, an entry of 0 becomes 2 and an entry of 300 becomes 40; the field
    // and the model both get the corrected text.
    value = n > hi ? hi : lo;
    techObj->nsEditValue = std::to_string(value);
    field.setText(techObj->nsEditValue);
  } else {
    techObj->nsEditValue = field.text();
  }
  if (sliderView) sliderView->setValue(static_cast<double>(value));
  // Read back from the slider when there is one, so the model holds the value the slider really
  // took.
  techObj->fSlideValue = sliderView ? sliderView->value() : static_cast<double>(value);
  // A finished entry is reported through the same call as a drag, so the screen handles both in
  // one place.
  if (auto d = kvxDelegate_.lock()) d->OnSliderControl(techObj);
}
