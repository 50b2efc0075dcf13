// The market-menu object's other requests: the home-page configuration and its pictures,
// the information page address, the host's watch-list quotes, the trade account's log
// volume and positions, the copy-trade state and the security look-up of the stock page.
#include <algorithm>
#include "dispatch/Clock.h"
#include <filesystem>
#include <optional>

#include "KVXAppObj.h"
#include "KVXCSystermConfig.h"
#include "KVXInitReportMarketMenu.h"
#include "KVXUIMessageBox.h"
#include "KVXUserInfoDeal.h"
#include "device/Device.h"
#include "dispatch/Queue.h"
#include "foundation/AppHome.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxJYLoginInfo.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxPrivate.h"
#include "kvxResourcePath.h"
#include "kvxSelector.h"
#include "kvxStockInfo.h"
#include "kvxUIImageViewPrivate.h"
#include "kvxUserData.h"
#include "kvxUserStock.h"
#include "kvxUtility.h"
#include "kvxZJAccountInfo.h"

namespace {

constexpr int32_t kHomeQuoteChannel = 1, kHomeTradeChannel = 2, kHomeInfoChannel = 4;
constexpr const char* kHomeFolder = "/kvxHomePage/";
constexpr const char* kHomePlist = "/kvxHomePage/kvxHomePagePlist.plist";

// The step's name travels as the notification's object, so observers of KVX_OnInitFinish tell the
// steps apart by that text alone.
void homeDataPostInit(const char* what) {
  ns::NotificationCenter::defaultCenter().postNotificationName(KVX_OnInitFinish, ns::Value(std::string(what)));
}

std::string homeDataText(const std::optional<std::string>& v) { return v.value_or(std::string()); }

// False covers both a channel without an instance and a send that returned 0. The request methods
// below ignore the result, so a failed send posts no step and shows no message.
bool homeDataSend(int32_t channel, const char* action, ns::Dictionary& d, bool showProcess) {
  auto comm = kvxMoblieStockComm::getShareInstance(channel);
  return comm && comm->onSendDataAction(action, d, showProcess) != 0;
}

// A picture of the home page is fetched only from a web address.
bool homeDataWebAddress(const std::string& url) {
  std::string lower = ns::lowercaseString(url);
  return lower.starts_with("http://") || lower.starts_with("https://");
}

// The file name a row's first field gives its picture: a plain name, never a path.
std::optional<std::string> homeDataPictureName(const std::string& field) {
  // The name is joined into a path under the home-page folder. A separator would let it point
  // outside that folder, and a NUL would cut the path short once it is passed on as a C string.
  if (field.empty() || field == "." || field == ".." || field.find('/') != std::string::npos ||
      field.find('\\') != std::string::npos || field.find('\0') != std::string::npos)
    return std::nullopt;
  return field;
}

std::string homeDataToday() { return kvxFormatDate("yyyyMMdd", gcd::now()); }

// Finds a column position under several possible field names. The names are tried in order, and a
// missing, empty or negative value falls through to the next name; nullopt means that none of them
// gave a usable position.
std::optional<int32_t> homeDataIndex(const kvxNewMSParse& a, std::initializer_list<const char*> names) {
  for (const char* n : names) {
    auto v = a.GetByName(n);
    if (!v || v->empty()) continue;
    int32_t i = ns::textIntValue(*v);
    if (i >= 0) return i;
  }
  return std::nullopt;
}

// Returns a reference into the row or to one static empty text, so callers may bind it without a
// copy as long as the row lives. A missing position or a row too short for it reads as empty.
const std::string& homeDataCell(const std::vector<std::string>& row, std::optional<int32_t> i) {
  static const std::string empty;
  return i && *i >= 0 && static_cast<size_t>(*i) < row.size() ? row[static_cast<size_t>(*i)] : empty;
}

}  // namespace

// --- requests ---

