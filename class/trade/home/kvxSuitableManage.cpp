#include "kvxSuitableManage.h"
#include "kvxTradeFunctions.h"

#include <cstdio>

#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxJYLoginInfo.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxSelector.h"
#include "kvxlocalHTTPServer.h"
#include "ui/Controls.h"
#include "ui/Window.h"

const char* const kvxSuitablePageElectron = "/c_modules/nodeControl/nodePage/electron.html?transmitType=webview";
const char* const kvxSuitablePageAptness = "/c_modules/nodeControl/nodePage/aptness.htm?transmitType=webview";
const char* const kvxSuitablePageNoAptness = "/c_modules/nodeControl/nodePage/noaptness.htm?transmitType=webview";
const char* const kvxSuitablePageRiskEva = "/c_modules/nodeControl/nodePage/riskeva.htm?transmitType=webview";
const char* const kvxSuitablePageRiskJS = "/c_modules/nodeControl/nodePage/fxjshht.htm?transmitType=webview";

namespace {

std::shared_ptr<kvxSuitableManage>& shared() {
  static std::shared_ptr<kvxSuitableManage> s;
  return s;
}

std::string field(const ns::Dictionary& d, std::string_view key) {
  for (const auto& [k, v] : d)
    if (ns::equalsIgnoreCase(k, key)) return v.stringValue();
  return "";
}

// A flag's value: -1 for a missing or empty one.
int64_t flagOf(const std::string& text) { return text.empty() ? -1 : ns::textIntegerValue(text); }

}  // namespace

std::shared_ptr<kvxSuitableManage> kvxSuitableManage::getShareInstance() {
  if (!shared()) shared() = std::make_shared<kvxSuitableManage>();
  return shared();
}

void kvxSuitableManage::resetForTests() {
  if (shared()) {
    if (shared()->pSuitableTipsView) shared()->pSuitableTipsView->removeFromSuperview();
    shared()->cancelRequests();
  }
  shared().reset();
}

void kvxSuitableManage::cancelRequests() {
  auto old = std::move(requests_);
  requests_.clear();
  for (auto& w : old)
    if (auto r = w.lock()) r->cancel();
}

void kvxSuitableManage::send(const std::string& action, ns::Dictionary fields) {
  fields.set("Reqno", kvxMakeReqno(*this, static_cast<int32_t>(nKVXReqNoJY)));
  auto channel = kvxMoblieStockComm::getShareInstance(static_cast<int32_t>(nSessionType));
  if (!channel) return;
  fields.set("Action", action);
  auto req = std::make_shared<kvxHTTPSendData>();
  req->setSendData(std::move(fields));
  req->setKvxdelegate(me());
  std::erase_if(requests_, [](const std::weak_ptr<kvxHTTPSendData>& w) { return w.expired(); });
  if (req->socketSendData(channel, 20)) requests_.push_back(req);
}

void kvxSuitableManage::onUpdateSuitableInfoLoginType(int64_t loginType, bool tips) {
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(loginType);
  if (!login || login->nsAccount().empty()) return;
  bNeedTips = tips;
  nKVXReqNoJY = nKVXReqNoJY >= 65534 ? 1 : nKVXReqNoJY + 1;
  nsAccount = login->nsAccount();
  nsAccountType = loginType;
  send(kvxTradeFn(6796), ns::Dictionary{{"tokentype", std::to_string(loginType)}});
}

void kvxSuitableManage::onRequestSuitableInfo(const ns::Dictionary& product) {
  nsAccountType = ns::textIntegerValue(field(product, "tokentype"));
  nKVXReqNoJY = nKVXReqNoJY >= 65535 ? 1 : nKVXReqNoJY + 1;
  ns::Dictionary d;
  auto copy = [&](const char* to, const char* from) {
    std::string v = field(product, from);
    if (!v.empty()) d.set(to, v);
  };
  copy("fundcode", "stockcode");
  copy("stocktype", "stocktype");
  copy("wtaccounttype", "wtaccounttype");
  copy("tokentype", "tokentype");
  send(kvxTradeFn(6797), d);
}

void kvxSuitableManage::onCheckSuitable(const std::string& stockCode, const ns::Dictionary& dict) {
  if (stockCode.empty() || dict.size() == 0) return;
  std::string token = field(dict, "tokentype");
  if (token.empty()) return;
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(ns::textIntegerValue(token));
  if (!login || login->nsAccount().empty()) return;
  pDictStockInfo = dict;
  nsAccountType = ns::textIntegerValue(token);
  std::string code = field(dict, "stockcode"), type = field(dict, "wtaccounttype");
  if (loginFlag("IsProfessionalInvestor") == "1") professionalRule(code, type);
  else retailRule(dict, code, type);
}

