/*
 * Shows the daily push window in a form and exchanges it with the server over a shared channel.
 * The controller makes the view once and asks for the saved times after loading; the view turns
 * the answer into "HH:MM" texts, and a save turns them back into four digits. Both requests draw
 * their number from one counter, and an answer is taken only if it carries the latest number. The
 * view must leave the channel before it can go away, which both its removal and the controller's
 * end see to.
 */
#include "kvxTZKDSettingView.h"

#include <cstdio>

#include "KVXServerListDeal.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxBaseSetViewController.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxUIButton.h"

int32_t kvxSettingNextReqno(int32_t& counter) {
  // Zero is never handed out: a fresh counter of 0 gives 1, and 0xFFFE or a negative value starts
  // again at 1.
  counter = counter >= 0xFFFE || counter < 0 ? 1 : counter + 1;
  return counter;
}

std::string kvxPushTimeShown(const std::string& serverTime) {
  const int64_t v = ns::textIntegerValue(serverTime);
  char buf[16];
  // The remainders only cut each part to two digits and do not check for a real time: "2575" shows
  // as "25:75", which kvxPushTimeWire then replaces by its fallback.
  std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(v / 100 % 100), static_cast<int>(v % 100));
  return v < 0 ? std::string("00:00") : std::string(buf);
}

std::string kvxPushTimeWire(const std::string& shown, const std::string& fallback) {
  std::string text = shown;
  const size_t colon = text.find(':');
  // Never split a text blindly: one without its colon is as good as missing.
  if (text.size() <= 4 || colon == std::string::npos) text = fallback;
  size_t at = text.find(':');
  int64_t h = ns::textIntegerValue(text.substr(0, at)), m = ns::textIntegerValue(text.substr(at + 1));
  // Nor is a time of the day that is none.
  if (h < 0 || h > 23 || m < 0 || m > 59) {
    // The fallback is taken without a range check of its own, so callers must pass a valid
    // "HH:MM".
    at = fallback.find(':');
    h = ns::textIntegerValue(fallback.substr(0, at));
    m = at == std::string::npos ? 0 : ns::textIntegerValue(fallback.substr(at + 1));
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d", static_cast<int>(h), static_cast<int>(m));
  return buf;
}

// --- kvxTZKDSettingView ---

std::shared_ptr<kvxTZKDSettingView> kvxTZKDSettingView::create() {
  // Registering needs a shared pointer to the view, which does not exist yet inside a constructor;
  // hence this factory.
  auto v = std::make_shared<kvxTZKDSettingView>();
  if (auto ch = kvxMoblieStockComm::getShareInstance(v->nSessionType)) ch->addObj(v);
  return v;
}

void kvxTZKDSettingView::unregister() {
  auto self = std::dynamic_pointer_cast<kvxSocketDataDelegate>(shared_from_this());
  if (auto ch = kvxMoblieStockComm::getShareInstance(nSessionType)) ch->removeObj(self);
}

void kvxTZKDSettingView::removeFromSuperview() {
  unregister();
  KVXUIBaseView::removeFromSuperview();
}

void kvxTZKDSettingView::setFrame(const cg::Rect& frame) {
  // The form is made with the first frame that has an area. Until then `pVCBaseView_` is null,
  // which is why the other methods test it.
  if (frame.isNull() || frame.isEmpty()) return;
  KVXUIBaseView::setFrame(frame);
  if (!pVCBaseView_) {
    pVCBaseView_ = kvxUIVCBaseView::initWithFrame(bounds());
    pVCBaseView_->setKvxDelegate(weak_from_this());
    pVCBaseView_->setTableConfig("kvxUITZKDSet");
    addSubview(pVCBaseView_);
  } else {
    pVCBaseView_->setFrame(bounds());
  }
  pVCBaseView_->setLabelText(KVXServerListDeal::getShareClass()->GetAddressInfo(4), 5000);
}

void kvxTZKDSettingView::send(const char* action, ns::Dictionary dict) {
  // Taking a new number makes earlier answers stale: if the query went out as 1 and a save as 2,
  // answer 1 no longer matches in OnCommNotify.
  const int32_t n = kvxSettingNextReqno(reqNo_);
  dict.set("Reqno", kvxMakeReqno(*this, n));
  if (auto ch = kvxMoblieStockComm::getShareInstance(nSessionType)) ch->onSendDataAction(action, dict, false);
}

void kvxTZKDSettingView::RequestPushTime() { send("41037", {}); }

void kvxTZKDSettingView::SetPushTime() {
  if (!pVCBaseView_) return;
  ns::Dictionary d;
  d.set("begindate", kvxPushTimeWire(pVCBaseView_->getComBoxText(2000), "08:00"));
  d.set("enddate", kvxPushTimeWire(pVCBaseView_->getComBoxText(2001), "20:00"));
  send("41034", std::move(d));
}

std::optional<uint64_t> kvxTZKDSettingView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), reqNo_)) return 0;
  if (answer->IsAction("41037")) {
    if (!pVCBaseView_) return 0;
    std::string begin = answer->GetByName("begindate").value_or(""), end = answer->GetByName("enddate").value_or("");
    // A missing time gets the default window, unlike a text that is no number, which shows as
    // midnight.
    if (begin.empty()) begin = "0800";
    if (end.empty()) end = "2000";
    pVCBaseView_->setComBoxText(kvxPushTimeShown(begin), 2000);
    pVCBaseView_->setComBoxText(kvxPushTimeShown(end), 2001);
  } else if (answer->IsAction("41034")) {
    // The server's text is shown whether it accepted or refused the times; the form is left as the
    // user set it.
    showMessageBox(*this, answer->GetErrorMessage(), 0, std::weak_ptr<KVXUIMessageBoxDelegate>());
  }
  return 0;
}

void kvxTZKDSettingView::OnButtonClick(kvxUIButton& button) {
  const int64_t code = ns::textIntegerValue(button.kvxtagcode().value_or(""));
  if (code == 6001) {
    if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(true);
  } else if (code == 6000) {
    SetPushTime();
  }
}

// --- kvxTZKDSettingViewController ---

kvxTZKDSettingViewController::~kvxTZKDSettingViewController() {
  // The channel holds the view too, so dropping the controller's pointer alone would leave it
  // alive and still receiving.
  if (pSetView_) pSetView_->unregister();
}

void kvxTZKDSettingViewController::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  if (pSetView_) pSetView_->RequestPushTime();
}

void kvxTZKDSettingViewController::LoadLayoutView() {
  onSetKvxTitleView(std::string("推送设置"), 257);
  // A repeated layout keeps the view, with the times typed into it, and only places it again.
  if (!pSetView_) {
    pSetView_ = kvxTZKDSettingView::create();
    pSetView_->setPDelegate(std::static_pointer_cast<KVXUIBaseViewDelegate>(selfPtr()));
  }
  kvxPlaceBelowTitleBar(*this, pSetView_);
}
