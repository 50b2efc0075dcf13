/*
 * Shows one member as the header of a table without rows, with a single action button in the
 * table's footer. header() and tableView() build their views on the first call and keep them;
 * setUser drops the header and builds it again from the new record. The button is wired when the
 * table is made, either to sendMessage, which pushes a chat, or to buttonClick, which opens an
 * alert whose answer comes back in didDismissWithButtonIndex. Setting the user therefore has to
 * come before anything that loads the view.
 */
#include "JQIMRoomMemberInformationController.h"

#include <chrono>

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMChatViewController.h"
#include "chat/JQIMImageBrowserView.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "dispatch/Queue.h"
#include "kits/WebImage.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

JQIMRoomMemberInformationController::JQIMRoomMemberInformationController() {
  navigationItem()->title = "聊天设置";
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("");
  JQIMSetBackItem(*this);
}

void JQIMRoomMemberInformationController::setUser(std::shared_ptr<JQIMUser> user, bool isFriend) {
  // A null user becomes an empty record, so the header and the friend request can read user_
  // without a check. The flag is stored before tableView() is called below, since that call may
  // build the button from it.
  user_ = user ? std::move(user) : std::make_shared<JQIMUser>();
  isFriend_ = isFriend;
  header_.reset();
  tableView()->setTableHeaderView(header());
}

const std::shared_ptr<ui::View>& JQIMRoomMemberInformationController::header() {
  if (header_) return header_;
  // The header can be asked for before any user was set; it then shows empty texts.
  if (!user_) user_ = std::make_shared<JQIMUser>();
  const double width = view()->bounds().width();
  header_ = std::make_shared<ui::View>(cg::Rect(0, 0, width, 80));
  header_->setBackgroundColor(cg::Color::white());
  headImage_ = std::make_shared<ui::ImageView>();
  headImage_->setFrame(cg::Rect(20, 10, 60, 60));
  // Half of the 60 point side, which makes the picture round; clipping cuts the image to that
  // shape.
  headImage_->layer()->setCornerRadius(30);
  headImage_->setClipsToBounds(true);
  kits::WebImage::setImageWithURL(headImage_, user_->thumbPhotoUrl(), JQIMSourceHelper::getImage("im_icon_userDefault"));
  // An image view takes no touches unless told to, and the tap recognizer below depends on them.
  headImage_->setUserInteractionEnabled(true);
  auto tap = std::make_shared<ui::TapGestureRecognizer>();
  tap->addTarget([this](ui::GestureRecognizer&) { handleTapIcon(); });
  headImage_->addGestureRecognizer(tap);
  header_->addSubview(headImage_);
  const double tableWidth = tableView()->bounds().width();
  // The texts start at 90: 20 of margin, 60 of picture and 10 of gap. Taking 90 off the width ends
  // them at the table's right edge.
  auto account = std::make_shared<ui::Label>(cg::Rect(90, 20, tableWidth - 90, 20));
  account->setFont(cg::Font::systemFont(17));
  account->setText("账号:  " + user_->userID());
  header_->addSubview(account);
  auto remark = std::make_shared<ui::Label>(cg::Rect(90, 45, tableWidth - 90, 20));
  remark->setFont(cg::Font::systemFont(17));
  remark->setText("备注:  " + user_->remark());
  header_->addSubview(remark);
  return header_;
}