void kvxSuitableManage::onClearDataWithStockCode() {
  pDictStockInfo = ns::Dictionary();
  pSuitableSginCode.clear();
  pNOTSuitableSginCode.clear();
  pStockRiskJSSginCode.clear();
}

std::string kvxSuitableManage::loginFlag(const std::string& name) const {
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(nsAccountType);
  return login ? field(login->dictLoginInfo(), name) : std::string();
}

std::optional<uint64_t> kvxSuitableManage::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t,
                                                        const ns::Dictionary&) {
  if (!answer) return 0;
  kvxNewMSParse& a = *answer;
  if (!a.IsIphoneKey(kvxReceiverKey(), static_cast<int32_t>(nKVXReqNoJY)) || a.GetErrorNo() < 0) return 0;
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(nsAccountType);
  if (!login || login->nsAccount().empty()) return 0;
  if (a.GetAction() == 6796) {
    if (!ns::equalsIgnoreCase(login->nsAccount(), nsAccount)) return 0;
    static const char* const kept[] = {"token", "password", "MOBILECODE", "Reqno", "Action", "iPhoneKey", "ErrorNo",
                                       "INTACTTOSERVER"};
    bool tips = false;
    for (const auto& [k, v] : a.dictvalue()) {
      bool skip = false;
      for (const char* s : kept) skip = skip || ns::equalsIgnoreCase(k, s);
      if (skip) continue;
      std::string text = a.GetByName(k).value_or(v.stringValue()), out;
      for (char c : text) {
        if (c >= 1 && c <= 9) out += "\r\n";
        else out += c;
      }
      login->dictLoginInfo().set(k, out);
    }
    bCheckUserStatus = true;
    for (const char* f : {"IsIDExpired", "IsPersonalInfoCompleted", "IsRiskEvaluationCompleted", "IsFourElementsCompleted"}) {
      auto v = a.GetByName(f);
      if (v && !v->empty() && ns::textIntegerValue(*v) == 0) tips = true;
    }
    if (tips && bNeedTips) {
      if (pSuitableTipsView) pSuitableTipsView->removeFromSuperview();
      auto* key = ui::Application::shared().keyWindow();
      if (!key) return 1;
      pSuitableTipsView = kvxSuitableTipsView::initWithFrame(key->bounds(), std::weak_ptr<kvxSuitableTipsDelegeta>(me()));
      pSuitableTipsView->setNsURL(kvxlocalHTTPServer::getLocalHttpUrl("/c_modules/nodeControl/nodeIndex.htm?transmitType=webview"));
      key->addSubview(pSuitableTipsView);
    }
    return 1;
  }
  if (a.GetAction() == 6797) {
    std::string code = field(pDictStockInfo, "stockcode"), type = field(pDictStockInfo, "wtaccounttype");
    if (loginFlag("IsProfessionalInvestor") == "1") {
      professionalRule(code, type);
      return 1;
    }
    ns::Dictionary flags;
    for (const char* f : {"IsRiskMatch", "IsTermMatch", "IsInvestKindMatch", "IsProfitMatch"})
      if (auto v = a.GetByName(f)) flags.set(f, *v);
    retailRule(flags, code, type);
    return 1;
  }
  return 0;
}

std::string kvxSuitableManage::pageLink(const std::string& path, bool withLoginType, const std::string& code,
                                        const std::string& accountType) const {
  std::string link = path + "&stockcode=" + code + "&wtaccounttype=" + accountType;
  if (withLoginType) link += "&tokentype=" + std::to_string(nsAccountType);
  return link;
}

void kvxSuitableManage::openPage(const std::string& link) {
  kvxRouterOnMsg(3100, ns::Value("10061/?fullscreen=1&&type=9&&url=" + link), ns::Value());
}

