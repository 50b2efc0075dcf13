#include "kvxMenuViewController_iphone.h"

#include "KVXAppObj.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXUIBaseVCMsg.h"
#include "foundation/Text.h"
#include "kvxRouterSupport.h"
#include "kvxSelector.h"
#include "kvxThemeColor.h"
#include "kvxThemeIndex.h"
#include "kvxUINineGridView.h"

namespace {
constexpr int64_t kMenuBackImageTag = 4369;
}

kvxMenuViewController_iphone::kvxMenuViewController_iphone() = default;

kvxMenuViewController_iphone::~kvxMenuViewController_iphone() = default;

void kvxMenuViewController_iphone::viewDidAppear(bool animated) {
  KVXUIBaseViewController::viewDidAppear(animated);
  LoadLayoutView();
  if (emptyNote_ && !emptyNote_->isHidden()) kvxRefreshData();
}

void kvxMenuViewController_iphone::LoadLayoutView() {
  if (auto* back = view()->viewWithTag(kMenuBackImageTag)) back->removeFromSuperview();
  onSetKvxTitleView(nsTitle(), nKvxTitleType_);
  const double top = kvxTitleView() ? kvxTitleView()->frame().size.height : 0;
  const cg::Rect b = kvxBounds();
  const cg::Rect r{b.origin.x, b.origin.y + top, b.size.width, b.size.height - top};
  if (pMenuView_) {
    pMenuView_->setFrame(r);
    pMenuView_->reloadData();
  } else {
    pMenuView_ = kvxUITableListView::initWithFrame(r);
    pMenuView_->kvxdelegate = std::static_pointer_cast<ns::Object>(shared_from_this());
    pMenuView_->bLocalTitle = false;
    pMenuView_->isMarketMenu = true;
    pMenuView_->setNFixBackColor(nFixBackColor_);
    if (kvxThemeIsWhite()) pMenuView_->bRound = false;
    kvxBaseView()->addSubview(pMenuView_);
    kvxRefreshData();
  }
  if (kvxTitleView()) kvxBaseView()->bringSubviewToFront(kvxTitleView().get());
  pMenuView_->setBackgroundColor(kvxThemeBackgroundColor());
}

void kvxMenuViewController_iphone::kvxRefreshData() {
  auto menu = KVXInitReportMarketMenu::initShareInstance();
  // A tree that was not there yet is asked for again: it may have come since.
  if (pCurrentDict_ && !pCurrentDict_->get("tradelist").isArray()) pCurrentDict_.reset();
  if (!pCurrentDict_) {
    ++treeReads_;
    pCurrentDict_ = menu->GetSubMenuById(std::nullopt, nsMenuID_.value_or(""));
  }
  if (!pMenuView_) return;
  if (!nsHiddenMenuID_.empty()) pMenuView_->nsHiddenMenuID = nsHiddenMenuID_;
  const ns::Value rows = pCurrentDict_ ? pCurrentDict_->get("tradelist") : ns::Value();
  pMenuView_->setAyListInfo(rows.isArray() ? rows.array() : ns::Array{});
  pMenuView_->reloadData();
  const bool empty = !rows.isArray() || rows.array().empty();
  if (empty && !emptyNote_) {
    emptyNote_ = std::make_shared<ui::Label>(cg::Rect(16, 40, pMenuView_->frame().size.width - 32, 60));
    emptyNote_->setText(kEmptyNoteText);
    emptyNote_->setNumberOfLines(0);
    emptyNote_->setTextAlignment(cg::TextAlignment::Center);
    emptyNote_->setFont(cg::Font::systemFont(14));
    emptyNote_->setTextColor(cg::Color(0.55, 0.57, 0.6, 1));
    pMenuView_->addSubview(emptyNote_);
  }
  if (emptyNote_) emptyNote_->setHidden(!empty);
  if (nsMenuID_ && pCurrentDict_) {
    auto fields = ns::componentsSeparatedByString(pCurrentDict_->get("MenuData").stringValue(), "|");
    if (fields.size() > 2) setTitle(fields[1]);
  }
}

std::optional<bool> kvxMenuViewController_iphone::kvxUITableListView_withMsgType(kvxUITableListView&, int64_t,
                                                                                const std::optional<std::string>& value) {
  const std::string text = value.value_or("");
  auto fields = ns::componentsSeparatedByString(text, "|");
  const std::string param = fields.size() >= 4 ? fields[0] : std::string("0");
  KVXUIBaseVCMsg::OnMsg(12002, ns::Value(param), ns::Value(text));
  return true;
}

void kvxMenuViewController_iphone::kvxNineGridView_clickCellData(kvxUINineGridView*, const kvxNineCellDataPtr& data) {
  if (data) KVXUIBaseVCMsg::OnMsg(data->cmdid, ns::Value(), ns::Value());
}

void kvxMenuViewController_iphone::OnContactUS(ui::Button&) {
  if (auto tabs = KVXAppObj::getShareInstance()->rootTabBarController()) kvxTell(tabs, "ShowLeftVC");
}

unsigned kvxMenuViewController_iphone::supportedInterfaceOrientations() const {
  return ui::InterfaceOrientationMaskPortrait;
}

void kvxMenuInstall() {
  kvxRegisterClass("kvxMenuViewController_iphone", "KVXUIBaseViewController",
                   [] { return std::make_shared<kvxMenuViewController_iphone>(); });
  kvxRegisterSelector("kvxMenuViewController_iphone", "setNsMenuID:", [](ns::Object& self, const ns::Array& a) {
    auto& menu = static_cast<kvxMenuViewController_iphone&>(self);
    if (a.empty() || !a[0].isText()) menu.setNsMenuID(std::nullopt);
    else menu.setNsMenuID(a[0].text());
    return ns::Value();
  });
  kvxRegisterSelector("kvxMenuViewController_iphone", "setNsHiddenMenuID:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxMenuViewController_iphone&>(self).setNsHiddenMenuID(a.empty() ? "" : a[0].stringValue());
    return ns::Value();
  });
  kvxRegisterSelector("kvxMenuViewController_iphone", "setNFixBackColor:", [](ns::Object& self, const ns::Array& a) {
    static_cast<kvxMenuViewController_iphone&>(self).setNFixBackColor(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
}
