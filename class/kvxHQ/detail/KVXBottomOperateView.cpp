/*
 * Builds the row of buttons under a security's chart and sends each tap on its way. Buttons come
 * from item strings split at "|": number, title, normal image, selected image, submenu flag and
 * trade direction, the last four optional. setPStockInfo picks the list for the security's kind,
 * setAyButtonData checks it and rebuild makes the buttons, tagged with their numbers. A tap looks
 * its item up again by that tag and ends in a submenu, a switch of trade mode or a call to the
 * delegate. The lists are shared by all bars through kvxBottomViewConfig, and the trade mode
 * through kvxTechSetting, so a switch is announced to every bar by notification.
 */
#include "KVXBottomOperateView.h"

#include "KVXCSystermConfig.h"
#include "KVXUIBaseVCMsg.h"
#include "PLWAAppConfigManager.h"
#include "PLWATempWebViewController.h"
#include "PLWAUtils.h"
#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxAppRoutes.h"
#include "kvxHttpStringExt.h"
#include "kvxThemeColor.h"
#include "kvxTechSetting.h"
#include "kvxResourcePath.h"
#include "kvxUIImagePrivate.h"
#include "kvxUserData.h"
#include "kvxUserStock.h"

namespace {

std::shared_ptr<kvxBottomViewConfig>& bottomConfigSlot() {
  static std::shared_ptr<kvxBottomViewConfig> shared;
  return shared;
}

// The item strings of a list; anything not text is skipped.
std::vector<std::string> bottomItems(const ns::Value& list) {
  std::vector<std::string> out;
  if (!list.isArray()) return out;
  for (const auto& v : list.array())
    if (v.isText()) out.push_back(v.text());
  return out;
}

constexpr const char* kBottomChangeShow = "KVXBottomChangeShow";

std::vector<std::string> bottomFields(const std::string& item) { return ns::componentsSeparatedByString(item, "|"); }

// Kind tests on a security's kind code.
bool bottomShareKind(int64_t k) {
  // 4353 is 0x1101: its top digit 1 makes it a base kind and its last digit 1 keeps it. Kind 0,
  // used when there is no stock, is below 70 but ends in 0, so it is no share.
  bool base = (k & 0xF000) == 0x1000 || k < 70 || k == 210 || k == 211;
  return base && k != 16 && k != 32 && k != 51 && k != 52 && (k & 0xF) != 0 && (k & 0xF) != 0xE;
}
// These kinds pass bottomShareKind as well, 0x1105 for one, so callers must test for them
// separately.
bool bottomThreeBoard(int64_t k) { return (k & 0xF00F) == 0x1005; }
// Looks at the second byte only: 0x6101 passes.
bool bottomOption(int64_t k) { return ((k >> 8) & 0xFF) == 0x61; }
bool bottomHongKong(int64_t k) {
  // 0x2101 passes, while 0x2301 is turned down by its third digit from the right.
  return (k == 110 || k == 111 || k == 112 || (k & 0xF000) == 0x2000) && (k & 0x0F00) != 0x300;
}

}  // namespace

std::shared_ptr<kvxBottomViewConfig> kvxBottomViewConfig::getShareInstance() {
  auto& slot = bottomConfigSlot();
  if (!slot) {
    slot = std::make_shared<kvxBottomViewConfig>();
    // Loaded once; later calls return the same object until resetForTests drops it.
    slot->load();
  }
  return slot;
}

void kvxBottomViewConfig::resetForTests() { bottomConfigSlot().reset(); }

