#pragma once
// The app's own links in messages: a card or a text whose address is a native link
// ("http://action:N/?..." or "http://tradeaction:N/?...") opens what the number names through
// the page router, as a web page's link does, with the router's checks for what a chat
// message may open (screens only); a number the app cannot open from a message is told in a
// tip. Main thread only.
//
//   if (JQIMOpenNativeLink(item->url.value_or(""))) return;  // else: a web page to show
#include <string>
#include <string_view>

// The tip for a number the app does not know, or does not open from a message.
std::string JQIMNativeLinkUnknownText(int64_t number);
std::string JQIMNativeLinkRefusedText(int64_t number);
// True when the address is a native link (opened, or told why not) or an action host spelt
// otherwise ("http://action/x": refused and told, never shown as a page); false for any other.
bool JQIMOpenNativeLink(std::string_view url);
