/*
 * Shows the logged-in user's picture and name in two rows and lets both be changed. The rows are
 * built once, at construction, and afterwards change only through the callbacks of a finished
 * upload or rename, which edit the item and reload the table. Those callbacks and the tap handler
 * find the rows by position, picture at 0 and name at 1, so the order in getMineDetailVCItems must
 * match them.
 */
#include "JQIMAccountDeatilViewController.h"

#include "JQIMFounctionCell.h"
#include "JQIMManager.h"
#include "JQIMModifyNameController.h"
#include "JQIMRecords.h"
#include "JQViewTheme.h"

JQIMAccountDeatilViewController::JQIMAccountDeatilViewController(ui::TableViewStyle style)
    : style_(style), setGroups_(getMineDetailVCItems()) {
  // The title before the bar first shows the screen.
  navigationItem()->title = "个人信息";
}

// Without a logged-in user the rows still appear, with the default picture and an empty name. A
// user with no nickname is shown by id: nickname "" and id "1001" give "1001".
std::vector<JQIMSettingGroup::Ptr> JQIMAccountDeatilViewController::getMineDetailVCItems() {
  auto user = JQIMManager::shareInstance()->loginUser();
  JQIMSubImage head = std::string("im_icon_userDefault");
  std::string name;
  if (user) {
    if (!user->thumbPhotoUrl().empty()) head = JQIMImageURL{user->thumbPhotoUrl()};
    name = user->nickName().empty() ? user->userID() : user->nickName();
  }
  // There is always exactly one group, which is why the callbacks can use setGroups_.front()
  // without checking for an empty list.
  return {JQIMSettingGroup::initWithHeaderTitle(
      std::nullopt, std::nullopt,
      {JQIMSettingItem::initWithTitle_subImage("头像", head, JQIMSettingItemTypeRounded),
       JQIMSettingItem::initWithTitle("昵称", name)})};
}

void JQIMAccountDeatilViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  // Screens pushed from here show a back button without a title.
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("", nullptr);
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), style_);
  tableView_->setTableFooterView(std::make_shared<ui::View>());
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  // The strips between and under the rows follow the skin.
  addCssClass(tableView_, ".IMBground");
  // cellForRowAtIndexPath dequeues under this same "cell" identifier; the factory supplies the
  // cell when one has to be made.
  tableView_->registerClass("cell", [](const std::string& id) {
    auto cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Default, id);
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  });
  view()->addSubview(tableView_);
  // Tied to this screen's view, so it exists only from here on; the upload and the photo source's
  // tips rely on it.
  layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  // The shared pointer is available here but not in the constructor, so the table is connected at
  // this point, after its cell factory is registered.
  auto self = std::dynamic_pointer_cast<JQIMAccountDeatilViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
}

// The table fills the view by being resized at each layout pass; before loadView has made it there
// is nothing to size.
void JQIMAccountDeatilViewController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

// Created at the first tap on the picture row and kept for later ones. It is a member whose
// callbacks refer back to this screen, so they hold it weakly; strong pointers would form a cycle
// and neither object would be released.
const std::shared_ptr<JQIMHeadPhotoSource>& JQIMAccountDeatilViewController::photoSource() {
  if (!photoSource_) {
    std::weak_ptr<JQIMAccountDeatilViewController> weak =
        std::dynamic_pointer_cast<JQIMAccountDeatilViewController>(sharedSelf());
    photoSource_ = std::make_shared<JQIMHeadPhotoSource>(
        weak,
        [weak](const std::string& text) {
          if (auto self = weak.lock()) self->layerUtils_->showTip(text);
        },
        [weak](const cg::ImagePtr& photo) {
          if (auto self = weak.lock()) self->uploadPhoto(photo);
        });
  }
  return photoSource_;
}

void JQIMAccountDeatilViewController::uploadPhoto(const cg::ImagePtr& photo) {
  if (!photo) return;
  // Both the success and the failure callback take this indicator down again before showing their
  // tip.
  layerUtils_->showLoading(true, std::string("正在上传..."));
  std::weak_ptr<JQIMAccountDeatilViewController> weak =
      std::dynamic_pointer_cast<JQIMAccountDeatilViewController>(sharedSelf());
  JQIMManager::shareInstance()->utilImpl()->uploadUserHeadImage(
      photo,
      [weak](const std::string& thumb) {
        auto self = weak.lock();
        if (!self) return;
        self->layerUtils_->showLoading(false);
        self->layerUtils_->showTip("上传成功");
        // Only a successful upload replaces the row's picture, using the address the server
        // returned; a failure leaves the old one in place. The item must change before the reload,
        // which reads it again.
        if (auto item = self->setGroups_.front()->itemAtIndex(0)) item->setSubImage(JQIMImageURL{thumb});
        self->tableView_->reloadData();
      },
      nullptr,
      [weak](const std::string&) {
        auto self = weak.lock();
        if (!self) return;
        self->layerUtils_->showLoading(false);
        self->layerUtils_->showTip("上传失败");
      });
}

int64_t JQIMAccountDeatilViewController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(setGroups_.size());
}

int64_t JQIMAccountDeatilViewController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  // An index outside the groups counts as no rows: with one group, section 0 gives 2 and section 1
  // gives 0.
  if (section < 0 || section >= static_cast<int64_t>(setGroups_.size())) return 0;
  return setGroups_[static_cast<size_t>(section)]->itemsCount();
}

ui::TableViewCellPtr JQIMAccountDeatilViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                          const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMFounctionCell>(table.dequeueReusableCellWithIdentifier("cell", ip));
  // A plain empty cell stands in if the dequeued one is of another type, so the table does not
  // receive null.
  if (!cell) return std::make_shared<ui::TableViewCell>();
  cell->setBottomLineStyle(1);
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(setGroups_.size()))
    cell->setItem(setGroups_[static_cast<size_t>(ip.section)]->itemAtIndex(ip.row));
  return cell;
}

std::optional<double> JQIMAccountDeatilViewController::heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  return ip.row == 0 ? 60 : 50;
}

void JQIMAccountDeatilViewController::didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) {
  if (ip.row == 0) {
    // The photo source takes over from here: a picked photo comes back through its callback into
    // uploadPhoto.
    photoSource()->showSheet(view().get());
    return;
  }
  if (ip.row != 1) return;
  auto editor = std::make_shared<JQIMModifyNameController>();
  std::weak_ptr<JQIMAccountDeatilViewController> weak =
      std::dynamic_pointer_cast<JQIMAccountDeatilViewController>(sharedSelf());
  // Set before the push, so the editor has it from the start. It is weak, so the editor does not
  // keep this screen alive, and it updates only row 1's text.
  editor->setModifyNameSuccessBlock([weak](const std::string& name) {
    auto self = weak.lock();
    if (!self) return;
    if (auto item = self->setGroups_.front()->itemAtIndex(1)) item->setSubTitle(name);
    self->tableView_->reloadData();
  });
  // Outside a navigation stack the editor is simply released and nothing opens.
  if (auto* nav = navigationController()) nav->pushViewController(editor, true);
}
