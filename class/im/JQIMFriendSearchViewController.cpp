/*
 * Runs a user search on the server and lets the user send a friend request from a result row. A
 * search shows a loading indicator and starts a timeout; the engine's answer or the timeout,
 * whichever comes first, ends the wait. A tap on a row's button holds that row's user while a
 * dialog asks for a message, and the dialog's answer sends the request. Accounts asked
 * successfully are remembered by id, so their rows stay disabled across later searches on this
 * screen.
 */
#include "JQIMFriendSearchViewController.h"

#include "JQIMHelper.h"

#include "chat/JQIMChatScreens.h"
#include "JQIMFriendRequest.h"
#include "JQIMFriendSearchCell.h"
#include "JQIMManager.h"
#include "JQIMSourceHelper.h"
#include "JQViewTheme.h"
#include "dispatch/Queue.h"

std::shared_ptr<JQIMFriendSearchViewController> JQIMFriendSearchViewController::initWithFrame(
    const cg::Rect& frame, const std::shared_ptr<ui::SearchBar>& bar) {
  auto view = std::make_shared<JQIMFriendSearchViewController>(frame);
  view->attach(bar, nullptr);
  // Without a bar the loading helper stays null, which is why the other methods test it before
  // use.
  if (bar) {
    // Each search asks the server: only the search button starts one.
    view->setRealTimeSearch(false);
    view->layerUtils_ = std::make_shared<JQIMLayerUtils>(std::static_pointer_cast<ui::View>(view));
    view->tableView()->separatorStyle = ui::TableViewCellSeparatorStyle::None;
  }
  return view;
}

void JQIMFriendSearchViewController::searchResult(const std::string& text) {
  if (searchBar()) searchBar()->resignFirstResponder();
  auto im = JQIMManager::shareInstance();
  if (!im->isAuthenticate()) {
    JQIMLayerUtils::instance()->showTip(kJQIMNotConnectedTip);
    return;
  }
  if (layerUtils_) layerUtils_->showLoading(true, std::string("正在搜索"));
  // The number ties each timer to its own search. If search 2 starts before the timer of search 1
  // fires, that timer finds 1 != 2 and leaves the newer wait and its indicator alone.
  const uint64_t search = ++search_;
  searching_ = true;
  std::weak_ptr<JQIMFriendSearchViewController> weak =
      std::static_pointer_cast<JQIMFriendSearchViewController>(shared_from_this());
  // The weak reference keeps a pending timer from holding a closed screen alive.
  gcd::after(gcd::seconds(kSearchTimeoutSeconds), gcd::mainQueue(), [weak, search] {
    auto self = weak.lock();
    if (!self || !self->searching_ || self->search_ != search) return;
    self->searching_ = false;
    if (self->layerUtils_) self->layerUtils_->showLoading(false);
    JQIMLayerUtils::instance()->showTip(kSearchTimeoutTip);
  });
  // Sent last, so the waiting state is already set when an answer comes in.
  im->searchFriend(text);
}

void JQIMFriendSearchViewController::didReceiveUserSearchList(const JQIMUserList& users) {
  searching_ = false;
  if (layerUtils_) layerUtils_->showLoading(false);
  Results results;
  for (const auto& u : users)
    if (u) results.push_back(u);
  setResults(std::move(results));
}

// Null for a row outside the current results, such as a tag left from a longer list, so callers
// check before use.
JQIMUserRef JQIMFriendSearchViewController::userAt(int64_t row) const {
  if (row < 0 || row >= static_cast<int64_t>(resultSource().size())) return nullptr;
  return std::dynamic_pointer_cast<JQIMUser>(resultSource()[static_cast<size_t>(row)]);
}

ui::TableViewCellPtr JQIMFriendSearchViewController::cellForRowAtIndexPath(ui::TableView& table,
                                                                           const ui::IndexPath& ip) {
  auto cell = std::dynamic_pointer_cast<JQIMFriendSearchCell>(table.dequeueReusableCellWithIdentifier("cell"));
  if (!cell) {
    cell = std::make_shared<JQIMFriendSearchCell>(ui::TableViewCellStyle::Default, "cell");
    cell->selectionStyle = ui::TableViewCellSelectionStyle::None;
    cell->contentView()->setTag(ip.row);
    cell->followSkin();
    cell->title()->setFont(cg::Font::systemFont(15.5));
  }
  const auto& add = cell->add();
  add->setTag(ip.row);
  // A reused cell still carries the handler from its earlier row; without the removal, handlers
  // would pile up and one tap would call addUser several times.
  add->removeTarget(this);
  std::weak_ptr<JQIMFriendSearchViewController> weak =
      std::static_pointer_cast<JQIMFriendSearchViewController>(shared_from_this());
  add->addTarget(
      this,
      [weak](ui::Control& button, const ui::Event*) {
        if (auto self = weak.lock()) self->addUser(button.tag());
      },
      ui::ControlEventTouchUpInside);
  // The person by his name; his account only when he has none.
  if (auto user = userAt(ip.row)) {
    const std::string name = JQIMHelper::getShowNameWithUser(*user);
    cell->title()->setText(name.empty() ? user->userID() : name);
    const bool asked = asked_.count(user->userID()) > 0;
    // Title and enabled state are set in both cases because a reused cell may last have shown an
    // account in the other state.
    add->setTitle(asked ? "已申请" : "添加", ui::ControlStateNormal);
    add->setEnabled(!asked);
  }
  cell->headView()->setImage(JQIMSourceHelper::getImage("im_icon_userDefault"));
  return cell;
}

void JQIMFriendSearchViewController::didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
  table.deselectRowAtIndexPath(ip, true);
}

void JQIMFriendSearchViewController::scrollViewWillBeginDecelerating(ui::ScrollView&) {
  if (searchBar()) searchBar()->resignFirstResponder();
}

void JQIMFriendSearchViewController::addUser(int64_t row) {
  // The user is held rather than the row number, so results arriving while the dialog is open
  // can't redirect the request to someone else.
  selectUser_ = userAt(row);
  if (!selectUser_) return;
  alert_ = JQIMShowSaySomethingAlert(std::dynamic_pointer_cast<ui::AlertViewDelegate>(shared_from_this()));
}

void JQIMFriendSearchViewController::clickedButtonAtIndex(ui::AlertView& alert, int64_t index) {
  auto user = std::move(selectUser_);
  selectUser_ = nullptr;
  alert_ = nullptr;
  if (index == alert.cancelButtonIndex() || !user) return;
  ui::TextField* field = alert.textFieldAtIndex(0);
  const std::string text = field ? field->text() : std::string();
  if (field) field->resignFirstResponder();
  // Shown once the dialog has gone, on the window the user sees.
  auto tips = [](std::string text) {
    gcd::async(gcd::mainQueue(), [text] { JQIMLayerUtils::instance()->showTip(text); });
  };
  switch (JQIMSendFriendRequest(user->userID(), text)) {
    case JQIMFriendRequestResult::Sent:
      // Recorded before the reload, which reads this set to redraw the row. The other outcomes
      // record nothing, so the button stays usable for another try.
      asked_.insert(user->userID());
      tableView()->reloadData();
      tips("申请发送成功");
      break;
    case JQIMFriendRequestResult::NotConnected:
      tips(kJQIMNotConnectedTip);
      break;
    case JQIMFriendRequestResult::Refused:
      break;
  }
}
