#pragma once
// The pager of the picker's preview: one whole-size page (JQMMulBrowserCell) per photo,
// paged sideways, with the send bar at the bottom (white at 0.95 with a grey line on top,
// no "预览"). After a scroll comes to rest the delegate hears the page number, counted
// from 1. A page's single tap ("JQIMImageBrowersHideNavBarEvent") hides or shows the bar
// in 0.25 seconds and goes on up with the new hidden state as a boolean; other events go
// on unchanged. Main thread.
//
//   auto pager = JQIMMulImageBrowserView::create(view()->bounds());
//   pager->setDelegate(weakSelf);
//   pager->reloadData(selectedArray->items);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMImageFooterView.h"
#include "JQIMPhotoModel.h"
#include "JQIMRouterEvent.h"
#include "ui/CollectionView.h"

class JQIMMulImageBrowserViewDelegate {
 public:
  virtual ~JQIMMulImageBrowserViewDelegate() = default;
  virtual void didScrollToPage(int64_t page) = 0;
};

class JQIMMulImageBrowserView : public ui::View,
                                public ui::CollectionViewDataSource,
                                public ui::CollectionViewDelegateFlowLayout,
                                public JQIMRouterEventResponder {
 public:
  static std::shared_ptr<JQIMMulImageBrowserView> create(const cg::Rect& frame);
  explicit JQIMMulImageBrowserView(const cg::Rect& frame) : ui::View(frame) {}
  std::string className() const override { return "JQIMMulImageBrowserView"; }

  const std::vector<JQIMPhotoModelRef>& dataSource() const { return dataSource_; }
  // nullopt changes nothing.
  void reloadData(const std::optional<std::vector<JQIMPhotoModelRef>>& list);
  const std::shared_ptr<ui::CollectionView>& collectionView();
  const std::shared_ptr<JQIMImageFooterView>& footerView() const { return footerView_; }
  void setDelegate(std::weak_ptr<JQIMMulImageBrowserViewDelegate> d) { delegate_ = std::move(d); }

  int64_t numberOfItemsInSection(ui::CollectionView&, int64_t) override {
    return static_cast<int64_t>(dataSource_.size());
  }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) override;
  void scrollViewDidEndDecelerating(ui::ScrollView& s) override;
  void scrollViewDidEndDragging(ui::ScrollView& s, bool willDecelerate) override;
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

 private:
  void build();
  void reportPage(ui::ScrollView& s);
  std::vector<JQIMPhotoModelRef> dataSource_;
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<JQIMImageFooterView> footerView_;
  std::weak_ptr<JQIMMulImageBrowserViewDelegate> delegate_;
};