void kvxBottomViewConfig::load() {
  auto file = kvxLoadDictionaryPlist("kvxBottomOperateConfig");
  // A file with content replaces the built-in lists entirely, and the two support switches below
  // are then not read.
  if (file && !file->empty()) {
    dictButtonWithMarket = *file;
    const ns::Value fixed = file->get("fixbuttonwidth");
    // The width may be stored as text or as a number.
    fFixButtonWidth = fixed.isText() ? ns::textDoubleValue(fixed.text()) : fixed.doubleValue();
    ayButtons = bottomItems(file->get("buttons"));
    ayButtonsRZRQ = bottomItems(file->get("buttonsrzrq"));
    return;
  }
  const bool warning = KVXCSystermConfig::getBoolWithKey("kvxSupportWarning");
  const bool margin = KVXCSystermConfig::getBoolWithKey("kvxFenShiSupportRZRQ");
  // These items have four fields and so no submenu flag; their buttons act at once. The title is
  // empty, as the images stand for it.
  ayButtons = {"12310||kvxQuickBuy.png|kvxQuickBuyOn.png", "12311||kvxQuickSell.png|kvxQuickSellOn.png"};
  ayButtonsRZRQ = {"15010||kvxQuickRZRQBuy.png|kvxQuickRZRQBuyOn.png", "15011||kvxQuickRZRQSell.png|kvxQuickRZRQSellOn.png"};
  for (auto* list : {&ayButtons, &ayButtonsRZRQ}) {
    if (warning) list->push_back("10419||kvxQuickWarning.png|kvxQuickWarningOn.png");
    // In margin mode the switch shows its "on" picture at rest: the images swap.
    if (margin)
      list->push_back(list == &ayButtons ? "77889||kvxQuickSwitch.png|kvxQuickSwitchOn.png"
                                         : "77889||kvxQuickSwitchOn.png|kvxQuickSwitch.png");
  }
}

std::shared_ptr<KVXBottomOperateView> KVXBottomOperateView::initWithFrame(const cg::Rect& frame) {
  auto bar = std::make_shared<KVXBottomOperateView>();
  bar->setFrame(frame);
  bar->fFixButtonWidth = kvxBottomViewConfig::getShareInstance()->fFixButtonWidth;
  // The observer holds the bar weakly, so the notification centre does not keep it alive; the
  // destructor takes the observer off.
  std::weak_ptr<KVXBottomOperateView> weak = bar;
  ns::NotificationCenter::defaultCenter().addObserver(bar.get(), [weak](const ns::Notification&) {
    if (auto b = weak.lock()) b->kvxChangeShow();
  }, kBottomChangeShow);
  return bar;
}

KVXBottomOperateView::~KVXBottomOperateView() { ns::NotificationCenter::defaultCenter().removeObserver(this); }

// Reads bRZRQStock, so that flag has to be set before this call to count for the new security.
void KVXBottomOperateView::setPStockInfo(const kvxStockInfoPtr& stock) {
  const bool first = !pStockInfo;
  pStockInfo = stock;
  const int64_t kind = stock ? stock->stockType() : 0;
  const bool listed = inWatchList();
  // Moving between securities of the same kind, watch-list state and margin flag keeps the
  // buttons; only pStockInfo changes. The first security, or an empty bar, always builds.
  if (!first && kind == nStockType && listed == bAddUserStock && bRZRQStock == bPreRZRQFlag && !ayButtonView.empty())
    return;
  bAddUserStock = listed;
  bPreRZRQFlag = bRZRQStock;
  nStockType = kind;
  auto config = kvxBottomViewConfig::getShareInstance();
  const ns::Dictionary& file = config->dictButtonWithMarket;
  std::vector<std::string> list;
  // The market's own dictionary: its buttons, and it as the submenus; an empty bar without it.
  auto market = [&](const char* key) {
    const ns::Value v = file.get(key);
    dictButtons = v.isDictionary() ? v.dictionary() : ns::Dictionary();
    list = bottomItems(dictButtons.get("buttons"));
  };
  // Transfer-system kinds are kept out here because they are share kinds too and would otherwise
  // get the margin list.
  if (isMarginMode() && bottomShareKind(kind) && !bottomThreeBoard(kind) && bRZRQStock) {
    list = config->ayButtonsRZRQ;
    dictButtons = file;
  } else if (bottomThreeBoard(kind)) {
    if (file.get("ThreeBoard").isDictionary()) market("ThreeBoard");
    else {
      list = config->ayButtons;
      dictButtons = file;
    }
  } else if (!bottomShareKind(kind)) {
    if (bottomOption(kind)) market("Option");
    else if (bottomHongKong(kind)) market("HKStock");
    else list = config->ayButtons;
  } else {
    // Without the margin flag, items whose text starts with 77889 or 1024 are left out; the others
    // keep their order.
    for (const auto& item : config->ayButtons)
      if (bRZRQStock || (item.rfind("77889", 0) != 0 && item.rfind("1024", 0) != 0)) list.push_back(item);
    dictButtons = file;
  }
  setAyButtonData(list);
}

bool KVXBottomOperateView::inWatchList() const {
  // A stock without a code counts as not listed, and the watch list is not asked.
  return pStockInfo && !pStockInfo->stockCode().empty() && kvxUserStock::IndexUserStock(pStockInfo->GetStockDict()) >= 0;
}

