/*
 * Lists friend groups in a table that is permanently in editing mode, where each row has a name
 * field, a delete button and a drag grip. Cells find their table and row at the moment of use and
 * pass deletes and moves to it, while name edits travel through onNameChange to the view's
 * onRename. The view owns the order in friendGroups_. Adding and deleting go to the server first
 * and change the list only after a successful reply; a move changes the list at once and calls
 * onMove.
 */
#include "JQIMPacketManageView.h"

#include <algorithm>

#include "JQIMManager.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"
#include "ui/Gesture.h"

namespace {

bool isBlank(const std::string& text) {
  // An empty string counts as blank, because all_of is true for an empty range.
  return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

}  // namespace

// ---- row ----

JQIMPacketManageCell::JQIMPacketManageCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  contentView()->addSubview(groupNameField());
  contentView()->addSubview(moveImageView());
  deleteButton_ = std::make_shared<ui::Button>(cg::Rect(0, 0, 22, 22));
  deleteButton_->setBackgroundColor(cg::Color::rgb255(0xf0, 0x3c, 0x3c));
  // Half of the button's side of 22, which makes it a circle.
  deleteButton_->layer()->setCornerRadius(11);
  deleteButton_->setTitle(std::string("−"), ui::ControlStateNormal);
  deleteButton_->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  // The handlers made in this constructor capture the raw pointer, since shared_from_this does not
  // work until construction has finished. The cell owns the button and the grip.
  deleteButton_->addTarget(this, [this](ui::Control&, const ui::Event*) { deleteTapped(); }, ui::ControlEventTouchUpInside);
  addSubview(deleteButton_);
  grip_ = std::make_shared<ui::View>(cg::Rect(0, 0, 44, 44));
  for (int i = 0; i < 3; ++i) {
    // The bars lie at y 16, 21 and 26, and 12 + 20 + 12 centres them across the 44 wide grip.
    auto bar = std::make_shared<ui::View>(cg::Rect(12, 16 + i * 5, 20, 1.5));
    bar->setBackgroundColor(cg::Color::white(0.65));
    // Lets a touch on a bar reach the grip, which carries the pan recogniser.
    bar->setUserInteractionEnabled(false);
    grip_->addSubview(bar);
  }
  grip_->addGestureRecognizer(std::make_shared<ui::PanGestureRecognizer>([this](ui::GestureRecognizer& g) { gripDragged(g); }));
  addSubview(grip_);
  // No particular field is named, so the cell hears about other text fields as well, and
  // changGroupName filters them out.
  ns::NotificationCenter::defaultCenter().addObserver(
      this, [this](const ns::Notification& note) { changGroupName(note); }, ui::TextFieldTextDidChangeNotification);
}

// The observer holds a raw pointer to the cell, so it must be removed before the cell is gone or
// the next text change would call into freed memory.
JQIMPacketManageCell::~JQIMPacketManageCell() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

const std::shared_ptr<ui::TextField>& JQIMPacketManageCell::groupNameField() {
  if (!groupNameField_) {
    groupNameField_ = std::make_shared<ui::TextField>();
    groupNameField_->returnKeyType = ui::ReturnKeyType::Done;
    groupNameField_->setFont(cg::Font::systemFont(16));
  }
  return groupNameField_;
}

const std::shared_ptr<ui::ImageView>& JQIMPacketManageCell::moveImageView() {
  if (!moveImageView_) moveImageView_ = std::make_shared<ui::ImageView>();
  return moveImageView_;
}

void JQIMPacketManageCell::setUserGroup(const std::shared_ptr<JQIMUserGroup>& group) {
  userGroup_ = group;
  // Set here and not in the constructor because it needs the cell's shared pointer. A null group
  // empties the field, and changGroupName then reports nothing.
  groupNameField()->setDelegate(std::static_pointer_cast<JQIMPacketManageCell>(shared_from_this()));
  groupNameField_->setText(group ? group->groupName() : std::string());
}

void JQIMPacketManageCell::changGroupName(const ns::Notification& note) {
  // Without the comparison, typing in one row would make the other cells report their own names as
  // edits.
  if (note.object.objectAs<ui::TextField>() != groupNameField_ || !userGroup_) return;
  if (onNameChange) onNameChange(userGroup_->groupId(), groupNameField_->text());
}

bool JQIMPacketManageCell::textFieldShouldReturn(ui::TextField& field) {
  field.resignFirstResponder();
  return true;
}

// Walks up through the superviews, as the table need not be the direct parent. Gives null while
// the cell is outside a table, and the callers then do nothing.
ui::TableView* JQIMPacketManageCell::table() const {
  for (ui::View* v = superviewPtr(); v; v = v->superviewPtr())
    if (auto* t = dynamic_cast<ui::TableView*>(v)) return t;
  return nullptr;
}

void JQIMPacketManageCell::deleteTapped() {
  ui::TableView* t = table();
  // The row is looked up at the tap and not stored, because moves and deletes shift it.
  auto ip = t ? t->indexPathForCell(this) : std::nullopt;
  if (!ip) return;
  if (auto ds = t->dataSource()) ds->commitEditingStyle(*t, ui::TableViewCellEditingStyle::Delete, *ip);
}

