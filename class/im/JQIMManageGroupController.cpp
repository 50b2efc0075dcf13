#include "JQIMManageGroupController.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMDBManager.h"
#include "JQIMFounctionCell.h"
#include "JQIMManager.h"
#include "JQViewTheme.h"

namespace {

const char* const kChoices[] = {"允许任何人加入", "需要身份验证"};

}  // namespace

JQIMSettingGroup::Ptr JQIMManageGroupController::getManageGroupItems() {
  const bool verify = group_ && group_->isNeedVerify();
  isNeedVerifyItem_ = JQIMSettingItem::initWithTitle("加群验证", kChoices[verify ? 1 : 0]);
  return JQIMSettingGroup::initWithHeaderTitle(std::nullopt, std::nullopt, {isNeedVerifyItem_});
}

const std::shared_ptr<ui::TableView>& JQIMManageGroupController::tableView() {
  if (!tableView_) {
    tableView_ = JQIMMakeSettingsTable(view()->bounds(), 50);
  }
  return tableView_;
}

void JQIMManageGroupController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  navigationItem()->title = "管理群";
  JQIMSetBackItem(*this);
  if (!group_) group_ = std::make_shared<JQIMRoom>();
  view()->addSubview(tableView());
  settingGroups_ = getManageGroupItems();
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  auto self = std::dynamic_pointer_cast<JQIMManageGroupController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
}

void JQIMManageGroupController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

int64_t JQIMManageGroupController::numberOfRowsInSection(ui::TableView&, int64_t) {
  return settingGroups_ ? settingGroups_->itemsCount() : 0;
}

ui::TableViewCellPtr JQIMManageGroupController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<JQIMFounctionCell>("Cell");
  if (!cell) cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Default, "Cell");
  cell->setBottomLineStyle(JQIMLineStyleFullWidth);
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  auto& sw = *cell->cSwitch();
  sw.removeTarget(this);
  sw.setOn(group_->isGag());
  sw.addTarget(this, [this](ui::Control& c, const ui::Event*) {
    if (auto* s = dynamic_cast<ui::Switch*>(&c)) changeIsGag(*s);
  }, ui::ControlEventValueChanged);
  cell->accessoryType =
      ip.row == 0 ? ui::TableViewCellAccessoryType::DisclosureIndicator : ui::TableViewCellAccessoryType::None;
  if (settingGroups_) cell->setItem(settingGroups_->itemAtIndex(ip.row));
  return cell;
}

void JQIMManageGroupController::changeIsGag(ui::Switch& sw) {
  group_->setIsGag(sw.isOn());
  if (auto store = JQIMDBManager::shareInstance()) store->updateGroupIsGag(group_);
}

void JQIMManageGroupController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row != 0) return;
  sheet_ = std::make_shared<ui::ActionSheet>("", std::dynamic_pointer_cast<JQIMManageGroupController>(sharedSelf()),
                                             std::string("取消"), std::nullopt,
                                             std::vector<std::string>{kChoices[0], kChoices[1]});
  sheet_->showInView(view().get());
}

void JQIMManageGroupController::clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
  if (index == sheet.cancelButtonIndex() || index < 0 || index > 1) return;
  // A copy goes out: a refused request leaves the shared record as it was.
  auto changed = std::make_shared<JQIMRoom>(*group_);
  changed->setIsNeedVerify(index == 1);
  layerUtils_->showLoading(true);
  std::weak_ptr<JQIMManageGroupController> weak = std::dynamic_pointer_cast<JQIMManageGroupController>(sharedSelf());
  std::shared_ptr<JQIMRoom> shared = group_;
  JQIMManager::shareInstance()->roomImpl()->modifyGroupInfo(changed, [weak, shared, changed, index](const JQIMResultVoRef& r) {
    const bool ok = r && r->errorNo == 0;
    if (ok) shared->setIsNeedVerify(changed->isNeedVerify());
    if (auto self = weak.lock()) {
      self->layerUtils_->showLoading(false);
      if (ok) {
        self->isNeedVerifyItem_->setSubTitle(kChoices[index]);
        self->tableView()->reloadData();
      }
    }
    JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
  });
}
