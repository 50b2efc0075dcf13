/*
 * Draws a branch's profile card with frames computed by hand. The views are created once without
 * frames; setting a model first makes it compute its heights and then runs one layout pass from
 * top to bottom, in which most frames are derived from ones set just before. The heights of the
 * top and middle areas come from the model while their contents are placed here, so a spacing
 * changed on one side has to be changed on the other. Taps travel from two gesture recognisers
 * through the click methods to the weakly held delegate.
 */
#include "ZRLBusinessHallTopCell.h"

#include <cstdio>

#include "KDWView.h"
#include "KORDWEN.h"
#include "NKDW.h"
#include "ZFontSize.h"
#include "ZRLWinnersSupport.h"

namespace {

double bhcS(double n) { return ZRLWinnersS(n); }
// The size passes through the shared ZFontSize when the font is made. Labels from setupViews keep
// that font for the life of the cell, while tags get a new one at each layout.
cg::Font bhcFont(double n) {
  return cg::Font::systemFont(ZFontSize::shareZFontSize()->getFontSize(static_cast<float>(n)));
}

std::shared_ptr<ui::Label> bhcLabel(const char* hex, double font, const std::string& text = "") {
  auto l = creatLabelTextColor(ColorWithHexString(hex), bhcFont(font), cg::Color::clear(), cg::TextAlignment::Left);
  l->setText(text);
  return l;
}

std::shared_ptr<ui::ImageView> bhcImage(const char* name, ui::ContentMode mode) {
  return creatImageViewImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", name), cg::Color::clear(), mode);
}

// Returns a reference, either to the static dashes or into the optional passed in. If that
// optional is a temporary, the result has to be used within the same statement, as the calls below
// do.
const std::string& bhcOr(const std::optional<std::string>& text) {
  static const std::string dashes = "--";
  return ZRLBusinessHallMissing(text) ? dashes : *text;
}

void bhcClear(ui::View& v) {
  // Walks a copy of the list, because removing a view changes the parent's own list during the
  // loop.
  for (const auto& s : std::vector<ui::ViewPtr>(v.subviews())) s->removeFromSuperview();
}

}  // namespace

ZRLBusinessHallTopCell::ZRLBusinessHallTopCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  setupViews();
}