void JQIMPacketManageCell::gripDragged(ui::GestureRecognizer& pan) {
  // Only the end of the drag counts; the list stays unchanged while the finger moves.
  if (pan.state() != ui::GestureState::Ended) return;
  ui::TableView* t = table();
  auto from = t ? t->indexPathForCell(this) : std::nullopt;
  if (!from) return;
  const int64_t rows = t->numberOfRowsInSection(0);
  const cg::Point at = pan.locationInView(t);
  auto to = t->indexPathForRowAtPoint(at);
  // A drop outside the rows goes to the nearest end. If the first row starts at y 44, a drop at y
  // 20 gives row 0; with five rows a drop below them gives row 4.
  if (!to) to = ui::IndexPath{0, at.y < t->rectForRowAtIndexPath({0, 0}).minY() ? 0 : rows - 1};
  if (*to != *from && t->userMoveRow(*from, *to)) t->reloadData();
}

void JQIMPacketManageCell::layoutSubviews() {
  ui::TableViewCell::layoutSubviews();
  const cg::Rect b = bounds();
  deleteButton_->setFrame({8, (b.height() - 22) / 2, 22, 22});
  deleteButton_->setHidden(!isEditing());
  grip_->setFrame({b.width() - 44, (b.height() - 44) / 2, 44, 44});
  grip_->setHidden(!isEditing());
  // The image's frame must be set before the field's, which takes its width from it. With a
  // content view 300 wide and a row 44 high, the field gets 300 - 44 - 8 = 248.
  moveImageView()->setFrame({b.width() - b.height() - 40, 0, b.height(), b.height()});
  groupNameField()->setFrame({8, 0, contentView()->bounds().width() - moveImageView_->frame().width() - 8, b.height()});
}

// ---- view ----

JQIMPacketManageView::JQIMPacketManageView(const cg::Rect& frame) : ui::View(frame) { addSubview(tableView()); }

const std::shared_ptr<ui::TableView>& JQIMPacketManageView::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<ui::TableView>(bounds());
    tableView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->showsVerticalScrollIndicator = false;
    tableView_->sectionHeaderHeight = 44;
    tableView_->registerClass<JQIMPacketManageCell>("JQIMPacketManageCell");
    // The cells show their delete button and grip only while editing, so this is what makes both
    // available.
    tableView_->setEditing(true);
  }
  return tableView_;
}

const std::shared_ptr<ui::View>& JQIMPacketManageView::sectionHeader() {
  if (!sectionHeader_) {
    sectionHeader_ = std::make_shared<ui::View>(cg::Rect(0, 0, bounds().width(), 44));
    addCssClass(sectionHeader_, ".IMBground");
    auto image = std::make_shared<ui::ImageView>(cg::Rect(0, 0, 44, 44));
    image->setContentMode(ui::ContentMode::ScaleAspectFit);
    image->setImage(JQIMSourceHelper::getImage("im_icon_add"));
    auto label = std::make_shared<ui::Label>(cg::Rect(image->frame().maxX(), 0, 100, 44));
    label->setText("添加分组");
    sectionHeader_->addSubview(image);
    sectionHeader_->addSubview(label);
    // Needs the shared pointer, so the header cannot be built in the view's constructor. The weak
    // copy avoids a cycle, since the view owns the header and its recogniser.
    std::weak_ptr<JQIMPacketManageView> weak = std::static_pointer_cast<JQIMPacketManageView>(shared_from_this());
    sectionHeader_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
      if (auto self = weak.lock()) self->addPacket();
    }));
  }
  return sectionHeader_;
}

// Bound to this view and used for the loading display, while error tips go through the shared
// instance.
const std::shared_ptr<JQIMLayerUtils>& JQIMPacketManageView::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(std::static_pointer_cast<ui::View>(shared_from_this()));
  return layerUtils_;
}

void JQIMPacketManageView::bind() {
  // The delegates are set once, on the first setFriendGroups call, when a shared pointer to the
  // view exists.
  if (bound_) return;
  bound_ = true;
  auto self = std::static_pointer_cast<JQIMPacketManageView>(shared_from_this());
  tableView()->setTableDelegate(self);
  tableView_->setDataSource(self);
}

void JQIMPacketManageView::setFriendGroups(std::vector<std::shared_ptr<JQIMUserGroup>> groups) {
  friendGroups_ = std::move(groups);
  if (!bound_) {
    bind();
    return;
  }
  tableView_->reloadData();
}

// Null groups are skipped before the comma is added, so ids 3, 1 and 2 with a null between them
// give "3,1,2". An empty list gives an empty string.
std::string JQIMPacketManageView::groupIdsInOrder() const {
  std::string ids;
  for (const auto& g : friendGroups_) {
    if (!g) continue;
    if (!ids.empty()) ids += ",";
    ids += g->groupId();
  }
  return ids;
}

