/*
 * Draws one photo with an optional tick box and refills both as the grid reuses the cell. The tick
 * itself lives in the photo model and the button only mirrors it: setModel copies it from model to
 * button, and doCheck flips the model, then the button, then tells the delegate. Thumbnails arrive
 * later than setModel returns, so a result is matched against model_ before it is shown.
 */
#include "JQIMImageSelectCell.h"

#include "JQIMImagePickerSet.h"
#include "JQIMSourceHelper.h"
#include "dispatch/Queue.h"

std::shared_ptr<ui::Button> JQIMPickerCheckBox() {
  auto box = std::make_shared<ui::Button>(cg::Rect(0, 0, 35, 35));
  box->imageEdgeInsets = cg::EdgeInsets(5, 5, 5, 5);
  auto off = JQIMSourceHelper::getImage("photo_unchecked");
  auto on = JQIMSourceHelper::getImage("photo_checked");
  box->setImage(off, ui::ControlStateNormal);
  box->setImage(off, ui::ControlStateHighlighted);
  box->setImage(on, ui::ControlStateSelected);
  box->setImage(on, ui::ControlStateSelected | ui::ControlStateHighlighted);
  return box;
}

JQIMImageSelectCell::JQIMImageSelectCell(const cg::Rect& frame) : ui::CollectionViewCell(frame) { drawView(); }

void JQIMImageSelectCell::drawView() {
  // The grid creates cells with an empty rect, so the real size comes from layoutSubviews.
  photoImageView_ = std::make_shared<ui::ImageView>(bounds());
  photoImageView_->setContentMode(ui::ContentMode::ScaleAspectFill);
  photoImageView_->setClipsToBounds(true);
  contentView()->addSubview(photoImageView_);
  if (!JQIMImagePickerSet::shareInstance()->allowsMultipleSelection()) return;
  checkBox_ = JQIMPickerCheckBox();
  checkBox_->setFrame(cg::Rect(bounds().width() - 35, 0, 35, 35));
  ui::Button* self = checkBox_.get();
  checkBox_->addTarget(
      self,
      [this](ui::Control&, const ui::Event*) { doCheck(); }, ui::ControlEventTouchUpInside);
  contentView()->addSubview(checkBox_);
}

void JQIMImageSelectCell::layoutSubviews() {
  ui::CollectionViewCell::layoutSubviews();
  photoImageView_->setFrame(bounds());
  if (checkBox_) checkBox_->setFrame(cg::Rect(bounds().width() - 35, 0, 35, 35));
}

void JQIMImageSelectCell::setModel(const JQIMPhotoModelRef& model) {
  model_ = model;
  // A reused cell goes blank at once instead of showing its earlier photo until the new thumbnail
  // arrives.
  photoImageView_->setImage(nullptr);
  if (!model) return;
  if (checkBox_) {
    checkBox_->setSelected(model->isSelected());
    checkBox_->setHidden(model->isVideoType());
  }
  // shared_from_this needs a cell already held by a shared_ptr, so setModel cannot run in the
  // constructor.
  std::weak_ptr<JQIMImageSelectCell> weak = std::static_pointer_cast<JQIMImageSelectCell>(shared_from_this());
  gcd::async(gcd::globalQueue(), [weak, model] {
    auto thumb = model->thumbImage();
    gcd::async(gcd::mainQueue(), [weak, model, thumb] {
      auto self = weak.lock();
      // The cell took another photo meanwhile: this thumbnail is not its own.
      if (!self || self->model_ != model) return;
      self->photoImageView_->setImage(thumb);
    });
  });
}

void JQIMImageSelectCell::doCheck() {
  if (!model_) return;
  const bool selected = !model_->isSelected();
  model_->setIsSelected(selected);
  if (checkBox_) checkBox_->setSelected(selected);
  // The delegate comes last because it may refuse the tick and clear both model and button again.
  if (auto d = delegate_.lock()) d->photo(model_, selected);
}
