/*
 * Builds four kinds of table row from code, placing every view in the constructor from the screen
 * width and the scaled row height. Three of them are then only given texts or selection state; the
 * first is refilled through setItems. There the item list, the buttons in the scroll view and
 * their tags have to agree: setItems stores the list and tags one button per non-null item, and a
 * touch comes back through selectItem, which looks the tag up in the stored list and hands the
 * item to the block. Since sizes are read at construction, a row keeps the measures of the screen
 * it was built for.
 */
#include "PLWAFinacingCells.h"

#include <algorithm>
#include <cmath>

#include "PLWAButton.h"
#include "PLWAButtonSetting.h"
#include "PLWALayout.h"
#include "PLWATheme.h"
#include "PLWAViewMethods.h"
#include "graphics/Image.h"

// --- main functions ------------------------------------------------------------------------

double PLWAFinacingMainFlatCell::rowHeight() { return PLWAScaledHeight(109, 128); }

// The scroll view goes in before the corner mark, so the mark lies on top of it. With a 128-point
// row the mark is 30 by 30 and covers the top left corner of the first button; a touch there does
// not select that item.
PLWAFinacingMainFlatCell::PLWAFinacingMainFlatCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double W = PLWAScreenWidth();
  bgScrollView_ = std::make_shared<ui::ScrollView>(cg::Rect(0, 0, W, rowHeight()));
  bgScrollView_->showsHorizontalScrollIndicator = false;
  contentView()->addSubview(bgScrollView_);
  const double mark = PLWAScaledHeight(25, 30);
  cornerMark_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, mark, mark));
  cornerMark_->setImage(cg::Image::named("icon_z.png"));
  // The mark keeps touches off the button beneath it.
  cornerMark_->setUserInteractionEnabled(true);
  contentView()->addSubview(cornerMark_);
}

