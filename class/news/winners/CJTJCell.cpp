/*
 * Turns a ZNewsModel row into colours, a height and a filled table cell. The height functions have
 * to run first, with their result stored in the row's cell_H, because SetCellWithModel sizes its
 * views from that number and does not measure again. Measuring and drawing therefore share the
 * same widths, font size, line spacing and chips; if one side changes alone, text is cut off or
 * leaves a gap. The constructors build the lasting views once, and a fill changes what differs
 * between rows.
 */
#include "CJTJCell.h"

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "ZCommon.h"
#include "ZRLWinnersSupport.h"
#include "foundation/Text.h"
#include "foundation/Value.h"

namespace {

double tjS(double n) { return ZRLWinnersS(n); }

std::shared_ptr<ui::Label> tjLabel(double x, double y, double w, double h, double font, const char* hex,
                                   int64_t alignment, int64_t lines) {
  return ZRLWinnersLabel(x, y, w, h, font, hex, alignment, {}, lines);
}

// Changes the height alone; the position and width stay as the constructor set them.
void tjSetHeight(ui::View& v, double h) {
  const cg::Rect f = v.frame();
  v.setFrame(cg::Rect(f.minX(), f.minY(), f.width(), h));
}

}  // namespace

const char* CJTJDotHex(const std::string& order) {
  switch (ns::Value(order).intValue()) {
    case 0:
      return "f4ce46";
    case 1:
      return "cfda4c";
    case 2:
      return "77aa3c";
    default:
      return "78cbcf";
  }
}

const char* CJTJAmountHex(const std::string& amount) {
  const float v = ZRLWinnersFloatValue(amount);
  return v > 0 ? "e2666d" : v < 0 ? "4a9a69" : "3c3c3c";
}

// The height function measures these chips and the fill draws them, so both take the list from
// here. An absent field is skipped like an empty one, and the order is fixed.
std::vector<std::string> CJTJChips(const ZNewsModel& row) {
  std::vector<std::string> out;
  for (const auto* text : {&row.origin_name(), &row.stockCode(), &row.stockCode1(), &row.stockCode2()})
    if (text->has_value() && !(*text)->empty()) out.push_back(**text);
  return out;
}

double CJTJCellHeight_news(const ZNewsModel& row) {
  // The width of contentLabel_: the screen without both side margins and the s(11) taken by the
  // dot and its gap.
  const double w = ZRLWinnersScreenW() - 2 * tjS(15) - tjS(11);
  float h = GetTextHeight_Width(row.content().value_or(""), w, tjS(14), tjS(3));
  // Anything under s(23) counts as a single line. At a scale of 1, a measured 17 becomes 16 and
  // the row 31, while a measured 34 stays and gives 49.
  if (h < tjS(23)) h = static_cast<float>(tjS(14) + 2);
  return static_cast<float>(h + tjS(15));
}

double CJTJCellHeight_sales(const ZNewsModel& row) {
  // These arguments have to match those of GetView_Width in the fill, or the block drawn differs
  // from the block measured.
  const double h = ZCommon::GetViewHeight_Width(tjS(141), row.tag().value_or(""), row.content().value_or(""), tjS(14),
                                                tjS(3), CJTJChips(row));
  // At a scale of 1, a block of 16 gives a row of 36 and one of 34 gives 55.
  return static_cast<float>(h <= tjS(16) ? tjS(36) : h + tjS(21));
}

CJTJCell_news::CJTJCell_news(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double W = ZRLWinnersScreenW();
  setBackgroundColor(cg::Color::clear());
  contentView()->setBackgroundColor(cg::Color::clear());
  contentView()->setClipsToBounds(true);
  // The height of 20 is a placeholder until the fill sets cell_H.
  supView_ = KORDWEN::GetUIView_X(tjS(15), 0, W - 2 * tjS(15), 20, cg::Color::clear(), 0);
  contentView()->addSubview(supView_);
  // Centres the dot on the first text line: at a scale of 1 its top is (14 - 6) / 2 = 4.
  dotView_ = KORDWEN::GetUIView_X(0, (tjS(14) - tjS(6)) / 2, tjS(6), tjS(6), ZRLWinnersHex("78cbcf"), tjS(6) / 2);
  supView_->addSubview(dotView_);
  const double x = tjS(6) + tjS(5);
  contentLabel_ = tjLabel(x, 0, W - 2 * tjS(15) - x, tjS(14), tjS(14), "3c3c3c", 0, 0);
  supView_->addSubview(contentLabel_);
}

