/*
 * Sorts a message's address three ways: a refused spelling gets a tip, an ordinary address is
 * handed back with false, and a native link goes to the router, whose outcome picks the tip, if
 * any.
 */
#include "JQIMNativeLink.h"

#include "JQIMLayerUtils.h"
#include "kvxAppRoutes.h"

std::string JQIMNativeLinkUnknownText(int64_t number) {
  return "当前版本暂不支持该功能（" + std::to_string(number) + "）";
}

std::string JQIMNativeLinkRefusedText(int64_t number) {
  return "消息中的链接不能打开该功能（" + std::to_string(number) + "）";
}

bool JQIMOpenNativeLink(std::string_view url) {
  const kvxNativeLink link = kvxParseNativeLink(url);
  if (link.refused) {
    // A router host spelt otherwise: no page either, whatever its name would resolve to.
    JQIMLayerUtils::instance()->showTip(kvxAddressNotOpenedText);
    return true;
  }
  if (!link.isLink) return false;
  switch (kvxRouterOpenLink(url, kvxLinkCaller::Message, ns::Value())) {
    case kvxLinkOutcome::Unknown:
    case kvxLinkOutcome::NotALink:  // no router to open it
      JQIMLayerUtils::instance()->showTip(JQIMNativeLinkUnknownText(link.number));
      break;
    case kvxLinkOutcome::Refused: JQIMLayerUtils::instance()->showTip(JQIMNativeLinkRefusedText(link.number)); break;
    case kvxLinkOutcome::Ran: break;
  }
  // True even when a tip was shown, so that the caller does not go on to load the address as a
  // page.
  return true;
}
