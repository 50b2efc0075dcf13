#include "ZWebDetailController.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "KVXCSystermConfig.h"
#include "ZFontSize.h"
#include "ZHomeDetailsController.h"
#include "ZNetwork.h"
#include "ZNewsModel.h"
#include "ZRLHeader.h"
#include "ZRLModel.h"
#include "ZRLSubscribeController.h"
#include "dispatch/Queue.h"
#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/ScriptLiteral.h"
#include "foundation/Text.h"
#include "foundation/URL.h"
#include "ui/Window.h"
#include "web/HeadlessPage.h"

namespace {

constexpr double kZwdCommentSpace = 54;
constexpr double kZwdRefreshCap = 5;  // seconds

double zwdScreenW() { return ui::Screen::mainScreen().bounds().width(); }
double zwdScreenH() { return ui::Screen::mainScreen().bounds().height(); }

// A base address of the settings, ending with "/"; "" when not set.
std::string zwdBase(std::string_view key) {
  // Ensures exactly one joining slash where the setting has none, so callers can append relative
  // paths. An unset base stays empty, and callers test for that before appending, or a bare path
  // would pass for an address.
  std::string v = ns::trimWhitespaceAndNewlines(KVXCSystermConfig::getStringWithKey(key).value_or(""));
  if (!isEffective(v)) return {};
  if (v.back() != '/') v += '/';
  return v;
}
std::string zwdServer() { return zwdBase("ZRLNewsPageServerURL"); }
std::string zwdSite() { return zwdBase("ZRLNewsSiteURL"); }

// The platform's integerValue of a text: leading blanks, a sign and digits; 0 without.
int32_t zwdInt(const std::string& text) { return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10)); }
int32_t zwdInt(const std::optional<std::string>& text) { return text ? zwdInt(*text) : 0; }

// A script's answer as "%@" writes it; "" for none (which is no effective text).
std::string zwdAnswerText(const std::optional<ns::Value>& v) {
  if (!v || v->isNull()) return {};
  if (v->isText()) return v->stringValue();
  // Booleans become "1" or "0", while a page may also answer with the text "true"; SetWebView
  // accepts both spellings for that reason.
  if (v->isBool()) return v->boolValue() ? "1" : "0";
  if (v->isInteger()) return std::to_string(v->integerValue());
  return v->description();
}

std::string zwdDefaultText(const ns::Value& v) {
  if (v.isText()) return v.stringValue();
  if (v.isNull()) return {};
  return v.description();
}

std::string zwdOr(const std::optional<std::string>& v) { return v.value_or(""); }

// The origin parts of an address, the scheme's default port filled in.
struct ZwdOrigin {
  std::string scheme, host;
  int port = 0;
  bool operator==(const ZwdOrigin&) const = default;
};
// Reduces an address to what can be compared: a capitalised host under https without a port equals
// the same host in lower case with port 443. An address that does not parse, has no host or uses
// another scheme has no origin and so matches nothing.
std::optional<ZwdOrigin> zwdOrigin(const std::string& url) {
  auto u = ns::URL::parse(url);
  if (!u || u->host.empty()) return std::nullopt;
  ZwdOrigin o;
  o.scheme = ns::lowercaseString(u->scheme);
  o.host = ns::lowercaseString(u->host);
  if (o.scheme != "http" && o.scheme != "https") return std::nullopt;
  o.port = u->port.value_or(o.scheme == "https" ? 443 : 80);
  return o;
}

// Used on refresh to drop what the former load said about the add button. With no effective id in
// the model, AddZXDY asks the page again instead of acting on old values.
std::shared_ptr<searchModel> zwdEmptyModel() {
  auto m = std::make_shared<searchModel>();
  m->setID("");
  m->setCode("");
  m->setName("");
  m->setJP("");
  m->setType("");
  m->setContentID("");
  return m;
}

// The page's stock entry from a vendor code ("600001.SH": code 600001, market SH).
ns::Dictionary zwdStock(const std::string& name, const std::string& id) {
  std::u16string u = ns::utf8ToUtf16(id);
  std::string code = id, market = id;
  // Splits from the end: "600001.SH" has 9 units, so the first 6 are the code, the last 2 the
  // market, and the unit between is dropped. An id under 4 units cannot be split this way and
  // serves whole as both.
  if (u.size() >= 4) {
    code = ns::utf16ToUtf8(u.substr(0, u.size() - 3));
    market = ns::utf16ToUtf8(u.substr(u.size() - 2));
  }
  return ns::Dictionary{{"Name", ns::Value(name)}, {"Code", ns::Value(code)}, {"StockType", ns::Value(market)}};
}

}  // namespace

std::shared_ptr<ZWebDetailController> ZWebDetailController::shareVC_Delegate(std::weak_ptr<ZWebDetailVCDelegate> delegate,
                                                                            std::weak_ptr<ZRLDelegate> zrlDelegate) {
  auto vc = std::make_shared<ZWebDetailController>();
  vc->delegate_ = std::move(delegate);
  vc->zrlDelegate_ = std::move(zrlDelegate);
  vc->hidesBottomBarWhenPushed = true;
  return vc;
}

