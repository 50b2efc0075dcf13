/*
 * Keeps the followed stocks as an array of dictionaries in one plist and turns profit ratios into
 * texts, face names and messages. Changes load the array, find the record by its blank-free code,
 * alter it and save the whole array again, so no copy in memory can go stale. Reads for display go
 * through GetAttentionStockArray, which applies the registered-number check and the newest-first
 * order. The ratio functions touch no file and work on decimals, which keeps tier edges and cuts
 * exact.
 */
#include "kvxAttentionStock.h"

#include <algorithm>

#include "foundation/DecimalNumber.h"
#include "foundation/Log.h"
#include "foundation/Text.h"
#include "kvxMoblieStockComm.h"
#include "kvxResourcePath.h"
#include "kvxUserData.h"

namespace {

constexpr const char* kAttentionFile = "kvxAttentionStock";

std::string attentionNoBlanks(std::string s) {
  std::erase_if(s, [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
  return s;
}

// Numbers come back as their description, so a StockType stored as a number still joins into
// "600001|4353". Containers, objects and data give an empty text.
std::string attentionTextOf(const ns::Dictionary& d, const char* key) {
  const ns::Value& v = d.get(key);
  return v.isText() ? v.text() : v.isDictionary() || v.isArray() || v.isObject() || v.isData() ? std::string()
                                                                                              : v.description();
}

// Only the length counts: eleven characters pass, ten do not.
bool attentionUserRegistered() {
  auto user = kvxUserData::getShareClass();
  return user && user->nsMobileCode().size() > 10;
}

ns::Array attentionStored() { return kvxLoadArrayPlist(kAttentionFile).value_or(ns::Array{}); }

// A failed save is logged with the codes that were to be written; the caller gets no result.
void attentionSave(const ns::Array& list, const char* failure) {
  if (!kvxSaveArrayPlist(list, kAttentionFile)) {
    std::string dump;
    for (const auto& v : list) dump += attentionTextOf(v.dictionary(), "Code") + ",";
    ns::logLine(std::string(failure) + dump);
  }
}

// The index is a position in the array passed in, here the stored order, so it must not be used on
// the reversed list. Blanks are dropped on both sides: "600 001" finds " 600001". A blank code
// gives -1, or it would match a record without a code.
int64_t attentionIndexIn(const ns::Array& list, const kvxStockInfo& stock) {
  std::string code = attentionNoBlanks(stock.stockCode());
  if (code.empty()) return -1;
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].isDictionary() && attentionNoBlanks(attentionTextOf(list[i].dictionary(), "Code")) == code)
      return static_cast<int64_t>(i);
  return -1;
}

// Plain replacement of the first "%@", not formatting, so the "%" inside a ratio such as "12.5%"
// stays as it is.
std::string attentionReplace(std::string text, const std::string& with) {
  size_t at = text.find("%@");
  if (at != std::string::npos) text.replace(at, 2, with);
  return text;
}

// The number at the start of a ratio text ("-12.34%" reads -12.34); 0 when none.
ns::DecimalNumber attentionLeadingNumber(std::string_view t) {
  size_t n = 0;
  if (n < t.size() && (t[n] == '-' || t[n] == '+')) ++n;
  bool dot = false;
  // A second dot ends the number, as does the "%" sign: "12.5%" reads 12.5.
  while (n < t.size() && ((t[n] >= '0' && t[n] <= '9') || (t[n] == '.' && !dot))) {
    dot = dot || t[n] == '.';
    ++n;
  }
  return ns::DecimalNumber::fromText(t.substr(0, n)).value_or(ns::DecimalNumber());
}

}  // namespace

ns::Array kvxAttentionStock::GetAttentionStockArray(bool stored) {
  // Followed stocks need a registered user; without one they read as empty. The stored
  // file is kept, so the list comes back once the number is registered.
  if (!attentionUserRegistered()) return {};
  ns::Array list = attentionStored();
  if (!stored) std::reverse(list.begin(), list.end());
  return list;
}

