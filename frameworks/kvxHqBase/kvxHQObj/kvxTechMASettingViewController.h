#pragma once
// The indicator settings screen, one page per instance, chosen by its view type: 2 the
// indicator list (the moving-average entry, then the indicators in the stored order,
// reorderable, the current one marked; a pick is stored under "kvxTechLastZhiBiao" and
// announced with "kvxTechZhiBiaoChangeNoti" at once, the order is stored in
// "kvxZhibiaoOrderFile" when the page is left), 1 the moving averages of the price pane
// (show switch, up to five lines, add, delete, restore; every change is written into set
// 1900 at once and announced with "kvxTechMAChangeNoti"), or an indicator number 1901 to
// 1918 (its parameter rows where they are editable, and its help text). The K-line views
// open the list page; the rows' more buttons open the others. Made by name
// ("kvxTechMASettingViewController", "setNViewType:"). Main queue only.
//
//   auto vc = std::make_shared<kvxTechMASettingViewController>();
//   vc->setNViewType(1);                 // before pushing
//   vc->hidesBottomBarWhenPushed = true;
//   kvxCurrentNavController()->pushViewController(vc, true);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kvxTechSettingCell.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

namespace ns {
struct Notification;
}

// True once the screen is in the name registry. The K-line views refer to it so that the
// screen is linked wherever they are.
bool kvxTechMASettingViewControllerRegistered();

class kvxTechMASettingViewController : public ui::ViewController,
                                       public ui::TableViewDataSource,
                                       public ui::TableViewDelegate,
                                       public kvxTechSettingCellDelegate {
 public:
  kvxTechMASettingViewController();
  ~kvxTechMASettingViewController() override;
  std::string className() const override { return "kvxTechMASettingViewController"; }

  void setNViewType(uint64_t type);
  uint64_t nViewType() const { return nViewType_; }
  void viewDidLoad() override;
  // The screen draws its own title bar.
  void viewWillAppear(bool animated) override;
  void LoadLayoutViews();

  void LoadTechObjData();
  void LoadTechMASettingData();
  void LoadZhiBiaoDetail(int64_t number);
  void AddZhiBiaoInfoObj(int64_t number);
  static uint64_t GetTechObjType(int64_t number);

  void OnLeftItemClick();
  void OnRightItemClick();
  void OnSliderControl(const kvxTechCellObjPtr& row) override;
  void OnSwitchChanged(const kvxTechCellObjPtr& row) override;
  void OnDeleteMAObj(const kvxTechCellObjPtr& row) override;
  void OnAddMAObj(const kvxTechCellObjPtr& row) override;
  void SaveData();
  bool CheckDataHasChanged();
  void keyboardWasShown(const ns::Notification& n);
  void keyboardWasHidden(const ns::Notification& n);

  // --- table ---
  int64_t numberOfSectionsInTableView(ui::TableView&) override;
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<bool> canEditRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<bool> canMoveRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void moveRowAtIndexPath(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) override;
  bool implementsMoveRow() const override { return true; }
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForHeaderInSection(ui::TableView&, int64_t section) override;
  ui::ViewPtr viewForHeaderInSection(ui::TableView&, int64_t section) override;
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  ui::TableViewCellEditingStyle editingStyleForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
    return ui::TableViewCellEditingStyle::None;
  }
  std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath&) override {
    return std::string("删除");
  }

  int32_t nCanResumeObjData = 0;
  uint64_t nKLineZhiBiao = 0;
  std::shared_ptr<ui::Label> titleView;
  std::shared_ptr<ui::View> titleBackView;
  std::shared_ptr<ui::Button> leftBtn, rightBtn;
  std::shared_ptr<ui::TableView> tableView;
  std::vector<kvxTechCellObjPtr> ayTableData;
  double keyboardHeight = 0;

 private:
  // The row model of a table row (a section without rows stands for its own row).
  kvxTechCellObjPtr rowAt(const ui::IndexPath& ip) const;
  kvxTechCellObjPtr sectionWithKey(const std::string& key) const;
  void updateRestoreButton();
  void reload();
  std::string pageTitle() const;
  uint64_t nViewType_ = 0;
};