std::shared_ptr<ZWebDetailController> ZWebDetailController::self() {
  return std::static_pointer_cast<ZWebDetailController>(sharedSelf());
}

// --- the tables ----------------------------------------------------------------------------

std::string ZWebDetailController::GetBaseUrl_Type(int32_t type, int32_t) {
  // An unset site gives an empty base, not a bare path. GetUrl_Type then returns empty as well,
  // and SetContent_ID falls back to the address its caller supplied.
  auto site = [](const char* path) {
    std::string s = zwdSite();
    return s.empty() ? s : s + path;
  };
  switch (type) {
    case 17: return site("v1.5.0/todayknow/appInside/");
    case 18: return site("v1.5.0/onlooker/appInside/");
    case 19: return site("v1.5.0/stockradar/appInside/");
    case 20: return site("v1.6.0/fundamentalStock/appInside/");
    case 21: return site("v1.5.0/predict/appInside/");
    case 22:
    case 39: {
      std::string s = zwdServer();
      return s.empty() ? s : s + "hotTuyere/appInside/";
    }
    case 37: return site("v1.5.0/notice/appInside/");
    case 38: return site("v1.6.0/monsterStock/appInside/");
    case 41: return site("v1.6.0/eventDriven/appInside/");
    case 47: return site("v1.7.0/newbieFinance/appInside/");
    case 49: return site("v1.7.0/special/appInside/");
    case 54: return site("v1.6.0/reportDetail/appInside/");
    // This kind has no table address, so only the caller's own address can be shown for it.
    case -1: return {};
    // Any kind without its own entry becomes a path segment under the server base: kind 5 gives
    // "importantnews/appInside/5/".
    default: {
      std::string s = zwdServer();
      return s.empty() ? s : s + "importantnews/appInside/" + std::to_string(type) + "/";
    }
  }
}

std::string ZWebDetailController::GetUrl_Type(int32_t type, const std::string& baseURL, const std::string& ID,
                                              bool IsHuiCe, int32_t subType) {
  if (!isEffective(baseURL)) return {};
  if (type == 22 || type == 39) return baseURL + ID + "?type=" + std::to_string(type) + "?channel=1&from=singlemessage";
  // Tested before the "huice" rule, so kind 41 with subType 2 keeps "?shiguangji" even when
  // IsHuiCe is true.
  if (type == 41 && subType == 2) return baseURL + ID + "?shiguangji";
  if (type == 41 && (subType == 3 || IsHuiCe)) return baseURL + ID + "?huice";
  return baseURL + ID;
}

std::string ZWebDetailController::TimeMachineURL(const std::string& strategyId, const std::string& stockCode,
                                                 const std::string& contentId, const std::string& offset) {
  const std::string site = zwdSite();
  // Each value is encoded on its own, so a "&" or "=" inside one cannot start another parameter.
  return site + "external/timeMachine/appInside?strategyId=" + ZNetwork::EncodeQueryValue(strategyId) +
         "&stockCode=" + ZNetwork::EncodeQueryValue(stockCode) + "&contentId=" + ZNetwork::EncodeQueryValue(contentId) +
         "&offset=" + ZNetwork::EncodeQueryValue(offset);
}

std::string ZWebDetailController::ScriptLiteral(const std::string& text) { return ns::scriptStringLiteral(text); }

// Compares scheme, host and port with both configured bases; the path plays no part. A base that
// is not set has no origin, so with neither set every page is refused, and with it the page's
// actions and the user's id and token.
bool ZWebDetailController::IsNewsOrigin(const std::string& url) {
  auto page = zwdOrigin(url);
  if (!page) return false;
  for (const std::string& base : {zwdServer(), zwdSite()}) {
    auto o = zwdOrigin(base);
    if (o && *o == *page) return true;
  }
  return false;
}

// Continues an existing query or starts one: channel 3 is added as "?channel=3" to an address
// without a query and as "&channel=3" to one that has it.
std::string ZWebDetailController::addShareChannel(int32_t channel, const std::string& url) {
  return url + (url.find('?') == std::string::npos ? "?" : "&") + "channel=" + std::to_string(channel);
}

// Only a range check, from -1 to 63 inclusive; it sets nothing.
bool ZWebDetailController::SetUrlWithID_Type(int32_t type) { return type >= -1 && type <= 63; }

// --- building and layout -----------------------------------------------------------------------

void ZWebDetailController::viewDidLoad() { build(); }