int64_t kvxAttentionStock::IndexAttentionStock(const kvxStockInfo& stock) {
  return attentionIndexIn(attentionStored(), stock);
}

void kvxAttentionStock::AddAttentionStock(const kvxStockInfo& stock, const std::string& attenPrice,
                                          const std::string& date, const std::optional<std::string>& yingKuiL) {
  // A record with a blank code could not be found again to update or delete it.
  if (attentionNoBlanks(stock.stockCode()).empty()) return;
  // Changes start from the stored array, not GetAttentionStockArray: that one is empty without a
  // registered number, and saving it would wipe the kept list.
  ns::Array list = attentionStored();
  // The old record goes before the new one is appended, so following again moves the security to
  // the newest place with its new price and date.
  if (int64_t i = attentionIndexIn(list, stock); i >= 0) list.erase(list.begin() + i);
  ns::Dictionary d = stock.GetStockDict();
  d.set("attenPrice", attenPrice);
  d.set("date", date);
  if (yingKuiL) d.set("YingKuiL", *yingKuiL);
  list.push_back(ns::Value(std::move(d)));
  attentionSave(list, "本地保存关注股失败:");
}

void kvxAttentionStock::updateAttentionStock(const kvxStockInfo& stock, const std::optional<std::string>& yingKuiL) {
  if (!yingKuiL) return;
  ns::Array list = attentionStored();
  int64_t i = attentionIndexIn(list, stock);
  if (i < 0) return;
  // Changed in place, so the record keeps its position, follow price and date.
  list[static_cast<size_t>(i)].mutableDictionary().set("YingKuiL", *yingKuiL);
  attentionSave(list, "本地保存关注股失败:");
}

void kvxAttentionStock::DelAttentionStock(const kvxStockInfo& stock) {
  ns::Array list = attentionStored();
  int64_t i = attentionIndexIn(list, stock);
  if (i < 0) return;
  list.erase(list.begin() + i);
  attentionSave(list, "本地保存关注股失败:");
}

std::string kvxAttentionStock::GetNSAttentionStock(bool withTypes) {
  std::string out;
  for (const auto& v : GetAttentionStockArray(false)) {
    const ns::Dictionary& d = v.dictionary();
    if (!out.empty()) out += ",";
    // The code goes out as stored, with its blanks; they are dropped only for comparing.
    out += attentionTextOf(d, "Code");
    if (withTypes) out += "|" + attentionTextOf(d, "StockType");
  }
  return out;
}

std::string kvxAttentionStock::getAttentionImageWithYingkuilv(const std::string& ratio, bool small) {
  auto x = std::optional<ns::DecimalNumber>(attentionLeadingNumber(ratio));
  auto at = [](int64_t v) { return ns::DecimalNumber(v); };
  std::string name;
  // Profit tiers include their lower edge and loss tiers their upper one: 10 is kvxSmile2 and -10
  // is kvxCry2, as -10 is not above -10 but is above -20. Below -100 no tier matches and the name
  // stays empty.
  if (!(*x < at(0)) && *x < at(10)) name = "kvxSmile1";
  else if (!(*x < at(10)) && *x < at(20)) name = "kvxSmile2";
  else if (!(*x < at(20)) && *x < at(50)) name = "kvxSmile3";
  else if (!(*x < at(50)) && *x < at(100)) name = "kvxSmile4";
  else if (!(*x < at(100))) name = "kvxSmile5";
  else if (at(-10) < *x && *x < at(0)) name = "kvxCry1";
  else if (at(-20) < *x && !(at(-10) < *x)) name = "kvxCry2";
  else if (at(-50) < *x && !(at(-20) < *x)) name = "kvxCry3";
  else if (at(-80) < *x && !(at(-50) < *x)) name = "kvxCry4";
  else if (!(*x < at(-100)) && !(at(-80) < *x)) name = "kvxCry5";
  if (name.empty()) return {};
  return small ? name + "_small" : name;
}