void KVXInitReportMarketMenu::RequestHomePageData() {
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, kReqNo)), "Reqno");
  // The configuration the last answer stored is the one whose checksum the server compares.
  auto stored = kvxReadDictionaryFromDocuments(kHomePlist);
  // Three cases reach the server: nothing stored sends an empty "Crc", a stored checksum is sent
  // as it is, and a stored configuration without one sends no "Crc" field at all.
  if (!stored) {
    setKvxValue(d, ns::Value(""), "Crc");
  } else if (const ns::Value* crc = stored->find("crc")) {
    setKvxValue(d, ns::Value(crc->stringValue()), "Crc");
  }
  // The size is in physical pixels, not points: a 375 x 667 screen at scale 2 is sent as 750 and
  // 1334.
  dev::Size px = dev::screenPixelSize();
  setKvxValue(d, ns::Value(std::to_string(static_cast<int>(px.width))), "Width");
  setKvxValue(d, ns::Value(std::to_string(static_cast<int>(px.height))), "Height");
  setKvxValue(d, ns::Value("1"), "kvxIphoneReSend");
  homeDataSend(kHomeQuoteChannel, "28001", d, true);
}

void KVXInitReportMarketMenu::RequestInfoUrl() {
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, kReqNo)), "Reqno");
  setKvxValue(d, ns::Value("1"), "kvxIphoneReSend");
  homeDataSend(kHomeQuoteChannel, "44001", d, true);
}

void KVXInitReportMarketMenu::RequestUserBlockStock(int64_t count) {
  // The count is kept before any early return because OnRequestData repeats the request with it.
  // Zero or less therefore also switches the periodic refresh off.
  nStockNum_ = count;
  if (count < 1) return;
  // Only a list never saved takes the defaults (with their kinds): one the user emptied
  // stays empty.
  std::optional<ns::Array> saved = kvxUserStock::GetUserStockArray(true);
  ns::Array list;
  if (!saved) {
    ns::Array defaults = KVXCSystermConfig::getShareClass()->defaultUserStockEntries();
    // Without defaults nothing is saved either, so the list still counts as never saved and a
    // later call looks for defaults again.
    if (defaults.empty()) return;
    // The stored order is the reverse of the shown one.
    ns::Array stored(defaults.rbegin(), defaults.rend());
    kvxUserStock::SaveUserStockArray(stored);
    list = std::move(defaults);
  } else {
    // The saved array is turned round so that the first codes asked for are the first ones shown.
    // The defaults above are already in shown order.
    list.assign(saved->rbegin(), saved->rend());
  }
  if (list.empty()) return;
  // The cast is sound because count is at least 1 here. A count of 5 with 2 entries gives 2, and
  // "MaxCount" carries that number rather than the one asked for.
  const size_t n = std::min(static_cast<size_t>(count), list.size());
  const bool withTypes = kvxUserStock::getShareClass()->bUseNewUserStock();
  std::string codes;
  for (size_t i = 0; i < n; ++i) {
    // An entry that is no dictionary adds an empty code but keeps its place between the commas.
    // With kinds switched on, the text looks like "600001|4353,000002|4609".
    const ns::Dictionary* e = list[i].ifDictionary();
    std::string code = e ? e->get("Code").stringValue() : std::string();
    if (withTypes && e) code += "|" + e->get("StockType").stringValue();
    if (i) codes += ",";
    codes += code;
  }
  nSearchStockType_ = 1;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, kReqNo)), "Reqno");
  setKvxValue(d, ns::Value(codes), "Grid");
  setKvxValue(d, ns::Value("1"), "StockIndex");
  setKvxValue(d, ns::Value("1"), "NewMarketNo");
  setKvxValue(d, ns::Value("0"), "StartPos");
  setKvxValue(d, ns::Value(std::to_string(n)), "MaxCount");
  setKvxValue(d, ns::Value("9"), "AccountIndex");
  setKvxValue(d, ns::Value("0"), "Direction");
  setKvxValue(d, ns::Value("1"), "Lead");
  homeDataSend(kHomeQuoteChannel, "60", d, true);
}

std::optional<uint64_t> KVXInitReportMarketMenu::OnRequestData(uint64_t, uint64_t) {
  // The watch list and the settings belong to the main queue: the request is built there.
  std::weak_ptr<KVXInitReportMarketMenu> self =
      std::static_pointer_cast<KVXInitReportMarketMenu>(weak_from_this().lock());
  // The block holds a weak pointer, so a menu freed before it runs is not kept alive and nothing
  // is sent. The count is read inside the block, which makes the refresh use the latest one.
  gcd::async(gcd::mainQueue(), [self] {
    if (auto menu = self.lock(); menu && menu->nStockNum_ > 0) menu->RequestUserBlockStock(menu->nStockNum_);
  });
  return 0;
}

