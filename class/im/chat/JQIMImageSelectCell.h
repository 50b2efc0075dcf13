#pragma once
// One cell of the photo picker's grid: the photo's thumbnail (aspect fill, clipped) and,
// when the picker allows several photos, a 35 x 35 tick box in the top right corner (none on
// a video). The thumbnail is read on a background queue and set on the main queue, only
// while the cell still shows that photo (a reused cell never shows the previous photo's
// late thumbnail). A tap on the box flips the photo's tick and tells the delegate. Main
// thread.
//
//   auto cell = std::static_pointer_cast<JQIMImageSelectCell>(grid->dequeueReusableCellWithReuseIdentifier("Cell", ip));
//   cell->setDelegate(weakSelf);
//   cell->setModel(photos[ip.row]);
#include <memory>
#include <string>

#include "JQIMPhotoModel.h"
#include "ui/CollectionView.h"
#include "ui/Controls.h"

class JQIMImageSelectCellDelegate {
 public:
  virtual ~JQIMImageSelectCellDelegate() = default;
  virtual void photo(const JQIMPhotoModelRef& model, bool isSelected) = 0;
};

// The tick box of the picker's cells and of the preview: "photo_unchecked", and
// "photo_checked" when selected, from the messaging bundle; image insets 5.
std::shared_ptr<ui::Button> JQIMPickerCheckBox();

class JQIMImageSelectCell : public ui::CollectionViewCell {
 public:
  explicit JQIMImageSelectCell(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "JQIMImageSelectCell"; }

  const std::shared_ptr<ui::ImageView>& photoImageView() const { return photoImageView_; }
  // nullptr in single selection mode.
  const std::shared_ptr<ui::Button>& checkBox() const { return checkBox_; }
  const JQIMPhotoModelRef& model() const { return model_; }
  void setModel(const JQIMPhotoModelRef& model);
  void setDelegate(std::weak_ptr<JQIMImageSelectCellDelegate> d) { delegate_ = std::move(d); }
  void doCheck();
  void layoutSubviews() override;

 private:
  void drawView();
  std::shared_ptr<ui::ImageView> photoImageView_;
  std::shared_ptr<ui::Button> checkBox_;
  JQIMPhotoModelRef model_;
  std::weak_ptr<JQIMImageSelectCellDelegate> delegate_;
};