const std::shared_ptr<ui::TableView>& JQIMRoomMemberInformationController::tableView() {
  // Loading the view makes the table first (the opener sets the user before it loads).
  const cg::Rect b = view()->bounds();
  // Checked only after view() was called: loading the view runs viewDidLoad, which calls this
  // method again and makes the table. With the check first, the outer call would go on and build a
  // second one.
  if (tableView_) return tableView_;
  // The height never goes below zero: a view 50 high would give -14 and gets 0 instead.
  tableView_ = std::make_shared<ui::TableView>(cg::Rect(0, 0, b.width(), std::max(0.0, b.height() - 64)),
                                               ui::TableViewStyle::Plain);
  tableView_->sectionHeaderHeight = 0;
  tableView_->rowHeight = 55;
  tableView_->showsVerticalScrollIndicator = false;
  addCssClass(tableView_, ".IMBground");
  tableView_->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  auto footer = std::make_shared<ui::View>(cg::Rect(0, 0, b.width(), 80));
  // A margin of 20 on both sides: in a view 320 wide the button is 280 wide.
  addFriendBtn_ = std::make_shared<ui::Button>(cg::Rect(20, 20, b.width() - 40, 40));
  addFriendBtn_->layer()->setCornerRadius(5);
  addFriendBtn_->setClipsToBounds(true);
  addCssClass(addFriendBtn_, ".IMBtnBground");
  // The flag as it is now decides the button for good.
  if (isFriend_) {
    addFriendBtn_->setTitle(std::string("发送消息"), ui::ControlStateNormal);
    addFriendBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { sendMessage(); },
                             ui::ControlEventTouchUpInside);
  } else {
    addFriendBtn_->setTitle(std::string("加为好友"), ui::ControlStateNormal);
    addFriendBtn_->addTarget(this, [this](ui::Control&, const ui::Event*) { buttonClick(); },
                             ui::ControlEventTouchUpInside);
  }
  footer->addSubview(addFriendBtn_);
  tableView_->setTableFooterView(footer);
  view()->addSubview(tableView_);
  auto self = std::dynamic_pointer_cast<JQIMRoomMemberInformationController>(sharedSelf());
  tableView_->setDataSource(self);
  tableView_->setTableDelegate(self);
  return tableView_;
}

void JQIMRoomMemberInformationController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  edgesForExtendedLayout = ui::RectEdgeNone;
  addCssClass(view(), ".IMBground");
  // Called for its effect alone: it builds the table if nothing has asked for it yet.
  tableView();
}

void JQIMRoomMemberInformationController::handleTapIcon() {
  if (!user_) return;
  std::string url = user_->originalPhotoUrl().value_or("");
  // An absent and an empty full-size address both fall back to the thumbnail's. With neither there
  // is nothing to show and the tap is ignored.
  if (url.empty()) url = user_->thumbPhotoUrl();
  ui::Window* window = ui::Application::shared().keyWindow();
  if (url.empty() || !window) return;
  auto content = std::static_pointer_cast<ui::View>(window->shared_from_this());
  auto browser = JQIMImageBrowserView::create(window->bounds(), content);
  browser->setOrgImagUrl(url);
  browser->show(headImage_);
}

void JQIMRoomMemberInformationController::sendMessage() {
  auto chat = std::make_shared<JQIMChatViewController>();
  chat->setUser(user_);
  chat->hidesBottomBarWhenPushed = true;
  if (auto* nav = navigationController()) nav->pushViewController(chat, true);
}

void JQIMRoomMemberInformationController::buttonClick() {
  alert_ = JQIMShowSaySomethingAlert(std::dynamic_pointer_cast<JQIMRoomMemberInformationController>(sharedSelf()));
}

// Once the alert has gone, so that the tip shows on the screen rather than in the alert.
void JQIMRoomMemberInformationController::didDismissWithButtonIndex(ui::AlertView& alert, int64_t index) {
  // Only the button with index 1 sends the request; every other one ends here.
  if (index != 1) return;
  std::string message;
  if (auto* field = alert.textFieldAtIndex(0)) {
    field->resignFirstResponder();
    // Without a text field, or with nothing typed, the message stays empty and the request still
    // goes out.
    message = field->text();
  }
  auto im = JQIMManager::shareInstance();
  // Offline nothing can be sent; saying it was would mislead.
  if (!im->isConnect()) {
    JQIMLayerUtils::instance()->showTip("IM服务器未连接");
    return;
  }
  im->addFriend(user_->userID(), message);
  JQIMLayerUtils::instance()->showTip("申请发送成功");
  std::weak_ptr<JQIMRoomMemberInformationController> weak =
      std::dynamic_pointer_cast<JQIMRoomMemberInformationController>(sharedSelf());
  // The screen may be left within the half second, so the timer holds it weakly and pops only if
  // it still exists and has a navigation controller.
  gcd::after(std::chrono::milliseconds(500), gcd::mainQueue(), [weak] {
    if (auto self = weak.lock())
      if (auto* nav = self->navigationController()) nav->popViewControllerAnimated(true);
  });
}
