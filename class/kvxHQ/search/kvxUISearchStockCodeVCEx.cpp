/*
 * Runs the full-screen search: text typed in the strip goes to the embedded list view, and the
 * list reports a pick back through kvxhqView_setStockCode. The pick closes the screen, then either
 * runs a script in the page held in lParam or routes message 3300. LoadLayoutView is called from
 * several view callbacks and builds the controls once, so the message type, nsURL and bHidenAddBtn
 * must be set before the first layout with a real size. Some typed codes are caught before the
 * search, and scanned text comes back as a script call that is parsed here.
 */
#include "kvxUISearchStockCodeVCEx.h"

#include <algorithm>

#include "KVXAppObj.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "dispatch/Queue.h"
#include "foundation/Json.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxKeyChain.h"
#include "kvxRouterSupport.h"
#include "kvxSearchStrip.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxUIImagePrivate.h"
#include "ui/Controls.h"
#include "ui/Pasteboard.h"

namespace {

constexpr double kSearchScreenStatus = 20, kSearchScreenBar = 44;

// Lowers ASCII letters only; the bytes of UTF-8 Chinese text lie outside A to Z and pass
// unchanged.
std::string kvxSearchLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// JSON writing adds the double quotes and escapes quotes and backslashes inside, so a stock name
// cannot end the string early in the page's script. Text that cannot be written becomes an empty
// literal.
std::string kvxSearchLiteral(const std::string& text) {
  auto j = ns::toJson(ns::Value(text));
  return j ? *j.text : std::string("\"\"");
}

// Every placeholder, quoted ('x' or "x") or bare, becomes the literal.
std::string kvxSearchReplacePlaceholder(std::string script, const std::string& placeholder, const std::string& literal) {
  // The quoted forms go first: replacing the bare one first would turn '($stockcode)' into
  // '"600001"', with quotes inside quotes. Each search resumes after the inserted literal, so a
  // placeholder inside a stock's name is not expanded within the same pass.
  for (const char* quote : {"'", "\""}) {
    const std::string quoted = quote + placeholder + quote;
    for (size_t at = script.find(quoted); at != std::string::npos; at = script.find(quoted, at + literal.size()))
      script.replace(at, quoted.size(), literal);
  }
  for (size_t at = script.find(placeholder); at != std::string::npos; at = script.find(placeholder, at + literal.size()))
    script.replace(at, placeholder.size(), literal);
  return script;
}

}  // namespace

kvxUISearchStockCodeVCEx::kvxUISearchStockCodeVCEx() = default;

kvxUISearchStockCodeVCEx::~kvxUISearchStockCodeVCEx() {
  // The notification callback holds a bare this pointer, so it must be unregistered before the
  // object goes.
  ns::NotificationCenter::defaultCenter().removeObserver(this);
  if (pSearchStockView) pSearchStockView->removeFromSuperview();
}

void kvxUISearchStockCodeVCEx::viewDidLoad() {
  KVXUIBaseViewController::viewDidLoad();
  observing_ = true;
  ns::NotificationCenter::defaultCenter().addObserver(this, [this](const ns::Notification&) { qrCode(); }, "PLWAQRCode");
  LoadLayoutView();
}

void kvxUISearchStockCodeVCEx::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  ui::Application::shared().setStatusBarStyle(ui::StatusBarStyle::LightContent);
}

void kvxUISearchStockCodeVCEx::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  LoadLayoutView();
  if (pTextField) pTextField->becomeFirstResponder();
}

void kvxUISearchStockCodeVCEx::viewDidLayoutSubviews() {
  KVXUIBaseViewController::viewDidLayoutSubviews();
  LoadLayoutView();
}