void ZRLBusinessHallTopCell::setupViews() {
  contentV_ = creatViewBackgroundColor(cg::Color::white());
  addSubview(contentV_);

  topV_ = creatViewBackgroundColor(cg::Color::clear());
  contentV_->addSubview(topV_);
  tipImg_ = bhcImage("winnersList_icon4", ui::ContentMode::ScaleAspectFit);
  topV_->addSubview(tipImg_);
  titleL_ = bhcLabel("3b3a3e", 16);
  titleL_->setNumberOfLines(0);
  topV_->addSubview(titleL_);
  presentPersonL_ = bhcLabel("#6f6f6f", 10, "代表人物:");
  topV_->addSubview(presentPersonL_);
  presentPersonV_ = creatViewBackgroundColor(cg::Color::clear());
  topV_->addSubview(presentPersonV_);
  fgLine1_ = creatViewBackgroundColor(ColorWithHexString("#ececec"));
  topV_->addSubview(fgLine1_);

  middleV_ = creatViewBackgroundColor(cg::Color::clear());
  contentV_->addSubview(middleV_);
  // Points at the member labels, so that one loop can create each caption and value pair and store
  // it in its members. Their positions are set later in layoutCard.
  struct Figure {
    std::shared_ptr<ui::Label>* tip;
    std::shared_ptr<ui::Label>* value;
    const char* title;
  };
  for (const Figure& f :
       {Figure{&fundTipL_, &fundL_, "资金规模"}, Figure{&operateTimesTipL_, &operateTimesL_, "操作频率"},
        Figure{&commonWayTipL_, &commonWayL_, "常见手法"}, Figure{&buyStatusTipL_, &buyStatusL_, "擅长买入形态"}}) {
    *f.tip = bhcLabel("#6f6f6f", 12, f.title);
    middleV_->addSubview(*f.tip);
    *f.value = bhcLabel("3b3a3e", 16);
    middleV_->addSubview(*f.value);
  }
  questionImg_ = bhcImage("question", ui::ContentMode::Center);
  questionImg_->setUserInteractionEnabled(true);
  // The closure holds a plain this. The recogniser belongs to a view the cell owns, so a shared
  // pointer to the cell would form a cycle and keep both alive.
  questionImg_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureRecognized) lookDetailImgClick(g);
  }));
  middleV_->addSubview(questionImg_);
  hotThemeTipL_ = bhcLabel("#6f6f6f", 12, "热衷题材:");
  middleV_->addSubview(hotThemeTipL_);
  hotThemeContentV_ = creatViewBackgroundColor(cg::Color::clear());
  middleV_->addSubview(hotThemeContentV_);
  classicalEventTipL_ = bhcLabel("#6f6f6f", 12, "经典战役:");
  middleV_->addSubview(classicalEventTipL_);
  classicalEventL_ = bhcLabel("3b3a3e", 14);
  classicalEventL_->setNumberOfLines(0);
  middleV_->addSubview(classicalEventL_);
  fgLine2_ = creatViewBackgroundColor(ColorWithHexString("#ececec"));
  middleV_->addSubview(fgLine2_);

  bottomV_ = creatViewBackgroundColor(cg::Color::clear());
  bottomV_->setUserInteractionEnabled(true);
  bottomV_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& g) {
    if (g.state() == ui::GestureRecognized) lookDetailBtnClick(g);
  }));
  contentV_->addSubview(bottomV_);
  salesL_ = bhcLabel("3b3a3e", 14);
  bottomV_->addSubview(salesL_);
  // Uses a fixed size of 12 instead of bhcFont, so this label does not follow ZFontSize.
  lookDeatilL_ = creatLabelTextColor(ColorWithHexString("#f4ce46"), cg::Font::systemFont(12), cg::Color::clear(),
                                     cg::TextAlignment::Left);
  lookDeatilL_->setText("查看详情");
  bottomV_->addSubview(lookDeatilL_);
  lookDetailImg_ = bhcImage("right", ui::ContentMode::ScaleAspectFit);
  bottomV_->addSubview(lookDetailImg_);

  fgLine3_ = creatViewBackgroundColor(ColorWithHexString("#f7f7f7"));
  contentV_->addSubview(fgLine3_);
}

void ZRLBusinessHallTopCell::setBusinessHallTopModel(std::shared_ptr<ZRLBusinessHallTopModel> model) {
  if (!model) {
    // The getter returns a non-null object after this, though the views still show the earlier
    // model.
    model_ = std::make_shared<ZRLBusinessHallTopModel>();
    return;
  }
  model_ = std::move(model);
  // The frames come from the height computation; a host that set the model first still
  // gets them (computed once either way).
  model_->cellHeight();
  layoutCard(*model_);
}

