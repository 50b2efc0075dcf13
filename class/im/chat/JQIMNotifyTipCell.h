#pragma once
// A messaging list row with a small red dot at its right end (40 points in from the screen's
// right edge, centred in the row): the friend list flags pending friend and group requests
// with it. The dot is made hidden; its owner shows or hides it. Main thread.
//
//   auto cell = std::make_shared<JQIMNotifyTipCell>(ui::TableViewCellStyle::Default, "notify");
//   cell->title()->setText("新的朋友");
//   cell->redDot()->setHidden(pending.empty());
#include <memory>
#include <string>

#include "JQIMUITableViewCell.h"
#include "ui/Controls.h"

class JQIMNotifyTipCell : public JQIMUITableViewCell {
 public:
  explicit JQIMNotifyTipCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                             std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMNotifyTipCell"; }
  // Made on first use: 12 x 12, red, round, hidden, above the text label.
  const std::shared_ptr<ui::Button>& redDot();
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Button> redDot_;
};
