#pragma once
// The group preview's content: three rows (picture and name, owner, the description in a
// row as high as its measured text plus 30, never under 55) above a join button, which
// reads "已加入" and is disabled for a joined group and "加入群组" otherwise. The button
// raises "JQIMGroupJionButtonClickEvent" with the group up the responder chain. Main thread.
//
//   auto info = JQIMGroupInfoView::initWithFrame(view()->bounds());
//   info->setRoom(room);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "JQIMRoomDB.h"
#include "graphics/Text.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMGroupInfoView : public ui::View, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  static std::shared_ptr<JQIMGroupInfoView> initWithFrame(const cg::Rect& frame);
  explicit JQIMGroupInfoView(const cg::Rect& frame) : ui::View(frame) {}
  std::string className() const override { return "JQIMGroupInfoView"; }

  const JQIMRoomRef& room() const { return room_; }
  void setRoom(const JQIMRoomRef& room);
  const std::string& contentStr() const { return contentStr_; }
  cg::Size introSize() const { return introSize_; }
  std::shared_ptr<ui::TableView> tableView();
  std::shared_ptr<ui::Button> joinButton() const { return joinButton_.lock(); }
  void joinButtonClick();
  static cg::ParagraphStyle getParagraphStyle();

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 3; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

 private:
  JQIMRoomRef room_;
  std::string contentStr_ = "空格";
  cg::Size introSize_;
  std::weak_ptr<ui::TableView> tableView_;
  std::weak_ptr<ui::Button> joinButton_;
};
