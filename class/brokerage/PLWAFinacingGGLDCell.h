#pragma once
// One stock radar row: a note about one stock on a card picture ("hp_yy_bg.png"), the
// stock's name as a blue button, its change in percent coloured by sign (rise, fall, no
// change: theme colour types 19, 20, 21), the note in at most two lines and a time line.
// The quote list decides name and change: the last quote whose "code" is the item's
// "stockcode" wins. A tap on the name opens that stock's quote page (router 12051). The
// radar list switches the change off (isShowZdf); the home shows it.
//
// Promises: main queue only. The cell keeps the matched quote for the tap; a fill without a
// matching quote clears the name, the change and the kept quote (a reused row never shows
// another stock's), and a tap on the name then does nothing.
//
//   auto cell = std::make_shared<PLWAFinacingGGLDCell>(ui::TableViewCellStyle::Default, "Cell");
//   cell->setIsShowZdf(false);
//   cell->setGGLCValueWithInfoData(row, quotes);   // row: "stockcode", "infotitle", "dates"
#include <memory>
#include <string>

#include "PLWALabel.h"
#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class PLWAFinacingGGLDCell : public ui::TableViewCell {
 public:
  explicit PLWAFinacingGGLDCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = "");
  std::string className() const override { return "PLWAFinacingGGLDCell"; }
  // The row height: 119 on screens at most 568 high, else ⌊height × 140 ÷ 667⌋.
  static double rowHeight();

  void createTheUI();
  void setGGLCValueWithInfoData(const ns::Dictionary& info, const ns::Array& stockDataArray);
  void gotoHQDetail();
  // Opens the quote page of the quote's stock (router 12051 with an empty list).
  static void goToHQDetailWithStkInfo(const ns::Dictionary& quote);

  const std::shared_ptr<ui::ImageView>& bgView() const { return bgView_; }
  const ns::Dictionary& hqDict() const { return hqDict_; }
  void setHqDict(ns::Dictionary d) { hqDict_ = std::move(d); }
  const std::shared_ptr<ui::Button>& nameBtn() const { return nameBtn_; }
  const std::shared_ptr<PLWALabel>& zdfLabel() const { return zdfLabel_; }
  const std::shared_ptr<PLWALabel>& contentLb() const { return contentLb_; }
  const std::shared_ptr<PLWALabel>& timeLb() const { return timeLb_; }
  bool isShowZdf() const { return isShowZdf_; }
  void setIsShowZdf(bool on) { isShowZdf_ = on; }

 private:
  std::shared_ptr<ui::ImageView> bgView_;
  ns::Dictionary hqDict_;
  std::shared_ptr<ui::Button> nameBtn_;
  std::shared_ptr<PLWALabel> zdfLabel_, contentLb_, timeLb_;
  bool isShowZdf_ = true;
};
