#pragma once
// The parts of a group's information screen below the member grid: a member tile of the
// grid (JQIMGroupHeaderCell: the head picture as a square, the name under it), a row of the
// information table (JQIMGroupInformationCell: title left, subtitle right, a thin bottom
// line; type-3 rows have the disclosure arrow), and the table itself with the "发起会话"
// button under it (JQIMGroupInformationView), kept as the grid's second footer. The views
// make no requests: taps raise named events up the responder chain; a member who is not the
// owner gets an alert for the owner's rows instead. Main thread.
//
//   auto table = collection.dequeueReusableSupplementaryViewOfKind(kind, "footer", ip);
//   static_cast<JQIMGroupInformationView&>(*table).setRoom(room);
//   static_cast<JQIMGroupInformationView&>(*table).setDataSource(rows);   // reloads
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "JQIMSettingItem.h"
#include "foundation/Value.h"
#include "ui/Alert.h"
#include "ui/CollectionView.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

// The owner test of the group screens: the login user's name is the group's owner.
bool JQIMIsGroupOwner(const JQIMRoom& room);
// A text of a member record ("username", "nickname", "thumbpic"); "" when missing.
std::string JQIMMemberField(const ns::Value& member, const char* key);

class JQIMGroupHeaderCell : public ui::CollectionViewCell {
 public:
  explicit JQIMGroupHeaderCell(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "JQIMGroupHeaderCell"; }
  const std::string& name() const { return name_; }
  void setName(const std::string& name);
  const std::string& imageName() const { return imageName_; }
  // A picture of the messaging bundle; the name under it goes.
  void setImageName(const std::string& imageName);
  const std::shared_ptr<ui::ImageView>& iconView();
  const std::shared_ptr<ui::Label>& nameLabel();
  void layoutSubviews() override;

 private:
  std::string name_, imageName_;
  std::shared_ptr<ui::ImageView> iconView_;
  std::shared_ptr<ui::Label> nameLabel_;
};

class JQIMGroupInformationCell : public ui::TableViewCell {
 public:
  explicit JQIMGroupInformationCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMGroupInformationCell"; }
  const JQIMSettingItem::Ptr& item() const { return item_; }
  void setItem(const JQIMSettingItem::Ptr& item);
  const std::shared_ptr<ui::Label>& nameLabel();
  const std::shared_ptr<ui::Label>& desLabel();
  const std::shared_ptr<ui::View>& lineLabel();
  void layoutSubviews() override;

 private:
  JQIMSettingItem::Ptr item_;
  std::shared_ptr<ui::Label> nameLabel_, desLabel_;
  std::shared_ptr<ui::View> lineLabel_;
};

class JQIMGroupInformationView : public ui::CollectionReusableView,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 public:
  explicit JQIMGroupInformationView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "JQIMGroupInformationView"; }
  const std::vector<JQIMSettingItem::Ptr>& dataSource() const { return dataSource_; }
  void setDataSource(std::vector<JQIMSettingItem::Ptr> rows);
  const std::shared_ptr<JQIMRoom>& room() const { return room_; }
  void setRoom(std::shared_ptr<JQIMRoom> room) { room_ = std::move(room); }
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<ui::Button>& startChatButton() const { return startChatButton_; }
  // The alert a member got for an owner's row (until the next one).
  const ui::AlertViewPtr& ownerAlert() const { return alert_; }
  void layoutSubviews() override;

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  void ownerOnly(const std::string& title);
  std::vector<JQIMSettingItem::Ptr> dataSource_;
  std::shared_ptr<JQIMRoom> room_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Button> startChatButton_;
  ui::AlertViewPtr alert_;
};
