#include "JQIMFriendInformationViewController.h"

#include "JQIMHelper.h"

#include <algorithm>
#include <cmath>

#include "chat/JQIMChatScreens.h"
#include "JQIMFounctionCell.h"
#include "JQIMFriendInfoSettingViewController.h"
#include "chat/JQIMImageBrowserView.h"
#include "JQIMManager.h"
#include "JQIMModifyNameController.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "foundation/NotificationCenter.h"
#include "kvxSelector.h"
#include "kits/WebImage.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

JQIMFriendInformationViewController::JQIMFriendInformationViewController() {
  navigationItem()->title = "聊天设置";
  JQIMSetBackItem(*this);
  navigationItem()->setRightBarButtonItem(JQIMBarItem("●●●", [this](ui::BarButtonItem&) { openSettings(); }));
}

JQIMFriendInformationViewController::~JQIMFriendInformationViewController() {
  ns::NotificationCenter::defaultCenter().removeObserver(this);
}

void JQIMFriendInformationViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  addCssClass(view(), ".IMBground");
  tableView();
  // Only the notice about this very record: another friend's remark is not ours to show.
  if (user_)
    ns::NotificationCenter::defaultCenter().addObserver(
        this, [this](const ns::Notification& n) { modifyNicknameNotification(n.object); },
        kJQIMModifyNicknameNotification, ns::Value(std::static_pointer_cast<ns::Object>(user_)));
}

void JQIMFriendInformationViewController::viewWillLayoutSubviews() {
  if (auto table = tableView_.lock()) {
    const cg::Rect b = view()->bounds();
    table->setFrame(cg::Rect(0, 0, b.width(), b.height()));
  }
}

std::shared_ptr<ui::TableView> JQIMFriendInformationViewController::tableView() {
  if (auto table = tableView_.lock()) return table;
  // Laid out below the bar: the view already starts under it here.
  const cg::Rect b = view()->bounds();
  auto table = std::make_shared<ui::TableView>(cg::Rect(0, 0, b.width(), b.height()), ui::TableViewStyle::Grouped);
  table->showsVerticalScrollIndicator = false;
  table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  table->rowHeight = 55;
  addCssClass(table, ".IMBground");
  auto footer = std::make_shared<ui::View>(cg::Rect(0, 0, b.width(), 40));
  deleteFriend_ = std::make_shared<ui::Button>(cg::Rect(20, 0, b.width() - 40, 40));
  deleteFriend_->setTitle("发送消息", ui::ControlStateNormal);
  deleteFriend_->layer()->setCornerRadius(5);
  deleteFriend_->setClipsToBounds(true);
  addCssClass(deleteFriend_, ".IMBtnBground");
  deleteFriend_->addTarget(this, [this](ui::Control&, const ui::Event*) {
    if (auto* nav = navigationController()) nav->popViewControllerAnimated(true);
  }, ui::ControlEventTouchUpInside);
  footer->addSubview(deleteFriend_);
  table->setTableFooterView(footer);
  view()->addSubview(table);
  tableView_ = table;
  auto self = std::dynamic_pointer_cast<JQIMFriendInformationViewController>(sharedSelf());
  table->setDataSource(self);
  table->setTableDelegate(self);
  if (user_) table->setTableHeaderView(header());
  return table;
}

void JQIMFriendInformationViewController::setUser(JQIMUserRef user) {
  user_ = std::move(user);
  if (isViewLoaded()) tableView()->setTableHeaderView(header());
  dataSource_ = {JQIMSettingItem::initWithTitle("置顶聊天", JQIMSettingItemTypeSwitch),
                 JQIMSettingItem::initWithTitle("清除聊天记录", JQIMSettingItemTypePlain)};
  if (auto table = tableView_.lock()) table->reloadData();
}

namespace {
constexpr double kBand = 13;
}  // namespace

const std::shared_ptr<ui::View>& JQIMFriendInformationViewController::header() {
  if (header_) return header_;
  const double width = ui::Screen::mainScreen().bounds().width();
  header_ = std::make_shared<ui::View>(cg::Rect(0, 0, width, 80));
  header_->setBackgroundColor(cg::Color::white());
  headImage_ = std::make_shared<ui::ImageView>(cg::Rect(20, 10, 60, 60));
  headImage_->layer()->setCornerRadius(30);
  headImage_->setClipsToBounds(true);
  headImage_->setUserInteractionEnabled(true);
  const auto placeholder = JQIMSourceHelper::getImage("im_icon_userDefault");
  if (user_ && !user_->thumbPhotoUrl().empty())
    kits::WebImage::setImageWithURL(headImage_, user_->thumbPhotoUrl(), placeholder);
  else
    headImage_->setImage(placeholder);
  headImage_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) { showHeadImage(); }));
  header_->addSubview(headImage_);
  // The rest of the header, marked with its arrow, opens the friend's card (its tags, the
  // tag editor): a chat user looks for a friend's profile behind the friend's name here.
  auto arrow = std::make_shared<ui::ImageView>(cg::Rect(width - 28, 32, 8, 16));
  arrow->setImage(JQIMSourceHelper::getImage("im_icon_arrow_right"));
  arrow->setContentMode(ui::ContentMode::ScaleAspectFit);
  header_->addSubview(arrow);
  cardArrow_ = arrow;
  header_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer& g) {
    if (!headImage_ || !headImage_->frame().contains(g.locationInView(header_.get()))) openCard();
  }));

  const double x = headImage_->frame().maxX() + 10;
  double right = width;
  if (auto table = tableView_.lock()) right = table->frame().maxX();
  const double w = right - x - 30;
  const std::string remark = user_ ? user_->remark() : std::string();
  const std::string id = user_ ? user_->userID() : std::string();
  // His own name, never a remark the user gave him; a record known only by the roster's name
  // (kept in the remark slot, no remark given here) goes by that name, not the account again.
  std::string nick = user_ ? JQIMHelper::nickNameOfUser(*user_) : std::string();
  if (nick == id && !remark.empty() && user_ && JQIMHelper::givenRemarkOfUser(*user_).empty()) nick = remark;
  // The lines sit in 13-point bands; each label is as high as its font needs, centred on its
  // band, so a 17-point remark is not cut.
  auto line = [&](double bandY, double fontSize, const std::string& text) {
    auto label = std::make_shared<ui::Label>(cg::Rect(x, bandY, w, kBand));
    label->setFont(cg::Font::systemFont(fontSize));
    label->setText(text);
    const double h = std::max(kBand, std::ceil(label->sizeThatFits(cg::Size(w, 1000)).height));
    label->setFrame(cg::Rect(x, bandY + (kBand - h) / 2, w, h));
    header_->addSubview(label);
    return label;
  };
  desLabel_ = line(10, 17, remark);
  desLabel_->setHidden(remark.empty());
  const double nickY = remark.empty() ? 20 : 10 + kBand + 10;
  nickLabel_ = line(nickY, 14, "昵称:  " + nick);
  accountLabel_ = line(nickY + kBand + 10, 14, "账号:  " + id);
  return header_;
}

