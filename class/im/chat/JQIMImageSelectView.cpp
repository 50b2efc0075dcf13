/*
 * Lays out the album grid and keeps three things in step: each model's tick, the boxes of the
 * cells on screen, and the selection list that feeds the bar's count. Ticks come in by three ways:
 * a cell's box through photo(), a tap on the picture in single selection mode, and a long press
 * dragged over the cells. setTick changes a model and its visible box only, so its callers update
 * the list and the count themselves.
 */
#include "JQIMImageSelectView.h"

#include <algorithm>

#include "JQIMImagePickerSet.h"

namespace {
constexpr double kBarHeight = 44;
}  // namespace

std::shared_ptr<JQIMImageSelectView> JQIMImageSelectView::create(const cg::Rect& frame) {
  // build() calls shared_from_this, which works only once a shared_ptr owns the view, so it cannot
  // be part of the constructor.
  auto v = std::make_shared<JQIMImageSelectView>(frame);
  v->build();
  return v;
}

// Four cells share the width left by three gaps of 5: a width of 375 gives (375 - 15) / 4 = 90.
double JQIMImageSelectView::itemSide() const { return (bounds().width() - 15) / 4; }

void JQIMImageSelectView::build() {
  auto self = std::static_pointer_cast<JQIMImageSelectView>(shared_from_this());
  const bool several = JQIMImagePickerSet::shareInstance()->allowsMultipleSelection();
  setBackgroundColor(cg::Color::white());
  const cg::Rect b = bounds();
  ui::CollectionViewFlowLayout layout;
  const double s = itemSide();
  layout.itemSize = cg::Size(s, s);
  layout.minimumLineSpacing = 5;
  layout.minimumInteritemSpacing = 5;
  // With the bar, a view 603 high gets a grid of 549 starting at 5, so it ends at 554, 5 above the
  // bar's top at 559.
  const double height = several ? b.height() - kBarHeight - 10 : b.height();
  collectionView_ = std::make_shared<ui::CollectionView>(cg::Rect(0, 5, b.width(), height), layout);
  collectionView_->setBackgroundColor(cg::Color::white());
  collectionView_->allowsMultipleSelection = true;
  collectionView_->registerClass("Cell", [] {
    auto cell = std::make_shared<JQIMImageSelectCell>();
    cell->setBackgroundColor(cg::Color::lightGray());
    return cell;
  });
  collectionView_->setFlowDelegate(self);
  collectionView_->setDataSource(self);
  // The view owns the recognizer, so a strong capture here would keep both alive for ever.
  longPress_ = std::make_shared<ui::LongPressGestureRecognizer>([weak = std::weak_ptr(self)](ui::GestureRecognizer& g) {
    if (auto v = weak.lock()) v->handleLongPress(g);
  });
  longPress_->minimumPressDuration = 0.3;
  longPress_->setDelegate(self);
  collectionView_->addGestureRecognizer(longPress_);
  addSubview(collectionView_);
  if (!several) return;
  footerView_ = std::make_shared<JQIMImageFooterView>(cg::Rect(0, b.height() - kBarHeight, b.width(), kBarHeight));
  footerView_->setBackgroundColor(backgroundColor());
  auto line = std::make_shared<ui::View>(cg::Rect(0, 0, b.width(), 0.5));
  line->setBackgroundColor(cg::Color::lightGray());
  footerView_->addSubview(line);
  addSubview(footerView_);
}

void JQIMImageSelectView::updateCount() {
  if (footerView_) footerView_->setCount(static_cast<int64_t>(selectedSource_->count()));
}

void JQIMImageSelectView::reloadData(const std::optional<std::vector<JQIMPhotoModelRef>>& list) {
  if (!list) return;
  dataSource_ = *list;
  collectionView_->reloadData();
  if (!dataSource_.empty()) {
    // The newest photo (the last in library order) at the bottom.
    collectionView_->layoutIfNeeded();
    collectionView_->setContentOffset(collectionView_->maximumContentOffset(), false);
  }
  updateCount();
}

void JQIMImageSelectView::reloadView() {
  collectionView_->reloadData();
  updateCount();
}

ui::CollectionViewCellPtr JQIMImageSelectView::cellForItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) {
  auto cell = std::static_pointer_cast<JQIMImageSelectCell>(cv.dequeueReusableCellWithReuseIdentifier("Cell", ip));
  cell->setDelegate(std::static_pointer_cast<JQIMImageSelectView>(shared_from_this()));
  const auto i = static_cast<size_t>(ip.row);
  cell->setModel(i < dataSource_.size() ? dataSource_[i] : nullptr);
  return cell;
}

// An off-screen photo may have no cell; its box is then set from the model when setModel next
// runs. In single selection mode the cell has no box and only the model changes.
void JQIMImageSelectView::setTick(size_t index, bool on) {
  if (index >= dataSource_.size()) return;
  dataSource_[index]->setIsSelected(on);
  auto cell = std::dynamic_pointer_cast<JQIMImageSelectCell>(
      collectionView_->cellForItemAtIndexPath(ui::IndexPath::forItem(static_cast<int64_t>(index), 0)));
  if (cell && cell->checkBox()) cell->checkBox()->setSelected(on);
}

