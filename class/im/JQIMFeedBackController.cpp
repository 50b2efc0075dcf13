/*
 * Shows a text area and a bar button that posts its text, then reports the outcome on the main
 * queue. The view tree owns the text area while the controller only watches it weakly; the area
 * and the loading helper are both made on first use. A send goes from the button to the request
 * service, whose completion hides the spinner, shows a tip and clears the text on success.
 */
#include "JQIMFeedBackController.h"

#include <algorithm>

#include "chat/JQIMChatScreens.h"
#include "JQIMRequestService.h"
#include "JQIMSDKHelper.h"
#include "JQViewTheme.h"
#include "dispatch/Queue.h"

JQIMFeedBackController::JQIMFeedBackController() {
  navigationItem()->title = "意见反馈";
  // The text area starts under the bar.
  edgesForExtendedLayout = ui::RectEdgeNone;
  JQIMSetBackItem(*this);
  navigationItem()->setRightBarButtonItem(JQIMBarItem("发送", [this](ui::BarButtonItem&) { sendFeedBack(); }));
}

void JQIMFeedBackController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  addCssClass(view(), ".IMBground");
  textView();
}

std::shared_ptr<JQIMTextView> JQIMFeedBackController::textView() {
  auto text = textView_.lock();
  if (!text) {
    // A 375 wide view gives a 355 wide area; one narrower than 20 gives 0 instead of a negative
    // width.
    text = std::make_shared<JQIMTextView>(cg::Rect(10, 10, std::max(0.0, view()->bounds().width() - 20), 200));
    text->setPlaceHolder("请留下您宝贵的意见，我们会持续改进...");
    text->setFont(cg::Font::systemFont(15));
    view()->addSubview(text);
    textView_ = text;
  }
  return text;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMFeedBackController::layerUtils() {
  if (!layerUtils_) layerUtils_ = std::make_shared<JQIMLayerUtils>(view());
  return layerUtils_;
}

void JQIMFeedBackController::touchesEnded(const ui::TouchSet& touches, const ui::Event& event) {
  auto text = textView_.lock();
  for (const ui::TouchPtr& t : touches) {
    auto v = t ? t->view.lock() : nullptr;
    // A null touch, or one whose view is gone, counts as outside; one such touch is enough, so the
    // loop stops.
    if (!text || v.get() != text.get()) {
      view()->endEditing(true);
      break;
    }
  }
  ui::ViewController::touchesEnded(touches, event);
}

void JQIMFeedBackController::sendFeedBack() {
  auto text = textView();
  text->resignFirstResponder();
  const std::string content = text->text();
  if (content.empty()) return;
  layerUtils()->showLoading(true);
  // Weak, so a pending request does not keep a closed screen alive.
  std::weak_ptr<JQIMFeedBackController> weak = std::dynamic_pointer_cast<JQIMFeedBackController>(sharedSelf());
  auto service = std::make_shared<JQIMRequestService>();
  service->sendFeedBackMessageWithUsername(
      JQIMSDKHelper::getLoginUserName().value_or(""), content, [weak, service](const JQIMResultVo& r) {
        const int64_t code = r.errorNo;
        // Only the code is captured: r is a reference that need not outlive this callback, while
        // the block runs later.
        gcd::async(gcd::mainQueue(), [weak, code] {
          auto self = weak.lock();
          if (!self) return;
          self->layerUtils()->showLoading(false);
          if (code != 0) {
            JQIMLayerUtils::instance()->showTip("发送失败");
            return;
          }
          JQIMLayerUtils::instance()->showTip("发送成功");
          self->textView()->setText("");
        });
      });
}