void ZWebDetailController::build() {
  if (built_) return;
  // Set before view() is touched: viewDidLoad calls build as well, so a nested call returns at
  // once instead of creating the views twice.
  built_ = true;
  const double W = zwdScreenW(), H = zwdScreenH();
  const double h = ZRLHeader::GetNaviHeight(), t = ZRLHeader::GetNaviTitle_Y();
  auto weak = std::weak_ptr<ZWebDetailController>(self());
  const ui::ViewPtr& root = view();
  root->setFrame(ui::Screen::mainScreen().bounds());
  root->setBackgroundColor(ColorWithHexString("ffffff"));
  automaticallyAdjustsScrollViewInsets = false;

  naviView_ = KORDWEN::GetUIView_X(0, 0, W, h, ColorWithHexString("3b3a3e"), 0);
  // Leaves a strip of h - t free at either side. With W 375, h 64 and t 20 the title starts at 44
  // and is 287 wide, ending at 331.
  titleLabel_ = KORDWEN::GetUILabel_X(h - t, t, W - 2 * (h - t), h - t, ZFontSize::shareZFontSize()->autoScaleW(18),
                                      cg::Color::white(), 1, cg::Color::clear(), 0, 1);
  naviView_->addSubview(titleLabel_);

  scrollView_ = KORDWEN::GetScrollView_X(0, h, W, H - h, ColorWithHexString("ffffff"), 0, 0, {}, true, false, false,
                                         true, false, false);
  // Its content never moves (no content size, no bounce); a pan of its own would still take
  // the detail screen's sideways swipes here, where the platform lets them through.
  scrollView_->setScrollEnabled(false);
  WebView_ = std::make_shared<web::WebView>(cg::Rect(0, 0, W, H - h));
  WebView_->setBackgroundColor(ColorWithHexString("ffffff"));
  WebView_->setDelegate(weak);
  WebView_->scrollView().setDelegate(weak);
  WebView_->scrollView().bounces = true;
  WebView_->scrollView().directionalLockEnabled = true;
  scrollView_->addSubview(WebView_);
  // Added after the web view so that it lies over the page until a load finishes or fails. It sits
  // inside scrollView_, so the header stays visible above it.
  mengView_ = KORDWEN::GetUIView_X(0, 0, W, H, ColorWithHexString("ffffff"), 0);
  scrollView_->addSubview(mengView_);
  root->addSubview(scrollView_);
  // The header lies over the page, which starts under it for the dark-header kinds.
  root->addSubview(naviView_);

  zload_ = ZLoad::loading_Top(static_cast<int32_t>(std::floor(H * 0.4)), root.get());
  addModel_ = std::make_shared<searchModel>();
  // The header is attached to the web view this controller owns, so its callback holds the
  // controller weakly; a strong hold would keep both alive for good.
  refreshHeader_ = ui::RefreshHeader::attach(WebView_->scrollView(), [weak] {
    if (auto s = weak.lock()) s->refresh();
  });
}

void ZWebDetailController::SetUI_Comment_Type() { SetUI_Comment_IsComment(ZHomeDetailsController::IsComment_Type(bannerType_)); }

void ZWebDetailController::SetUI_Comment_IsComment(bool isComment) {
  if (!built_) return;
  const double W = zwdScreenW(), H = zwdScreenH();
  const double h = ZRLHeader::GetNaviHeight();
  // Dark-header kinds start at the top of the screen, behind the header; others start below it. On
  // a 667-point screen with a 64-point header, an ordinary page is 603 high, or 549 once the
  // comment bar's 54 points are taken off.
  cg::Rect f = ZHomeDetailsController::IsBlackHead_Type(bannerType_) ? cg::Rect(0, 0, W, H) : cg::Rect(0, h, W, H - h);
  if (isComment) f.size.height -= kZwdCommentSpace;
  scrollView_->setFrame(f);
  // Placed relative to scrollView_, hence the origin 0,0 even when the outer frame starts below
  // the header. Its height has to follow on each change, or the page's end would lie behind the
  // comment bar.
  WebView_->setFrame(cg::Rect(0, 0, W, f.height()));
}

// --- showing content ----------------------------------------------------------------------------

void ZWebDetailController::SetContent_ID(const std::string& ID, int32_t BannerType, bool IsHuiCe,
                                         const std::string& Title, const std::string& URL, int32_t SubType) {
  ++contentGeneration_;  // answers of the page shown so far no longer count
  // The flag is good for one call: refresh sets it and this branch clears it. A refresh keeps the
  // id, title, layout and uncovered page, and only forgets the add button's model.
  if (IsRefresh_) {
    IsRefresh_ = false;
    addModel_ = zwdEmptyModel();
  } else {
    // Must come first, since the title label, cover and header used below are created by build.
    view();  // builds the screen once
    ID_ = ID;
    if (BannerType == 54) {
      // "123?x=1" is remembered as "123", the form later compared with the model's content id. The
      // address below is still built from the full ID argument.
      if (size_t q = ID.find('?'); q != std::string::npos) ID_ = ID.substr(0, q);
    }
    bannerType_ = BannerType;
    IsHuiCe_ = IsHuiCe;
    TitleStr_ = Title;
    subType_ = SubType;
    Url_ = URL;
    titleLabel_->setText(isEffective(Title) ? Title : std::string());
    mengView_->setHidden(false);
    mengView_->setAlpha(1);
    // The previous page may have faded the header out, so both it and its title are made opaque
    // again for the new one.
    naviView_->setAlpha(1);
    titleLabel_->setAlpha(1);
    // Runs after bannerType_ is assigned, because the layout is chosen from it.
    SetUI_Comment_Type();
  }
  zload_->show();
  const std::string base = GetBaseUrl_Type(BannerType, SubType);
  std::string address = GetUrl_Type(BannerType, base, ID, IsHuiCe, SubType);
  // A table page without a content id would be an empty page: the creator's own address
  // (the time machine's) is what to show then.
  if (!isEffective(address) || (!isEffective(ID) && isEffective(URL))) address = URL;
  // With nothing to load, no finish or failure callback will follow, so the loading sign and the
  // cover have to be removed here.
  if (!isEffective(address)) {
    zload_->dismiss();
    mengView_->setAlpha(0);
    mengView_->setHidden(true);
    return;
  }
  WebView_->loadRequest(web::URLRequest(address));
}

