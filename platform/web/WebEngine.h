#pragma once
// The engine's side of a web view: one offscreen WebKitGTK view, its settings and user
// content. Private to this folder; nothing of GTK shows here.
//
// Main thread only (GTK and the engine's GLib context live there), completions too. The web
// view owns its page; the page refers back to it without owning it.
//
//   if (!web::WebView::Page::start()) return;  // no display: the headless page serves instead
//   auto page = std::make_unique<web::WebView::Page>(*this);
//   page->load(web::URLRequest("http://127.0.0.1:8080/home.html"), std::nullopt, userAgent());
//   page->evaluate("document.title", [this](const auto& value, const auto&) {
//     if (value) onTitle(value->stringValue());
//   });
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "WebView.h"

namespace web {

struct WebView::Page {
  // Starts GTK and the shared engine context once (main thread only); false without a
  // display, logged once.
  static bool start();
  static std::string defaultUserAgent();
  // Drops the engine's memory cache; noCache: caches nothing from now on.
  static void clearCache(bool noCache);
  // Unmaps this process's resident pages of the engine's libraries (and of the GL stack it
  // opens its display with) that hold nothing written here: their code and what was read
  // once at their loading (symbol tables, relocations), tens of megabytes. The files keep
  // them; a page shown again faults back what it runs. Any thread; the bytes unmapped.
  static size_t releaseLibraryPages();
  // Lets the engine's context go once no page is left, which ends its network process;
  // its cookies are kept here (allCookies, setCookie and deleteAllCookies reach them) and
  // given to the next context before its first load. then: after, whether it went or not.
  static void releaseContext(std::function<void()> then);
  static bool setCookie(const Cookie& c);
  static std::vector<Cookie> allCookies();
  static void deleteAllCookies();

  explicit Page(WebView& owner);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  void load(const URLRequest& r, const std::optional<std::string>& html, const std::string& userAgent);
  void stop();
  void reload(const std::string& userAgent);
  void goBack(const std::string& userAgent);
  void goForward(const std::string& userAgent);
  bool canGoBack() const;
  bool canGoForward() const;
  std::vector<std::string> backURLs() const;
  std::string uri() const;
  std::string title() const;
  // The delegate already allowed the navigation to url: the next decision there does not
  // ask it again. byProgram: the program's own load (the latest one only), which the
  // navigation rule lets through; a page's link approved keeps to the rule.
  void approve(const std::string& url, bool byProgram);
  enum class Approval { None, Page, Program };
  Approval takeApproval(const std::string& url);
  std::string backUri() const;
  std::string forwardUri() const;

  using Completion = std::function<void(const std::optional<ns::Value>&, const std::optional<std::string>&)>;
  void evaluate(const std::string& script, Completion done);
  void callFunction(const std::string& name, const std::string& jsonArgument, Completion done);
  // Rebuilds the scripts that name the native functions, for new pages and this one.
  void installFunctions();
  // The app's page script for each of its origins (WebView::setAppPageScript).
  void installAppPageScript();
  void resize(int width, int height);
  void snapshot();
  bool snapshotPending() const;
  void scrollTo(double x, double y);
  // kind 0 press, 1 move, 2 release; view coordinates.
  void mouse(int kind, double x, double y);
  void insertText(const std::string& text);
  void pressReturn();
  void terminate();
  void registerHandler(const std::string& name);

  struct Impl;
  std::unique_ptr<Impl> impl;
};

}  // namespace web