// Safe to repeat is the rule here: the first pass with a non-empty base view builds, and later
// passes only lay out again.
void kvxUISearchStockCodeVCEx::LoadLayoutView() {
  auto base = kvxBaseView();
  if (!base) return;
  cg::Rect b = base->bounds();
  if (b.size.width <= 0 || b.size.height <= 0) return;
  if (kvxTitleView()) kvxTitleView()->setHidden(true);
  const double w = b.size.width, stripH = kSearchScreenStatus + kSearchScreenBar;
  if (!pTitleBack) {
    pTitleBack = std::make_shared<ui::View>();
    base->addSubview(pTitleBack);
    pLabel = std::make_shared<ui::Label>();
    pLabel->setBackgroundColor(cg::Color::white());
    pLabel->layer()->setCornerRadius(2.5);
    pTitleBack->addSubview(pLabel);
    // Read once when the field is built: an option search accepts 8 characters, other searches 6.
    const bool options = kvxIsOptionsSearch(nMsgType());
    pTextField = kvxUITextField::initWithProperty(
        options ? "tag=1000|keyboardtype=number|maxlen=8|placeholder=请输入股票期权合约代码/首字母|textalignment=left"
                : "tag=1000|keyboardtype=number|maxlen=6|placeholder=请输入股票代码/首字母|textalignment=left");
    pTextField->setKvxdelegate(std::static_pointer_cast<ns::Object>(shared_from_this()));
    kvxDressSearchCodeField(*pTextField);
    pTitleBack->addSubview(pTextField);
    pBtnSearch = kvxMakeSearchCancelButton(this, [this] { OnReturnBack(); });
    pTitleBack->addSubview(pBtnSearch);
  }
  pTitleBack->setFrame(cg::Rect(0, 0, w, stripH));
  pTitleBack->setBackgroundColor(kvxThemeBackgroundColorTitle());
  pLabel->setFrame(cg::Rect(10, kSearchScreenStatus + 7, std::max(0.0, w - 70), kSearchScreenBar - 14));
  pTextField->setFrame(pLabel->frame());
  pBtnSearch->setFrame(cg::Rect(w - 60, kSearchScreenStatus, 60, kSearchScreenBar));
  cg::Rect list(0, stripH, w, std::max(0.0, b.size.height - stripH));
  if (!pSearchStockView) {
    pSearchStockView = kvxHqBaseView::create<kvxUISearchStockViewEx>(list);
    // These settings are copied to the list only at its creation; a later change on the screen
    // does not reach it. They are in place before the list joins the view tree and gets its frame
    // again.
    pSearchStockView->nMsgType = nMsgType();
    pSearchStockView->nShowScheme = 1;
    pSearchStockView->nsURL = nsURL;
    pSearchStockView->bHidenAddBtn = bHidenAddBtn;
    auto self = std::dynamic_pointer_cast<kvxUISearchStockCodeVCEx>(shared_from_this());
    pSearchStockView->setKvxdelegate(std::static_pointer_cast<kvxHqBaseViewDelegate>(self));
    pSearchStockView->searchOwner = std::static_pointer_cast<kvxSearchStockOwner>(self);
    base->addSubview(pSearchStockView);
    base->setBackgroundColor(kvxThemeBackgroundColorHQ(1));
    pSearchStockView->setFrame(list);
  } else if (pSearchStockView->frame() != list) {
    pSearchStockView->setFrame(list);
  }
}

void kvxUISearchStockCodeVCEx::closeScreen(bool animated) {
  if (pTextField) pTextField->resignFirstResponder();
  // Without a navigation controller only the keyboard goes away.
  if (auto* nav = navigationController()) nav->popViewControllerAnimated(animated);
}

void kvxUISearchStockCodeVCEx::OnReturnBack() { closeScreen(true); }

void kvxUISearchStockCodeVCEx::kvxSearchStockBeginScroll() {
  if (pTextField) pTextField->resignFirstResponder();
}

void kvxUISearchStockCodeVCEx::kvxUIBaseView_textchange(ui::View& field, const std::string& changed) {
  // A copy: emptying the field below must not empty the text searched.
  const std::string text = changed;
  auto* tf = dynamic_cast<kvxUITextField*>(&field);
  if (!tf) return;
  if (tf->maxlen > 0 && static_cast<int64_t>(ns::utf16Length(text)) >= tf->maxlen) tf->resignFirstResponder();
  // Only the comparison uses lower case; the search below sends the text as typed.
  const std::string code = kvxSearchLower(text);
  if (code == ".pwomq") {
    // Popping may release the last outside reference to this screen while its field is still
    // needed below, so keep holds it until the return.
    auto keep = shared_from_this();
    closeScreen(false);
    tf->setText("");
    kvxRouterOnMsg(5812, ns::Value(), ns::Value());
    return;
  }
  if (code == "..yebr") {
    tf->setText("");
    kvxRouterOnMsg(3101, ns::Value(), ns::Value());
    return;
  }
  if (code == ".vomst") {
    // Overwrites both stored entries with empty values before the login state is handled. The
    // field keeps its text and no search goes out.
    kvxKeyChain::save("com.kvx.logmobile", ns::Value(std::string()));
    kvxKeyChain::save("com.kvx.userinfo", ns::Value(ns::Dictionary()));
    KVXUserInfoDeal::SaveAndLoadLogin(true, 1);
    return;
  }
  if (code == ".hnd") {
    // viewDidLoad subscribed this screen to the same name, so the post comes back to qrCode.
    ns::NotificationCenter::defaultCenter().postNotificationName("PLWAQRCode");
    return;
  }
  if (code == "wembo0" || code == "wembo1" || code == "wembo2") {
    tf->setText("");
    KVXAppObj::getShareInstance()->kvxHandleOpenURL("kvx://ui=" + code.substr(5));
  }
  if (pSearchStockView) pSearchStockView->RequestStock(text);
}

