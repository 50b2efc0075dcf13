#pragma once
// A row of the user search results: the found account's head and id, and a red "添加"
// button at the right that the results view wires to its request. Main thread.
//
//   auto cell = std::make_shared<JQIMFriendSearchCell>(ui::TableViewCellStyle::Default, "cell");
//   cell->add()->addTarget(this, [](ui::Control& b, const ui::Event*) { ... b.tag() ... },
//                          ui::ControlEventTouchUpInside);
#include <memory>
#include <string>

#include "JQIMUITableViewCell.h"
#include "ui/Controls.h"

class JQIMFriendSearchCell : public JQIMUITableViewCell {
 public:
  using JQIMUITableViewCell::JQIMUITableViewCell;
  std::string className() const override { return "JQIMFriendSearchCell"; }
  // Made on first use: "#E86D6F", corner radius 5, white "添加" (light grey highlighted).
  const std::shared_ptr<ui::Button>& add();
  // The button sits 70 from the right edge, centred, 50 x 30.
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Button> add_;
};