// The cell has already flipped the model when this runs, but the list does not hold the photo yet.
// With a maximum of 5 and 5 in the list, a sixth tick meets 5 >= 5 and is taken back.
void JQIMImageSelectView::photo(const JQIMPhotoModelRef& model, bool isSelected) {
  auto set = JQIMImagePickerSet::shareInstance();
  if (isSelected && static_cast<int64_t>(selectedSource_->count()) >= set->maxAllowSelect()) {
    if (set->allowsMultipleSelection()) {
      alert_ = std::make_shared<ui::AlertView>("最多只允许选择" + std::to_string(set->maxAllowSelect()) + "张图", "",
                                               std::weak_ptr<ui::AlertViewDelegate>(), std::string("知道了"));
      alert_->show();
    }
    auto it = std::find(dataSource_.begin(), dataSource_.end(), model);
    if (it != dataSource_.end())
      setTick(static_cast<size_t>(it - dataSource_.begin()), false);
    else if (model)
      model->setIsSelected(false);
    return;
  }
  if (isSelected) {
    // The check keeps a photo from being listed, and so counted, twice.
    if (!selectedSource_->contains(model)) selectedSource_->items.push_back(model);
  } else {
    selectedSource_->remove(model);
  }
  updateCount();
}

void JQIMImageSelectView::didSelectItemAtIndexPath(ui::CollectionView& cv, const ui::IndexPath& ip) {
  // The grid's own selection is not used; ticks live in the models.
  cv.deselectItemAtIndexPath(ip);
  if (JQIMImagePickerSet::shareInstance()->allowsMultipleSelection()) return;
  const auto i = static_cast<size_t>(ip.row);
  if (i >= dataSource_.size()) return;
  const auto& photo = dataSource_[i];
  // A photo that is already ticked stays ticked and just opens the preview again.
  if (!photo->isSelected()) {
    // One photo at a time: the one tapped replaces an earlier choice.
    for (const auto& earlier : std::vector<JQIMPhotoModelRef>(selectedSource_->items)) {
      // The loop walks a copy of the list, because remove below changes the original.
      auto it = std::find(dataSource_.begin(), dataSource_.end(), earlier);
      if (it != dataSource_.end()) setTick(static_cast<size_t>(it - dataSource_.begin()), false);
      earlier->setIsSelected(false);
      selectedSource_->remove(earlier);
    }
    auto cell = std::dynamic_pointer_cast<JQIMImageSelectCell>(cv.cellForItemAtIndexPath(ip));
    // doCheck ends in photo() through the delegate; without a matching cell the two steps are done
    // here by hand, with the same result.
    if (cell && cell->model() == photo) {
      cell->doCheck();
    } else {
      photo->setIsSelected(true);
      this->photo(photo, true);
    }
  }
  JQIMRouterEvent(*this, "JQIMImagePreviewEvent");
}

void JQIMImageSelectView::handleLongPress(ui::GestureRecognizer& g) {
  if (g.state() == ui::GestureState::Ended || g.state() == ui::GestureState::Cancelled ||
      g.state() == ui::GestureState::Failed) {
    lastCell_.reset();
    return;
  }
  if (g.state() != ui::GestureState::Changed || dataSource_.empty()) return;
  const cg::Point p = g.locationInView(collectionView_.get());
  auto ip = collectionView_->indexPathForItemAtPoint(p);
  // Between cells there is no photo.
  if (!ip) return;
  const double s = itemSide();
  // Item 0 counts only for points within its own square at the grid's origin, x and y both up to
  // itemSide.
  if (ip->row == 0 && !(p.x <= s && p.y <= s)) return;
  const auto i = static_cast<size_t>(ip->row);
  if (i >= dataSource_.size()) return;
  const auto& photo = dataSource_[i];
  // Changed arrives again for each small move inside one cell, and without lastCell_ each would
  // flip the tick. Dragging over A, B and back to A ticks A, ticks B, then unticks A.
  if (photo->isVideoType() || photo == lastCell_) return;
  lastCell_ = photo;
  if (selectedSource_->contains(photo)) {
    setTick(i, false);
    selectedSource_->remove(photo);
  } else if (static_cast<int64_t>(selectedSource_->count()) < JQIMImagePickerSet::shareInstance()->maxAllowSelect()) {
    setTick(i, true);
    selectedSource_->items.push_back(photo);
  } else {
    return;
  }
  updateCount();
}

bool JQIMImageSelectView::routerEventWithName(const std::string& name, const ns::Value& userInfo) {
  // Whatever the sender passed is replaced by the list object itself, so the receiver works on the
  // same selection as the grid.
  if (name == "JQIMImagePreviewEvent" || name == "JQIMImageConfirmEvent")
    return ::routerEventWithName(*this, name, ns::Value(selectedSource_));
  return ::routerEventWithName(*this, name, userInfo);
}