// Fire and forget: any answer is discarded, and before the screen is built the script is simply
// dropped. Callers that need an answer call the web view directly with a handler.
void ZWebDetailController::evaluateJavaScript(const std::string& script) {
  if (WebView_) WebView_->evaluateJavaScript(script, nullptr);
}

void ZWebDetailController::Share() { evaluateJavaScript("getContentInfo();"); }

void ZWebDetailController::SetWebView() {
  if (!WebView_) return;
  std::weak_ptr<ZWebDetailController> weak = self();
  // Answers arrive later, perhaps after another page has been requested. If the question is asked
  // at generation 4 and SetContent_ID moves the count to 5, the answer still carries 4 and is
  // ignored, so it cannot overwrite the new page's id or kind.
  const uint64_t generation = contentGeneration_;
  WebView_->evaluateJavaScript("setInfoIdType();", [weak, generation](const std::optional<ns::Value>& r, const auto&) {
    auto s = weak.lock();
    if (!s || s->contentGeneration_ != generation) return;
    // "infoId=88&infoType=22&subType=1" sets the id to 88, the kind to 22 and the subtype to 1.
    // With fewer than two parts nothing changes; with exactly two, the old subtype stays and Count
    // is not called.
    std::vector<std::string> parts = ns::componentsSeparatedByString(zwdAnswerText(r), "&");
    if (parts.size() < 2) return;
    s->ID_ = ns::replaceOccurrences(parts[0], "infoId=", "");
    s->bannerType_ = zwdInt(ns::replaceOccurrences(parts[1], "infoType=", ""));
    // The page may report another kind than the one requested, so the comment space and header
    // overlap are worked out again before the delegate updates its button.
    s->SetUI_Comment_Type();
    if (auto d = s->delegate()) d->setShareButtonWith(*s);
    if (parts.size() >= 3) {
      s->subType_ = zwdInt(ns::replaceOccurrences(parts[2], "subType=", ""));
      if (auto d = s->delegate()) d->Count();
    }
  });
  WebView_->evaluateJavaScript("setAddBTN();", [weak, generation](const std::optional<ns::Value>& r, const auto&) {
    auto s = weak.lock();
    if (s && s->contentGeneration_ == generation) s->handleAddButtonAnswer(zwdAnswerText(r));
  });
  WebView_->evaluateJavaScript("hiddenComment();", [weak, generation](const std::optional<ns::Value>& r, const auto&) {
    auto s = weak.lock();
    if (!s || s->contentGeneration_ != generation) return;
    const std::string text = zwdAnswerText(r);
    if (!isEffective(text)) return;
    // A true answer means the comment bar is shown and its space kept, despite the script's name.
    // It overrides the layout derived from the kind; an empty answer returned above and left that
    // layout alone.
    const bool isComment = text == "true" || text == "1";
    s->SetUI_Comment_IsComment(isComment);
    if (auto d = s->delegate()) d->setCommentViewWith(*s, isComment);
  });
}

void ZWebDetailController::handleAddButtonAnswer(const std::string& text) {
  auto d = delegate();
  if (!isEffective(text)) {
    // A page that gives no answer may already have filled the model through a "setAddStock" link.
    // That model is used only if its content id is this page's, so a model left by another article
    // does not bring up its button.
    if (isEffective(addModel_->ID()) && addModel_->contentID() == ID_ && d) d->setAddButtonWith(addModel_, *this);
    return;
  }
  // Cleared first, so a field missing from the new answer ends up empty rather than keeping the
  // former page's value.
  addModel_->setID("");
  addModel_->setName("");
  addModel_->setCode("");
  addModel_->setType("");
  // Collected before being applied: the pairs may come in any order, a later effective value
  // replaces an earlier one for the same key, and ineffective values are skipped.
  std::map<std::string, std::string> found;
  for (const auto& pair : separateToDictArray(text)) {
    if (!pair.isDictionary()) continue;
    for (const auto& [k, v] : pair.dictionary()) {
      const std::string value = zwdDefaultText(v);
      if ((k == "id" || k == "name" || k == "windcode" || k == "type") && isEffective(value)) found[k] = value;
    }
  }
  if (auto it = found.find("id"); it != found.end()) addModel_->setID(it->second);
  if (auto it = found.find("name"); it != found.end()) addModel_->setName(it->second);
  if (auto it = found.find("windcode"); it != found.end()) addModel_->setCode(it->second);
  if (auto it = found.find("type"); it != found.end()) addModel_->setType(it->second);
  auto item = std::make_shared<ZNewsModel>();
  const int32_t type = zwdInt(addModel_->type());
  // Only types 2 and 4 pass their id to the IsAdd lookup; for every other type the lookup gets an
  // empty id.
  item->setID(type == 2 || type == 4 ? zwdOr(addModel_->ID()) : std::string());
  addModel_->setIsAdd(ZRLModel::IsAdd(item));
  if (d) d->setAddButtonWith(addModel_, *this);
}