// True means that the request was handed on, not that the channel took it. False means that there
// is no account to ask for; the step is then posted here, since no answer will come to post it.
bool KVXInitReportMarketMenu::RequestLogVolumeValid() {
  auto account = kvxZJAccountInfo::GetCurAccount();
  if (!account || account->nsAccount().empty()) {
    homeDataPostInit("KVXNotifi_RequestLogVolume");
    return false;
  }
  // The answer comes on the information channel.
  if (auto comm = kvxMoblieStockComm::getShareInstance(kHomeInfoChannel))
    if (auto self = weak_from_this().lock()) comm->addObj(std::static_pointer_cast<KVXInitReportMarketMenu>(self));
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, kReqNo)), "Reqno");
  setKvxValue(d, ns::Value(account->nsAccount()), "Account");
  // This is the log volume held on the device. The answer does not return a number to compare but
  // a verdict, which logVolumeAnswer reads from "Volume".
  setKvxValue(d, ns::Value(std::to_string(account->nLogVolume())), "CheckKEY");
  homeDataSend(kHomeInfoChannel, "41081", d, false);
  return true;
}

void KVXInitReportMarketMenu::kvxCheckLogVolume() {
  std::weak_ptr<KVXInitReportMarketMenu> self =
      std::static_pointer_cast<KVXInitReportMarketMenu>(weak_from_this().lock());
  // The request is made 0.2 seconds later on the main queue. A menu freed in the meantime is not
  // revived, because the block holds it weakly.
  gcd::after(gcd::seconds(0.2), gcd::mainQueue(), [self] {
    if (auto menu = self.lock()) menu->RequestLogVolumeValid();
  });
}

void KVXInitReportMarketMenu::RequestTradeCCData() {
  // Both the login state and the login record of slot 0 are needed, as the account number comes
  // from that record. Without them the method returns silently and the holdings stay as they were.
  if (!KVXUserInfoDeal::IsHaveTradeLogin(1)) return;
  auto login = kvxJYLoginInfo::GetCurJYLoginInfo(0);
  if (!login) return;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, kReqNo)), "Reqno");
  setKvxValue(d, ns::Value(login->nsAccount()), "Account");
  homeDataSend(kHomeTradeChannel, "117", d, false);
}

void KVXInitReportMarketMenu::RequestChaoGenInfo() {
  ns::Dictionary d;
  // This request and the security look-up use request number 0 instead of kReqNo. OnDataAnswer has
  // to expect the same number, or it would turn the answer away.
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, 0)), "Reqno");
  setKvxValue(d, ns::Value(kvxUserData::getShareClass()->nsMobileCode()), "mobile_tel");
  homeDataSend(kHomeTradeChannel, "41323", d, true);
}

void KVXInitReportMarketMenu::RequestStockForMarket(const std::string& code, const std::string& accountType) {
  if (code.empty()) return;
  ns::Dictionary d;
  setKvxValue(d, ns::Value(kvxMakeReqno(*this, 0)), "Reqno");
  setKvxValue(d, ns::Value("1"), "Account");
  setKvxValue(d, ns::Value("0"), "NewMarketNo");
  setKvxValue(d, ns::Value(code), "StockCode");
  // The account type goes out in capitals whatever the caller passed: "hk" becomes "HK".
  setKvxValue(d, ns::Value(ns::uppercaseString(accountType)), "wtaccounttype");
  homeDataSend(kHomeQuoteChannel, "32", d, true);
}

// --- answers ---

