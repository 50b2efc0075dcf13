#pragma once
// The content of a group's information screen: one collection view whose first section is
// the grid of member tiles (at most 40 members, 39 when there are more; for the owner an add
// tile and a remove tile after them) with a bar "全部群成员(n)" as its footer, and whose
// second section has no items and the information table as its footer. setRoom rebuilds the
// tiles and rows and reloads. Taps raise named events up the responder chain (the screen
// controller acts on them). Main thread.
//
//   auto detail = std::make_shared<JQIMGroupDetailView>(cg::Rect(0, 0, 375, 603));
//   view()->addSubview(detail);
//   detail->setRoom(room);
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "JQIMSettingItem.h"
#include "foundation/Value.h"
#include "ui/CollectionView.h"
#include "ui/Controls.h"

class JQIMGroupDetailView : public ui::View,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegateFlowLayout {
 public:
  explicit JQIMGroupDetailView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "JQIMGroupDetailView"; }

  cg::EdgeInsets insets{20, 20, 20, 20};
  double rowSpace = 10, columnSpace = 10;
  cg::Size itemSize{55, 80};

  const std::shared_ptr<JQIMRoom>& room() const { return room_; }
  void setRoom(const std::shared_ptr<JQIMRoom>& room);
  bool isOwner() const { return isOwner_; }
  // Member records, then "+" and "-" for the owner.
  const ns::Array& dataSource() const { return dataSource_; }
  const std::vector<JQIMSettingItem::Ptr>& tbDataSource() const { return tbDataSource_; }
  const std::shared_ptr<ui::CollectionView>& collectionView();
  // A line over the grid (the server not reachable, say); empty: none.
  void setNotice(const std::string& text);
  std::string notice() const;
  void layoutSubviews() override;

  int64_t numberOfSectionsInCollectionView(ui::CollectionView&) override { return 2; }
  int64_t numberOfItemsInSection(ui::CollectionView&, int64_t section) override;
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& ip) override;
  ui::ViewPtr viewForSupplementaryElementOfKind(ui::CollectionView& view, const std::string& kind,
                                                const ui::IndexPath& ip) override;
  std::optional<cg::EdgeInsets> insetForSectionAtIndex(ui::CollectionView&, int64_t section) override;
  std::optional<cg::Size> referenceSizeForFooterInSection(ui::CollectionView&, int64_t section) override;
  void didSelectItemAtIndexPath(ui::CollectionView& view, const ui::IndexPath& ip) override;

  void toFriendlist();

 private:
  void initTableViewDataSourceWithRoom(const JQIMRoom& room);
  std::string ownerName(const JQIMRoom& room) const;
  const ns::Array& members() const;
  std::shared_ptr<JQIMRoom> room_;
  bool isOwner_ = false;
  ns::Array dataSource_;
  std::vector<JQIMSettingItem::Ptr> tbDataSource_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<ui::Label> noticeLabel_;
};