bool JQIMFriendInformationViewController::showHeadImage() {
  if (!user_ || !headImage_) return false;
  std::string url = user_->originalPhotoUrl().value_or("");
  if (url.empty()) url = user_->thumbPhotoUrl();
  ui::Window* window = ui::Application::shared().keyWindow();
  if (url.empty() || !window) return false;
  auto content = std::static_pointer_cast<ui::View>(window->shared_from_this());
  auto browser = JQIMImageBrowserView::create(window->bounds(), content);
  browser->setThubImage(headImage_->image());
  browser->setThubImageUrl(user_->thumbPhotoUrl());
  browser->setOrgImagUrl(url);
  browser->show(headImage_);
  return true;
}

void JQIMFriendInformationViewController::modifyNicknameNotification(const ns::Value& object) {
  auto user = object.objectAs<JQIMUser>();
  if (!user) return;
  setUser(user);
  header_.reset();
  if (auto table = tableView_.lock()) table->setTableHeaderView(header());
  if (desLabel_) desLabel_->setText(user->remark());
}

ui::TableViewCellPtr JQIMFriendInformationViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                               const ui::IndexPath& ip) {
  auto cell = table.dequeueAs<JQIMFounctionCell>("Cell");
  if (!cell) {
    cell = std::make_shared<JQIMFounctionCell>(ui::TableViewCellStyle::Subtitle, "Cell");
    cell->setBottomLineStyle(JQIMLineStyleFullWidth);
  }
  cell->accessoryType =
      ip.row == 1 ? ui::TableViewCellAccessoryType::DisclosureIndicator : ui::TableViewCellAccessoryType::None;
  auto& sw = *cell->cSwitch();
  sw.removeTarget(this);
  sw.setOn(user_ && user_->isToTop());
  sw.addTarget(this, [this](ui::Control& c, const ui::Event*) {
    if (auto* s = dynamic_cast<ui::Switch*>(&c)) chatToTop(*s);
  }, ui::ControlEventValueChanged);
  if (ip.row >= 0 && ip.row < static_cast<int64_t>(dataSource_.size()))
    cell->setItem(dataSource_[static_cast<size_t>(ip.row)]);
  return cell;
}

ui::ViewPtr JQIMFriendInformationViewController::viewForHeaderInSection(ui::TableView& table, int64_t) {
  return std::make_shared<ui::View>(cg::Rect(0, 0, table.bounds().width(), 20));
}

void JQIMFriendInformationViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
  if (ip.row != 1) return;
  sheet_ = std::make_shared<ui::ActionSheet>("确定要清除聊天记录吗?",
                                             std::dynamic_pointer_cast<JQIMFriendInformationViewController>(sharedSelf()),
                                             std::string("取消"), std::string("清除"));
  sheet_->showInView(view().get());
}

void JQIMFriendInformationViewController::willPresentActionSheet(ui::ActionSheet& sheet) {
  for (const auto& b : sheet.buttons()) b->setTitleColor(cg::Color::gray(), ui::ControlStateNormal);
}

void JQIMFriendInformationViewController::clickedButtonAtIndex(ui::ActionSheet& sheet, int64_t index) {
  if (index != sheet.destructiveButtonIndex() || !user_) return;
  JQIMManager::shareInstance()->cleanUserMessage(user_->userID());
}

void JQIMFriendInformationViewController::chatToTop(ui::Switch& s) {
  if (!user_) return;
  user_->setIsToTop(s.isOn());
  JQIMManager::shareInstance()->userImpl()->setUserIsToTop(user_);
}

void JQIMFriendInformationViewController::openCard() {
  auto* nav = navigationController();
  if (!user_ || !nav) return;
  auto card = kvxCreateObjectAs<ui::ViewController>("JQIMPersonalInfomationController");
  if (!card) return;
  kvxperformSelectorWithArguments(card.get(), "setUser:", {ns::Value(std::static_pointer_cast<ns::Object>(user_))});
  nav->pushViewController(card, true);
}

void JQIMFriendInformationViewController::openSettings() {
  auto set = std::make_shared<JQIMFriendInfoSettingViewController>();
  set->setUser(user_);
  if (auto* nav = navigationController()) nav->pushViewController(set, true);
}
