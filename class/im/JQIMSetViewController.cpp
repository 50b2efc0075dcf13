/*
 * Drives the settings table from setGroups_, filled in the constructor. Cells and taps are
 * addressed by fixed section and row numbers, so the order of the groups and those numbers must
 * change together. Loading the view also starts a version request; its answer reaches
 * applyVersion, which stores the model and newVersion_, rewrites the version row's item in place
 * and reloads the table. The row's colours and the download tap then read that same state. Logging
 * out and clearing the conversations each pass through a confirmation alert, held in a member
 * until one of its buttons is pressed.
 */
#include "JQIMSetViewController.h"

#include <algorithm>
#include <charconv>

#include "JQIMAccountDeatilViewController.h"
#include "JQIMBlackListCtrl.h"
#include "chat/JQIMChatScreens.h"
#include "JQIMFeedBackController.h"
#include "JQIMFounctionCell.h"
#include "JQIMHelper.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "JQIMNotifySetViewController.h"
#include "JQIMRequestService.h"
#include "chat/JQIMRouterEvent.h"
#include "JQIMSDKUserSet.h"
#include "JQIMSetChangeSkinViewController.h"
#include "JQViewTheme.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "ui/Pasteboard.h"

// The added row goes to the end of group 1, while didSelectRowAtIndexPath looks for it at row 2,
// so exactly two items must stand before it.
JQIMSetViewController::JQIMSetViewController(ui::TableViewStyle style)
    : style_(style), setGroups_(JQIMHelper::getSetGroups()) {
  navigationItem()->title = "设置";
  JQIMSetBackItem(*this);
  // Screens pushed from here show only the arrow.
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
  // The black list has a row of its own beside the user's other lists: a tap beside the
  // logout button (which still opens it) is no way a user finds.
  if (setGroups_.size() > 1 && setGroups_[1]) setGroups_[1]->items().push_back(JQIMSettingItem::initWithTitle("黑名单"));
}

JQIMSetViewController::~JQIMSetViewController() = default;

void JQIMSetViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), style_);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->rowHeight = 50;
  tableView_->showsVerticalScrollIndicator = false;
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  tableView_->separatorInset = {0, 0, 0, 0};
  // The strips between the sections and under the last follow the skin.
  addCssClass(tableView_, ".IMBground");
  view()->addSubview(tableView_);
  // sharedSelf needs a shared_ptr that already owns the screen, which does not exist during
  // construction, so the table is wired here and not in the constructor.
  auto self = std::dynamic_pointer_cast<JQIMSetViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
}

void JQIMSetViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  checkNewVersion();
}

void JQIMSetViewController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

// Reads the leading digits only: "305.2" gives 305, while an empty text, "v3", a negative number
// or one too large for int64_t gives 0. With 0, a release numbered 10 or more counts as new.
int64_t JQIMSetViewController::installedBuild() {
  auto bundle = ns::Bundle::mainBundle();
  if (!bundle) return 0;
  const std::string text = bundle->bundleVersion();
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && n > 0 ? n : 0;
}

void JQIMSetViewController::checkNewVersion() {
  std::weak_ptr<JQIMSetViewController> weak = std::dynamic_pointer_cast<JQIMSetViewController>(sharedSelf());
  auto service = std::make_shared<JQIMRequestService>();
  // The callback holds the service because the local pointer ends with this method. The screen is
  // held weakly, so it may be closed before the answer comes.
  service->getNewestVersionCallBack([weak, service](const JQIMResultVo& r) {
    if (r.errorNo != 0) return;  // the row keeps "当前版本号"
    auto model = r.results.objectAs<JQIMVersionModel>();
    if (!model) model = std::make_shared<JQIMVersionModel>();
    // An answer without a model has been replaced by a default one, so applyVersion can read it
    // without a null check. The table is touched there, hence the step to the main queue.
    gcd::async(gcd::mainQueue(), [weak, model] {
      if (auto self = weak.lock()) self->applyVersion(model);
    });
  });
}

void JQIMSetViewController::applyVersion(const std::shared_ptr<JQIMVersionModel>& model) {
  versionModel_ = model;
  JQIMSettingItem::Ptr item = setGroups_.size() > 2 ? setGroups_[2]->itemAtIndex(0) : nullptr;
  // Only a release above the installed build is new.
  if (model->number < 10 || model->number <= installedBuild()) {
    // 9 marks "nothing new": the cell tests for below 10 and the tap for above 9. With build 120
    // installed, an answer of 120 ends here, while 121 takes the other branch and is stored.
    newVersion_ = 9;
    if (item) item->setTitle("已经是最新版本");
  } else {
    newVersion_ = model->number;
    if (item) {
      item->setTitle("有新版本啦,点击更新");
      item->setSubTitle(model->version);
    }
  }
  // The item was changed in place, so the cells are built again to take up its new title and the
  // colour chosen from newVersion_.
  if (tableView_) tableView_->reloadData();
}

void JQIMSetViewController::chageAutoLogin(const ui::Switch& s) { JQIMSDKUserSet::shareInstance()->setIsAutoLogin(s.isOn()); }