std::optional<uint64_t> KVXInitReportMarketMenu::OnDataAnswer(const std::shared_ptr<kvxNewMSParse>& answer) {
  const int32_t action = answer->GetAction();
  // The number must equal the one the request was built with: 0 for 41323 and 32, kReqNo for the
  // rest. A new request with number 0 has to be added to this test as well.
  const int32_t reqno = action == 41323 || action == 32 ? 0 : kReqNo;
  // Foreign actions leave here before the key is looked at. An action has to stand in this list
  // and in the switch below: missing here it is ignored, missing there it is reported as handled
  // without any work done.
  switch (action) {
    case 28001: case 44001: case 60: case 41081: case 117: case 41323: case 32:
      break;
    default:
      return 0;
  }
  // Other objects may send the same actions, so the key in the answer decides whether it belongs
  // to this receiver. A return of 0 means not taken, 1 means handled.
  if (!answer->IsIphoneKey(kvxReceiverKey(), reqno)) return 0;
  switch (action) {
    case 28001: homePageAnswer(*answer); break;
    case 44001: infoUrlAnswer(*answer); break;
    case 60: userBlockStockAnswer(*answer); break;
    case 41081: logVolumeAnswer(*answer); break;
    case 117: tradeCCAnswer(*answer); break;
    case 41323: chaoGenAnswer(*answer); break;
    case 32: stockForMarketAnswer(*answer); break;
  }
  return 1;
}

void KVXInitReportMarketMenu::homePageAnswer(kvxNewMSParse& a) {
  auto grid = a.GetArrayByName("Grid");
  // An answer without rows leaves the stored configuration and its pictures untouched; this is
  // what comes back when the checksum still matches.
  if (grid && !grid->empty()) {
    const std::string folder = ns::documentsDirectory() + kHomeFolder;
    std::error_code ec;
    // The whole folder goes, so pictures of rows that were dropped do not linger. It must happen
    // before the new list and pictures are written, because they live in the same folder. The
    // error code overloads keep a file system failure from throwing.
    std::filesystem::remove_all(folder, ec);
    std::filesystem::create_directories(folder, ec);
    // A missing field reads as the empty text: only non-empty ones count as present.
    ns::Dictionary config;
    std::string crc = homeDataText(a.GetByName("Crc")), background = homeDataText(a.GetByName("Bg_image"));
    if (!crc.empty()) config.set("crc", ns::Value(crc));
    if (!background.empty()) config.set("Bg_image", ns::Value(background));
    ns::Array rows;
    // Rows are stored unfiltered, including those whose picture is skipped further down.
    for (const auto& row : *grid) {
      ns::Array cells;
      for (const auto& c : row) cells.push_back(ns::Value(c));
      rows.push_back(ns::Value(std::move(cells)));
    }
    config.set("Grid", ns::Value(std::move(rows)));
    config.set("Function", ns::Value(ns::Array{}));
    kvxWriteToDocuments(ns::Value(config), kHomePlist);
    // The image view has an empty frame and is not kept. The call is made for the file it leaves
    // at the last argument, a path relative to the documents folder.
    if (homeDataWebAddress(background))
      setImageFromUrlEx(ui::View::make<ui::ImageView>(cg::Rect()), background,
                        std::string(kHomeFolder) + "kvxHomePage.png");
    for (const auto& row : *grid) {
      if (row.size() < 3) continue;
      auto name = homeDataPictureName(row[0]);
      std::string url = row[2] + ".png";
      if (!name || !homeDataWebAddress(url)) {
        kvxLogIf(kvxLogBitTrace, "home page: a picture row without a plain name or web address skipped");
        continue;
      }
      setImageFromUrlEx(ui::View::make<ui::ImageView>(cg::Rect()), url, std::string(kHomeFolder) + *name + ".png");
    }
  }
  // Posted with or without rows, so a start-up sequence waiting for this step moves on. It says
  // nothing about the pictures, whose outcome is not looked at here.
  homeDataPostInit("KVXOnInitDownloadHomePage");
}