void kvxSuitableManage::retailRule(const ns::Dictionary& flags, const std::string& code, const std::string& accountType) {
  std::weak_ptr<kvxSuitableManage> weak = me();
  auto opens = [weak](std::string link) {
    return [weak, link](int64_t index) {
      if (auto s = weak.lock(); s && index == 0) s->openPage(link);
    };
  };
  // An agreement flag that is missing counts as not signed.
  if (flagOf(loginFlag("IsElectronicSignatureSigned")) != 1) {
    kvxShowMessageBox("个人投资者，未签署电子约定书", "系统提示", {"去签署", "取消"}, 3,
                      opens(pageLink(kvxSuitablePageElectron, true, code, accountType)));
    return;
  }
  // A match flag that is missing counts as not matching, with its reason.
  static const char* const names[] = {"IsRiskMatch", "IsTermMatch", "IsInvestKindMatch", "IsProfitMatch"};
  static const char* const reasons[] = {"该产品的风险等级高于您的风险承受能力等级\r\n",
                                        "该产品的投资期限与您的拟投资期限不一致\r\n",
                                        "该产品的所属投资品种与您的拟投资品种不一致\r\n",
                                        "该产品的期望收益与您的期望收益不一致\r\n"};
  std::string why;
  for (int i = 0; i < 4; ++i)
    if (flagOf(field(flags, names[i])) != 1) why += reasons[i];
  if (why.empty()) {
    if (!ns::equalsIgnoreCase(pSuitableSginCode, code) || code.empty()) {
      kvxShowMessageBox("您需要签署适当性结果评估书", "适当性评估结果确认书", {"去签署", "取消"}, 3,
                        opens(pageLink(kvxSuitablePageAptness, false, code, accountType)));
      return;
    }
    riskDisclosure(code, accountType);
    return;
  }
  if (!code.empty() && ns::equalsIgnoreCase(pNOTSuitableSginCode, code)) {
    riskDisclosure(code, accountType);
    return;
  }
  std::string message = "经检测，您购买此产品存在以下风险：\r\n" + why +
                        "如果您经过审慎考虑后，仍坚持投资该项产品，并愿意承担该投资可能引起的损失及其他后果，可继续购买。"
                        "\r\n 投资该产品的决定，系本人独立、自主，真实的意愿，与其他人员无关";
  std::string warn = pageLink(kvxSuitablePageNoAptness, false, code, accountType);
  std::string test = pageLink(kvxSuitablePageRiskEva, true, code, accountType);
  auto shown = kvxShowMessageBox(message, "适当性风险警示", {"签署不适当警示书", "风险测评"}, 3,
                                 [weak, warn, test](int64_t index) {
                                   if (auto s = weak.lock()) s->openPage(index == 0 ? warn : test);
                                 });
  if (auto box = std::dynamic_pointer_cast<KVXUIMessageBox>(shown)) {
    cg::TextAttributes red;
    red.foregroundColor = cg::Color::rgb255(230, 40, 40);
    red.font = cg::Font::named("HelveticaNeue", 13);
    box->setTextArrtibutes(red, why);
  }
}

void kvxSuitableManage::professionalRule(const std::string& code, const std::string& accountType) {
  if (flagOf(loginFlag("IsElectronicSignatureSigned")) != 1) {
    std::weak_ptr<kvxSuitableManage> weak = me();
    std::string link = pageLink(kvxSuitablePageElectron, true, code, accountType);
    kvxShowMessageBox("专业投资者，未签署电子约定书", "系统提示", {"去签署", "取消"}, 3, [weak, link](int64_t index) {
      if (auto s = weak.lock(); s && index == 0) s->openPage(link);
    });
    return;
  }
  riskDisclosure(code, accountType);
}

void kvxSuitableManage::riskDisclosure(const std::string& code, const std::string& accountType) {
  if (!code.empty() && ns::equalsIgnoreCase(pStockRiskJSSginCode, code)) return;
  std::weak_ptr<kvxSuitableManage> weak = me();
  std::string link = pageLink(kvxSuitablePageRiskJS, true, code, accountType);
  kvxShowMessageBox("未签署风险揭示书", "系统提示", {"去签署", "取消"}, 3, [weak, link](int64_t index) {
    if (auto s = weak.lock(); s && index == 0) s->openPage(link);
  });
}

void kvxSuitableManage::kvxSuitableTipsView_didClickOK(kvxSuitableTipsView& view, int64_t tag) {
  view.removeFromSuperview();
  if (pSuitableTipsView.get() == &view) pSuitableTipsView.reset();
  if (tag == 2000) onUpdateSuitableInfoLoginType(nsAccountType, false);
}

// --- tips view ---------------------------------------------------------------------------------

std::shared_ptr<kvxSuitableTipsView> kvxSuitableTipsView::initWithFrame(const cg::Rect& frame,
                                                                        std::weak_ptr<kvxSuitableTipsDelegeta> d) {
  auto v = std::shared_ptr<kvxSuitableTipsView>(new kvxSuitableTipsView());
  v->delegate_ = std::move(d);
  v->setBackgroundColor(cg::Color(0, 0, 0, 0.5));
  v->build();
  v->setFrame(frame);
  return v;
}