bool KVXBottomOperateView::isMarginMode() { return kvxTechSetting::getInstance()->nMenuType() == 1; }

void KVXBottomOperateView::switchTradeMode() {
  auto setting = kvxTechSetting::getInstance();
  // The "else" matters: with two separate tests a 0 would become 1 and at once 0 again. Other menu
  // types stay unchanged.
  if (setting->nMenuType() == 0) setting->setNMenuType(1);
  else if (setting->nMenuType() == 1) setting->setNMenuType(0);
  setting->SaveData();
  // This bar changes through its own observer too, so the new mode must be set before the
  // notification goes out.
  ns::NotificationCenter::defaultCenter().postNotificationName(kBottomChangeShow);
}

void KVXBottomOperateView::kvxChangeShow() {
  auto config = kvxBottomViewConfig::getShareInstance();
  setAyButtonData(isMarginMode() && bRZRQStock ? config->ayButtonsRZRQ : config->ayButtons);
}

std::vector<ns::Dictionary> KVXBottomOperateView::submenuEntries(int64_t number) const {
  std::vector<ns::Dictionary> out;
  // The key joins the button's number: button 12310 reads the list "submenu12310". A missing list
  // gives no entries.
  for (const auto& entry : bottomItems(dictButtons.get("submenu" + std::to_string(number)))) {
    auto fields = bottomFields(entry);
    if (fields.size() < 2) continue;
    std::string title = fields[1];
    if (ns::textIntegerValue(fields[0]) == kTradeModeSwitch) {
      // The mode switch is offered only for a margin security, and its title names the mode it
      // would change to, not the current one.
      if (!bRZRQStock) continue;
      title = isMarginMode() ? "切换普通交易" : "切换到融资融券交易";
    }
    // The whole entry string travels with the title, so the choice can be carried out later
    // without another look at the file.
    out.push_back(ns::Dictionary{{kvxPopMenuTitle, ns::Value(title)}, {"kvxValue", ns::Value(entry)}});
  }
  return out;
}

void KVXBottomOperateView::sendToDelegate(int64_t number, ui::Button* tapped) {
  auto d = kvxDelegate_.lock();
  if (!d) return;
  if (tapped) return d->OnBottomOperateButtonClick(*tapped);
  // The delegate takes a button and nothing else, so a number without a tapped button is sent as
  // the tag of one made for the call.
  auto made = ui::Button::buttonWithType(ui::ButtonType::Custom);
  made->setTag(number);
  d->OnBottomOperateButtonClick(*made);
}

void KVXBottomOperateView::addOrDel(ui::Button& button) {
  // The delegate is told before the selection flips, so it still sees the state from before the
  // tap.
  sendToDelegate(button.tag(), &button);
  if (&button == btnAddOrDel.get()) button.setSelected(!button.isSelected());
}

std::string KVXBottomOperateView::similarKLineAddress(const std::string& code, const std::string& name,
                                                      const std::string& mobile) {
  std::string host = KVXCSystermConfig::getStringWithKey("kvxSimilarKLineHost").value_or("");
  // An empty address tells runEntry that the service is not configured. Slashes at the end of the
  // host are dropped next, as the path brings its own.
  if (host.empty()) return {};
  while (!host.empty() && host.back() == '/') host.pop_back();
  std::string address = host + "/similarKline?securityId=" + kvxencodeURLStringEx(code) +
                        "&securityName=" + kvxencodeURLStringEx(name);
  // Without a registered number there is no user to name.
  if (!mobile.empty()) address += "&userId=plwa" + PLWAAppConfigManager::newsUserId(mobile);
  return address;
}