void KVXInitReportMarketMenu::infoUrlAnswer(kvxNewMSParse& a) {
  std::string url = homeDataText(a.GetByName("url"));
  if (!url.empty()) {
    const std::string today = homeDataToday();
    // "1" asks for the page to be shown, and a stored "0" survives only for the same address on
    // the same day. With nothing stored the page is due.
    std::string crc = "1";
    if (auto stored = kvxLoadDictionaryPlist("kvxInfoTest")) {
      crc = stored->get("crc").stringValue();
      const ns::Value* old = stored->find("kvxUrl");
      // A new address of a single character does not count as a change, and neither does a stored
      // record without an address.
      bool changed = old && old->stringValue() != url && ns::utf16Length(url) > 1;
      // Dates in the form yyyyMMdd order correctly as plain numbers, so 20000101 is earlier than
      // today. A stored date in the future, after the clock was set back, does not count as
      // earlier.
      bool earlier = ns::textIntegerValue(stored->get("date").stringValue()) < ns::textIntegerValue(today);
      if (changed || earlier) crc = "1";
    }
    ns::Dictionary info{{"kvxUrl", ns::Value(url)}, {"date", ns::Value(today)}, {"crc", ns::Value(crc)}};
    kvxWriteToDocuments(ns::Value(std::move(info)), "kvxInfoTest.plist");
  }
  homeDataPostInit("KVXOnInitRequestUrl");
}

void KVXInitReportMarketMenu::userBlockStockAnswer(kvxNewMSParse& a) {
  auto grid = a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{});
  ns::Array rows;
  if (!grid.empty()) {
    const auto& head = grid[0];
    // These positions hold when the header lacks a title: name first, change second, last price
    // third, code in the final column. A header "名称|代码|最新|幅度" overrides them with 0, 1, 2 and 3.
    int32_t name = 0, code = head.empty() ? 0 : static_cast<int32_t>(head.size()) - 1, last = 2, change = 1;
    for (size_t i = 0; i < head.size(); ++i) {
      const int32_t k = static_cast<int32_t>(i);
      if (ns::equalsIgnoreCase(head[i], "名称")) name = k;
      else if (ns::equalsIgnoreCase(head[i], "代码")) code = k;
      else if (ns::equalsIgnoreCase(head[i], "最新")) last = k;
      else if (ns::equalsIgnoreCase(head[i], "幅度")) change = k;
    }
    std::string typeText = homeDataText(a.GetByName("NewMarketNo"));
    if (typeText.empty()) typeText = homeDataText(a.GetByName("DeviceType"));
    auto types = ns::componentsSeparatedByString(typeText, "|");
    for (size_t r = 1; r < grid.size(); ++r) {
      const auto& row = grid[r];
      std::string n = homeDataCell(row, name);
      // Only the text up to the first dot is dropped, so "1.AB.C" becomes "AB.C". The row built
      // below is positional: type, code, name, last price, change.
      if (size_t dot = n.find('.'); dot != std::string::npos) n = n.substr(dot + 1);
      // One type per quote row, as the watch-list download reads the same answer: the row
      // below the header takes the first.
      rows.push_back(ns::Value(ns::Array{ns::Value(r - 1 < types.size() ? types[r - 1] : std::string("0")),
                                         ns::Value(homeDataCell(row, code)), ns::Value(n),
                                         ns::Value(homeDataCell(row, last)), ns::Value(homeDataCell(row, change))}));
    }
  }
  auto host = KVXAppObj::getShareInstance()->appDelegate();
  // A host that does not implement the callback is skipped. One that does is called even when the
  // list is empty, so it can clear old quotes.
  if (!host || !kvxRespondsToSelector(host.get(), "callback:withParams:")) return;
  ns::Dictionary params{{"USERSTOCK", ns::Value(std::move(rows))}};
  kvxperformSelector(host, "callback:withParams:", ns::Value(weak_from_this().lock()), ns::Value(std::move(params)));
}

void KVXInitReportMarketMenu::logVolumeAnswer(kvxNewMSParse& a) {
  // Posting first covers every way out of this method, including the error and the missing
  // account, so the start-up step cannot hang on a refusal.
  homeDataPostInit("KVXNotifi_RequestLogVolume");
  if (a.GetErrorNo() < 0) {
    kvxShowMessage(a.GetErrorMessage());
    return;
  }
  // 1 confirms the volume that was sent, and nothing changes. Other values lead to the reset
  // below.
  if (ns::textIntegerValue(homeDataText(a.GetByName("Volume"))) == 1) return;
  auto account = kvxZJAccountInfo::GetCurAccount();
  if (!account || account->nsAccount().empty()) return;
  // The reset has to come before both saves, or the old volume would be written back. The last
  // call reads the record just saved under the same slot and file name.
  account->setNLogVolume(0);
  account->SaveAccountInfo();
  account->SaveCurrentData(10, "kvxCustomerFile");
  account->ReadLastSaveData(10, "kvxCustomerFile");
}