void kvxSuitableTipsView::build() {
  pPanel = std::make_shared<ui::View>();
  pPanel->setBackgroundColor(cg::Color::white());
  pPanel->layer()->setBorderWidth(1);
  pPanel->layer()->setBorderColor(cg::Color::rgb255(180, 180, 180));
  pPanel->layer()->setCornerRadius(2.5);
  addSubview(pPanel);
  auto title = std::make_shared<ui::Label>();
  title->setTag(1000);
  title->setText("基本信息校验");
  title->setFont(cg::Font::named("HelveticaNeue", 20));
  title->setTextColor(cg::Color::rgb255(64, 64, 64));
  title->setTextAlignment(cg::TextAlignment::Center);
  pPanel->addSubview(title);
  std::weak_ptr<kvxSuitableTipsView> weak = std::static_pointer_cast<kvxSuitableTipsView>(shared_from_this());
  auto button = [&](const std::string& text, int64_t tag) {
    auto b = std::make_shared<ui::Button>();
    b->setTag(tag);
    b->setTitle(text, ui::ControlStateNormal);
    b->addTarget(b.get(), [weak, tag](ui::Control&, const ui::Event*) {
      if (auto s = weak.lock()) s->OnBtnOK(tag);
    }, ui::ControlEventTouchUpInside);
    pPanel->addSubview(b);
    return b;
  };
  pBtnClose = button("X", 2001);
  pBtnClose->setTitleColor(cg::Color::black(), ui::ControlStateNormal);
  pBtnOK = button("确定", 2000);
  pBtnOK->setBackgroundColor(cg::Color::rgb255(46, 195, 250));
  pBtnOK->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  pBtnOK->layer()->setCornerRadius(2.5);
  for (int64_t t : {1001, 1002}) {
    auto line = std::make_shared<ui::View>();
    line->setTag(t);
    line->setBackgroundColor(cg::Color::rgb255(220, 220, 220));
    pPanel->addSubview(line);
  }
  pWebView = kvxCreateObjectAs<ui::View>("kvxWebView");
  if (!pWebView) pWebView = std::make_shared<ui::View>();
  pWebView->setBackgroundColor(cg::Color::clear());
  pPanel->addSubview(pWebView);
}

void kvxSuitableTipsView::setFrame(const cg::Rect& f) {
  ui::View::setFrame(f);
  if (f.size.width <= 0 || f.size.height <= 0 || !pPanel) return;
  double w = std::max(0.0, f.size.width - 40), h = 400;
  pPanel->setFrame(cg::Rect(20, (f.size.height - h) / 2, w, h));
  if (auto* t = pPanel->viewWithTag(1000)) t->setFrame(cg::Rect(0, 0, w, 45));
  pBtnClose->setFrame(cg::Rect(w - 40, 2, 40, 40));
  if (auto* l = pPanel->viewWithTag(1001)) l->setFrame(cg::Rect(1, 45, std::max(0.0, w - 2), 1));
  pWebView->setFrame(cg::Rect(1, 46, std::max(0.0, w - 2), 310));
  if (auto* l = pPanel->viewWithTag(1002)) l->setFrame(cg::Rect(1, 356, std::max(0.0, w - 2), 1));
  pBtnOK->setFrame(cg::Rect(w / 3, h - 40 - 35 + 35, w / 3, 35));
}

void kvxSuitableTipsView::setNsURL(const std::string& url) {
  nsURL_ = url;
  if (pWebView) kvxperformSelector(pWebView.get(), ns::Value("setWebURL:"), ns::Value(url));
}

void kvxSuitableTipsView::OnBtnOK(int64_t tag) {
  if (pWebView) kvxperformSelector(pWebView.get(), ns::Value("setKvxdelegate:"), ns::Value());
  if (auto d = delegate_.lock()) d->kvxSuitableTipsView_didClickOK(*this, tag);
}

void kvxRegisterSuitableManage() {
  const char* cls = "kvxSuitableManage";
  kvxRegisterClass(cls, "", [] { return std::static_pointer_cast<ns::Object>(kvxSuitableManage::getShareInstance()); });
  kvxRegisterClassSelector(cls, "getShareInstance", [](const ns::Array&) {
    return ns::Value(std::static_pointer_cast<ns::Object>(kvxSuitableManage::getShareInstance()));
  });
  auto self = [](ns::Object& o) -> kvxSuitableManage& { return static_cast<kvxSuitableManage&>(o); };
  kvxRegisterSelector(cls, "onUpdateSuitableInfoLoginType:withTips:", [self](ns::Object& o, const ns::Array& a) {
    self(o).onUpdateSuitableInfoLoginType(a.empty() ? 0 : a[0].integerValue(), a.size() > 1 && a[1].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "onRequestSuitableInfo:", [self](ns::Object& o, const ns::Array& a) {
    if (const ns::Dictionary* d = a.empty() ? nullptr : a[0].ifDictionary()) self(o).onRequestSuitableInfo(*d);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "onCheckSuitable:withDict:", [self](ns::Object& o, const ns::Array& a) {
    if (const ns::Dictionary* d = a.size() < 2 ? nullptr : a[1].ifDictionary()) self(o).onCheckSuitable(a[0].stringValue(), *d);
    return ns::Value();
  });
  kvxRegisterSelector(cls, "onClearDataWithStockCode", [self](ns::Object& o, const ns::Array&) {
    self(o).onClearDataWithStockCode();
    return ns::Value();
  });
}
