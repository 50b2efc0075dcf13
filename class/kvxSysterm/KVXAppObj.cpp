#include "KVXAppObj.h"

#include "KVXUIBaseVCMsg.h"

#include "dispatch/TestReset.h"
#include "kvxAppRoutes.h"
#include "ui/Window.h"

namespace {
std::shared_ptr<KVXAppObj> g_app;
[[maybe_unused]] const bool kReset = gcd::registerTestReset("KVXAppObj", [] { KVXAppObj::freeShareInstance(); });

ui::ViewControllerPtr topOf(ui::ViewControllerPtr vc) {
  for (int guard = 0; vc && guard < 64; ++guard) {
    if (auto p = vc->presentedViewController()) {
      vc = p;
    } else if (auto* nav = dynamic_cast<ui::NavigationController*>(vc.get())) {
      auto top = nav->topViewController();
      if (!top) return vc;
      vc = top;
    } else if (auto* tabs = dynamic_cast<ui::TabBarController*>(vc.get())) {
      auto sel = tabs->selectedViewController();
      if (!sel) return vc;
      vc = sel;
    } else if (auto* menu = dynamic_cast<ui::SideMenuContainer*>(vc.get())) {
      auto c = menu->centerViewController();
      if (!c) return vc;
      vc = c;
    } else {
      return vc;
    }
  }
  return vc;
}
}  // namespace

std::shared_ptr<KVXAppObj> KVXAppObj::getShareInstance() {
  if (!g_app) {
    g_app = std::make_shared<KVXAppObj>();
    // The screens below this layer open numbers through the router.
    kvxSetRouterHandler([](int64_t msg, const ns::Value& w, const ns::Value& l) { KVXUIBaseVCMsg::OnMsg(msg, w, l); });
  }
  return g_app;
}

void KVXAppObj::freeShareInstance() { g_app.reset(); }

void KVXAppObj::setSideMenuContainer(const std::shared_ptr<ui::SideMenuContainer>& menu) {
  sideMenu_ = menu;
  std::weak_ptr<ui::SideMenuContainer> weak = menu;
  kvxSetSidePanelHandler([weak] {
    kvxSidePanelState s;
    if (auto m = weak.lock()) {
      s.open = m->openSideValue();
      // A panel wrapped in a navigation controller is known by its screen.
      auto screenOf = [](const ui::ViewControllerPtr& vc) -> ui::ViewControllerPtr {
        auto* nav = dynamic_cast<ui::NavigationController*>(vc.get());
        if (!nav) return vc;
        return nav->viewControllers().empty() ? nullptr : nav->viewControllers().front();
      };
      s.leftVC = screenOf(m->leftViewController());
      s.rightVC = screenOf(m->rightViewController());
    }
    return s;
  });
}

ui::ViewControllerPtr KVXAppObj::getTopViewController() const {
  auto* key = ui::Application::shared().keyWindow();
  return key ? topOf(ui::rootViewController(key)) : nullptr;
}

void KVXAppObj::setMenuBarHidden(bool hidden, bool /*animated*/) { menuBarHidden_ = hidden; }

void KVXAppObj::kvxDownloadFile(const std::string& /*query*/, const ns::Value& /*web*/) {}