void KVXBottomOperateView::runEntry(const std::string& entry) {
  const auto fields = bottomFields(entry);
  if (fields.empty() || fields[0].empty()) return;
  const int64_t number = ns::textIntegerValue(fields[0]);
  std::string address;
  if (number == kSimilarKLine) {
    auto user = kvxUserData::getShareClass();
    address = similarKLineAddress(pStockInfo ? pStockInfo->stockCode() : "", pStockInfo ? pStockInfo->stockName() : "",
                                  user ? user->nsMobileCode() : "");
    // The page needs both an address and a navigation controller; when either is missing, the code
    // goes on to the notice below.
    auto nav = kvxCurrentNavController();
    if (!address.empty() && nav) {
      PLWATempWebViewController::openWithURL(*nav, address, PLWATempWebViewController::kFixedTitle);
      return;
    }
  }
  // The similar-K-line service not configured here is told as the placeholder is.
  if (number == kUpgrading || number == kSimilarKLine) {
    PLWAShowAlert("", "\n功能升级中，敬请期待...");
    return;
  }
  // Without a delegate the number goes to the app-wide message handler, with the security as its
  // argument or an empty value when there is none.
  if (!kvxDelegate_.lock()) {
    const ns::Value stock = pStockInfo ? ns::Value(std::static_pointer_cast<ns::Object>(pStockInfo)) : ns::Value();
    KVXUIBaseVCMsg::OnMsg(number, stock, ns::Value());
    return;
  }
  sendToDelegate(number, nullptr);
}

void KVXBottomOperateView::kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView&, int64_t index, const ns::Value&) {
  // The index counts the entries shown, which are those in ayPopMenuData, not the lines of the
  // configured submenu, some of which may have been skipped.
  if (index < 0 || index >= static_cast<int64_t>(ayPopMenuData.size())) return;
  const std::string entry = ayPopMenuData[static_cast<size_t>(index)].get("kvxValue").stringValue();
  // submenuEntries let through only entries with two or more fields, so the first one exists.
  const int64_t number = ns::textIntegerValue(bottomFields(entry)[0]);
  // Caught here because runEntry has no case for the switch and would pass its number on.
  if (number == kTradeModeSwitch) return switchTradeMode();
  runEntry(entry);
}

void KVXBottomOperateView::setAyButtonData(const std::vector<std::string>& items) {
  ayButtonData.clear();
  for (const auto& item : items) {
    // The first item with fewer than two fields ends the list, and those after it are left out
    // too. rebuild relies on this when it reads the number and title unchecked.
    if (ns::componentsSeparatedByString(item, "|").size() < 2) break;
    ayButtonData.push_back(item);
  }
  rebuild();
}

void KVXBottomOperateView::rebuild() {
  // The old buttons must leave the view before the list is cleared, or they would stay on the bar
  // under the new ones.
  for (auto& b : ayButtonView) b->removeFromSuperview();
  ayButtonView.clear();
  const double screenWidth = dev::facts().screenSize.width;
  for (size_t i = 0; i < ayButtonData.size(); ++i) {
    auto parts = ns::componentsSeparatedByString(ayButtonData[i], "|");
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    const int64_t number = ns::textIntegerValue(parts[0]);
    button->setTag(number);
    button->showsTouchWhenHighlighted = true;
    button->titleLabel()->setFont(cg::Font::systemFont(15));
    const std::string normal = parts.size() > 2 ? parts[2] : "", selected = parts.size() > 3 ? parts[3] : "";
    // The fifth button shows the "more" title whatever its item says, but keeps the item's number
    // as its tag. Its font follows the screen: 375 wide gives 9 points.
    if (i == 4) {
      const double grey = 0.6235;
      button->setTitle(kMoreTitle, ui::ControlStateNormal);
      button->setTitleColor(cg::Color(grey, grey, grey, 1), ui::ControlStateNormal);
      button->titleLabel()->setFont(cg::Font::systemFont(screenWidth * 0.024));
      button->setBackgroundColor(cg::Color(0.9451, 0.9451, 0.9451, 1));
    } else {
      // A listed security's watch-list item shows its selected image (the removal).
      const bool removal = number == kWatchList && bAddUserStock && !selected.empty();
      const std::string& name = removal ? selected : normal;
      // When no image is named or none can be loaded, the title takes its place.
      if (auto image = !name.empty() ? imageKvxNamed(name) : nullptr)
        button->setImage(image, ui::ControlStateNormal);
      else
        button->setTitle(removal ? std::string(kWatchListRemoveTitle) : parts[1], ui::ControlStateNormal);
      // A removal button already shows the selected image as its normal one, so it gets no second
      // picture.
      if (!removal && !selected.empty())
        if (auto image = imageKvxNamed(selected)) button->setImage(image, ui::ControlStateSelected);
    }
    button->addTarget(this, [this](ui::Control& c, const ui::Event*) { OnButtonClick(static_cast<ui::Button&>(c)); },
                      ui::ControlEventTouchUpInside);
    addSubview(button);
    ayButtonView.push_back(button);
  }
  // The new buttons have no frames yet; layoutSubviews gives them theirs.
  setNeedsLayout();
}