std::string kvxUISearchStockCodeVCEx::ScriptForPick(const std::string& script, const kvxStockInfo& stock) {
  std::string out = kvxSearchReplacePlaceholder(script, "($stockcode)", kvxSearchLiteral(stock.stockCode()));
  // Without a name the placeholder stays in the script as it was.
  if (!stock.stockName().empty())
    out = kvxSearchReplacePlaceholder(out, "($stockname)", kvxSearchLiteral(stock.stockName()));
  return out;
}

std::optional<bool> kvxUISearchStockCodeVCEx::kvxhqView_setStockCode(ui::View*, const kvxStockInfoPtr& stock) {
  // closeScreen may drop the last outside reference, and nsURL and lParam are still read after it.
  auto keep = shared_from_this();
  closeScreen(false);
  // A pick without a code only closes the screen.
  if (!stock || stock->stockCode().empty()) return true;
  if (nsURL.rfind("JsFuncName=", 0) == 0) {
    // The script runs from after the first "=" to the next one or to the end:
    // "JsFuncName=pick(($stockcode))" gives "pick(($stockcode))", which becomes pick("600001").
    size_t first = nsURL.find('=');
    size_t next = nsURL.find('=', first + 1);
    std::string script = nsURL.substr(first + 1, next == std::string::npos ? std::string::npos : next - first - 1);
    script = ScriptForPick(script, *stock);
    // The sender is checked by class name before it is told to run the script; any other sender
    // falls through to message 3300.
    if (lParam.isObject() && kvxIsKindOfClass(lParam.object(), "kvxBaseUIWebView")) {
      kvxTell(lParam, "kvxStringByEvaluatingJavaScriptFromString:", {ns::Value(script)});
      return true;
    }
  }
  kvxRouterOnMsg(3300, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value());
  return true;
}

void kvxUISearchStockCodeVCEx::qrCode() { onQRCode(); }

std::optional<std::string> kvxUISearchStockCodeVCEx::kvxStringByEvaluatingJavaScriptFromString(const std::string& script) {
  const std::string head = "qrCode(", tail = ");";
  // Requires at least 9 characters, 7 for the head and 2 for the tail; a shorter script would make
  // the unsigned length below wrap. For qrCode("a"); the literal is the 3 characters "a" with its
  // quotes.
  if (script.rfind(head, 0) != 0 || script.size() < head.size() + tail.size()) return std::nullopt;
  std::string literal = script.substr(head.size(), script.size() - head.size() - tail.size());
  ns::JsonReadOptions o;
  // The literal is a bare JSON string, not an object or array, so fragments must be allowed.
  o.allowFragments = true;
  auto v = ns::parseJson(literal, o);
  if (!v || !v.value->isText()) return std::nullopt;
  OpenScannedText(v.value->text());
  // An empty string tells the caller the script was handled, while nullopt means it was not
  // understood.
  return std::string();
}

void kvxUISearchStockCodeVCEx::OpenScannedText(const std::string& text) {
  const std::string lower = kvxSearchLower(text);
  // The scheme test ignores case, but the address is opened as scanned because its path may depend
  // on case.
  if (lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0) {
    ui::URLOpener::shared().openURL(text);
    return;
  }
  kvxShowMessage(text);
}

namespace {
// The cast is unchecked and relies on the selectors below being registered under this class's own
// name.
kvxUISearchStockCodeVCEx& kvxSearchScreenOf(ns::Object& o) { return static_cast<kvxUISearchStockCodeVCEx&>(o); }
}  // namespace

// Must run before the screen is made by name. A setter called without arguments resets its field:
// a default value, false or an empty string.
void kvxRegisterStockSearchScreens() {
  const char* cls = "kvxUISearchStockCodeVCEx";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxUISearchStockCodeVCEx>(); });
  kvxRegisterSelector(cls, "setLParam:", [](ns::Object& self, const ns::Array& a) {
    kvxSearchScreenOf(self).lParam = a.empty() ? ns::Value() : a[0];
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setBHidenAddBtn:", [](ns::Object& self, const ns::Array& a) {
    kvxSearchScreenOf(self).bHidenAddBtn = !a.empty() && a[0].integerValue() != 0;
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNsURL:", [](ns::Object& self, const ns::Array& a) {
    kvxSearchScreenOf(self).nsURL = a.empty() ? std::string() : a[0].stringValue();
    return ns::Value();
  });
}
