#pragma once
// What the router's handlers share: screens and objects of later layers made and told by
// name, the device kind, page values and local page addresses, the top screen and the
// tablet pop-over.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "graphics/Geometry.h"
#include "ui/ViewController.h"

// A new screen of the registered class; nullptr (nothing made) when it is unknown.
ui::ViewControllerPtr kvxMakeScreen(std::string_view className);
// Tells an object by operation name; nullopt when it has no such operation (or is null).
std::optional<ns::Value> kvxTell(ns::Object* object, std::string_view selector, ns::Array arguments = {});
template <class T>
std::optional<ns::Value> kvxTell(const std::shared_ptr<T>& object, std::string_view selector, ns::Array arguments = {}) {
  return kvxTell(static_cast<ns::Object*>(object.get()), selector, std::move(arguments));
}
inline std::optional<ns::Value> kvxTell(const ns::Value& object, std::string_view selector, ns::Array arguments = {}) {
  return kvxTell(object.object().get(), selector, std::move(arguments));
}
// Message number and option dictionary of a screen: the base screen's own, else by name.
void kvxSetScreenMsgType(const ui::ViewControllerPtr& vc, int64_t type);
void kvxSetScreenOption(const ui::ViewControllerPtr& vc, const ns::Dictionary& options);
void kvxSetScreenTitle(const ui::ViewControllerPtr& vc, const std::string& title);

bool kvxIsPadIdiom();
// The platform's major version (5 and more count as the newer presentation rules).
int kvxSystemMajorVersion();

// The value of a key of the "kvxapphttp" table; "" when the table lacks the key.
std::string kvxAppHttpValue(std::string_view key);
// The local server's address of a page path; "" while there is no local server.
std::string kvxLocalHttpUrl(std::string_view path);
// An address the table gives whole (an outside site) as it is; a path of the hybrid site
// ("/...") as its local address.
std::string kvxConfiguredWebAddress(std::string_view value);
// Percent-escaped as page addresses are (UTF-8, URL characters kept).
std::string kvxEscapedAddress(std::string_view address);

// The top screen of the current navigation controller, else the application's top screen.
ui::ViewControllerPtr kvxCurrentTopScreen();
// Tablet: shows the screen as a pop-over without arrow of that size from the top screen, at
// the centre of its view. False when there is no base screen to show it from.
bool kvxShowPopoverFromTop(const ui::ViewControllerPtr& vc, cg::Size size);
// Follows the controllers a screen presents to the last one; the screen itself when none.
ui::ViewControllerPtr kvxEndOfPresentedChain(const ui::ViewControllerPtr& vc);
// The controller the screen (or its container) presents; nullptr when none.
ui::ViewControllerPtr kvxPresentedBy(const ui::ViewControllerPtr& vc);
// The navigation controller the open-screen lookups search: the current one, or that of the
// open side panel.
std::shared_ptr<ui::NavigationController> kvxLookupNavController();
// The navigation controller of a side panel (2 left, 4 right); nullptr when it has none.
std::shared_ptr<ui::NavigationController> kvxSidePanelNavController(int32_t side);