// Null items get no button but still use up their column. places and tags grow together, so
// places[k], tags[k] and buttons[k] speak of the same item; skipping an entry in one of them alone
// would put titles on the wrong buttons.
void PLWAFinacingMainFlatCell::setItems(const std::vector<PLWAConfigItemDetailPtr>& items) {
  items_ = items;
  std::vector<size_t> places;
  std::vector<int64_t> tags;
  for (size_t i = 0; i < items_.size(); ++i) {
    if (!items_[i]) continue;
    places.push_back(i);
    tags.push_back(items_[i]->funcId().integerValue());
  }
  const double W = PLWAScreenWidth();
  const double side = PLWAScaledHeight(42, 50);
  // The callback makes a button only where none with the tag can be kept, so whatever depends on
  // the item is set in the loop below and not here. The action goes through selectItem and
  // captures no item, which lets a kept button report from the newest list.
  const auto buttons = PLWAViewButtonsWithTags(*bgScrollView_, tags, [&]() -> std::shared_ptr<ui::Button> {
    auto b = PLWAButton::buttonWithPLWAType(1, cg::Rect(0, 0, side, side), cg::Font::systemFont(0.04 * W));
    b->setImgTitleInterval(PLWAScaledHeight(12, 15));
    b->addTarget(this, [this](ui::Control& sender, const ui::Event*) { selectItem(static_cast<ui::Button&>(sender)); },
                 ui::ControlEventTouchUpInside);
    return b;
  });
  for (size_t k = 0; k < places.size(); ++k) {
    const auto& item = items_[places[k]];
    const auto& b = buttons[k];
    // The column comes from the item's place in the list, not from k. On a 375-point screen the
    // list {A, null, C} puts A at 0 and C at 187.5, and the column at 93.75 stays empty. Kept
    // buttons are placed again too, as their item may have moved.
    b->setFrame(cg::Rect(static_cast<double>(places[k]) * W / 4, 0, W / 4, rowHeight()));
    PLWAButtonSetting::setNormalImage(*b, cg::Image::named(item->defImg().stringValue()));
    PLWAButtonSetting::setNormalTitle(*b, item->title().stringValue());
    PLWAButtonSetting::setNormalTitleColor(*b, PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
  }
}

// The tag is the integer value of funcId, so ids that share a value share their report: with ids
// "7", "abc", "7", "0" the third button reports the first item, and the fourth, tag 0, reports
// "abc". The return after the first match keeps a tap to one call.
void PLWAFinacingMainFlatCell::selectItem(ui::Button& button) {
  const int64_t id = button.tag();
  for (const auto& item : items_) {
    if (!item || item->funcId().integerValue() != id) continue;
    if (selectedBlock_) selectedBlock_(item);
    return;
  }
}

// --- section header ------------------------------------------------------------------------

double PLWAFinacingHeaderCell::rowHeight() { return PLWAScaledHeight(37, 44); }

// Title and hint must not overlap. At 375 points the title starts at 4 + 15 = 19 and is 275 wide,
// ending at 294, while the hint starts at 305. The container itself reaches 325 and lies over the
// hint's left part, which does no harm as long as it has no fill.
PLWAFinacingHeaderCell::PLWAFinacingHeaderCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double W = PLWAScreenWidth(), h = rowHeight();
  auto container = std::make_shared<ui::View>(cg::Rect(0, 0, W - 50, h));
  const double barH = PLWAScaledHeight(17, 20);
  accentBar_ = std::make_shared<ui::View>(cg::Rect(0, (h - barH) / 2, 4, barH));
  accentBar_->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeMeGoldColor));
  container->addSubview(accentBar_);
  titleLb_ = PLWALabel::createPLWALabel(cg::Rect(accentBar_->frame().maxX() + 0.04 * W, 0, W - 100, h),
                                        cg::Font::boldSystemFont(0.04 * W), cg::TextAlignment::Left,
                                        PLWAThemeColorOfType(PLWAColorTypeMainFontColor));
  container->addSubview(titleLb_);

  moreHint_ = ui::Button::buttonWithType(ui::ButtonType::Custom);
  moreHint_->setFrame(cg::Rect(W - 70, 0, 50, h));
  moreHint_->setTitle("更多", ui::ControlStateNormal);
  moreHint_->titleLabel()->setFont(cg::Font::systemFont(0.04 * W));
  moreHint_->setTitleColor(PLWAThemeColorOfType(PLWAColorTypeSubFontColor), ui::ControlStateNormal);
  // The hint is disabled below, so this is the colour it is drawn in; without it the grey would
  // rest on the button's default for that state.
  moreHint_->setTitleColor(PLWAThemeColorOfType(PLWAColorTypeSubFontColor), ui::ControlStateDisabled);
  // The row's tap is the home screen's selection; the hint takes none.
  moreHint_->setEnabled(false);
  contentView()->addSubview(moreHint_);
  contentView()->addSubview(container);

  separator_ = std::make_shared<ui::View>(cg::Rect(0, h - 1, W, 1));
  separator_->setBackgroundColor(PLWAThemeColorOfType(PLWAColorTypeCellSeparateColor));
  contentView()->addSubview(separator_);
}

// --- morning-meeting audio -----------------------------------------------------------------

double PLWAFinacingVoiceCell::rowHeight() { return PLWAScaledHeight(42, 50); }