void KVXInitReportMarketMenu::tradeCCAnswer(kvxNewMSParse& a) {
  // The answer names its own columns, and the field names differ between answers, hence the
  // alternatives.
  auto codeAt = homeDataIndex(a, {"STOCKINDEX", "StockCodeIndex"});
  auto priceAt = homeDataIndex(a, {"KeepIndex", "KEEPPRICEINDEX"});
  auto quantityAt = homeDataIndex(a, {"StockNumIndex"});
  auto gainAt = homeDataIndex(a, {"YKINDEX"});
  // Code, price and quantity are required, and without them the earlier holdings stay. The gain
  // column is optional and reads as empty text.
  if (!codeAt || !priceAt || !quantityAt) return;
  ns::Array holdings;
  // value_or yields a list of its own, which the loop keeps alive; the cell references taken below
  // depend on that.
  for (const auto& row : a.GetArrayByName("Grid").value_or(kvxNewMSParse::Rows{})) {
    const std::string& code = homeDataCell(row, codeAt);
    const std::string& quantity = homeDataCell(row, quantityAt);
    const std::string& price = homeDataCell(row, priceAt);
    if (code.empty() || quantity.empty() || price.empty()) continue;
    holdings.push_back(ns::Value(ns::Dictionary{{"Stock_Code", ns::Value(code)},
                                                {"Stock_NowVolume", ns::Value(quantity)},
                                                {"Stock_NewPrice", ns::Value(price)},
                                                {"Stock_TransactionAmount", ns::Value(homeDataCell(row, gainAt))}}));
  }
  // An answer that names its columns but has no usable rows still hands over an empty list.
  kvxJYLoginInfo::setTradeStockData(holdings);
}

void KVXInitReportMarketMenu::chaoGenAnswer(kvxNewMSParse& a) {
  auto store = kvxUserSaveDataObj::getShareInstance();
  const int32_t error = a.GetErrorNo();
  // -100 is the one error treated as a result: the user is not registered, so both flags are
  // cleared without a message. Other negative codes show their text and leave the flags alone.
  if (error == -100) {
    store->setUserDataValue("0", "kvxisChaogenRegist");
    store->setUserDataValue("0", "kvxIsOpenChaogenShare");
    return;
  }
  if (error < 0) {
    kvxShowMessageBox(a.GetErrorMessage(), "", {}, 0, nullptr);
    return;
  }
  store->setUserDataValue("1", "kvxisChaogenRegist");
  std::string share = homeDataText(a.GetByName("BSHARE"));
  if (!share.empty()) store->setUserDataValue(share, "kvxIsOpenChaogenShare");
}

void KVXInitReportMarketMenu::stockForMarketAnswer(kvxNewMSParse& a) {
  auto parts = ns::componentsSeparatedByString(homeDataText(a.GetByName("BinData")), "|");
  // The text is a run of code and name pairs. "600001|海岳银行|" splits into three parts, which gives
  // one pair, and the integer division drops the empty tail.
  const size_t pairs = parts.size() / 2;
  std::string typeText = homeDataText(a.GetByName("NewMarketNo"));
  if (typeText.empty()) typeText = homeDataText(a.GetByName(pairs == 1 ? "stockType" : "DeviceType"));
  auto types = ns::componentsSeparatedByString(typeText, "|");
  // At least one pair guarantees that parts[0] and parts[1] exist below. Without a pair or a type
  // no page is opened.
  if (pairs == 0 || typeText.empty() || types.empty()) return;
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(parts[0]);
  // Only the first pair and the first type are used, and a security without a name shows its code
  // instead.
  stock->setStockName(parts[1].empty() ? parts[0] : parts[1]);
  stock->setStockType(ns::textIntValue(types[0]));
  kvxRouterOnMsg(12051, ns::Value(stock), ns::Value());
}