// Only the confirming button sends the event, starting at this screen's view; the logout itself is
// left to the event's handler. The actions hold the screen weakly because it owns the alert, and a
// strong capture would tie the two in a cycle.
void JQIMSetViewController::loginOut() {
  loginOutAlert_ = ui::AlertController::alertControllerWithTitle("提示", "是否确定退出？", ui::AlertControllerStyle::Alert);
  std::weak_ptr<JQIMSetViewController> weak = std::dynamic_pointer_cast<JQIMSetViewController>(sharedSelf());
  loginOutAlert_->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel, [weak](ui::AlertAction&) {
    if (auto self = weak.lock()) self->loginOutAlert_.reset();
  }));
  loginOutAlert_->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
    auto self = weak.lock();
    if (!self) return;
    self->loginOutAlert_.reset();
    JQIMRouterEvent(*self->view(), "JQIMLoginOutEvent", ns::Value(std::string()));
  }));
  presentViewController(loginOutAlert_, true);
}

void JQIMSetViewController::clearConverse() {
  clearConvAlert_ = ui::AlertController::alertControllerWithTitle("提示", "是否清空会话列表？", ui::AlertControllerStyle::Alert);
  std::weak_ptr<JQIMSetViewController> weak = std::dynamic_pointer_cast<JQIMSetViewController>(sharedSelf());
  clearConvAlert_->addAction(ui::AlertAction::actionWithTitle("取消", ui::AlertActionStyle::Cancel, [weak](ui::AlertAction&) {
    if (auto self = weak.lock()) self->clearConvAlert_.reset();
  }));
  clearConvAlert_->addAction(ui::AlertAction::actionWithTitle("确定", ui::AlertActionStyle::Default, [weak](ui::AlertAction&) {
    if (auto self = weak.lock()) self->clearConvAlert_.reset();
    // This needs only shared objects, so a confirmed clearing is carried out even when the screen
    // has gone in the meantime.
    JQIMManager::shareInstance()->cleanAllConverse();
    JQIMLayerUtils::instance()->showTip("清除成功");
  }));
  presentViewController(clearConvAlert_, true);
}

int64_t JQIMSetViewController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  if (section < 0 || section >= static_cast<int64_t>(setGroups_.size())) return 0;
  return setGroups_[static_cast<size_t>(section)]->itemsCount();
}

ui::TableViewCellPtr JQIMSetViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<JQIMFounctionCell>("cell");
  if (!cell) cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Default, "cell");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  // A recycled cell can still carry this screen's handlers from an earlier row. Without the
  // removal they would pile up, and one tap on the button could run loginOut twice.
  cell->button()->removeTarget(this);
  cell->cSwitch()->removeTarget(this);
  cell->accessoryType = ui::TableViewCellAccessoryType::None;
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(setGroups_.size()))
    cell->setItem(setGroups_[static_cast<size_t>(ip.section)]->itemAtIndex(ip.row));
  cell->setBottomLineStyle(1);
  // The logout row is found as the last group, whatever their number. The arrow and the tap use a
  // fixed 3 for it, which agrees with this only while there are four groups.
  const int64_t last = static_cast<int64_t>(setGroups_.size()) - 1;
  if (ip.section == last) {
    cell->btnAddCssClass(".IMBtnBground");
    cell->setButtonTitleColor(cg::Color::white());
    cell->button()->addTarget(this, [this](ui::Control&, const ui::Event*) { loginOut(); }, ui::ControlEventTouchUpInside);
    cell->setBottomLineStyle(2);
  }
  // The arrow marks rows whose tap pushes a screen. Rows 0 and 1 of section 0 go without: one
  // carries the switch, the other opens an alert.
  const bool arrow = (ip.section == 0 && (ip.row == 2 || ip.row == 3)) || ip.section == 1 || ip.section == 3;
  if (arrow) cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
  if (ip.section == 0 && ip.row == 0) {
    cell->cSwitch()->setOn(JQIMSDKUserSet::shareInstance()->isAutoLogin);
    cell->cSwitch()->addTarget(
        this,
        [this](ui::Control& c, const ui::Event*) {
          if (auto* s = dynamic_cast<ui::Switch*>(&c)) chageAutoLogin(*s);
        },
        ui::ControlEventValueChanged);
  }
  if (ip.section == 2 && ip.row == 0) {
    const char* css = newVersion_ < 10 ? ".IMVersionCurrentText" : ".IMVersionNewText";
    cell->addTitleLabelCssClass(css);
    cell->addSubTitleLabelCssClass(css);
  }
  return cell;
}

// The flag is set before the push so that it is in place when the navigation controller takes the
// screen. Outside a navigation controller nothing is shown.
void JQIMSetViewController::push(const ui::ViewControllerPtr& vc) {
  vc->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(vc, true);
}

void JQIMSetViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  switch (ip.section) {
    case 0:
      // Row 0 has no branch here, since its switch reports through the target added in
      // cellForRowAtIndexPath.
      if (ip.row == 1) clearConverse();
      if (ip.row == 2) push(std::make_shared<JQIMNotifySetViewController>(ui::TableViewStyle::Grouped));
      if (ip.row == 3) push(std::make_shared<JQIMSetChangeSkinViewController>(ui::TableViewStyle::Grouped));
      break;
    case 1:
      if (ip.row == 0) push(std::make_shared<JQIMAccountDeatilViewController>(ui::TableViewStyle::Grouped));
      if (ip.row == 1) push(std::make_shared<JQIMFeedBackController>());
      if (ip.row == 2) push(std::make_shared<JQIMBlackListCtrl>());
      break;
    case 2:
      // Only a secure download address goes to the system.
      if (newVersion_ > 9 && versionModel_ && versionModel_->url.rfind("https://", 0) == 0)
        ui::URLOpener::shared().openURL(versionModel_->url);
      break;
    case 3:
      push(std::make_shared<JQIMBlackListCtrl>());
      break;
    default:
      break;
  }
}
