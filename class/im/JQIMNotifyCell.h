#pragma once
// One row of "申请与通知": a head picture, the notice's first line and, when it carries a
// reason, a second line; a waiting request shows the red "同意|拒绝" button on the right, a
// handled one its outcome ("已同意", "已拒绝"). The button only raises
// "JQIMNotifyCellDealNotify" (the cell as data) up the responder chain; the list answers it.
// The cell measures itself for its notice (heightForRow), so the list sizes its rows with a
// fresh one. Main thread.
//
//   auto cell = std::make_shared<JQIMNotifyCell>(ui::TableViewCellStyle::Default, "cell");
//   cell->setLayout(notify);
//   double h = JQIMNotifyCell(ui::TableViewCellStyle::Default, "").heightForRow(notify);
#include <memory>
#include <string>

#include "JQIMNotifyDB.h"
#include "JQIMRecords.h"
#include "JQIMUITableViewCell.h"
#include "ui/Controls.h"

inline constexpr const char* kJQIMNotifyCellDealNotify = "JQIMNotifyCellDealNotify";

class JQIMNotifyCell : public JQIMUITableViewCell {
 public:
  explicit JQIMNotifyCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default, std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMNotifyCell"; }

  void setLayout(const JQIMNotifyRef& notify);
  // Lays the cell out for the notice and answers the content's height.
  double heightForRow(const JQIMNotifyRef& notify);
  void dealNotify();

  const JQIMNotifyRef& notify() const { return notify_; }
  const std::shared_ptr<ui::ImageView>& headImage();
  const std::shared_ptr<ui::Label>& desLabel();
  const std::shared_ptr<ui::Label>& subLabel();
  const std::shared_ptr<ui::Button>& agree();
  const std::shared_ptr<ui::Label>& dealResultLabel();

  // Whether a reason counts: not missing, not null, not "" and not the text "null".
  static bool hasReason(const JQIMNotify& notify);

 private:
  void drawView();
  JQIMNotifyRef notify_;
  std::shared_ptr<ui::ImageView> headImage_;
  std::shared_ptr<ui::Label> desLabel_, subLabel_, dealResultLabel_;
  std::shared_ptr<ui::Button> agree_;
};
