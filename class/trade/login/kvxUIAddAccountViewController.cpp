#include "kvxUIAddAccountViewController.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseTitleView.h"
#include "KVXUIMessageBox.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "kvxUIVCBaseView.h"
#include "ui/Controls.h"

namespace {

std::string addAccountUpper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::vector<kvxAddAccountView::Entry> addAccountRows(const kvxNewMSParse& answer) {
  std::vector<kvxAddAccountView::Entry> out;
  auto rows = answer.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  for (size_t i = 1; i < rows.size(); ++i) {
    const auto& r = rows[i];
    if (r.size() < 2 || r[0].empty()) continue;
    out.push_back({r[0], r[1]});
  }
  return out;
}

void addAccountSend(kvxAddAccountView& view, const char* action, ns::Dictionary d) {
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->onSendDataAction(action, d, false);
  (void)view;
}

}  // namespace

std::shared_ptr<kvxAddAccountView> kvxAddAccountView::make() {
  auto v = std::shared_ptr<kvxAddAccountView>(new kvxAddAccountView());
  if (auto trade = kvxMoblieStockComm::getShareInstance()) trade->addObj(v);
  return v;
}

std::vector<kvxAddAccountView::Entry> kvxAddAccountView::AccountTypes(const std::string& text, int64_t loginType) {
  std::string flat;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    flat += text[i];
  }
  auto parts = ns::componentsSeparatedByString(flat, "|");
  std::vector<Entry> out;
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    std::string code = parts[i], name = parts[i + 1];
    if (loginType == 1) {
      std::string upper = addAccountUpper(code);
      if (upper.rfind("RZRQ", 0) != 0 && name != "融资融券") continue;
      code = upper;
    }
    if (!code.empty()) out.push_back({code, name});
  }
  return out;
}

void kvxAddAccountView::setFrame(const cg::Rect& f) {
  if (f.size.width <= 0 || f.size.height <= 0) return;
  kvxBaseTradeView::setFrame(f);
  if (!pForm) {
    pTopBar = std::make_shared<ui::View>();
    pSegment = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"账号登录", "账号管理"});
    pSegment->setSelectedSegmentIndex(1);
    std::weak_ptr<kvxAddAccountView> weak = std::static_pointer_cast<kvxAddAccountView>(shared_from_this());
    pSegment->addTarget(this, [weak](ui::Control& c, const ui::Event*) {
      if (auto s = weak.lock()) s->doSelect(static_cast<ui::SegmentedControl&>(c).selectedSegmentIndex());
    }, ui::ControlEventValueChanged);
    pTopBar->addSubview(pSegment);
    addSubview(pTopBar);
    pForm = kvxUIVCBaseView::initWithFrame(cg::Rect());
    pForm->setKvxDelegate(weak_from_this());
    pForm->setTableConfig("kvxUIAddAccount");
    pForm->SetImageHidenFlag("KVXTXMM", false);
    addSubview(pForm);
  }
  cg::Rect b = bounds();
  pTopBar->setFrame(cg::Rect(0, 0, b.size.width, 44));
  pSegment->setFrame(cg::Rect((b.size.width - 200) / 2, 5, 200, 33));
  bool pad = kvxIsPadIdiom();
  double inset = pad ? 20 : 0, top = pad ? 5 : 0;
  pForm->setFrame(cg::Rect(inset, 44 + top, std::max(0.0, b.size.width - 2 * inset),
                           std::max(0.0, b.size.height - 44 - 2 * top)));
}

void kvxAddAccountView::show(const std::string& message) { showMessageBox(*this, message, 0, 0); }

void kvxAddAccountView::OnRefreshData() {
  addAccountSend(*this, "200", ns::Dictionary{{"Reqno", kvxMakeReqno(*this, nextReqNo())}});
}

void kvxAddAccountView::OnLoadYYB() {
  if (nZQGSIndex < 0 || nZQGSIndex >= static_cast<int64_t>(ayZQGS.size())) return;
  const auto& company = ayZQGS[static_cast<size_t>(nZQGSIndex)];
  if (company.code.empty()) return;
  addAccountSend(*this, "201", ns::Dictionary{{"Reqno", kvxMakeReqno(*this, nextReqNo())}, {"YybCode", company.code}});
}

void kvxAddAccountView::fillCombo(const std::vector<Entry>& list, int64_t tag) {
  if (!pForm) return;
  std::vector<std::string> names, codes;
  for (const auto& e : list) {
    names.push_back(e.name);
    codes.push_back(e.code);
  }
  pForm->setComBoxData(names, codes, 0, tag);
}

void kvxAddAccountView::SetDefaultData() {
  if (nZQGSIndex >= 0 && nZQGSIndex < static_cast<int64_t>(ayZQGS.size())) fillCombo(ayZQGS, 5000);
  if (nYYBIndex >= 0 && nYYBIndex < static_cast<int64_t>(ayYYB.size())) fillCombo(ayYYB, 1000);
  if (nTypeIndex >= 0 && nTypeIndex < static_cast<int64_t>(ayType.size())) fillCombo(ayType, 2000);
}

void kvxAddAccountView::doSelect(int64_t segment) {
  if (segment != 0) return;
  if (auto d = popDelegate.lock()) d->OnPopSelf();
}

void kvxAddAccountView::kvxDroplistView_didSelectIndex(kvxUIDroplistView& list, int64_t index) {
  if (list.kvxtagcode().value_or("") != "5000" || !pForm) return;
  pForm->setEditorText("", std::nullopt, 3000);
  pForm->setEditorText("", std::nullopt, 4000);
  nZQGSIndex = index;
  OnLoadYYB();
}

