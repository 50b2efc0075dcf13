/*
 * Shows the photo albums as a table and opens the picture grid of the chosen one. loadView()
 * builds the table, viewDidLoad() asks for the albums, and loaded() stores them in dataSource_,
 * from which the table's callbacks then read. Depending on the picker's settings, loaded() may
 * also go straight on to the saved photos album. Cells are reused, so setAlbum() writes every
 * visible part each time.
 */
#include "JQIMAlbumGroupViewController.h"

#include "JQIMImagePickerSet.h"
#include "JQIMImageSelectViewController.h"
#include "kits/AssetsLibrary.h"

JQIMAlbumViewCell::JQIMAlbumViewCell(const std::string& reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier) {
  accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
  thumb_ = std::make_shared<ui::ImageView>(cg::Rect(10, 10, 60, 60));
  thumb_->setContentMode(ui::ContentMode::ScaleAspectFill);
  thumb_->setClipsToBounds(true);
  // The labels are made without a frame; layoutSubviews() gives them one.
  name_ = std::make_shared<ui::Label>();
  name_->setFont(cg::Font::systemFont(18));
  count_ = std::make_shared<ui::Label>();
  count_->setFont(cg::Font::systemFont(18));
  count_->setTextAlignment(cg::TextAlignment::Right);
  count_->setTextColor(cg::Color::gray());
  contentView()->addSubview(thumb_);
  contentView()->addSubview(name_);
  contentView()->addSubview(count_);
}

void JQIMAlbumViewCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = contentView()->bounds();
  // In a content view 375 by 80 the picture sits at y 10, the name takes x 80 to 305 and the count
  // 305 to 365, leaving a margin of 10 on the right.
  thumb_->setFrame(cg::Rect(10, (b.height() - 60) / 2, 60, 60));
  name_->setFrame(cg::Rect(80, 0, b.width() - 80 - 70, b.height()));
  count_->setFrame(cg::Rect(b.width() - 70, 0, 60, b.height()));
}

void JQIMAlbumViewCell::setAlbum(const JQIMAlbumModelRef& album) {
  // A null album empties all three parts, so a reused cell does not go on showing its former
  // album.
  thumb_->setImage(album ? album->thumbImage() : nullptr);
  name_->setText(album ? album->albumName() : std::string());
  count_->setText(album ? std::to_string(album->photoCount()) : std::string());
}

void JQIMAlbumGroupViewController::loadView() {
  ui::ViewController::loadView();
  setTitle("相册");
  // The button is held by this controller's own navigation item, so a strong capture would form a
  // cycle and keep the screen alive.
  std::weak_ptr<ui::ViewController> weak = sharedSelf();
  auto cancel = ui::BarButtonItem::withTitle("取消", [weak](ui::BarButtonItem&) {
    if (auto self = weak.lock()) self->dismissViewControllerAnimated(true);
  });
  cancel->tintColor = cg::Color::white();  // on the picker's dark bar
  navigationItem()->setRightBarButtonItem(cancel);
  table_ = std::make_shared<ui::TableView>(view()->bounds(), ui::TableViewStyle::Plain);
  table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  table_->rowHeight = 80;
  table_->separatorInset = cg::EdgeInsets(0, 70, 0, 0);
  // An empty header 10 points high leaves a gap above the first row.
  table_->setTableHeaderView(std::make_shared<ui::View>(cg::Rect(0, 0, view()->bounds().width(), 10)));
  table_->setTableFooterView(std::make_shared<ui::View>(cg::Rect()));
  auto self = std::static_pointer_cast<JQIMAlbumGroupViewController>(shared_from_this());
  table_->setTableDelegate(self);
  table_->setDataSource(self);
  view()->addSubview(table_);
}

void JQIMAlbumGroupViewController::viewDidLoad() {
  // The albums may arrive after the screen is gone; the weak pointer then drops the reply and does
  // not prolong the controller's life.
  std::weak_ptr<JQIMAlbumGroupViewController> weak =
      std::static_pointer_cast<JQIMAlbumGroupViewController>(shared_from_this());
  hepler_.getAlbumGroups([weak](const std::shared_ptr<std::vector<JQIMAlbumModelRef>>& albums) {
    if (auto self = weak.lock()) self->loaded(albums);
  });
}

void JQIMAlbumGroupViewController::loaded(const std::shared_ptr<std::vector<JQIMAlbumModelRef>>& albums) {
  // Refused: the list stays as it is.
  if (!albums) return;
  // Filled before the reload, since the cells are built from dataSource_.
  dataSource_ = *albums;
  table_->reloadData();
  // With the setting on, the user stays on the list. Otherwise the first album with the saved
  // photos name is opened at once; if none has it, the list remains.
  if (JQIMImagePickerSet::shareInstance()->showAblumList()) return;
  for (const auto& album : dataSource_) {
    if (album->albumName() != kits::kSavedPhotosAlbumName) continue;
    auto grid = std::make_shared<JQIMImageSelectViewController>();
    grid->setModel(album);
    // Pushed without animation on top of this controller, so going back from the grid leads to the
    // list. Outside a navigation controller nothing is pushed.
    if (auto* nav = navigationController()) nav->pushViewController(grid, false);
    return;
  }
}

ui::TableViewCellPtr JQIMAlbumGroupViewController::cellForRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) {
  auto cell = tv.dequeueAs<JQIMAlbumViewCell>("cell");
  // New cells carry the same identifier that is asked for above, which is what makes them reusable
  // later.
  if (!cell) cell = std::make_shared<JQIMAlbumViewCell>("cell");
  // The cast turns a negative row into a huge index, so the single comparison below covers both
  // ends of the range.
  const auto i = static_cast<size_t>(ip.row);
  cell->setAlbum(i < dataSource_.size() ? dataSource_[i] : nullptr);
  return cell;
}

void JQIMAlbumGroupViewController::didSelectRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) {
  // Deselected before the range check, so the highlight goes even when no grid is opened.
  tv.deselectRowAtIndexPath(ip, true);
  const auto i = static_cast<size_t>(ip.row);
  if (i >= dataSource_.size()) return;
  auto grid = std::make_shared<JQIMImageSelectViewController>();
  grid->setModel(dataSource_[i]);
  if (auto* nav = navigationController()) nav->pushViewController(grid, true);
}
