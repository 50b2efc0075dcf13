#pragma once
// The photo picker's grid of one album: four square cells a row with 5 points between them,
// scrolled so the newest photo is at the bottom, and, when several photos may be ticked,
// the send bar under it with the count. It owns the selection list (in the order photos
// were ticked), which the preview shares. Ticking beyond the picker's maximum shows
// "最多只允许选择%d张图" with "知道了" and leaves the photo unticked; a long press of 0.3
// seconds that then moves over the cells ticks each once in the order passed, unticks a
// ticked one it comes back to, skips videos and stops silently at the maximum. In single
// selection mode a tap on a photo selects it (alone) and opens the preview. The bar's
// "JQIMImagePreviewEvent" and "JQIMImageConfirmEvent" go up with the selection list as user
// info; other events go up unchanged. Main thread.
//
//   auto grid = JQIMImageSelectView::create(cg::Rect(0, 0, 375, 603));
//   grid->reloadData(photos);
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMImageFooterView.h"
#include "JQIMImageSelectCell.h"
#include "JQIMPhotoModel.h"
#include "JQIMRouterEvent.h"
#include "ui/Alert.h"
#include "ui/CollectionView.h"
#include "ui/Gesture.h"

class JQIMImageSelectView : public ui::View,
                            public ui::CollectionViewDataSource,
                            public ui::CollectionViewDelegateFlowLayout,
                            public JQIMImageSelectCellDelegate,
                            public ui::GestureRecognizerDelegate,
                            public JQIMRouterEventResponder {
 public:
  static std::shared_ptr<JQIMImageSelectView> create(const cg::Rect& frame);
  explicit JQIMImageSelectView(const cg::Rect& frame) : ui::View(frame) {}
  std::string className() const override { return "JQIMImageSelectView"; }

  const std::vector<JQIMPhotoModelRef>& dataSource() const { return dataSource_; }
  const JQIMPhotoArrayRef& selectedSource() const { return selectedSource_; }
  const std::shared_ptr<ui::CollectionView>& collectionView() const { return collectionView_; }
  // nullptr in single selection mode.
  const std::shared_ptr<JQIMImageFooterView>& footerView() const { return footerView_; }
  double itemSide() const;

  // nullopt is ignored.
  void reloadData(const std::optional<std::vector<JQIMPhotoModelRef>>& list);
  void reloadView();
  void handleLongPress(ui::GestureRecognizer& g);

  void photo(const JQIMPhotoModelRef& model, bool isSelected) override;
  int64_t numberOfItemsInSection(ui::CollectionView&, int64_t) override {
    return static_cast<int64_t>(dataSource_.size());
  }
  ui::CollectionViewCellPtr cellForItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) override;
  void didSelectItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) override;
  bool routerEventWithName(const std::string& name, const ns::Value& userInfo) override;

 private:
  void build();
  void updateCount();
  void setTick(size_t index, bool on);
  std::vector<JQIMPhotoModelRef> dataSource_;
  JQIMPhotoArrayRef selectedSource_ = std::make_shared<JQIMPhotoArray>();
  std::shared_ptr<ui::CollectionView> collectionView_;
  std::shared_ptr<JQIMImageFooterView> footerView_;
  std::shared_ptr<ui::LongPressGestureRecognizer> longPress_;
  std::shared_ptr<ui::AlertView> alert_;
  // The photo the drag toggled last; forgotten when the press ends.
  JQIMPhotoModelRef lastCell_;
};
