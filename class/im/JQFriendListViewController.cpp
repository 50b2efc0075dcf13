#include "JQFriendListViewController.h"

#include <chrono>
#include <utility>

#include "chat/JQIMChatViewController.h"
#include "dispatch/Queue.h"
#include "JQIMManager.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "kvxSelector.h"
#include "net/HttpClient.h"

JQFriendListViewController::JQFriendListViewController() {
  navigationItem()->title = "通讯录";
  auto add = ui::BarButtonItem::withImage(JQIMSourceHelper::getImage("im_icon_jia"), [this](ui::BarButtonItem&) {
    open("JQIMFriendAddViewController");
  });
  add->style = ui::BarButtonItemStyle::Bordered;
  add->tintColor = cg::Color::white();
  navigationItem()->setRightBarButtonItem(add);
}

JQFriendListViewController::~JQFriendListViewController() { JQIMManager::shareInstance()->unRegisterDelegate(this); }

void JQFriendListViewController::loadView() {
  ui::ViewController::loadView();
  edgesForExtendedLayout = ui::RectEdgeNone;
  view()->setBackgroundColor(cg::Color::white());
  addCssClass(view(), ".IMBground");
  if (auto* nav = navigationController()) nav->navigationBar()->setTintColor(cg::Color::white());
}

void JQFriendListViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  auto self = std::dynamic_pointer_cast<JQFriendListViewController>(sharedSelf());
  // A listener for the screen's whole life, not only while it shows.
  if (!listening_) {
    listening_ = true;
    JQIMManager::shareInstance()->registerDelegate(self);
  }
  const cg::Rect b = view()->bounds();
  friendView_ = JQIMFriendView::initWithFrame(cg::Rect(0, 0, b.width(), b.height() - 44), self);
  friendView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
  addCssClass(friendView_, ".IMBground");
  view()->addSubview(friendView_);
}

void JQFriendListViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  refresh();
}

void JQFriendListViewController::refresh() {
  showStored();
  if (!fetchesFriends_) return;
  // The wait runs from the first ask the server has not answered; a refresh meanwhile (or
  // with the line up) does not put the line off.
  if (notice().empty() && !answerWait_.waiting()) {
    std::weak_ptr<JQFriendListViewController> weak =
        std::dynamic_pointer_cast<JQFriendListViewController>(sharedSelf());
    answerWait_.start([weak] {
      if (auto self = weak.lock()) self->setNotice(kJQIMContactsOfflineNotice);
    });
  }
  fetchFromServer();
}

void JQFriendListViewController::showStored() {
  std::weak_ptr<JQFriendListViewController> weak = std::dynamic_pointer_cast<JQFriendListViewController>(sharedSelf());
  JQIMManager::shareInstance()->userImpl()->asyncQueryHistoryFriend([weak](const JQIMUserList& users) {
    if (auto self = weak.lock()) self->friendView_->reloadData(users);
  });
}

void JQFriendListViewController::fetchFromServer() {
  // The server's list is stored (friends it no longer lists go), then shown. Not logged in
  // yet: the login's end asks again.
  auto im = JQIMManager::shareInstance();
  if (!im->friendGroups() || !im->isAuthenticate()) return;
  // One fetch out at a time: the network helper drops a request identical to one still out
  // without answering it, and two answers could come in either order (the older list
  // pruning a friend the newer one brought). A refresh asked meanwhile (the server reporting
  // a new friend) fetches again once the answer came; a fetch unanswered for a minute was
  // lost some other way and no longer holds the next one back.
  const auto now = std::chrono::steady_clock::now();
  if (fetching_ && now - fetchSent_ < std::chrono::seconds(60)) {
    fetchAgain_ = true;
    return;
  }
  fetching_ = true;
  fetchAgain_ = false;
  fetchSent_ = now;
  const uint64_t round = ++fetchRound_;
  std::weak_ptr<JQFriendListViewController> weak = std::dynamic_pointer_cast<JQFriendListViewController>(sharedSelf());
  im->queryUserPacketDetailInfo([weak, round](const JQIMResultVoRef& r) {
    const int64_t errorNo = r ? r->errorNo : net::kHttpErrorUnknown;
    gcd::async(gcd::mainQueue(), [weak, round, errorNo] {
      auto self = weak.lock();
      if (!self || self->fetchRound_ != round) return;
      self->fetching_ = false;
      self->fetched(errorNo);
      if (std::exchange(self->fetchAgain_, false)) self->refresh();
    });
  });
}

