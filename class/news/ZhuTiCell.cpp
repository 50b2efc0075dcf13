/*
 * Lays out one topic row in code and fills it from a model. The constructor runs build once, which
 * creates the views, fixes their frames and wires the taps; SetCellWithModel then rewrites texts,
 * colours, images and a few frames each time the cell is given a topic. Taps go out through the
 * weakly held delegate with the cell itself as argument. A receiver can turn that cell back into
 * its topic with ZhuTiCellModel, and ZhuTiCellStockEntry picks one of the topic's two stocks.
 */
#include "ZhuTiCell.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "ZRLHostSupport.h"
#include "foundation/Text.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

namespace {

double ztcS(double n) { return ZFontSize::shareZFontSize()->autoScaleW(n); }

// The format must hold exactly one conversion for a double, with a literal percent sign written as
// %%. snprintf cuts the result at 63 bytes plus the terminator, so a longer format needs a larger
// buffer.
std::string ztcFormat(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

cg::ImagePtr ztcImage(const char* name) { return KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", name); }

// A text's number as the platform's doubleValue reads it (0 without one).
double ztcNumber(const std::optional<std::string>& text) { return text ? std::strtod(text->c_str(), nullptr) : 0; }

}  // namespace

ZhuTiCell::ZhuTiCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  build();
}

// build lays the row out with the same 128, so the two have to change together.
double ZhuTiCell::rowHeight() { return ztcS(128); }

void ZhuTiCell::build() {
  // Widths come from the screen and not from contentView, so the layout does not depend on the
  // size the cell has during construction. With a scale of 1 on a 375-point screen, CW is 345 and
  // CH is 105; the figures in the comments below use these.
  const double S = ui::Screen::mainScreen().bounds().width();
  const double CW = S - 2 * ztcS(15);
  const double CH = ztcS(128) - ztcS(18) - ztcS(5);
  const cg::Color white = ColorWithHexString("ffffff");
  const cg::Color grey = ColorWithHexString("808080");
  ui::View* content = contentView();
  content->setBackgroundColor(cg::Color::white());

  auto row = KORDWEN::GetUIView_X(0, 0, S, ztcS(128), white, ztcS(4));
  content->addSubview(row);
  // The shadow picture reaches 5 beyond the card on each side and is added before it, so only its
  // rim shows around the card.
  auto shadow = KORDWEN::GetUIImageView_X(ztcS(15) - ztcS(5), ztcS(18) - ztcS(5), CW + 2 * ztcS(5), CH + 2 * ztcS(5), 0);
  shadow->setContentMode(ui::ContentMode::ScaleToFill);
  shadow->setImage(ztcImage("阴影"));
  row->addSubview(shadow);
  auto card = KORDWEN::GetUIView_X(ztcS(15), ztcS(18), CW, CH, white, ztcS(4));
  row->addSubview(card);
  // The badge is added to the row after the card, so it draws over the card's top left corner and
  // is not bound to the card's own area.
  headImage_ = KORDWEN::GetUIImageView_X(ztcS(2), ztcS(7), ztcS(40), ztcS(40) * 0.65, 0);
  row->addSubview(headImage_);

  // A corner radius of half the side turns the 80 by 80 square into a circle, centred vertically
  // in the card: (105 - 80) / 2 = 12.5 from its top.
  circleView_ = KORDWEN::GetUIView_X(ztcS(10), (CH - ztcS(80)) * 0.5, ztcS(80), ztcS(80), ColorWithHexString("de4332"),
                                     ztcS(80) * 0.5);
  card->addSubview(circleView_);
  const double circleH = circleView_->frame().height();
  wuriLabel_ = KORDWEN::GetUILabel_X(0, circleH * 0.5 - ztcS(17), ztcS(80), ztcS(17), ztcS(17), white, 1,
                                     cg::Color::clear(), 0, 1);
  // A shadow in the text's own colour, half a point to the right, makes the strokes of the figure
  // look heavier.
  wuriLabel_->setShadowColor(white);
  wuriLabel_->setShadowOffset({0.5, 0});
  circleView_->addSubview(wuriLabel_);
  wuriCaption_ = KORDWEN::GetUILabel_X(0, wuriLabel_->frame().y() + ztcS(17) + ztcS(6), ztcS(80), ztcS(12), ztcS(12),
                                       ColorWithHexString("ffffff", 0.5), 1, cg::Color::clear(), 0, 1);
  wuriCaption_->setText("近5日上涨");
  circleView_->addSubview(wuriCaption_);

  // The text column starts 13 right of the circle, at 10 + 80 + 13 = 103, which leaves 345 - 103 =
  // 242 for the title.
  const double TX = circleView_->frame().x() + circleView_->frame().width() + ztcS(13);
  titleLabel_ = KORDWEN::GetUILabel_X(TX, ztcS(22), CW - TX, ztcS(17), ztcS(17), cg::Color::black(), 0, std::nullopt, 0, 1);
  card->addSubview(titleLabel_);
  const double titleH = titleLabel_->frame().height();
  // The smaller text is set near the title's lower edge: it starts at 22 + (17 - 11 - 1) = 27 and
  // ends at 38, one above the title's end at 39. Its x here is provisional, as SetCellWithModel
  // moves it behind the title.
  riseLabel_ = KORDWEN::GetUILabel_X(TX, ztcS(22) + (titleH - ztcS(11) - ztcS(1)), CW - TX, ztcS(11), ztcS(11), grey, 0,
                                     std::nullopt, 0, 1);
  card->addSubview(riseLabel_);
  winRateLabel_ = KORDWEN::GetUILabel_X(TX, titleLabel_->frame().y() + titleH + ztcS(10), CW - TX, ztcS(12) + ztcS(4),
                                        ztcS(12), ColorWithHexString("de4332"), 1, ColorWithHexString("de4332", 0.1),
                                        0, 1);
  card->addSubview(winRateLabel_);
  stockView_ = KORDWEN::GetUIView_X(TX, winRateLabel_->frame().y() + winRateLabel_->frame().height(), CW - TX, ztcS(36),
                                    cg::Color::clear(), 0);
  card->addSubview(stockView_);
  const double half = (CW - TX) * 0.5;
  stockLabel1_ = KORDWEN::GetUILabel_X(0, 0, half, ztcS(36), ztcS(12), grey, 0, std::nullopt, 0, 1);
  stockLabel2_ = KORDWEN::GetUILabel_X(half, 0, half, ztcS(36), ztcS(12), grey, 0, std::nullopt, 0, 1);
  stockView_->addSubview(stockLabel1_);
  stockView_->addSubview(stockLabel2_);
  // The delegate is looked up at the moment of the tap, so one set after construction is reached
  // and one that has gone away makes the tap do nothing.
  stockLabel1_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
    if (auto d = delegate()) d->stock1Click(*this);
  }));
  stockLabel2_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
    if (auto d = delegate()) d->stock2Click(*this);
  }));

  addBTN_ = KORDWEN::GetUIButton_X(CW - ztcS(30) - ztcS(16), (CH - ztcS(30)) * 0.5, ztcS(30), ztcS(30));
  addBTN_->setImage(ztcImage("关注"), ui::ControlStateNormal);
  addBTN_->setImage(ztcImage("取消"), ui::ControlStateSelected);
  addBTN_->addTarget(
      this, [this](ui::Control&, const ui::Event*) {
        if (auto d = delegate()) d->addClick(*this);
      },
      ui::ControlEventTouchUpInside);
  card->addSubview(addBTN_);
}