ui::TableViewCellPtr JQIMPacketManageView::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMPacketManageCell>(table.dequeueReusableCellWithIdentifier("JQIMPacketManageCell", ip));
  if (!cell) cell = std::make_shared<JQIMPacketManageCell>();
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(friendGroups_.size()))
    cell->setUserGroup(friendGroups_[static_cast<size_t>(ip.row)]);
  std::weak_ptr<JQIMPacketManageView> weak = std::static_pointer_cast<JQIMPacketManageView>(shared_from_this());
  // Replaced each time a cell is handed out. onRename is read only when a name changes, so it may
  // be set after the cells were made.
  cell->onNameChange = [weak](const std::string& id, const std::string& name) {
    if (auto self = weak.lock(); self && self->onRename) self->onRename(id, name);
  };
  return cell;
}

void JQIMPacketManageView::addPacket() {
  addAlert_ = std::make_shared<ui::AlertView>("添加分组", "", std::static_pointer_cast<JQIMPacketManageView>(shared_from_this()),
                                              std::string("取消"), std::vector<std::string>{"完成"});
  addAlert_->alertViewStyle = ui::AlertViewStyle::PlainTextInput;
  if (ui::TextField* field = addAlert_->textFieldAtIndex(0)) {
    field->setFont(cg::Font::systemFont(17));
    field->setPlaceholder("分组名");
  }
  addAlert_->show();
}

void JQIMPacketManageView::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  // The cancel button comes first, so index 1 is "完成", the only other button.
  if (index != 1) return;
  ui::TextField* field = alert.textFieldAtIndex(0);
  const std::string name = field ? field->text() : std::string();
  // A group without a name would show as an empty row on every list.
  if (isBlank(name)) return;
  auto groups = JQIMManager::shareInstance()->friendGroups();
  if (!groups) return;
  layerUtils()->showLoading(true);
  std::weak_ptr<JQIMPacketManageView> weak = std::static_pointer_cast<JQIMPacketManageView>(shared_from_this());
  groups->creatUserPacket(name, [weak](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self) return;
    // Hidden before the result is checked, so a refusal also ends the loading display.
    self->layerUtils()->showLoading(false);
    if (!r || r->errorNo != 0) {
      JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
      return;
    }
    // The new group joins the end of the list, and only if the reply carries one. onMove is not
    // called, so adding alone does not count as a reorder.
    if (auto g = r->results.objectAs<JQIMUserGroup>()) self->friendGroups_.push_back(g);
    self->tableView_->reloadData();
  });
  tableView_->reloadData();
}

void JQIMPacketManageView::commitEditingStyle(ui::TableView&, ui::TableViewCellEditingStyle style, const ui::IndexPath& ip) {
  if (style != ui::TableViewCellEditingStyle::Delete) return;
  if (ip.row < 0 || ip.row >= static_cast<int64_t>(friendGroups_.size())) return;
  auto group = friendGroups_[static_cast<size_t>(ip.row)];
  auto groups = JQIMManager::shareInstance()->friendGroups();
  if (!group || !groups) return;
  layerUtils()->showLoading(true);
  std::weak_ptr<JQIMPacketManageView> weak = std::static_pointer_cast<JQIMPacketManageView>(shared_from_this());
  // The callback keeps the group itself and not its row number, which may be out of date when the
  // reply comes.
  groups->removeUserPacket(group->groupId(), [weak, group](const JQIMResultVoRef& r) {
    auto self = weak.lock();
    if (!self) return;
    self->layerUtils()->showLoading(false);
    if (!r || r->errorNo != 0) {
      JQIMLayerUtils::instance()->showTip(r ? r->errorInfo.value_or("") : std::string());
      return;
    }
    // The row of that group now: rows may have moved while the request ran.
    auto& list = self->friendGroups_;
    // Compares pointers. If the group was at row 3 and was dragged to row 1 meanwhile, row 1 is
    // removed; if the list was replaced by other objects, nothing happens.
    auto it = std::find(list.begin(), list.end(), group);
    if (it == list.end()) return;
    const int64_t row = it - list.begin();
    // The list shrinks before the table is told, so that it already matches the new row count.
    list.erase(it);
    self->tableView_->deleteRowsAtIndexPaths({{0, row}}, ui::TableViewRowAnimation::Fade);
  });
}

void JQIMPacketManageView::moveRowAtIndexPath(ui::TableView&, const ui::IndexPath& from, const ui::IndexPath& to) {
  const auto n = static_cast<int64_t>(friendGroups_.size());
  if (from.row < 0 || from.row >= n || to.row < 0 || to.row >= n || from.row == to.row) return;
  auto group = friendGroups_[static_cast<size_t>(from.row)];
  friendGroups_.erase(friendGroups_.begin() + from.row);
  // The target is the row in the finished list. Moving A from 0 to 2 in A,B,C,D first leaves B,C,D
  // and then gives B,C,A,D. The last row also works, as it equals the size after the erase.
  friendGroups_.insert(friendGroups_.begin() + to.row, group);
  if (onMove) onMove();
}

void JQIMPacketManageView::layoutSubviews() {
  ui::View::layoutSubviews();
  tableView()->setFrame(bounds());
}