void JQFriendListViewController::fetched(int64_t errorNo) {
  answerWait_.stop();
  if (errorNo == 0) {
    setNotice("");
    showStored();
    return;
  }
  // A refusal of the service itself leaves the list as it is: the server was reached.
  if (!JQIMIsTransportFailure(errorNo)) return;
  setNotice(kJQIMContactsOfflineNotice);
  std::weak_ptr<JQFriendListViewController> weak = std::dynamic_pointer_cast<JQFriendListViewController>(sharedSelf());
  gcd::after(gcd::seconds(kJQIMServerAnswerWait), gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    // Only while the list is on screen: it asks again as it appears anyway.
    if (!self || !self->isViewLoaded() || !self->view()->window() || self->notice().empty()) return;
    self->fetchFromServer();
  });
}

std::string JQFriendListViewController::notice() const {
  return noticeLabel_ && !noticeLabel_->isHidden() ? noticeLabel_->text() : std::string();
}

void JQFriendListViewController::setNotice(const std::string& text) {
  if (!friendView_ || (text.empty() && !noticeLabel_) || text == notice()) return;
  const cg::Rect b = view()->bounds();
  if (!noticeLabel_) {
    noticeLabel_ = JQIMMakeNoticeLabel(b.width());
    noticeLabel_->setAutoresizingMask(ui::FlexibleWidth);
    view()->addSubview(noticeLabel_);
  }
  noticeLabel_->setText(text);
  noticeLabel_->setHidden(text.empty());
  // The list moves down under the line, and back up without it.
  const double top = text.empty() ? 0 : kJQIMNoticeHeight;
  const cg::Rect list = friendView_->frame();
  friendView_->setFrame(cg::Rect(list.x(), top, list.width(), list.height() + list.y() - top));
}

bool JQFriendListViewController::respondsTo(JQIMListenerOp op) const {
  return op == JQIMListenerOp::didReceiveFriendList || op == JQIMListenerOp::didReceiveNotification ||
         op == JQIMListenerOp::didReceiveFriendRequest_requestMsg || op == JQIMListenerOp::didReceiveFriendListChange ||
         op == JQIMListenerOp::didReceiveFriendGroupList ||
         (op == JQIMListenerOp::didReceiveServerStatus && fetchesFriends_);
}

void JQFriendListViewController::didReceiveServerStatus(int64_t statusCode) {
  if (statusCode == 0 && fetchesFriends_ && isViewLoaded()) refresh();
}

void JQFriendListViewController::didReceiveFriendList(const JQIMUserList& users) {
  if (friendView_) friendView_->reloadData(users);
}

void JQFriendListViewController::didReceiveNotification(const JQIMNotifyRef& notice) {
  if (friendView_) friendView_->reloadData(std::nullopt);
  // A request of the user's accepted: the server lists the new friend now, and the list
  // shows it without waiting to be opened again.
  if (fetchesFriends_ && notice && notice->type() == kAcceptedNotice && isViewLoaded()) refresh();
}

void JQFriendListViewController::didReceiveFriendListChange() {
  if (isViewLoaded()) refresh();
}

void JQFriendListViewController::didReceiveFriendGroupList(const JQIMUserGroupList&) {
  // The presences of a login come one by one: one reading of the store for those that came
  // together.
  if (!friendView_ || presenceReload_) return;
  presenceReload_ = true;
  std::weak_ptr<JQFriendListViewController> weak = std::dynamic_pointer_cast<JQFriendListViewController>(sharedSelf());
  gcd::async(gcd::mainQueue(), [weak] {
    auto self = weak.lock();
    if (!self) return;
    self->presenceReload_ = false;
    self->showStored();
  });
}

void JQFriendListViewController::didReceiveFriendRequest(const std::string&, const std::optional<std::string>&) {
  if (friendView_) friendView_->reloadData(std::nullopt);
}

void JQFriendListViewController::toChat(const JQIMUserRef& user) {
  auto chat = std::make_shared<JQIMChatViewController>();
  chat->setUser(user);
  jumpmTo(chat);
}

void JQFriendListViewController::toGroup() { open("JQIMRoomListViewController"); }
void JQFriendListViewController::toRequest() { open("JQIMNotificationViewController"); }
void JQFriendListViewController::toOfficialAccounts() { open("JQIMOfficalListViewController"); }
void JQFriendListViewController::toRoom() { open("JQIMGroupListController"); }

std::optional<JQIMUserList> JQFriendListViewController::textDidChange(const std::string& text) {
  return JQIMManager::shareInstance()->userImpl()->queryHistoryFriendByName(text);
}

void JQFriendListViewController::open(const char* className) {
  if (auto vc = kvxCreateObjectAs<ui::ViewController>(className)) jumpmTo(vc);
}

void JQFriendListViewController::jumpmTo(const ui::ViewControllerPtr& vc) {
  auto* nav = navigationController();
  if (!vc || !nav) return;
  navigationItem()->backBarButtonItem = ui::BarButtonItem::withTitle("");
  vc->hidesBottomBarWhenPushed = true;
  nav->pushViewController(vc, true);
}