// Needs a model whose cellHeight has run, as topViewF and middleF are read straight away. Keep the
// order of the steps: the theme row hangs from fundL_, the battle text from the theme row, and the
// strip from middleV_. Child frames are relative to their own area, not to the card.
void ZRLBusinessHallTopCell::layoutCard(ZRLBusinessHallTopModel& m) {
  const double W = ZRLWinnersScreenW();
  // 1-7: the top area.
  topV_->setFrame(m.topViewF());
  const double T = m.topViewF().height();
  tipImg_->setFrame(cg::Rect(bhcS(15), (T - bhcS(29)) / 2, bhcS(29), bhcS(29)));
  double H1 = ZRLBusinessHallNameHeight(m.showName());
  // A name that measures 0 still gets one line, which leaves room for the "--" shown in its place.
  if (H1 == 0) H1 = bhcS(15);
  titleL_->setFrame(cg::Rect(tipImg_->frame().maxX() + bhcS(10), bhcS(15), W - bhcS(75), H1));
  titleL_->setText(bhcOr(m.showName()));
  presentPersonL_->setFrame(cg::Rect(titleL_->frame().minX(), titleL_->frame().maxY() + bhcS(4), bhcS(50), bhcS(14)));
  // Written back for every model, since a reused card may still hold the caption with the dashes.
  presentPersonL_->setText("代表人物:");
  const ZRLTagFlow leaders = ZRLBusinessHallLeaderFlow(m.leader());
  // One row of tags is s(14) high and growth adds the rest. This frame is taken from the caption
  // before it may be widened below, so the tags' x does not depend on whether leaders exist.
  presentPersonV_->setFrame(cg::Rect(presentPersonL_->frame().maxX() + bhcS(5), titleL_->frame().maxY() + 5,
                                     W - bhcS(134), bhcS(14) + leaders.growth));
  bhcClear(*presentPersonV_);
  if (ZRLBusinessHallMissing(m.leader())) {
    presentPersonL_->setText("代表人物:  --");
    cg::Rect f = presentPersonL_->frame();
    // Widened from 50 to 80 to fit the appended dashes.
    presentPersonL_->setFrame(cg::Rect(f.minX(), f.minY(), bhcS(80), f.height()));
  }
  // Frames and parts run in parallel: the flow must supply a text for each frame. The tags are new
  // views, so skipping the clearing above would pile them on those of the previous model.
  for (size_t i = 0; i < leaders.frames.size(); ++i) {
    auto tag = bhcLabel("#e2666d", 10, leaders.parts[i]);
    tag->setTextAlignment(cg::TextAlignment::Center);
    tag->setFrame(leaders.frames[i]);
    tag->layer()->setBorderColor(ColorWithHexString("#e2666d"));
    tag->layer()->setBorderWidth(0.5);
    presentPersonV_->addSubview(tag);
  }
  fgLine1_->setFrame(cg::Rect(0, topV_->frame().maxY() - 0.5, W, 0.5));

  // 7-17: the middle area.
  middleV_->setFrame(m.middleF());
  // At scale 1 the caption covers y 10 to 22 and the value 26 to 42. On a 375-wide screen the
  // columns start at 15, 98, 182 and 265, the last one being measured from the right edge.
  const auto figure = [](ui::Label& tip, ui::Label& value, double x, double w, const std::string& text) {
    tip.setFrame(cg::Rect(x, bhcS(10), w, bhcS(12)));
    value.setFrame(cg::Rect(x, tip.frame().maxY() + bhcS(4), w, bhcS(16)));
    value.setText(text);
  };
  figure(*fundTipL_, *fundL_, bhcS(15), bhcS(83), bhcOr(m.fundSize()));
  // "--" here too: a blank among three "--" would read as a fault of the card.
  figure(*operateTimesTipL_, *operateTimesL_, bhcS(98), bhcS(83), bhcOr(m.opRate()));
  figure(*commonWayTipL_, *commonWayL_, bhcS(182), bhcS(83), bhcOr(m.normalMethod()));
  figure(*buyStatusTipL_, *buyStatusL_, W - bhcS(110), bhcS(76), bhcOr(m.goodAtShape()));
  questionImg_->setFrame(cg::Rect(W - bhcS(45), bhcS(5), bhcS(45), bhcS(25)));
  // Follows the figures: with fundL_ ending at 42 the row starts at 57, and a single row of themes
  // ends at 78, which puts the battle caption at 88.
  hotThemeTipL_->setFrame(cg::Rect(bhcS(15), fundL_->frame().maxY() + bhcS(15), bhcS(59), bhcS(21)));
  hotThemeTipL_->setText("热衷题材:");
  const ZRLTagFlow themes = ZRLBusinessHallThemeFlow(m.hotTopic());
  hotThemeContentV_->setFrame(cg::Rect(hotThemeTipL_->frame().maxX(), fundL_->frame().maxY() + bhcS(15), W - bhcS(89),
                                       bhcS(21) + themes.growth));
  bhcClear(*hotThemeContentV_);
  if (ZRLBusinessHallMissing(m.hotTopic())) {
    hotThemeTipL_->setText("热衷题材:  --");
    cg::Rect f = hotThemeTipL_->frame();
    hotThemeTipL_->setFrame(cg::Rect(f.minX(), f.minY(), bhcS(80), f.height()));
  }
  for (size_t i = 0; i < themes.frames.size(); ++i) {
    auto tag = bhcLabel("3b3a3e", 12, themes.parts[i]);
    tag->setTextAlignment(cg::TextAlignment::Center);
    tag->setBackgroundColor(ColorWithHexString("#f4ce46"));
    tag->setFrame(themes.frames[i]);
    hotThemeContentV_->addSubview(tag);
  }
  classicalEventTipL_->setFrame(cg::Rect(bhcS(15), hotThemeContentV_->frame().maxY() + bhcS(10), bhcS(59), bhcS(18)));
  double H2 = bhcS(14);
  if (!ZRLBusinessHallMissing(m.greatBattle())) {
    classicalEventL_->setText(*m.greatBattle());
    // Takes the label and no text, so it has to come after setText. The height on the next line
    // must allow for the same line spacing.
    SetJustified_LineSpacing(*classicalEventL_, static_cast<float>(bhcS(3)), false);
    H2 = ZRLBusinessHallBattleHeight(m.greatBattle());
  } else {
    classicalEventL_->setText("无");
  }
  // Shares its left edge with the theme tags, 15 + 59 = 74 at scale 1, even when the theme caption
  // was widened.
  classicalEventL_->setFrame(
      cg::Rect(hotThemeContentV_->frame().minX(), classicalEventTipL_->frame().minY(), W - bhcS(89), H2));
  fgLine2_->setFrame(cg::Rect(0, middleV_->frame().height() - 0.5, W, 0.5));

  // 18-23: the strip, the root and the gap.
  bottomV_->setFrame(cg::Rect(0, middleV_->frame().maxY(), W, bhcS(38)));
  salesL_->setFrame(cg::Rect(bhcS(15), 0, W / 2, bhcS(38)));
  // In UTF-8 the text needs at most 32 bytes: 17 before the number, 11 for the longest 32-bit int,
  // 3 after it and the terminator.
  char count[48];
  std::snprintf(count, sizeof count, "协同营业部: %d个", m.xtNum());
  salesL_->setText(count);
  // Label and arrow are both centred at 19, the middle of the 38-high strip: 13 + 12 / 2 and 11 +
  // 16 / 2.
  lookDeatilL_->setFrame(cg::Rect(W - bhcS(85), bhcS(13), bhcS(60), bhcS(12)));
  lookDetailImg_->setFrame(cg::Rect(lookDeatilL_->frame().maxX(), bhcS(11), bhcS(16), bhcS(16)));
  contentV_->setFrame(
      cg::Rect(0, 0, W, topV_->frame().height() + middleV_->frame().height() + bottomV_->frame().height()));
  // The gap is a child of contentV_ but lies below its bottom edge, as the height above leaves it
  // out. Clipping contentV_ would hide it, and the row needs s(10) more than the root's height.
  fgLine3_->setFrame(cg::Rect(0, bottomV_->frame().maxY(), W, bhcS(10)));
}

void ZRLBusinessHallTopCell::lookDetailBtnClick(ui::GestureRecognizer&) {
  // Locking keeps the delegate alive during the call; if it is already gone, the tap does nothing.
  if (auto d = delegate_.lock()) d->BusinessHallTopCellLookDetailBtnDidClickWithView(*this);
}

void ZRLBusinessHallTopCell::lookDetailImgClick(ui::GestureRecognizer&) {
  if (auto d = delegate_.lock()) d->BusinessHallTopCellLookQuestionBtnDidClickWithView(*this);
}
