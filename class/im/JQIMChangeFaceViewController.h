#pragma once
// "更换头像": the login user picks a new head picture (camera or album, through the photo
// source sheet) and sees it in the round view of the one row; only "确认" uploads it, as often
// as it is pressed. The chosen photo stays through a failed upload and a cancelled second
// picker; leaving the screen drops it. Main thread.
#include <memory>
#include <string>
#include <vector>

#include "JQIMAccountModel.h"
#include "JQIMHeadPhotoSource.h"
#include "chat/JQIMLayerUtils.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMChangeFaceViewController : public ui::ViewController,
                                     public ui::TableViewDataSource,
                                     public ui::TableViewDelegate {
 public:
  std::string className() const override { return "JQIMChangeFaceViewController"; }
  JQIMChangeFaceViewController();
  ~JQIMChangeFaceViewController() override;
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  void buildUI();
  void buildData();
  const std::shared_ptr<ui::View>& footView();
  const std::shared_ptr<ui::Button>& confimeBtn();
  void saveFace();
  // Shows the photo source sheet.
  void uploadImage();

  const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
  const std::vector<std::vector<JQIMAccountModelRef>>& dataSource() const { return dataSource_; }
  const cg::ImagePtr& seleteimage() const { return seleteimage_; }
  const std::shared_ptr<JQIMLayerUtils>& layerUtils() const { return layerUtils_; }
  const std::shared_ptr<JQIMHeadPhotoSource>& photoSource();

  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t) override { return 10; }
  std::optional<double> heightForFooterInSection(ui::TableView&, int64_t) override { return 1; }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 45; }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

 private:
  std::shared_ptr<ui::TableView> tableView_;
  std::vector<std::vector<JQIMAccountModelRef>> dataSource_;
  cg::ImagePtr seleteimage_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  std::shared_ptr<JQIMHeadPhotoSource> photoSource_;
  std::shared_ptr<ui::View> footView_;
  std::shared_ptr<ui::Button> confimeBtn_;
};