// The cell can be reused, so each step sets both outcomes, shown or hidden, red or green, and
// leaves nothing of the previous topic behind. A null model returns first and keeps the old
// content.
void ZhuTiCell::SetCellWithModel(const std::shared_ptr<ZNewsModel>& model, bool IsRMZT) {
  if (!model) return;
  // 1. The rank badge of the ranking's first three.
  headImage_->setHidden(false);
  // A missing order reads as 0 and gets no badge; "2" takes badges[1].
  const int order = static_cast<int>(ztcNumber(model->order()));
  const char* badges[] = {"第一名", "第二名", "第三名"};
  if (order >= 1 && order <= 3) headImage_->setImage(ztcImage(badges[order - 1]));
  else headImage_->setHidden(true);
  if (!IsRMZT) headImage_->setHidden(true);

  // 2. The five-day rise.
  const double wuri = ztcNumber(model->wuriValue());
  // A fall says so in words and colour; the figure is its size.
  wuriLabel_->setText(ztcFormat("%.2f%%", std::fabs(wuri) * 100));
  // Zero counts as a rise. A value of -0.0123 shows "1.23%" on green with the falling caption.
  wuriCaption_->setText(wuri >= 0 ? "近5日上涨" : "近5日下跌");
  circleView_->setBackgroundColor(ColorWithHexString(wuri >= 0 ? "de4332" : "46a32d"));

  // 3. The title; 4. the change of rank, its number coloured by the sign.
  titleLabel_->setText(model->title().value_or(""));
  // The cast drops any fraction, so a text such as "0.6" counts as no change.
  const int r = static_cast<int>(ztcNumber(model->rise()));
  const std::string n = std::to_string(std::abs(r));
  const cg::Color grey = ColorWithHexString("808080");
  if (r == 0) {
    riseLabel_->setText("排名不变");
    riseLabel_->setTextColor(grey);
  } else {
    riseLabel_->setText((r > 0 ? "上升" : "下降") + n + "名");
    // The range is start and length in UTF-16 units. Both direction words are two units long,
    // hence the start of 2: for -12 the text is "下降12名", and the range {2, 2} colours just the
    // "12" green.
    const int64_t len = static_cast<int64_t>(ns::utf16Length(n));
    SetTextMColor_BaseColor(*riseLabel_, grey, 0, ns::Array{ns::Value(ns::Array{2, len})},
                            {ColorWithHexString(r > 0 ? "de4332" : "46a32d")});
  }

  // 5. The rank change follows the title's text.
  const double w = GetWidth_WithHeight(titleLabel_->text(), 20, static_cast<float>(ztcS(17)));
  cg::Rect rf = riseLabel_->frame();
  // This needs the title's new text, measured above at the title's font size. A title 68 wide puts
  // the rank change at 103 + 68 + 12 = 183 and leaves it 242 - 68 - 12 = 162.
  rf.origin.x = titleLabel_->frame().x() + w + ztcS(12);
  rf.size.width = titleLabel_->frame().width() - w - ztcS(12);
  riseLabel_->setFrame(rf);

  // 6. The win rate, as wide as its text and 6 more.
  winRateLabel_->setText(ztcFormat("胜率: %.2f%%", ztcNumber(model->winRate()) * 100));
  // The rate arrives as a fraction, so "0.635" reads 63.50% and a missing one 0.00%. The text has
  // to be set before its width is measured here.
  cg::Rect wf = winRateLabel_->frame();
  wf.size.width = GetWidth_WithHeight(winRateLabel_->text(), 20, static_cast<float>(ztcS(12))) + ztcS(6);
  winRateLabel_->setFrame(wf);

  // 7. The leading stocks.
  auto stock = [&](ui::Label& label, const std::optional<std::string>& name, const std::optional<std::string>& value) {
    // A stock needs both its name and its value; with one of them missing the label is hidden
    // instead of showing a 0.00% that nobody reported.
    if (!isEffective(name) || !isEffective(value)) {
      label.setHidden(true);
      return;
    }
    label.setHidden(false);
    const double v = ztcNumber(value);
    // This range covers the name alone, so the name turns grey while the percentage keeps the base
    // colour.
    const ns::Array nameRange{ns::Value(ns::Array{0, static_cast<int64_t>(ns::utf16Length(*name))})};
    if (v > 0) {
      // The plus sign is written out because printf adds a sign by itself only to negative
      // numbers, which is why the falling branch has none.
      label.setText(*name + "   " + ztcFormat("+%.2f%%", v * 100));
      SetTextMColor_BaseColor(label, ColorWithHexString("de4332"), 0, nameRange, {grey});
    } else if (v < 0) {
      label.setText(*name + "   " + ztcFormat("%.2f%%", v * 100));
      SetTextMColor_BaseColor(label, ColorWithHexString("46a32d"), 0, nameRange, {grey});
    } else {
      label.setText(*name + "   " + ztcFormat("%.2f%%", v * 100));
      SetTextMColor_BaseColor(label, grey, 0, ns::Array{}, {});
    }
  };
  stock(*stockLabel1_, model->lihaoName(), model->lihao());
  stock(*stockLabel2_, model->lihaoName2(), model->lihao2());

  // 8. The follow button.
  addBTN_->setSelected(model->isAdd());
}

std::shared_ptr<ZNewsModel> ZhuTiCellModel(const ui::TableView* table, const ZhuTiCell& cell,
                                           const ZNewsModelArray& list) {
  if (!table) return nullptr;
  auto ip = table->indexPathForCell(&cell);
  // The table's row may come from an earlier state of the list, so it is checked against the
  // list's present size. Only the row counts, not the section: the list must match a table with
  // one section.
  if (!ip || ip->row < 0 || ip->row >= static_cast<int64_t>(list.size())) return nullptr;
  return list[static_cast<size_t>(ip->row)];
}

ns::Dictionary ZhuTiCellStockEntry(const ZNewsModel& topic, bool second) {
  return second ? ZRLStockEntry(topic.lihaoName2(), topic.lihaoID2()) : ZRLStockEntry(topic.lihaoName(), topic.lihaoID());
}