// Each view is placed from the right edge of the one before, so a change of one width moves all
// that follow. At 375 by 50 the icon spans 15 to 36, the caption 41 to 111, the divider stands at
// 116 and the strip runs from 127 to 335.
PLWAFinacingVoiceCell::PLWAFinacingVoiceCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double W = PLWAScreenWidth(), h = rowHeight();
  const cg::Color blue = PLWATheme::colorWithHexString("#448EE5");
  const double iconW = PLWAScaledHeight(17, 21), iconH = 18;
  cellImgView_ = std::make_shared<ui::ImageView>(cg::Rect(0.04 * W, (h - iconH) / 2, iconW, iconH));
  cellImgView_->setImage(cg::Image::named("hq_chyp_icon.png"));
  contentView()->addSubview(cellImgView_);

  const cg::Rect icon = cellImgView_->frame();
  mainTitleLb_ = PLWALabel::createPLWALabel(cg::Rect(icon.maxX() + W / 75, icon.origin.y, PLWAScaledHeight(59, 70),
                                                     icon.size.height),
                                            cg::Font::systemFont(0.04267 * W), cg::TextAlignment::Center, blue);
  mainTitleLb_->setText("晨会音频");
  contentView()->addSubview(mainTitleLb_);

  auto divider = std::make_shared<ui::View>(
      cg::Rect(mainTitleLb_->frame().maxX() + W / 75, icon.origin.y, 1, icon.size.height));
  divider->setBackgroundColor(blue);
  contentView()->addSubview(divider);

  // Room is left at the right for the disclosure indicator. At whole points and opaque, the
  // strip hides all under it: a step of the rolling title redraws the strip alone, not the
  // table's rows through it.
  const double x = std::round(divider->frame().maxX() + 0.02667 * W);
  labelBgView_ = std::make_shared<ui::View>(cg::Rect(x, 0, std::round(W - x - 0.1067 * W), h));
  // A rolling title is wider than the strip; unclipped, it would run over the divider and into the
  // indicator's room.
  labelBgView_->setClipsToBounds(true);
  // Kept in a field because setSelected has to put the same colour back.
  rowColor_ = PLWAThemeColorOfType(PLWAColorTypeBgColor);
  labelBgView_->setBackgroundColor(rowColor_);
  contentView()->addSubview(labelBgView_);
  // As tall as its line, centred: the rolling redraws only the line's strip of the row.
  const cg::Font titleFont = cg::Font::systemFont(0.04267 * W);
  const double lineH = std::min(h, std::ceil(titleFont.lineHeight()));
  titleLb_ = PLWALabel::createPLWALabel(cg::Rect(0, std::round((h - lineH) / 2), labelBgView_->bounds().width(), lineH),
                                        titleFont, cg::TextAlignment::Left, cg::Color::black());
  // A title that shrank to fit would never be too wide, and so would never roll.
  titleLb_->setAdjustsFontSizeToFitWidth(false);
  titleLb_->setIsShowRollAnimation(true);
  titleLb_->setText("晨会音频");
  labelBgView_->addSubview(titleLb_);
  setBackgroundColor(cg::Color::clear());
}

// The base class goes first, because showsSelection() is to be asked about the new state.
void PLWAFinacingVoiceCell::setSelected(bool s, bool animated) {
  ui::TableViewCell::setSelected(s, animated);
  // The selection's colour shows through the strip as through the rest of the row.
  if (labelBgView_) labelBgView_->setBackgroundColor(showsSelection() ? cg::Color::clear() : rowColor_);
}

// --- activity ------------------------------------------------------------------------------

double PLWAFinacingActivityCell::rowHeight() { return PLWAScaledHeight(59, 70); }

PLWAFinacingActivityCell::PLWAFinacingActivityCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double W = PLWAScreenWidth(), h = rowHeight();
  const double leftW = PLWAScaledHeight(55, 65), rightS = PLWAScaledHeight(40, 47), textH = PLWAScaledHeight(34, 40);
  leftImgView_ = std::make_shared<ui::ImageView>(cg::Rect(0, 0, leftW, h));
  leftImgView_->setImage(cg::Image::named("activeLeft.png"));
  contentView()->addSubview(leftImgView_);

  auto divider = std::make_shared<ui::View>(cg::Rect(leftW + 1, (h - textH) / 2, 1, textH));
  divider->setBackgroundColor(cg::Color::lightGray());
  contentView()->addSubview(divider);

  contentLb_ = PLWALabel::createPLWALabel(
      cg::Rect(leftW + 0.04 * W, (h - textH) / 2, W - leftW - 0.04 * W - 0.02667 * W - rightS, textH),
      cg::Font::systemFont(0.04267 * W), cg::TextAlignment::Left, cg::Color::black());
  contentLb_->setNumberOfLines(2);
  contentLb_->setText(kText);
  contentView()->addSubview(contentLb_);

  rightImgView_ = std::make_shared<ui::ImageView>(cg::Rect(W - rightS - 0.02667 * W, (h - rightS) / 2, rightS, rightS));
  rightImgView_->setImage(cg::Image::named("activeRight.png"));
  contentView()->addSubview(rightImgView_);
}
