/*
 * Shows groups of settings in a table for which the controller is both data source and delegate.
 * The groups supply the rows and footer texts, while the switch states come from the shared
 * JQIMSDKUserSet each time a cell is made. Turning a switch runs a handler that writes the new
 * state straight back there. Leaving the screen then asks JQIMManager once to pass the preferences
 * on, however many switches were changed.
 */
#include "JQIMNotifySetViewController.h"

#include "JQIMFounctionCell.h"
#include "JQIMHelper.h"
#include "JQIMManager.h"
#include "JQIMSDKUserSet.h"
#include "JQViewTheme.h"

JQIMNotifySetViewController::JQIMNotifySetViewController(ui::TableViewStyle style)
    : style_(style), setGroups_(JQIMHelper::getNotifySetGroups()) {
  // The title before the bar first shows the screen.
  navigationItem()->title = "消息通知";
}

JQIMNotifySetViewController::~JQIMNotifySetViewController() = default;

void JQIMNotifySetViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  // The table takes its style from the constructor's argument, kept in style_ because the view is
  // made later. The base loadView has to run first, as view() is used for the size here.
  tableView_ = std::make_shared<ui::TableView>(view()->bounds(), style_);
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  // The strips between and under the rows follow the skin.
  addCssClass(tableView_, ".IMBground");
  view()->addSubview(tableView_);
  // The controller must already be owned by a shared pointer when its view loads, which is why
  // this is not done in the constructor.
  auto self = std::dynamic_pointer_cast<JQIMNotifySetViewController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
}

void JQIMNotifySetViewController::viewWillLayoutSubviews() {
  if (tableView_) tableView_->setFrame(view()->bounds());
}

// Also runs when another screen covers this one. The switches have stored their values by then, so
// the call needs no arguments.
void JQIMNotifySetViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  JQIMManager::shareInstance()->modifyPushPreferences();
}

void JQIMNotifySetViewController::setIsOpenSound(ui::Switch& s) { JQIMSDKUserSet::shareInstance()->setIsOpenSound(s.isOn()); }
void JQIMNotifySetViewController::setIsShowNotifyContent(ui::Switch& s) {
  JQIMSDKUserSet::shareInstance()->setIsShowNotifyContent(s.isOn());
}
void JQIMNotifySetViewController::setIsOpenHarassMode(ui::Switch& s) {
  JQIMSDKUserSet::shareInstance()->setIsOpenHarassMode(s.isOn());
}

int64_t JQIMNotifySetViewController::numberOfSectionsInTableView(ui::TableView&) {
  return static_cast<int64_t>(setGroups_.size());
}

int64_t JQIMNotifySetViewController::numberOfRowsInSection(ui::TableView&, int64_t section) {
  // The range is checked while the number is still signed: cast first, -1 would become a huge
  // index.
  if (section < 0 || section >= static_cast<int64_t>(setGroups_.size())) return 0;
  return setGroups_[static_cast<size_t>(section)]->itemsCount();
}

ui::TableViewCellPtr JQIMNotifySetViewController::cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<JQIMFounctionCell>("cell");
  if (!cell) cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Default, "cell");
  cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
  cell->setBottomLineStyle(1);
  auto& sw = *cell->cSwitch();
  // A reused cell may still carry another row's handler. Without this, a cell that once showed row
  // 0 and now shows row 1 would write the sound setting as well when its switch is turned.
  sw.removeTarget(this);
  // Switches are matched by position, not by item: section 1 must hold sound, content and night
  // mode in rows 0, 1 and 2. A change to the order in getNotifySetGroups has to be made here too.
  if (ip.section == 1) {
    auto set = JQIMSDKUserSet::shareInstance();
    using Setter = void (JQIMNotifySetViewController::*)(ui::Switch&);
    Setter setter = nullptr;
    switch (ip.row) {
      case 0:
        // The stored state goes in before the handler is attached, so filling the cell cannot
        // write a setting.
        sw.setOn(set->isOpenSound);
        setter = &JQIMNotifySetViewController::setIsOpenSound;
        break;
      case 1:
        sw.setOn(set->isShowNotifyContent);
        setter = &JQIMNotifySetViewController::setIsShowNotifyContent;
        break;
      case 2:
        sw.setOn(set->IsOpenHarassMode);
        setter = &JQIMNotifySetViewController::setIsOpenHarassMode;
        break;
      default: break;
    }
    // Registered under this, the same key removeTarget uses above. Rows past 2 have no setter and
    // get no handler.
    if (setter)
      sw.addTarget(this, [this, setter](ui::Control& c, const ui::Event*) {
        if (auto* s = dynamic_cast<ui::Switch*>(&c)) (this->*setter)(*s);
      }, ui::ControlEventValueChanged);
  }
  if (ip.section >= 0 && ip.section < static_cast<int64_t>(setGroups_.size()))
    cell->setItem(setGroups_[static_cast<size_t>(ip.section)]->itemAtIndex(ip.row));
  return cell;
}

std::optional<double> JQIMNotifySetViewController::heightForFooterInSection(ui::TableView&, int64_t section) {
  // Must agree with the height computed in viewForFooterInSection, which sizes the footer and its
  // label by the same rule.
  return section == 0 ? 20 : 40;
}

ui::ViewPtr JQIMNotifySetViewController::viewForFooterInSection(ui::TableView& table, int64_t section) {
  const double height = section == 0 ? 20 : 40;
  const double width = table.bounds().width();
  auto footer = std::make_shared<ui::View>(cg::Rect(0, 0, width, height));
  // The text keeps to three quarters of the table: at width 320 it runs from x 15 to 255.
  auto label = std::make_shared<ui::Label>(cg::Rect(15, 0, width * 0.75, height));
  label->setBackgroundColor(cg::Color::clear());
  label->setFont(cg::Font::systemFont(13));
  label->setTextColor(cg::Color::gray());
  label->setNumberOfLines(2);
  label->setLineBreakMode(cg::LineBreakMode::CharWrap);
  if (section >= 0 && section < static_cast<int64_t>(setGroups_.size()))
    label->setText(setGroups_[static_cast<size_t>(section)]->footerTitle().value_or(""));
  footer->addSubview(label);
  return footer;
}

void JQIMNotifySetViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
}