void ZWebDetailController::AddZXDY() {
  if (!addModel_) return;
  // Without an id there is nothing to toggle yet. This call only asks the page again;
  // handleAddButtonAnswer fills the model and updates the button, and the toggle takes another
  // call.
  if (!isEffective(addModel_->ID())) {
    if (!WebView_) return;
    std::weak_ptr<ZWebDetailController> weak = self();
    const uint64_t generation = contentGeneration_;
    WebView_->evaluateJavaScript("setAddBTN();", [weak, generation](const std::optional<ns::Value>& r, const auto&) {
      auto s = weak.lock();
      if (s && s->contentGeneration_ == generation) s->handleAddButtonAnswer(zwdAnswerText(r));
    });
    return;
  }
  const int32_t type = zwdInt(addModel_->type());
  // Types 1 and 3 go to HandleZiXuan, and all others, including a missing type read as 0, go to
  // HandleDingYue.
  if (type == 1 || type == 3) HandleZiXuan(addModel_);
  else HandleDingYue(addModel_);
  // Told after the handler, so the delegate reads the isAdd value the handler has left in the
  // model.
  if (auto d = delegate()) d->setAddButtonWith(addModel_, *this);
}

void ZWebDetailController::HandleDingYue(const std::shared_ptr<searchModel>& model) {
  if (!model || !isEffective(model->ID())) return;
  auto item = std::make_shared<ZNewsModel>();
  item->setID(model->ID());
  item->setTitle(model->name());
  item->setIsAdd(model->isAdd());
  // The item carries the present state into AddDelDY, and the model's flag is flipped only when
  // that call reports success, so a failed request leaves the button as it was.
  if (ZRLModel::AddDelDY(item)) model->setIsAdd(!model->isAdd());
}

void ZWebDetailController::share_Title(const std::string&, const std::string&, const std::string&, const std::string&,
                                       const std::string&, const std::string&, const std::string&) {}

void ZWebDetailController::showMengView() {
  if (!mengView_) return;
  mengView_->setHidden(false);
  mengView_->setAlpha(1);
}

void ZWebDetailController::SettTitleAlpha(double alpha) {
  if (titleLabel_) titleLabel_->setAlpha(alpha);
}

// --- the screen's cycle and the web view ------------------------------------------------------------

void ZWebDetailController::viewWillAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
  evaluateJavaScript("updateCommentList();");
}

void ZWebDetailController::viewDidAppear(bool) {
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true);
}

// The pull indicator ends as soon as content starts to arrive, not when the page is complete; the
// loading sign stays until the load finishes.
void ZWebDetailController::webViewDidCommitLoad(web::WebView&) { refreshDataDone(); }

// Without the engine nothing draws the page, so lifting the cover would show white: the
// page's text stands in (scripts do not run; what they would fill stays as written). A load
// that failed takes the text of the page before it away.
void ZWebDetailController::showHeadlessText(bool loaded) {
  if (!WebView_ || WebView_->usesEngine()) return;
  std::shared_ptr<web::HeadlessPageView> text;
  // The text view is looked up among the web view's children, as no member refers to it. One found
  // there is reused, so repeated loads do not stack text views.
  for (const auto& v : WebView_->subviews())
    if (auto t = std::dynamic_pointer_cast<web::HeadlessPageView>(v)) text = t;
  if (!loaded) {
    if (text) text->removeFromSuperview();
    return;
  }
  if (!text) {
    text = std::make_shared<web::HeadlessPageView>(WebView_->bounds());
    text->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    WebView_->addSubview(text);
  }
  text->setFrame(WebView_->bounds());
  text->setHTML(WebView_->html());
}