std::vector<cg::Rect> KVXBottomOperateView::buttonFrames(double width, double height, size_t count, double fixedLast) {
  std::vector<cg::Rect> out;
  if (count == 0) return out;
  // Four buttons on 375 have a share of 93.75. A fixed last of 120 leaves (375 - 120) / 3 = 85 for
  // the others; a fixed last of 60 keeps them at 93.75, and 33.75 stays free at the right.
  const double share = width / static_cast<double>(count);
  // A fixed last button wider than a share narrows the others; a narrower one leaves room.
  const double each = fixedLast > share && count > 1 ? (width - fixedLast) / static_cast<double>(count - 1) : share;
  double x = 0;
  for (size_t i = 0; i < count; ++i) {
    const double w = fixedLast > 0 && i + 1 == count ? fixedLast : each;
    out.emplace_back(x, 0, w, height);
    x += w;
  }
  return out;
}

void KVXBottomOperateView::layoutSubviews() {
  ui::View::layoutSubviews();
  setBackgroundColor(kvxThemeBackgroundColorToolBarTrend());
  double height = bounds().size.height;
  // The home indicator's band of a 375 x 812 screen stays clear.
  const dev::Size screen = dev::facts().screenSize;
  // A bar 83 high gets buttons of 49. One of 49 or less is taken not to reach into the band and
  // keeps its full height.
  if (screen.width == 375 && screen.height == 812 && height > 49) height -= 34;
  const auto frames = buttonFrames(bounds().size.width, height, ayButtonView.size(), fFixButtonWidth);
  for (size_t i = 0; i < frames.size(); ++i) ayButtonView[i]->setFrame(frames[i]);
}

void KVXBottomOperateView::OnButtonClick(ui::Button& button) {
  const int64_t t = button.tag();
  bool wanted = false;
  // 12311 unless the tapped item's sixth field is 1 or more, which makes it 12310. An item with
  // fewer than five fields is not considered, so it has no submenu either.
  int64_t direction = 12311;
  for (const auto& item : ayButtonData) {
    auto fields = bottomFields(item);
    if (fields.size() >= 5 && ns::textIntegerValue(fields[0]) == t) {
      wanted = ns::textIntegerValue(fields[4]) > 0;
      if (fields.size() > 5 && ns::textIntegerValue(fields[5]) >= 1) direction = 12310;
      break;
    }
  }
  const bool byProperty = kvxFuctionListObj::getShareInstance()->bShowBuyWithStockProp();
  // A transfer-system security bought by property: every button trades in the item's direction.
  if (byProperty && pStockInfo && bottomThreeBoard(pStockInfo->stockType()) && t != 1024) {
    const std::string& prop = pStockInfo->stockProp();
    // The property text must be longer than ten characters and start with "C". Then the submenus
    // are passed over: 13040 sends 12340 and other buttons the item's direction, while 1024 was
    // let past above.
    if (prop.size() > 10 && prop[0] == 'C') return sendToDelegate(t == 13040 ? 12340 : direction, nullptr);
  }
  // Empty both when the item asks for no submenu and when no entry of it could be used, so either
  // way the button acts directly.
  auto entries = wanted ? submenuEntries(t) : std::vector<ns::Dictionary>{};
  if (entries.empty()) {
    if (t == kTradeModeSwitch) return switchTradeMode();
    return sendToDelegate(t, &button);
  }
  // A submenu with a single entry is carried out at once when trading by property, as there is
  // nothing to choose. An entry whose number is below 1 still opens the list.
  if (byProperty && entries.size() == 1 && t != 1024) {
    const int64_t only = ns::textIntegerValue(bottomFields(entries[0].get("kvxValue").stringValue())[0]);
    if (only >= 1) return sendToDelegate(only, nullptr);
  }
  // Kept before the list opens, since the selection comes back as an index into exactly these
  // entries.
  ayPopMenuData = entries;
  ns::Array data;
  for (const auto& e : entries) data.push_back(ns::Value(e));
  const cg::Rect anchor = button.convertRectToView(button.bounds(), nullptr);
  // The list gets a weak reference to the bar; shared_from_this needs the bar to be owned by a
  // shared_ptr, as initWithFrame makes it.
  kvxPopMenuListView::kvxPopMenuListViewShowWithArrow(anchor, std::weak_ptr<ns::Object>(shared_from_this()), data, -1,
                                                      120, 44, 15);
}
