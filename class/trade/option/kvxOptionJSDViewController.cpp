#include "kvxOptionJSDViewController.h"

#include "KVXUIBaseTitleView.h"
#include "KVXUIBaseVCMsg.h"
#include "KVXUserInfoDeal.h"
#include "kvxJYLoginInfo.h"
#include "kvxSelector.h"
#include "kvxWebView.h"
#include "ui/Controls.h"

void kvxOptionJSDViewController::setMsgID(int64_t msg, const ns::Value& wParam, const ns::Value& l) {
  nMsgID = msg;
  pMsgInfo = wParam;
  lParam = l;
}

void kvxOptionJSDViewController::LoadLayoutView() {
  const cg::Rect b = kvxBounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  // The base lays out the title bar, the page view below it and the tool bar (none here).
  kvxWebViewController::LoadLayoutView();
  auto title = kvxTitleView();
  if (!title) return;
  std::weak_ptr<ns::Object> weak = weak_from_this();
  if (auto& back = title->firstBtn()) {
    back->removeTarget(this);
    back->removeTarget(nullptr, ui::ControlEventTouchUpInside);
    back->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto s = std::dynamic_pointer_cast<kvxOptionJSDViewController>(weak.lock())) s->OnCloseVC();
    }, ui::ControlEventTouchUpInside);
  }
  if (auto& enter = title->fourthBtn()) {
    enter->setFrame(cg::Rect(title->frame().size.width - 100, enter->frame().origin.y, 100, enter->frame().size.height));
    enter->setBackgroundImage(nullptr, ui::ControlStateNormal);
    enter->setImage(nullptr, ui::ControlStateNormal);
    enter->setTitle(std::string("进入股票期权"), ui::ControlStateNormal);
    if (auto* l = enter->titleLabel()) l->setFont(cg::Font::named("HelveticaNeue", 12));
    enter->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
    enter->removeTarget(this);
    enter->removeTarget(title.get());
    enter->removeTarget(nullptr, ui::ControlEventTouchUpInside);
    enter->addTarget(this, [weak](ui::Control&, const ui::Event*) {
      if (auto s = std::dynamic_pointer_cast<kvxOptionJSDViewController>(weak.lock())) s->OnEnter();
    }, ui::ControlEventTouchUpInside);
    enter->setHidden(false);
  }
}

void kvxOptionJSDViewController::OnEnter() {
  // A page that cannot run its confirmation (fetched without the script engine, or not yet
  // loaded: the script answers an error) would never ask for the back action that re-sends
  // the pending message: the tap on the title bar's button is the confirmation then.
  auto page = pWebView ? pWebView->getCurWebView() : nullptr;
  std::weak_ptr<ns::Object> weak = weak_from_this();
  // Once: a page that did go back has already closed the screen.
  auto confirmed = [weak] {
    auto s = std::dynamic_pointer_cast<kvxOptionJSDViewController>(weak.lock());
    if (s && s->navigationController()) s->OnReturnBack();
  };
  if (!page) {
    confirmed();
    return;
  }
  page->evaluateJavaScript("GGQQGetInto();", [confirmed](const std::optional<ns::Value>&, const std::optional<std::string>& error) {
    if (error) confirmed();
  });
}

void kvxOptionJSDViewController::OnReturnBack() {
  // The screen goes with the pop: keep what the replay needs.
  auto keep = shared_from_this();
  int64_t msg = nMsgID;
  ns::Value info = pMsgInfo, l = lParam;
  // Without the slide: the replay pushes the page the user asked for at once, and a push
  // made while the pop still slides waits behind it.
  // The router selects the page that asked in a home already on top; a home the replay makes
  // anew (an entry from outside the home) opens on its own first page, the board.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
  KVXUIBaseVCMsg::OnMsg(msg, info, l);
}

void kvxOptionJSDViewController::OnCloseVC() {
  auto keep = shared_from_this();
  KVXUserInfoDeal::SetTradeLogState(0, 64);
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
  kvxJYLoginInfo::SetLoginOutAccountWithType(8);
}

void kvxRegisterOptionRiskPage() {
  const char* cls = "kvxOptionJSDViewController";
  kvxRegisterClass(cls, "kvxWebViewController", [] { return std::make_shared<kvxOptionJSDViewController>(); });
  kvxRegisterWebScreenSelectors(cls);
  kvxRegisterSelector(cls, "setMsgID:wParam:lParam:", [](ns::Object& o, const ns::Array& a) {
    static_cast<kvxOptionJSDViewController&>(o).setMsgID(a.empty() ? 0 : a[0].integerValue(),
                                                         a.size() > 1 ? a[1] : ns::Value(),
                                                         a.size() > 2 ? a[2] : ns::Value());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "OnReturnBack", [](ns::Object& o, const ns::Array&) {
    static_cast<kvxOptionJSDViewController&>(o).OnReturnBack();
    return ns::Value(true);
  });
}