void kvxAddAccountView::OnButtonClick(kvxUIButton& button) {
  if (button.kvxtagcode().value_or("") == "6000") AddAccount();
}

void kvxAddAccountView::AddAccount() {
  if (!pForm) return;
  int64_t branch = pForm->getComBoxSelctedIndex(1000);
  if (branch < 0 || branch >= static_cast<int64_t>(ayYYB.size()) || ayYYB[static_cast<size_t>(branch)].code.empty())
    return show("营业部数据错误，请重新刷新数据!");
  std::string account = pForm->GetEidtorText(3000).value_or("");
  if (account.empty()) return show("账号数据错误，请重新输入!");
  std::string password = pForm->GetEidtorText(4000).value_or("");
  if (password.empty()) return show("密码数据错误，请重新输入!");
  int64_t type = pForm->getComBoxSelctedIndex(2000);
  if (type < 0 || type >= static_cast<int64_t>(ayType.size()) || ayType[static_cast<size_t>(type)].code.empty())
    return show("账号类型数据错误，请重新刷新数据!");
  ns::Dictionary d{{"Reqno", kvxMakeReqno(*this, nextReqNo())},
                   {"account", account},
                   {"password", password},
                   {"accounttype", ayType[static_cast<size_t>(type)].code},
                   {"yybcode", ayYYB[static_cast<size_t>(branch)].code}};
  if (pForm->getViewWithTag(4001)) d.set("ComPassword", pForm->GetEidtorText(4001).value_or(""));
  addAccountSend(*this, "208", std::move(d));
}

std::optional<uint64_t> kvxAddAccountView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer || !answer->IsIphoneKey(kvxReceiverKey(), nkvxReqNo)) return 0;
  if (answer->GetErrorNo() < 0) {
    show(answer->GetErrorMessage());
    return 1;
  }
  int32_t action = answer->GetAction();
  if (action == 200) {
    std::string credit;
    if (auto config = KVXCSystermConfig::currentShareClass()) credit = config->sRZRQYYBCode();
    std::vector<Entry> kept;
    for (auto& e : addAccountRows(*answer)) {
      if (!credit.empty() && nLoginType == 1 && !ns::equalsIgnoreCase(e.code, credit)) continue;
      if (!credit.empty() && nLoginType == 0 && ns::equalsIgnoreCase(e.code, credit)) continue;
      kept.push_back(e);
    }
    ayZQGS.clear();
    if (kept.empty()) return 1;
    ayZQGS = std::move(kept);
    fillCombo(ayZQGS, 5000);
    nZQGSIndex = 0;
    OnLoadYYB();
  } else if (action == 201) {
    bool need = ns::textIntValue(answer->GetByName("ComPassword").value_or("")) != 0;
    bool changed = need != bNeedComPwd;
    if (changed) {
      bNeedComPwd = need;
      if (pForm) pForm->SetImageHidenFlag("KVXTXMM", need);
    }
    ayYYB = addAccountRows(*answer);
    if (!ayYYB.empty()) {
      fillCombo(ayYYB, 1000);
      nYYBIndex = 0;
    }
    ayType = AccountTypes(answer->GetByName("accounttype").value_or(""), nLoginType);
    if (!ayType.empty()) {
      fillCombo(ayType, 2000);
      nTypeIndex = 0;
    }
    if (changed && pForm) pForm->OnRefreshTableView();
  } else if (action == 208) {
    show(answer->GetErrorMessage());
    if (pForm) {
      pForm->setEditorText("", std::nullopt, 3000);
      pForm->setEditorText("", std::nullopt, 4000);
    }
  }
  return 1;
}

// --- screen ---

kvxUIAddAccountViewController::~kvxUIAddAccountViewController() {
  if (pView)
    if (auto trade = kvxMoblieStockComm::getInstance(2)) trade->removeObj(pView);
}

void kvxUIAddAccountViewController::setMsgID(int64_t msg, ns::Value, ns::Value) { setNMsgType(msg); }

void kvxUIAddAccountViewController::viewWillAppear(bool animated) {
  KVXUIBaseViewController::viewWillAppear(animated);
  LoadLayoutView();
}

void kvxUIAddAccountViewController::LoadLayoutView() {
  if (!kvxBaseView()) return;
  setTitle("账号管理");
  onSetKvxTitleView(std::string("账号管理"), kvxIsPadIdiom() ? 4096 : 257);
  cg::Rect r = kvxBounds();
  double titleH = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  r.origin.y += titleH;
  r.size.height = std::max(0.0, r.size.height - titleH);
  bool made = false;
  if (!pView) {
    pView = kvxAddAccountView::make();
    pView->nLoginType = nLoginType;
    pView->nMsgType = nMsgType();
    pView->popDelegate = std::dynamic_pointer_cast<kvxAddAccountViewDelegate>(shared_from_this());
    kvxBaseView()->addSubview(pView);
    made = true;
  }
  pView->setFrame(r);
  if (made) pView->OnRefreshData();
}

void kvxUIAddAccountViewController::OnPopSelf() {
  if (auto nav = kvxCurrentNavController()) nav->popViewControllerAnimated(false);
}

void kvxRegisterAddAccountScreen() {
  const char* cls = "kvxUIAddAccountViewController";
  kvxRegisterClass(cls, "KVXUIBaseViewController", [] { return std::make_shared<kvxUIAddAccountViewController>(); });
  kvxRegisterSelector(cls, "setMsgID:MsgInfo:LPARAM:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUIAddAccountViewController&>(self).setMsgID(a.empty() ? 0 : a[0].integerValue(), ns::Value(),
                                                               ns::Value());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setNLoginType:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxUIAddAccountViewController&>(self).setNLoginType(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
}
