/*
 * Lets the router's handlers create and drive screens of later layers by registered class and
 * selector name, so this code needs none of their headers. What cannot be found comes back as
 * nullptr, nullopt or an empty string, which callers have to test for. The screen lookups at the
 * end build on each other: the pop-over starts from the current top screen, and the presented
 * chain is followed one kvxPresentedBy step at a time.
 */
#include "kvxRouterSupport.h"

#include "KVXAppObj.h"
#include "KVXUIBaseView.h"
#include "KVXUIBaseViewController.h"
#include "device/Device.h"
#include "kvxAppRoutes.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxSelector.h"

ui::ViewControllerPtr kvxMakeScreen(std::string_view className) {
  auto vc = kvxCreateObjectAs<ui::ViewController>(className);
  if (!vc) kvxLogIf(kvxLogBitDump, std::string("router: no screen class ") + std::string(className));
  return vc;
}

std::optional<ns::Value> kvxTell(ns::Object* object, std::string_view selector, ns::Array arguments) {
  if (!object) return std::nullopt;
  return kvxperformSelectorWithArguments(object, selector, arguments);
}

void kvxSetScreenMsgType(const ui::ViewControllerPtr& vc, int64_t type) {
  // A screen not derived from the base class gets the same setter by name. A null vc fails the
  // cast too and ends in kvxTell's null check.
  if (auto* base = dynamic_cast<KVXUIBaseViewController*>(vc.get())) base->setNMsgType(type);
  else kvxTell(vc, "setNMsgType:", {ns::Value(type)});
}

void kvxSetScreenOption(const ui::ViewControllerPtr& vc, const ns::Dictionary& options) {
  if (auto* base = dynamic_cast<KVXUIBaseViewController*>(vc.get())) base->setDictOption(options);
  else kvxTell(vc, "setDictOption:", {ns::Value(options)});
}

void kvxSetScreenTitle(const ui::ViewControllerPtr& vc, const std::string& title) {
  if (vc) vc->setTitle(title);
}

bool kvxIsPadIdiom() { return dev::facts().idiom == dev::InterfaceIdiom::Pad; }

int kvxSystemMajorVersion() {
  // An unknown version counts as 99, so "at least this version" tests pass.
  if (dev::systemVersion().empty()) return 99;
  return static_cast<int>(dev::systemVersionNumber());
}

std::string kvxAppHttpValue(std::string_view key) {
  if (key.empty()) return "";
  // The table's lookup hands the key back when it has no entry for it.
  std::string v = kvxAppHttpString(key);
  // An entry whose text equals its own key therefore also reads as absent.
  return v == key ? std::string() : v;
}

std::string kvxLocalHttpUrl(std::string_view path) {
  auto r = kvxperformClassSelector("kvxlocalHTTPServer", "getLocalHttpUrl:", {ns::Value(std::string(path))});
  if (!r) {
    kvxLogIf(kvxLogBitDump, "router: no local page server for a page address");
    return "";
  }
  return r->stringValue();
}

std::string kvxConfiguredWebAddress(std::string_view value) {
  if (!value.empty() && value.front() == '/') return kvxLocalHttpUrl(value);
  return std::string(value);
}

std::string kvxEscapedAddress(std::string_view address) { return kvxencodeURLString(address); }

ui::ViewControllerPtr kvxCurrentTopScreen() {
  if (auto nav = kvxCurrentNavController())
    if (auto top = nav->topViewController()) return top;
  return KVXAppObj::getShareInstance()->getTopViewController();
}

bool kvxShowPopoverFromTop(const ui::ViewControllerPtr& vc, cg::Size size) {
  auto top = std::dynamic_pointer_cast<KVXUIBaseViewController>(kvxCurrentTopScreen());
  if (!top || !vc) return false;
  cg::Size s = top->view()->frame().size;
  // For a 1024 x 768 view and a 300 x 400 size the rect is (512, 384, 300, 400).
  top->PopViewControllerWithoutArrow(vc, cg::Rect(s.width / 2, s.height / 2, size.width, size.height));
  return true;
}

ui::ViewControllerPtr kvxPresentedBy(const ui::ViewControllerPtr& vc) {
  if (!vc) return nullptr;
  if (auto p = vc->presentedViewController()) return p;
  // The platform presents from the top of the parent chain.
  ui::ViewControllerPtr host = vc;
  while (auto parent = host->parentViewController()) host = parent;
  // With no parent, host is still vc, whose own presented controller was already found null above.
  return host == vc ? nullptr : host->presentedViewController();
}

ui::ViewControllerPtr kvxEndOfPresentedChain(const ui::ViewControllerPtr& vc) {
  ui::ViewControllerPtr e = vc;
  // The limit of 64 steps ends the loop even if the controllers present each other in a circle.
  for (int guard = 0; e && guard < 64; ++guard) {
    auto next = kvxPresentedBy(e);
    if (!next) break;
    e = next;
  }
  return e;
}
