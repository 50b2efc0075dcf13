#pragma once
// "个人信息": the login user's own head picture ("头像", which opens the photo source sheet
// and uploads a picked photo at once) and nickname ("昵称", which opens the nickname editor
// and shows the saved name). The rows are built once, at creation; only a new head picture
// or a new nickname changes them. Made by name ("JQIMAccountDeatilViewController") in the
// plain style for the chat screens; the messaging settings make it grouped. Main thread.
//
//   auto details = std::make_shared<JQIMAccountDeatilViewController>(ui::TableViewStyle::Plain);
//   nav->pushViewController(details, true);
#include <memory>
#include <string>
#include <vector>

#include "JQIMHeadPhotoSource.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMSettingItem.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMAccountDeatilViewController : public ui::ViewController,
                                        public ui::TableViewDataSource,
                                        public ui::TableViewDelegate {
 public:
  // initWithStyle:
  explicit JQIMAccountDeatilViewController(ui::TableViewStyle style = ui::TableViewStyle::Plain);
  std::string className() const override { return "JQIMAccountDeatilViewController"; }
  void loadView() override;
  void viewWillLayoutSubviews() override;

  // The one section of the login user's rows.
  static std::vector<JQIMSettingGroup::Ptr> getMineDetailVCItems();
  const std::vector<JQIMSettingGroup::Ptr>& setGroups() const { return setGroups_; }
  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }
  const std::shared_ptr<JQIMHeadPhotoSource>& photoSource();
  // The picked photo to the file server; the row shows the new address on success.
  void uploadPhoto(const cg::ImagePtr& photo);

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

 private:
  ui::TableViewStyle style_;
  std::vector<JQIMSettingGroup::Ptr> setGroups_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  std::shared_ptr<JQIMHeadPhotoSource> photoSource_;
};
