/*
 * Builds a table row that shows a note about one stock and opens that stock's quote page when the
 * name is tapped. The constructor lays the card out once; after that each fill looks up the
 * matching quote, writes the texts and moves the change label up against the name. The quote kept
 * in hqDict_ links the fill to the tap: the fill sets or clears it and the tap handler reads it.
 * isShowZdf_ is read during the fill, so it has to be set before.
 */
#include "PLWAFinacingGGLDCell.h"

#include <cstdlib>

#include "KVXUIBaseVCMsg.h"
#include "PLWAButtonSetting.h"
#include "PLWALayout.h"
#include "PLWATheme.h"
#include "PLWAUtils.h"
#include "graphics/Image.h"
#include "kvxStockInfo.h"

namespace {

// The sign of a change text such as "+2.50%": its last character dropped, the rest read as
// a number (0 when it holds none).
int plwaChangeSign(const std::string& zdf) {
  // The text needs at least one character besides the dropped last one. "+2.50%" is read as 2.5
  // and gives 1, "-0.31%" gives -1, and "--" leaves "-", which holds no number and gives 0.
  if (zdf.size() < 2) return 0;
  const std::string number = zdf.substr(0, zdf.size() - 1);
  char* end = nullptr;
  const double v = std::strtod(number.c_str(), &end);
  if (end == number.c_str()) return 0;
  return v > 0 ? 1 : v < 0 ? -1 : 0;
}

}  // namespace

double PLWAFinacingGGLDCell::rowHeight() { return PLWAScaledHeight(119, 140); }

PLWAFinacingGGLDCell::PLWAFinacingGGLDCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  createTheUI();
}

void PLWAFinacingGGLDCell::createTheUI() {
  const double W = PLWAScreenWidth();
  const double cardH = PLWAScaledHeight(113, 133);
  contentView()->setClipsToBounds(true);
  // The card sits at the bottom of the row and leaves the rest as a gap above it: 119 - 113 = 6 on
  // small screens. The side margins are W / 75 each, 5 on a width of 375.
  bgView_ = std::make_shared<ui::ImageView>(cg::Rect(W / 75, rowHeight() - cardH, W - 2 * W / 75, cardH));
  bgView_->setImage(cg::Image::named("hp_yy_bg.png"));
  bgView_->setUserInteractionEnabled(true);
  contentView()->addSubview(bgView_);

  const double lineH = PLWAScaledHeight(17, 20);
  nameBtn_ = ui::Button::buttonWithType(ui::ButtonType::System);
  nameBtn_->setFrame(cg::Rect(0.04 * W, bgView_->frame().origin.y + PLWAScaledHeight(12, 15), 0.2667 * W, lineH));
  nameBtn_->titleLabel()->setFont(cg::Font::systemFont(0.04267 * W));
  nameBtn_->setTitleColor(PLWATheme::colorWithHexString("#448EE5"), ui::ControlStateNormal);
  // The UI is built inside the constructor, before a shared pointer to the cell exists, so the
  // handler holds the bare this pointer and is valid only while the cell lives.
  nameBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { gotoHQDetail(); }, ui::ControlEventTouchUpInside);
  bgView_->addSubview(nameBtn_);

  const cg::Rect name = nameBtn_->frame();
  zdfLabel_ = PLWALabel::createPLWALabel(cg::Rect(name.maxX() + 0.04 * W, name.origin.y, 0.1333 * W, lineH),
                                         cg::Font::systemFont(0.04267 * W), cg::TextAlignment::Left, cg::Color::black());
  bgView_->addSubview(zdfLabel_);

  const cg::Rect zdf = zdfLabel_->frame();
  contentLb_ = PLWALabel::createPLWALabel(
      cg::Rect(name.origin.x, zdf.maxY() + PLWAScaledHeight(8, 10), bgView_->frame().size.width - 0.08 * W, 0.1067 * W),
      cg::Font::systemFont(0.04 * W), cg::TextAlignment::Left, cg::Color::gray());
  contentLb_->setNumberOfLines(2);
  contentLb_->setAdjustsFontSizeToFitWidth(false);
  contentLb_->setText("--");
  bgView_->addSubview(contentLb_);

  const cg::Rect note = contentLb_->frame();
  timeLb_ = PLWALabel::createPLWALabel(cg::Rect(name.origin.x, note.maxY() + PLWAScaledHeight(4, 5), 0.5333 * W, lineH),
                                       cg::Font::systemFont(0.03733 * W), cg::TextAlignment::Left,
                                       cg::Color::lightGray());
  timeLb_->setText("--");
  bgView_->addSubview(timeLb_);
}

void PLWAFinacingGGLDCell::setGGLCValueWithInfoData(const ns::Dictionary& info, const ns::Array& stockDataArray) {
  const std::string code = info.get("stockcode").description();
  const double W = PLWAScreenWidth();
  // A reused row shows no other stock's name or change while its own quote has not come.
  hqDict_ = ns::Dictionary();
  PLWAButtonSetting::setNormalTitle(*nameBtn_, "");
  zdfLabel_->setText("");
  for (const auto& q : stockDataArray) {
    const auto* quote = q.ifDictionary();
    if (!quote || quote->get("code").description() != code) continue;
    hqDict_ = *quote;
    const std::string zdf = quote->get("zdf").isNull() ? std::string() : quote->get("zdf").description();
    // With the change switched off, the label keeps the empty text set before the loop.
    if (isShowZdf_) {
      const int sign = plwaChangeSign(zdf);
      zdfLabel_->setTextColor(PLWAThemeColorOfType(sign > 0   ? PLWAColorTypeHQUPColor
                                                   : sign < 0 ? PLWAColorTypeHQDOWNColor
                                                              : PLWAColorTypeHQEQColor));
      zdfLabel_->setText(zdf);
    }
    const std::string name = quote->get("name").description();
    PLWAButtonSetting::setNormalTitle(*nameBtn_, name);
    // The button takes the measured size of the name while its origin stays, and the change label
    // then starts 0.02667 * W to its right. With W = 375, a name 64 wide at x = 15 ends at 79 and
    // the change begins at about 89.
    const cg::Size size = PLWAUtils::getSizeWithString(name, nameBtn_->titleLabel()->font());
    cg::Rect frame = nameBtn_->frame();
    frame.size = size;
    nameBtn_->setFrame(frame);
    if (isShowZdf_) {
      cg::Rect z = zdfLabel_->frame();
      z.origin.x = frame.maxX() + 0.02667 * W;
      z.size.height = size.height;
      zdfLabel_->setFrame(z);
    }
  }
  contentLb_->setText(info.get("infotitle").isNull() ? std::string() : info.get("infotitle").description());
  timeLb_->setText(info.get("dates").isNull() ? std::string() : info.get("dates").description());
}

void PLWAFinacingGGLDCell::gotoHQDetail() {
  if (hqDict_.empty()) return;
  goToHQDetailWithStkInfo(hqDict_);
}

void PLWAFinacingGGLDCell::goToHQDetailWithStkInfo(const ns::Dictionary& quote) {
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(quote.get("code").description());
  stock->setStockName(quote.get("name").description());
  stock->setStockType(static_cast<int32_t>(quote.get("StockType").integerValue()));
  KVXUIBaseVCMsg::OnMsg(12051, ns::Value(ns::ObjectRef(stock)), ns::Value(ns::Array{}));
}
