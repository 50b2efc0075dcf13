#pragma once
// The photo picker's album list ("相册"): a row per album of the library that holds photos
// (its poster, name and count), "取消" closing the picker without a result. Unless the
// picker stays on the list (JQIMImagePickerSet showAblumList), it opens the album named
// "相机胶卷" at once, without animation, so the user lands in it with the list one step
// back. A refused library leaves the list empty. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "JQIMPhotoModel.h"
#include "JQIMPhotoSelectHelper.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMAlbumViewCell : public ui::TableViewCell {
 public:
  explicit JQIMAlbumViewCell(const std::string& reuseIdentifier);
  std::string className() const override { return "JQIMAlbumViewCell"; }
  void setAlbum(const JQIMAlbumModelRef& album);
  const std::shared_ptr<ui::ImageView>& thumbView() const { return thumb_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return name_; }
  const std::shared_ptr<ui::Label>& countLabel() const { return count_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::ImageView> thumb_;
  std::shared_ptr<ui::Label> name_, count_;
};

class JQIMAlbumGroupViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
 public:
  std::string className() const override { return "JQIMAlbumGroupViewController"; }
  const std::vector<JQIMAlbumModelRef>& dataSource() const { return dataSource_; }
  JQIMPhotoSelectHelper& hepler() { return hepler_; }
  ui::TableView* tableView() const { return table_.get(); }

  void loadView() override;
  void viewDidLoad() override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(dataSource_.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 80; }
  void didSelectRowAtIndexPath(ui::TableView& tv, const ui::IndexPath& ip) override;

 private:
  void loaded(const std::shared_ptr<std::vector<JQIMAlbumModelRef>>& albums);
  std::vector<JQIMAlbumModelRef> dataSource_;
  JQIMPhotoSelectHelper hepler_;
  std::shared_ptr<ui::TableView> table_;
};