std::string kvxAttentionStock::getAttentionStringWithYingkuilv(const std::optional<std::string>& ratio) {
  // A missing ratio becomes "--", which has no leading number and reads as 0, so it takes the
  // first profit message.
  std::string text = ratio.value_or("--");
  ns::DecimalNumber x = attentionLeadingNumber(text);
  auto at = [](int64_t v) { return ns::DecimalNumber(v); };
  // The text's minus picks the loss messages, not the number: "-0%" reads as 0 yet counts as a
  // loss here, which is why the first loss tier includes 0. The minus is cut because the sentence
  // already says loss.
  if (!text.empty() && text[0] == '-' && text != "--") {
    std::string shown = text.substr(1);
    const char* m = nullptr;
    if (at(-10) < x && !(at(0) < x)) m = "目前您已亏损%@，革命的道路上出现一丝曙光，注意风险!";
    else if (at(-20) < x && !(at(-10) < x)) m = "目前您已亏损%@，在山顶上站岗有我们小散陪你不寂寞!";
    else if (at(-50) < x && !(at(-20) < x)) m = "目前您已亏损%@，解套路漫漫!";
    else if (at(-80) < x && !(at(-50) < x)) m = "目前您已亏损%@，跌了一半多，还有人比我更惨的吗?";
    else if (!(x < at(-100)) && !(at(-80) < x)) m = "目前您已亏损%@，老天，要涨五倍以上才能回本，这辈子还有木有希望?";
    return m ? attentionReplace(m, shown) : std::string();
  }
  const char* m = nullptr;
  if (x < at(0)) return {};
  if (x < at(10)) m = "目前您已盈利%@，嫉妒羡慕恨啊!";
  else if (x < at(20)) m = "目前您已盈利%@，做一个徘徊在牛A和牛C之间的人!";
  else if (x < at(50)) m = "目前您已盈利%@，股神啊，快来救救我们小散户!";
  else if (x < at(100)) m = "目前您已盈利%@，师傅，您就收下我这个菜鸟吧!";
  else m = "目前您已盈利%@，幸福像花儿一样啊!";
  return attentionReplace(m, text);
}

std::string kvxAttentionStock::notRounding(std::string_view number, int decimals) {
  auto d = ns::DecimalNumber::fromText(number);
  return d ? d->truncated(decimals).text() : std::string("0");
}

// Going through decimals matters: the double nearest 4.35 lies slightly below it, and cutting it
// in binary could give 4.34.
std::string kvxAttentionStock::notRounding(double number, int decimals) {
  auto d = ns::DecimalNumber::fromDouble(number);
  return d ? d->truncated(decimals).text() : std::string("0");
}

std::string kvxAttentionStock::ratioText(const std::string& now, const std::string& attenPrice) {
  auto n = ns::DecimalNumber::fromText(now), b = ns::DecimalNumber::fromText(attenPrice);
  if (!n || !b || b->isZero()) return "--";
  // Multiplying first leaves the division as the only step that cuts: 11.999 against 10.00 gives
  // 1.999, then 199.9, then 19.99.
  auto r = n->subtract(*b).multiply(100).divide(*b, 2);
  return r ? r->text() + "%" : std::string("--");
}

namespace {
std::shared_ptr<kvxAttentionStock>& attentionShared() {
  static std::shared_ptr<kvxAttentionStock> s;
  return s;
}
}  // namespace

std::shared_ptr<kvxAttentionStock> kvxAttentionStock::getShareClass() {
  auto& s = attentionShared();
  if (!s) {
    s = std::make_shared<kvxAttentionStock>();
    // Added to the quote channel once, when the object is made, and taken off again in
    // freeShareClass before the reference is dropped.
    if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->addObj(s);
  }
  return s;
}

void kvxAttentionStock::freeShareClass() {
  auto& s = attentionShared();
  if (!s) return;
  if (auto ch = kvxMoblieStockComm::getSharehqInstance()) ch->removeObj(s);
  s.reset();
}