void ZWebDetailController::webViewDidFinishLoad(web::WebView&) {
  zload_->dismiss();
  // Opened by a link that names no title (an article of a topic's page): the page's own.
  if (!isEffective(TitleStr_) && titleLabel_ && WebView_) titleLabel_->setText(WebView_->title());
  showHeadlessText(true);
  mengView_->setAlpha(0);
  mengView_->setHidden(true);
  // Following a link inside the page ends here too without passing through SetContent_ID, so the
  // page itself has to say which id and kind are now on screen.
  SetWebView();
  evaluateJavaScript("updateCommentList();");
  // The user's id and token only for the vendor's own pages.
  if (IsNewsOrigin(WebView_->URL()))
    evaluateJavaScript("getIosUidToken(" +
                       ScriptLiteral(zwdDefaultText(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_MyUID_Key"))) + "," +
                       ScriptLiteral(zwdDefaultText(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_Token_Key"))) + ");");
  evaluateJavaScript("getAppVersionCode(" + ScriptLiteral(ns::Bundle::mainBundle()->shortVersionString()) + ");");
  // The watch list, the topics and the events the page may mark: none are handed over here.
  evaluateJavaScript("getOptionalCodes(" + ScriptLiteral("") + "," + ScriptLiteral("") + "," + ScriptLiteral("") + ");");
  if (ZHomeDetailsController::IsBlackHead_Type(bannerType_)) {
    // The animation block gets its own shared pointers, so both views outlive the controller if it
    // closes during the fade. Once the header is at 0, scrollViewDidScroll brings it back as the
    // page moves.
    auto header = naviView_;
    auto title = titleLabel_;
    ui::View::animate(0.15, [header, title] {
      header->setAlpha(0);
      title->setAlpha(0);
    });
  }
}

// A failure lifts the cover as a finished load does, but runs no page scripts and leaves the
// header's alpha alone.
void ZWebDetailController::didFailProvisionalLoadWithError(web::WebView&, const web::WebError&) {
  zload_->dismiss();
  showHeadlessText(false);
  mengView_->setAlpha(0);
  mengView_->setHidden(true);
}

void ZWebDetailController::runJavaScriptAlert(web::WebView&, const std::string&) {}

// Answers yes at once without showing a dialog, so the page's script goes on without waiting for
// the user.
void ZWebDetailController::runJavaScriptConfirm(web::WebView&, const std::string&, std::function<void(bool)> answer) {
  answer(true);
}

void ZWebDetailController::runJavaScriptTextInputPanel(web::WebView&, const std::string&, const std::string&,
                                                       std::function<void(std::optional<std::string>)> answer) {
  answer(std::string("http"));
}

std::optional<std::shared_ptr<web::WebView>> ZWebDetailController::createWebViewWithConfiguration(
    web::WebView&, const web::URLRequest&, web::NavigationType) {
  // A view that is never shown: the new window opens nowhere the user sees.
  auto hidden = std::make_shared<web::WebView>();
  hidden->setHeadless(true);
  return hidden;
}

// --- refreshing and the header ----------------------------------------------------------------------

void ZWebDetailController::refresh() {
  // Has to be set before SetContent_ID, which reads and clears it; otherwise the call would count
  // as new content, cover the page and reset the header.
  IsRefresh_ = true;
  SetContent_ID(ID_, bannerType_, IsHuiCe_, TitleStr_, Url_, subType_);
  const uint64_t generation = ++refreshGeneration_;
  std::weak_ptr<ZWebDetailController> weak = self();
  // Ends the pull indicator if no commit has done so within 5 seconds. Pulls at 0 s and 3 s leave
  // two timers: the one firing at 5 s sees a newer generation and does nothing, the one at 8 s
  // still counts.
  gcd::after(std::chrono::duration<double>(kZwdRefreshCap), gcd::mainQueue(), [weak, generation] {
    auto s = weak.lock();
    if (s && s->refreshGeneration_ == generation) s->refreshDataDone();
  });
}

void ZWebDetailController::refreshDataDone() {
  // Both the commit callback and the timer arrive here, in either order; the check makes the later
  // one harmless.
  if (refreshHeader_ && refreshHeader_->isRefreshing()) refreshHeader_->endRefreshing();
}

void ZWebDetailController::scrollViewDidScroll(ui::ScrollView& s) {
  if (!WebView_ || &s != &WebView_->scrollView() || !ZHomeDetailsController::IsBlackHead_Type(bannerType_)) return;
  const double offset = s.contentOffset().y;
  // Truncated towards zero, so an offset of -0.5 counts as 0 and falls to the last branch, where
  // its small alpha is raised to 0; the negative branch starts at -1.
  const int y = static_cast<int>(offset);
  const double alpha = naviView_->alpha();
  if (y < 0) {
    // A header still at full alpha, as before the fade that follows loading, is left alone; one
    // that has begun to fade is hidden while the page is pulled down.
    if (alpha < 1) {
      naviView_->setAlpha(0);
      titleLabel_->setAlpha(0);
    }
  } else if (y > 140) {
    // A fast scroll can jump over the end of the ramp, so a header caught between 0 and 1 is
    // settled at 1.
    if (alpha > 0 && alpha < 1) {
      naviView_->setAlpha(1);
      titleLabel_->setAlpha(1);
    }
  } else if (offset != 0 && zload_->isHidden()) {
    // The header fades in over 140 points. An offset of 10 gives about 0.07 and is cut to 0; 70
    // gives 0.5 with the title hidden; 126 gives 0.9 for both, as the title appears only above
    // 0.88. Nothing fades while the loading sign is up.
    float a = static_cast<float>(offset) / 140.0f;
    if (a < 0.1f) a = 0;
    naviView_->setAlpha(a);
    titleLabel_->setAlpha(a > 0.88f ? a : 0);
  }
}

// --- the page's links ------------------------------------------------------------------------------

bool ZWebDetailController::shouldStartLoadWithRequest(web::WebView& page, const web::URLRequest& r, web::NavigationType) {
  const std::string& url = r.url;
  static const char* const kKeys[] = {"id",        "type",     "title",  "content",  "url",
                                      "code",      "name",     "windcode", "strategyId", "stockCode",
                                      "contentId", "offset",   "imageUrl", "click",    "subType"};
  std::map<std::string, std::string> values;
  // Filling in every known key first makes the map a filter: keys outside the list are ignored,
  // and a missing one reads as empty text.
  for (const char* k : kKeys) values[k] = "";
  for (const auto& pair : separateToDictArray(url)) {
    if (!pair.isDictionary()) continue;
    for (const auto& [k, v] : pair.dictionary()) {
      auto it = values.find(k);
      const std::string value = zwdDefaultText(v);
      if (it != values.end() && isEffective(value)) it->second = value;
    }
  }
  // Decoded only after the pairs are split, so an encoded "&" or "=" stays part of its value. A
  // value that cannot be decoded is kept as written.
  for (auto& [k, v] : values) v = ns::percentDecode(v).value_or(v);
  // Only the part before "?" names the action, so a word inside a title or address parameter
  // cannot select one.
  const std::string action = url.substr(0, url.find('?'));
  if (!containsString(action, "morv://")) return true;
  // The page's actions only for the news pages of the configured origin; another page's
  // are dropped. The frame that asked decides (an outside frame inside a news page is not
  // that page), and the page it is in must be one too; an asker the engine cannot name is
  // refused.
  if (r.frameOrigin.empty() || !IsNewsOrigin(r.frameOrigin) || !IsNewsOrigin(page.URL())) {
    ns::logLine("news detail: a page action of another origin dropped");
    return false;
  }
  // Run after the engine's decision: an action may close this page.
  std::weak_ptr<ZWebDetailController> weak = self();
  // The action and its values are copied into the task, since the locals are gone by the time it
  // runs. The weak pointer drops the action if the screen has closed in between.
  gcd::async(gcd::mainQueue(), [weak, action, values] {
    if (auto s = weak.lock()) s->runAction(action, values);
  });
  return false;
}

void ZWebDetailController::runAction(const std::string& action, const std::map<std::string, std::string>& values) {
  auto v = [&](const char* k) {
    auto it = values.find(k);
    return it == values.end() ? std::string() : it->second;
  };
  // Words are matched anywhere in the action and the first branch that fits wins. An action named
  // "sharelist" would run "share", so a new word containing an existing one has to be tested
  // before it.
  auto is = [&](const char* word) { return containsString(action, word); };
  auto d = delegate();
  auto host = zrlDelegate();
  // isAdd is the state before the action, not the wanted one: "addsubscibe" passes false and
  // "cancelsubscibe" true, and HandleDingYue then flips it. The optional helper below follows the
  // same convention.
  auto subscription = [&](bool isAdd) {
    auto m = std::make_shared<searchModel>();
    m->setIsAdd(isAdd);
    m->setID(v("id"));
    m->setName(v("name"));
    m->setCode("");
    m->setType(v("type"));
    m->setJP("");
    HandleDingYue(m);
  };
  auto optional = [&](bool isAdd) {
    auto m = std::make_shared<searchModel>();
    m->setIsAdd(isAdd);
    // Here the model's id comes from the link's "code" and its code from "windcode", while
    // subscriptions take theirs from "id" and leave the code empty.
    m->setID(v("code"));
    m->setName(v("name"));
    m->setCode(v("windcode"));
    m->setType(v("type"));
    m->setJP("");
    HandleZiXuan(m);
  };
  if (is("share")) {
    share_Title(v("title"), v("content"), v("url"), v("imageUrl"), v("id"), v("type"), v("subType"));
  } else if (is("setAddStock")) {
    if (!isEffective(v("id"))) return;
    addModel_->setID(v("id"));
    if (!isEffective(v("name"))) return;
    addModel_->setName(v("name"));
    if (!isEffective(v("windcode"))) return;
    addModel_->setCode(v("windcode"));
    if (!isEffective(v("type"))) return;
    addModel_->setType(v("type"));
    // Ties the model to this article; handleAddButtonAnswer compares it with ID_ before using the
    // model for a page that gives no answer. The button is updated only when all four values were
    // present.
    addModel_->setContentID(ID_);
    if (d) d->setAddButtonWith(addModel_, *this);
  } else if (is("stockdetails")) {
    auto m = std::make_shared<searchModel>();
    m->setID(v("id"));
    m->setName(v("name"));
    // The "click" value travels as the model's number and becomes the "index" entry that
    // DetailsWithModel sends with a stock list; type "1" below selects that stock case.
    m->setNumber(v("click"));
    m->setType("1");
    DetailsWithModel(m);
  } else if (is("eventlist")) {
    eventList();
  } else if (is("back")) {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
  } else if (is("updateVersion")) {
    updateVersion();
  } else if (is("headnode")) {
  } else if (is("report")) {
    report();
  } else if (is("newsdetails")) {
    if (!host) return;
    ns::Dictionary answer = host->ZRLDelegate_OperateType(
        2, ns::Dictionary{{"ID", ns::Value(v("id"))}, {"name", ns::Value("")}, {"type", ns::Value(v("type"))}});
    // The host is asked first, and this screen pushes the article only when the answer's
    // "pushType" is "1". Any other answer, or none, opens nothing from here.
    if (KORDWEN::GetValueWithDict(answer, "pushType") == "1") NewsDetails_ID(v("id"), zwdInt(v("type")), "");
  } else if (is("homedetails")) {
    if (!host) return;
    ns::Dictionary answer = host->ZRLDelegate_OperateType(
        2, ns::Dictionary{{"ID", ns::Value(v("id"))}, {"name", ns::Value(v("title"))}, {"type", ns::Value(v("type"))}});
    if (KORDWEN::GetValueWithDict(answer, "pushType") == "1") homeDetails_ID(v("id"), v("type"), std::nullopt, v("title"));
  } else if (is("platedetails")) {
    // Goes straight to kind 39 without asking the host, unlike the two branches above.
    homeDetails_ID(v("id"), "39", std::nullopt, v("title"));
  } else if (is("login")) {
    if (d) d->loginWith(*this);
  } else if (is("addoptional")) {
    optional(false);
  } else if (is("canceloptional")) {
    optional(true);
  } else if (is("addsubscibe")) {
    subscription(false);
  } else if (is("cancelsubscibe")) {
    subscription(true);
  } else if (is("topiclist")) {
    push(ZRLSubscribeController::shareVCWithZRLDelegate(zrlDelegate_,
                                                        zwdDefaultText(KORDWEN::NSUserDefaults_GetObject_ForKey("ZK_SaveUIDKey"))));
  } else if (is("timeMachine")) {
    auto vc = ZHomeDetailsController::shareVCWithZRLDelegate(zrlDelegate_);
    vc->setBannerType(31);
    // Only an address is set, with no id. SetContent_ID handles that combination by preferring the
    // supplied address over the table's.
    vc->setUrl(TimeMachineURL(v("strategyId"), v("stockCode"), v("contentId"), v("offset")));
    push(vc);
  } else if (is("detailCommentList")) {
    if (d) d->pushCommentVCWith(*this);
  }
  // "biZhiMoreList", "BiZhiClassifyList" and any other word: nothing.
}

void ZWebDetailController::push(const ui::ViewControllerPtr& vc) {
  if (auto nav = navigationController()) nav->pushViewController(vc, true);
}

void ZWebDetailController::NewsDetails_ID(const std::string& ID, int32_t type, const std::string&) {
  auto vc = ZHomeDetailsController::shareVCWithZRLDelegate(zrlDelegate_);
  vc->setID(ID);
  vc->setUrl(ID);
  vc->setBannerType(type);
  push(vc);
}

void ZWebDetailController::homeDetails_ID(const std::string& ID, const std::string& type,
                                          const std::optional<std::string>&, const std::string& title) {
  auto vc = ZHomeDetailsController::shareVCWithZRLDelegate(zrlDelegate_);
  vc->setBannerType(zwdInt(type));
  vc->setID(ID);
  vc->setUrl(ID);
  vc->setTitleStr(title);
  // A link from a topic page of kind 39 or 22 may carry no title; the new screen then takes over
  // this page's title if there is one.
  if ((bannerType_ == 39 || bannerType_ == 22) && !isEffective(title) && isEffective(TitleStr_)) vc->setTitleStr(TitleStr_);
  push(vc);
}

void ZWebDetailController::DetailsWithModel(const std::shared_ptr<searchModel>& model) {
  if (!model) return;
  switch (zwdInt(model->type())) {
    case 1: {
      auto host = zrlDelegate();
      if (!host) return;
      const std::string ids = zwdOr(model->ID()), names = zwdOr(model->name()), number = zwdOr(model->number());
      const std::vector<std::string> nameList = ns::componentsSeparatedByString(names, ",");
      const std::vector<std::string> idList = ns::componentsSeparatedByString(ids, ",");
      // Names and ids are parallel comma lists: names "A,B" with ids "600001.SH,600002.SZ" give
      // two entries and the clicked index. A text without a comma splits into one part, so a
      // single stock is sent as a list of one. Unequal counts cannot be paired, so the undivided
      // texts go out as one entry.
      if (nameList.size() == idList.size()) {
        ns::Array stocks;
        for (size_t i = 0; i < idList.size(); ++i) stocks.push_back(ns::Value(zwdStock(nameList[i], idList[i])));
        host->ZRLDelegate_OperateType(1, ns::Dictionary{{"stockData", ns::Value(std::move(stocks))},
                                                        {"index", ns::Value(number)}});
      } else {
        host->ZRLDelegate_OperateType(1, zwdStock(names, ids));
      }
      return;
    }
    case 2:
    case 4: {
      auto vc = ZHomeDetailsController::shareVCWithZRLDelegate(zrlDelegate_);
      // Type 2 opens kind 39 and type 4 kind 22, the two kinds that share the "hotTuyere" base;
      // the id and name go over as they are, or empty when unset.
      vc->setBannerType(zwdInt(model->type()) == 2 ? 39 : 22);
      vc->setID(zwdOr(model->ID()));
      vc->setUrl(zwdOr(model->ID()));
      vc->setTitleStr(zwdOr(model->name()));
      push(vc);
      return;
    }
    default:
      return;
  }
}
