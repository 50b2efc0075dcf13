/*
 * Builds one table row from views with fixed positions and refills it for each stock. The
 * constructor settles the frames that are the same for every row, while the tag, the topic and the
 * x of the mark depend on text widths and are placed again when a model is set. Both steps compute
 * the screen width and margins themselves, so the start of the middle column, W / 3 - s(15), has
 * to stay the same in both. Filling also reads the frame that the constructor gave the count
 * label.
 */
#include "WinnersListCell.h"

#include <algorithm>

#include "KDWString.h"
#include "KORDWEN.h"
#include "ZRLWinnersSupport.h"

WinnersListCell::WinnersListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  auto s = [](double n) { return ZRLWinnersS(n); };
  const double W = ZRLWinnersScreenW(), CW = W - 2 * s(15);
  setBackgroundColor(cg::Color::clear());
  contentView()->setBackgroundColor(cg::Color::clear());
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  const cg::Color dark = ZRLWinnersHex("2E2E37");

  container_ = KORDWEN::GetUIView_X(s(15), s(15), CW, s(30), cg::Color::clear(), 0);
  contentView()->addSubview(container_);
  nameLabel_ = KORDWEN::GetUILabel_X(0, 0, CW, s(14), s(14), dark, 0, cg::Color::clear(), 0, 1);
  container_->addSubview(nameLabel_);
  nameImage_ = KORDWEN::GetUIImageView_X(0, 0, s(14) + 0.5, s(14) + 0.5, 0);
  container_->addSubview(nameImage_);
  codeLabel_ = KORDWEN::GetUILabel_X(0, s(30) - s(12.5), CW, s(12.5), s(10), ZRLWinnersHex("9a9a9a"), 0,
                                     cg::Color::clear(), 0, 1);
  container_->addSubview(codeLabel_);
  // The tag starts with no width, because its x and width depend on the code and tag texts of the
  // row.
  srcLabel_ = KORDWEN::GetUILabel_X(0, s(30) - s(12.5), 0, s(12.5), s(9), ZRLWinnersHex("e2666d"), 1,
                                    cg::Color::clear(), 0, 1);
  srcLabel_->layer()->setBorderWidth(0.5);
  srcLabel_->layer()->setBorderColor(ZRLWinnersHex("e2666d"));
  container_->addSubview(srcLabel_);
  // The middle and count columns meet: on a 375-wide screen this one runs from 110 to 203.75,
  // where winNumLabel_ starts (7 * 375 / 12 - 15).
  zdfLabel_ = KORDWEN::GetUILabel_X(W / 3 - s(15), 0, W / 4, s(16), s(16), dark, 0, cg::Color::clear(), 0, 1);
  container_->addSubview(zdfLabel_);
  buyLabel_ = KORDWEN::GetUILabel_X(W / 3 - s(15), s(30) - (s(12) + 0.5), W / 4, s(12) + 0.5, s(12), dark, 0,
                                    cg::Color::clear(), 0, 1);
  container_->addSubview(buyLabel_);
  winNumLabel_ = KORDWEN::GetUILabel_X(7 * W / 12 - s(15), 0, W / 4, s(30), s(16), dark, 0, cg::Color::clear(), 0, 1);
  container_->addSubview(winNumLabel_);
  topicLabel_ = KORDWEN::GetUILabel_X(CW, (s(30) - s(24)) / 2, 0, s(24), s(14), dark, 1, ZRLWinnersHex("f4ce46"), 0, 1);
  container_->addSubview(topicLabel_);
}

const char* WinnersListCell::ChangeColorHex(const std::string& change) {
  const float v = ZRLWinnersFloatValue(change);
  if (v > 0) return "e2666d";
  if (v < 0) return "4a9a69";
  return "6a6a6a";
}

void WinnersListCell::SetCellWithModel(const std::shared_ptr<searchModel>& model) {
  // Without a model the cell goes on showing whatever it showed before.
  if (!model) return;
  auto s = [](double n) { return ZRLWinnersS(n); };
  const double W = ZRLWinnersScreenW(), CW = W - 2 * s(15);
  const std::string name = model->name().value_or(""), code = model->code().value_or("");
  const std::string average = model->average().value_or(""), change = model->ZX_zhangdie().value_or("");
  const std::string topic = model->content().value_or("");

  nameLabel_->setText(name);
  if (model->isUpdate()) {
    nameImage_->setImage(KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "1.8_winnersListHomeT"));
    cg::Rect f = nameImage_->frame();
    // The text is measured at s(14), the size nameLabel_ was made with; changing one without the
    // other moves the mark off the end of the name.
    f.origin.x = GetWidth_FontSize(name, s(14)) + s(2.5);
    nameImage_->setFrame(f);
  } else {
    nameImage_->setImage(nullptr);
  }
  codeLabel_->setText(code);

  // The trader's tag after the code, never past the start of the net buying.
  srcLabel_->setText(average);
  const double srcX = GetWidth_WithHeight(code, 12, static_cast<float>(s(10))) + 2;
  // An empty tag gets width 0 outright, since the padding alone would leave a narrow outlined box.
  double srcW = average.empty() ? 0 : GetWidth_WithHeight(average, 12, static_cast<float>(s(9))) + s(4);
  // With the column starting at 110 and srcX at 62, the tag gets at most 48. A code that already
  // reaches past 110 makes the limit negative, which the outer max turns into 0.
  srcW = std::max(0.0, std::min(srcW, (W / 3 - s(15)) - srcX));
  cg::Rect sf = srcLabel_->frame();
  srcLabel_->setFrame(cg::Rect(srcX, sf.origin.y, srcW, sf.size.height));

  const cg::Color colour = ZRLWinnersHex(ChangeColorHex(change));
  zdfLabel_->setText(change);
  zdfLabel_->setTextColor(colour);
  buyLabel_->setText(model->ZX_shizhi().value_or(""));
  buyLabel_->setTextColor(colour);
  const std::string times = model->ranking().value_or("") + "次";
  winNumLabel_->setText(times);

  // The topic at the right; it gives way where the count ends.
  double T = GetWidth_WithHeight(topic, 16, static_cast<float>(s(14))) + s(16);
  double x = CW - T;
  const double E = winNumLabel_->frame().origin.x + GetWidth_WithHeight(times, 20, static_cast<float>(s(16))) + 1;
  // Only the left edge moves; the right edge stays at CW. With CW 345, T 150 and E 230, x would be
  // 195, so T shrinks by 35 to 115 and x becomes 230.
  if (x < E) {
    T -= E - x;
    x = E;
  }
  topicLabel_->setFrame(cg::Rect(x, (s(30) - s(24)) / 2, std::max(0.0, T), s(24)));
  // The width above was measured from the empty topic, so the dashes get just the s(16) of
  // padding. Both branches set the background, because a reused cell may carry the other one.
  if (topic.empty()) {
    topicLabel_->setText("--");
    topicLabel_->setBackgroundColor(cg::Color::clear());
  } else {
    topicLabel_->setText(topic);
    topicLabel_->setBackgroundColor(ZRLWinnersHex("f4ce46"));
  }
}
