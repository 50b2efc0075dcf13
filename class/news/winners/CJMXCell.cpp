/*
 * Fills a table cell with a branch block on the left and two amount/share figures on the right.
 * CJMXCellHeight measures the block beforehand and the caller stores the result in the row's
 * cell_H, which SetCellWithModel then uses to size the panels. Measuring and drawing both take
 * their chips from CJMXChips, so the height matches what is drawn.
 */
#include "CJMXCell.h"

#include "KDWView.h"
#include "KORDWEN.h"
#include "ZCommon.h"
#include "ZRLWinnersSupport.h"
#include "foundation/Text.h"

namespace {

double cellS(double n) { return ZRLWinnersS(n); }

}  // namespace

// Keeps the field order and skips absent or empty texts: "A", none, "", "T" gives "A", "T". The
// loop takes the fields' addresses, so the getters must return references.
std::vector<std::string> CJMXChips(const ZNewsModel& row) {
  std::vector<std::string> out;
  for (const auto* text : {&row.origin_name(), &row.image(), &row.image2(), &row.image3()})
    if (text->has_value() && !(*text)->empty()) out.push_back(**text);
  return out;
}

double CJMXCellHeight(const ZNewsModel& row) {
  // Width, font size, gap and chips repeat those SetCellWithModel draws with; a change to one side
  // alone makes rows too tall or cut off.
  const double h = ZCommon::GetViewHeight_Width(cellS(141), row.tag().value_or(""), row.title().value_or(""), cellS(14), cellS(3),
                                                CJMXChips(row));
  return static_cast<float>(h <= cellS(16) ? cellS(35) : h + cellS(21));
}

void CJMXAmountText(ui::Label& label, const std::string& amount, const std::string& share, const cg::Color& colour) {
  label.setText(amount + "/" + share);
  // Lengths are in UTF-16 units, and the pairs below are start and length. "123.4" and "5.6%" give
  // a = 6 with the slash and r = 4, so the ranges are 0,6 and 6,4 and cover all ten units.
  const int64_t a = static_cast<int64_t>(ns::utf16Length(amount)) + 1;
  const int64_t r = static_cast<int64_t>(ns::utf16Length(share));
  SetTextMColor_BaseColor(label, colour, 0,
                          ns::Array{ns::Value(ns::Array{ns::Value("0"), ns::Value(std::to_string(a))}),
                                    ns::Value(ns::Array{ns::Value(std::to_string(a)), ns::Value(std::to_string(r))})},
                          {colour, colour}, ns::Array{ns::Value("16"), ns::Value("12")});
  label.setTextAlignment(cg::TextAlignment::Right);
}

CJMXCell::CJMXCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  const double P = ZRLWinnersScreenW() - 2 * cellS(15);
  setBackgroundColor(cg::Color::clear());
  contentView()->setBackgroundColor(cg::Color::clear());
  contentView()->setClipsToBounds(true);
  selectionStyle = ui::TableViewCellSelectionStyle::None;
  // The height of 100 holds only until the first fill, which derives it from cell_H.
  supView_ = KORDWEN::GetUIView_X(cellS(15), cellS(5), P, 100, cg::Color::clear(), 0);
  contentView()->addSubview(supView_);
  saleLabel1_ = KORDWEN::GetUILabel_X(P - 2 * cellS(100), 0, cellS(100), cellS(16), cellS(16), ZRLWinnersHex("e2666d"), 2,
                                      cg::Color::clear(), 0, 1);
  supView_->addSubview(saleLabel1_);
  saleLabel2_ = KORDWEN::GetUILabel_X(P - cellS(100), 0, cellS(100), cellS(16), cellS(16), ZRLWinnersHex("4a9a69"), 2,
                                      cg::Color::clear(), 0, 1);
  supView_->addSubview(saleLabel2_);
  authorView_ = KORDWEN::GetUIView_X(0, cellS(1), cellS(141), cellS(14), cg::Color::clear(), 0);
  supView_->addSubview(authorView_);
}

void CJMXCell::SetCellWithModel(const std::shared_ptr<ZNewsModel>& m) {
  if (!m) return;
  auto empty = [](const std::optional<std::string>& t) { return !t || t->empty(); };
  // The defaults go into the shared row itself, and the dereferences below rely on them.
  if (empty(m->lihao())) m->setLihao("0");
  if (empty(m->lihao2())) m->setLihao2("0");
  if (empty(m->lihaoID())) m->setLihaoID("0.00%");
  if (empty(m->lihaoID2())) m->setLihaoID2("0.00%");

  // cell_H must already be set; nothing here computes it.
  const double H = m->cell_H();
  cg::Rect f = supView_->frame();
  supView_->setFrame(cg::Rect(f.origin.x, f.origin.y, f.size.width, H - f.origin.y));

  const cg::Color red = ZRLWinnersHex("e2666d"), green = ZRLWinnersHex("4a9a69");
  const cg::Color c1 = m->isTop() ? red : green, c2 = m->isTop() ? green : red;
  CJMXAmountText(*saleLabel1_, *m->lihao(), *m->lihaoID(), c1);
  CJMXAmountText(*saleLabel2_, *m->lihao2(), *m->lihaoID2(), c2);

  cg::Rect a = authorView_->frame();
  authorView_->setFrame(cg::Rect(0, a.origin.y, a.size.width, H - a.origin.y));
  // Iterates over a copy, because removing a view changes the list of subviews. Without the
  // removal a reused cell would stack blocks.
  for (const auto& v : std::vector<ui::ViewPtr>(authorView_->subviews())) v->removeFromSuperview();
  const std::string url = m->url().value_or("");
  // Only six characters name a colour here; any other text keeps the module's red.
  const cg::Color tagColour = ns::utf16Length(url) == 6 ? ColorWithHexString(url) : red;
  auto block = ZCommon::GetView_Width(authorView_->frame().width(), m->tag().value_or(""), tagColour,
                                      m->title().value_or(""), cellS(14), cellS(3), ZRLWinnersHex("2E2E37"), CJMXChips(*m), red);
  authorView_->addSubview(block);
}