void CJTJCell_news::SetCellWithModel(const std::shared_ptr<ZNewsModel>& m) {
  if (!m) return;
  tjSetHeight(*supView_, m->cell_H());
  dotView_->setBackgroundColor(ZRLWinnersHex(CJTJDotHex(m->order().value_or(""))));
  contentLabel_->setText(m->content().value_or(""));
  // Takes off the s(15) that CJTJCellHeight_news added, which stays as the gap below the text.
  tjSetHeight(*contentLabel_, m->cell_H() - tjS(15));
  SetJustified_LineSpacing(*contentLabel_, static_cast<float>(tjS(3)), false);
}

CJTJCell_sales::CJTJCell_sales(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double P = ZRLWinnersScreenW() - 2 * tjS(15);
  setBackgroundColor(cg::Color::clear());
  contentView()->setBackgroundColor(cg::Color::clear());
  contentView()->setClipsToBounds(true);
  supView_ = KORDWEN::GetUIView_X(tjS(15), 0, P, tjS(16), cg::Color::clear(), 0);
  contentView()->addSubview(supView_);
  // The labels sit in supView_, itself s(15) from the left. With a screen of 375 at a scale of 1,
  // this one ends at 15 + 345 - 147 + 15 = 228, which is 375 - 147.
  bayLabel_ = tjLabel(0, 0, P - tjS(147) + tjS(15), tjS(16), tjS(16), "e2666d", 2, 1);
  supView_->addSubview(bayLabel_);
  saleLabel_ = tjLabel(0, 0, P - tjS(78) + tjS(15), tjS(16), tjS(16), "4a9a69", 2, 1);
  supView_->addSubview(saleLabel_);
  amountLabel_ = tjLabel(0, 0, P, tjS(16), tjS(16), "3c3c3c", 2, 1);
  supView_->addSubview(amountLabel_);
  authorView_ = KORDWEN::GetUIView_X(0, tjS(1), tjS(141), tjS(14), cg::Color::clear(), 0);
  supView_->addSubview(authorView_);
}

void CJTJCell_sales::SetCellWithModel(const std::shared_ptr<ZNewsModel>& m) {
  if (!m) return;
  const double H = m->cell_H();
  tjSetHeight(*supView_, H);
  bayLabel_->setText(m->image().value_or(""));
  saleLabel_->setText(m->image2().value_or(""));
  const std::string net = m->image3().value_or("");
  amountLabel_->setText(net);
  amountLabel_->setTextColor(ZRLWinnersHex(CJTJAmountHex(net)));

  // The block starts s(1) down, so the same amount comes off its height to end level with
  // supView_.
  tjSetHeight(*authorView_, H - tjS(1));
  // Walks a copy of the list, because each removal changes the view's own list.
  for (const auto& v : std::vector<ui::ViewPtr>(authorView_->subviews())) v->removeFromSuperview();
  const std::string url = m->url().value_or("");
  const cg::Color red = ZRLWinnersHex("e2666d");
  // Only six characters name a colour here; any other text keeps the module's red.
  const cg::Color tagColour = ns::utf16Length(url) == 6 ? ColorWithHexString(url) : red;
  authorView_->addSubview(ZCommon::GetView_Width(authorView_->frame().width(), m->tag().value_or(""), tagColour,
                                                 m->content().value_or(""), tjS(14), tjS(3), ZRLWinnersHex("2E2E37"),
                                                 CJTJChips(*m), red));
}
