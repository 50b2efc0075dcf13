/*
 * Takes a short message from the user and sends it as an application to join a group. Each edit is
 * first measured by allowsChange, and send() then requires some text and an authenticated stream
 * before it hands the application to the room service. The text view is owned by the view tree and
 * held here weakly, so code reaches it through textField(), which builds it when needed.
 */
#include "JQIMGroupAuthInfoController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "chat/JQIMLayerUtils.h"
#include "JQIMManager.h"
#include "XMPPStream.h"
#include "JQIMStringHelper.h"
#include "JQIMUIView.h"
#include "JQViewTheme.h"
#include "foundation/Text.h"

namespace {

// Bytes in GB18030; text that does not convert counts by its UTF-8 bytes, never less.
int64_t gbLength(const std::string& text) {
  // For "a中" this gives 1 + 2 = 3, where UTF-8 takes 1 + 3 = 4.
  if (auto gb = ns::utf8ToGb18030(text)) return static_cast<int64_t>(gb->size());
  return static_cast<int64_t>(text.size());
}

}  // namespace

std::shared_ptr<JQIMGroupAuthInfoController> JQIMGroupAuthInfoController::initWithRoom(const JQIMRoomRef& room) {
  return std::make_shared<JQIMGroupAuthInfoController>(room);
}

void JQIMGroupAuthInfoController::loadView() {
  ui::ViewController::loadView();
  addCssClass(view(), ".IMBground");
  navigationItem()->setRightBarButtonItem(JQIMBarItem("发送", [this](ui::BarButtonItem&) { send(); }));
  // Called for its side effect: it creates the field and adds it to the view.
  textField();
  setupForDismissKeyboard(view());
}

std::shared_ptr<JQIMTextView> JQIMGroupAuthInfoController::textField() {
  auto text = textField_.lock();
  if (!text) {
    // A view 375 wide gives a field of 355; one narrower than 20 gives 0 and not a negative width.
    text = std::make_shared<JQIMTextView>(cg::Rect(10, 10, std::max(0.0, view()->bounds().width() - 20), 100));
    text->setPlaceHolder("您需要发送验证申请，等待对方通过\n(限制30个字)");
    text->setPlaceHolderColor(cg::Color::lightGray());
    text->setFont(cg::Font::systemFont(15));
    text->setDelegate(std::dynamic_pointer_cast<JQIMGroupAuthInfoController>(sharedSelf()));
    view()->addSubview(text);
    textField_ = text;
  }
  return text;
}

void JQIMGroupAuthInfoController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  textField()->becomeFirstResponder();
}

// With a limit of 60, a text of 58 bytes takes one more Chinese character (58 + 2 = 60), but at 59
// it is refused (61). A deletion has an empty replacement and still passes at exactly 60.
bool JQIMGroupAuthInfoController::allowsChange(const std::string& current, const std::string& replacement,
                                               int64_t maxBytes) {
  const int64_t t = gbLength(current), a = gbLength(replacement);
  return (t < maxBytes || a == 0) && t + a <= maxBytes;
}

bool JQIMGroupAuthInfoController::textViewShouldChangeText(ui::TextView& view, ns::Range, const std::string& replacement) {
  return allowsChange(view.text(), replacement, maxLimitLength_);
}

void JQIMGroupAuthInfoController::send() {
  view()->endEditing(true);
  const std::string text = textField()->text();
  if (JQIMStringHelper::isEmpty(ns::Value(text))) {
    JQIMLayerUtils::instance()->showTip("验证消息不能为空");
    return;
  }
  auto im = JQIMManager::shareInstance();
  // Without a stream the application would be lost while the screen said it went out.
  const auto& stream = im->xmppStream();
  // A stream that is connected but not yet logged in is turned away as well.
  if (!stream || !stream->isConnected() || !stream->isAuthenticated()) {
    JQIMLayerUtils::instance()->showTip("IM服务器未连接");
    return;
  }
  im->roomImpl()->applyJoinTheGroup(group_, text);
  // Shown once the application is handed over, without waiting for a reply.
  JQIMLayerUtils::instance()->showTip("申请已经发送");
  if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}
