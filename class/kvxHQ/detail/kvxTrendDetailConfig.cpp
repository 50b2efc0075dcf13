/*
 * Turns one property-list file into market entries and finds the entry or section group for a
 * security. Loading goes from the feature switch to a file name, then to initWithConfig, which
 * fills dictMarkets through detailConfigParseEntry. Lookups turn a kind code into a market key,
 * let a few code rules change it, and search dictMarkets. The header lookup falls back to
 * "DefaultTrend" but the group lookups do not, so the two can use different entries for one
 * security. Entries are handed out as shared pointers, so state kept in a group is seen by every
 * holder.
 */
#include "kvxTrendDetailConfig.h"

#include "KVXUIBaseView.h"
#include "foundation/Text.h"
#include "kvxFuctionListObj.h"
#include "kvxMobileInitParams.h"
#include "kvxResourcePath.h"

namespace {

// A missing value becomes the visible text "(null)", not an empty string.
std::string detailConfigText(const ns::Value& v) { return v.isNull() ? std::string("(null)") : v.stringValue(); }

// Numbers and numeric texts alike.
int64_t detailConfigInt(const ns::Value& v) { return v.isText() ? ns::textIntegerValue(v.text()) : v.integerValue(); }
double detailConfigDouble(const ns::Value& v) { return v.isText() ? ns::textDoubleValue(v.text()) : v.doubleValue(); }

// Missing or empty text: yes; else yes above 0.
bool detailConfigShowFlag(const ns::Value& v) {
  if (v.isNull()) return true;
  if (v.isText() && v.text().empty()) return true;
  return detailConfigInt(v) > 0;
}

std::vector<std::string> detailConfigTexts(const ns::Value& v) {
  std::vector<std::string> out;
  if (const ns::Array* a = v.ifArray())
    for (const auto& e : *a) out.push_back(e.stringValue());
  return out;
}

std::string detailConfigWithoutBlanks(std::string s) {
  // Drops spaces inside the text too, but no other white space.
  std::erase(s, ' ');
  return s;
}

// A web segment's URL is a key of the page URL table; the table answers the key itself when
// it lacks it, which must not be loaded as an address.
std::string detailConfigWebURL(const std::string& key) {
  std::string v = kvxAppHttpString(key);
  return v == key ? std::string() : v;
}

// Without a "Quotes" dictionary all four show flags stay false, whereas a "Quotes" that merely
// lacks them turns on user stock, block and exchange. Groups and segments that are not
// dictionaries are skipped, so an index counts the kept ones only.
kvxTrendDetailObjPtr detailConfigParseEntry(const ns::Dictionary& entry) {
  auto obj = std::make_shared<kvxTrendDetailObj>();
  if (const ns::Dictionary* q = entry.get("Quotes").ifDictionary()) {
    obj->fQuoteHeight = detailConfigDouble(q->get("height"));
    obj->fVerticalPriceHeight = detailConfigDouble(q->get("verticalpriceheight"));
    obj->fVerticalPriceHeightEx = detailConfigDouble(q->get("verticalpriceheightlevel2"));
    obj->fVerticalFundflowHeight = detailConfigDouble(q->get("VerticalFundflowHeight"));
    obj->nQuoteType = detailConfigInt(q->get("type"));
    obj->nQuoetShowType = detailConfigInt(q->get("quoteshowtype"));
    obj->bShowUserStock = detailConfigShowFlag(q->get("userstock"));
    obj->bShowBlock = detailConfigShowFlag(q->get("isblock"));
    obj->bShowExchange = detailConfigShowFlag(q->get("isexchange"));
    // Unlike the three flags above, a missing value here means no.
    obj->bShowTradeStock = detailConfigInt(q->get("istradestock")) > 0;
    obj->setAyQuoteKeys(detailConfigTexts(q->get("keys")));
    obj->setAyQuoteExchangeKeys(detailConfigTexts(q->get("exchangekeys")));
    if (const ns::Array* a = q->get("keys").ifArray()) obj->ayQuoteKeyEntries = *a;
    if (const ns::Array* a = q->get("exchangekeys").ifArray()) obj->ayQuoteExchangeKeyEntries = *a;
  }
  if (const ns::Array* groups = entry.get("detail").ifArray()) {
    for (const auto& g : *groups) {
      const ns::Dictionary* gd = g.ifDictionary();
      if (!gd) continue;
      auto group = std::make_shared<kvxTrendDetailSectionObj>();
      group->fSectionHeight = detailConfigDouble(gd->get("SectionHeight"));
      group->fRowHeight = detailConfigDouble(gd->get("RowHeight"));
      group->fXMargin = detailConfigDouble(gd->get("XMargin"));
      group->fRowCount = detailConfigInt(gd->get("RowCount"));
      // A segment without its own inset keeps the latest one given before it in the group.
      double inset = group->fXMargin;
      if (const ns::Array* segs = gd->get("Sections").ifArray()) {
        for (const auto& s : *segs) {
          const ns::Dictionary* sd = s.ifDictionary();
          if (!sd) continue;
          auto seg = std::make_shared<kvxSectionObj>();
          seg->nsTitle = detailConfigText(sd->get("Title"));
          seg->nsType = detailConfigText(sd->get("Type"));
          seg->nsURL = detailConfigText(sd->get("URL"));
          // The URL text is already resolved here, so a web segment without one is looked up as
          // "(null)". Other types keep their text as written.
          if (ns::equalsIgnoreCase(seg->nsType, "kvxwebinfo")) seg->nsURL = detailConfigWebURL(seg->nsURL);
          double rh = detailConfigDouble(sd->get("RowHeight"));
          // A height of 0 or less counts as not given: in a group of 300, a segment with 120 keeps
          // 120 and one with 0 gets 300.
          seg->fRowHeight = rh > 0 ? rh : group->fRowHeight;
          int64_t rc = detailConfigInt(sd->get("RowCount"));
          seg->fRowCount = rc >= 1 ? rc : group->fRowCount;
          const ns::Value& xm = sd->get("XMargin");
          // With a group inset of 10 and segments giving nothing, "4" and nothing, the results are
          // 10, 4 and 4. Empty text counts as nothing, but "0" is a real value and is carried on.
          if (!xm.isNull() && !xm.stringValue().empty()) inset = detailConfigDouble(xm);
          seg->fXMargin = inset;
          group->aySections.push_back(seg);
        }
      }
      obj->aySections.push_back(group);
    }
  }
  return obj;
}

}  // namespace

std::optional<std::string> kvxTrendDetailConfig::configNameForQuoteStyle(int64_t style) {
  const std::string& suffix = kvxMobileInitParams::getShareInstance()->g_nsVersionSuffix();
  auto suffixed = [&](std::string base) { return suffix.empty() ? base : base + "_" + suffix; };
  switch (style) {
    case 0: return suffixed("kvxTrendDetailConfigNew");
    case 1: return std::string("kvxTrendDetailConfig");
    case 2: return suffixed("kvxTrendDetailConfigEx");
    default: return std::nullopt;
  }
}

std::shared_ptr<kvxTrendDetailConfig> kvxTrendDetailConfig::createForQuoteStyle() {
  auto name = configNameForQuoteStyle(kvxFuctionListObj::getShareInstance()->nQuoteShowStyle());
  if (!name) return nullptr;
  auto config = std::make_shared<kvxTrendDetailConfig>();
  // A file that fails to load still yields an object, just without markets, so callers must check
  // each lookup as well.
  config->initWithConfig(*name);
  return config;
}

void kvxTrendDetailConfig::initWithConfig(const std::string& name) {
  // Cleared before loading, so a failed load leaves no markets. The title, toolbar and bottom
  // settings are not reset and keep their values when the new file lacks them.
  dictMarkets.clear();
  auto file = kvxLoadDictionaryPlist(name);
  if (!file) return;
  for (const auto& [key, value] : *file) {
    // Skipped by name, so it cannot become a market even if its value is a dictionary.
    if (ns::equalsIgnoreCase(key, "IsSmileType")) continue;
    if (ns::equalsIgnoreCase(key, "TitleType")) {
      nTitleType = detailConfigInt(value);
    } else if (ns::equalsIgnoreCase(key, "ToolbarAlways")) {
      bToolbarAlways = static_cast<int32_t>(detailConfigInt(value));
    } else if (ns::equalsIgnoreCase(key, "BottomHeight")) {
      fBottomHeight = detailConfigDouble(value);
    } else if (const ns::Dictionary* entry = value.ifDictionary()) {
      // Stored under the file's own spelling and later found by exact match, unlike the settings
      // above.
      dictMarkets[key] = detailConfigParseEntry(*entry);
    }
  }
}

// The first matching test wins, so their order is part of the result. H, S and L pick the first,
// second and last hex digit of a four-digit code; short codes such as 75 or 110 are matched by
// decimal range.
std::string kvxTrendDetailConfig::GetKeyByStockType(uint32_t t) {
  const uint32_t H = t & 0xF000, S = t & 0x0F00, L = t & 0x000F;
  // A last digit of 0 or 14 is left for the index test below: 0x1101 stops here, 0x1100 and 0x120E
  // do not. The mask 0xF00F ignores the middle digits, so 0x1005 and 0x1205 both give "SBTrend".
  if ((H == 0x1000 || t < 70 || t == 210 || t == 211) && t != 16 && t != 32 && t != 51 && t != 52 && L != 0 && L != 14)
    return (t & 0xF00F) == 0x1005 ? "SBTrend" : "HSTrend";
  // Codes 0x23xx are held back so that 0x2300 to 0x230F can reach "HKIndexTrend".
  if (S != 0x300 && ((t >= 110 && t <= 112) || H == 0x2000)) return "HKTrend";
  if (H == 0x5000 && (t == 0x5110 || t == 0x5181)) return "GJIndexTrend";
  // Must come before the next test, whose H == 0x5000 would turn 0x5F41 into "WHTrend".
  if ((t & 0xFFF0) == 0x5F40) return "USTrend";
  if ((t >= 90 && t <= 109) || H == 0x5000 || (t >= 80 && t <= 89) || H == 0x8000)
    return H == 0x5000 && S == 0x100 ? "GJIndexTrend" : "WHTrend";
  if (t == 16 || t == 32 || (H == 0x1000 && S != 0 && (L == 0 || L == 14))) return "HSIndexTrend";
  if ((t & 0xFFF0) == 0x2300) return "HKIndexTrend";
  if ((t & 0xFF00) == 0x6100) return "GGQQTrend";
  if ((t & 0xFFF0) == 0x4660) return "BlockIndexTrend";
  if (S != 0x600 && ((t >= 70 && t <= 79) || H == 0x4000)) return "QHTrend";
  // Code 0 fails the first test because its last digit is 0, so it is mapped here.
  return t == 0 ? "HSTrend" : "DefaultTrend";
}

namespace {

// Shenzhen pledged repos get their own entry while the feature switch asks for it.
std::string detailConfigRepoKey(std::string key, uint32_t kind, const std::string& code) {
  if (key == "HSTrend" && kvxFuctionListObj::getShareInstance()->bAddZYHGSZPanKou() &&
      kvxIsRepoCode(code, static_cast<int32_t>(kind)) && (kind & 0xFF00) == 0x1200)
    return "ZYHGSZTrend";
  return key;
}

}  // namespace

std::string kvxTrendDetailConfig::GetKeyByStockType(uint32_t kind, const std::string& code) {
  std::string key = GetKeyByStockType(kind);
  return code.empty() ? key : detailConfigRepoKey(key, kind, code);
}

kvxTrendDetailObjPtr kvxTrendDetailConfig::GetSectionDetailByStockInfo(const kvxStockInfoPtr& stock) const {
  if (!stock) return nullptr;
  uint32_t kind = static_cast<uint32_t>(stock->stockType());
  std::string key = GetKeyByStockType(kind);
  if (key == "HKIndexTrend") {
    std::string code = detailConfigWithoutBlanks(stock->stockCode());
    // This rule applies to the header only; the group lookups for the same security still use
    // "HKIndexTrend".
    if (!ns::equalsIgnoreCase(code, "HSI") && !ns::equalsIgnoreCase(code, "HSCEI") && !ns::equalsIgnoreCase(code, "HSCCI"))
      key = "DefaultTrend";
  }
  key = detailConfigRepoKey(key, kind, stock->stockCode());
  if (auto e = GetSectionDetail(key)) return e;
  return GetSectionDetail("DefaultTrend");
}

kvxTrendDetailObjPtr kvxTrendDetailConfig::GetSectionDetail(const std::string& key) const {
  auto it = dictMarkets.find(key);
  return it == dictMarkets.end() ? nullptr : it->second;
}

kvxTrendDetailSectionObjPtr kvxTrendDetailConfig::GetSectionAtIndex(int64_t index, const std::string& key) const {
  auto e = GetSectionDetail(key);
  // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
  if (!e || index < 0 || index >= static_cast<int64_t>(e->aySections.size())) return nullptr;
  return e->aySections[static_cast<size_t>(index)];
}

kvxTrendDetailSectionObjPtr kvxTrendDetailConfig::GetSectionAtIndex(int64_t index, const kvxStockInfoPtr& stock) const {
  if (!stock) return nullptr;
  // There is no fallback here: a key absent from the file gives nullptr, even when the header uses
  // "DefaultTrend".
  return GetSectionAtIndex(index, GetKeyByStockType(static_cast<uint32_t>(stock->stockType()), stock->stockCode()));
}

int64_t kvxTrendDetailConfig::indexIn(const std::string& key, const kvxTrendDetailSectionObjPtr& group) const {
  // 0 is also the first group's position, so a caller that must tell the two apart has to test the
  // pointer itself.
  if (!group) return 0;
  auto e = GetSectionDetail(key);
  if (!e) return kNotFound;
  // Groups are compared by pointer, so one kept from before a reload is no longer found.
  for (size_t i = 0; i < e->aySections.size(); ++i)
    if (e->aySections[i] == group) return static_cast<int64_t>(i);
  return kNotFound;
}

int64_t kvxTrendDetailConfig::GetSectionIndexWithObj(const kvxTrendDetailSectionObjPtr& group, uint32_t kind) const {
  return indexIn(GetKeyByStockType(kind), group);
}

int64_t kvxTrendDetailConfig::GetSectionIndexWithObj(const kvxTrendDetailSectionObjPtr& group,
                                                     const kvxStockInfoPtr& stock) const {
  if (!group) return 0;
  if (!stock) return kNotFound;
  return indexIn(GetKeyByStockType(static_cast<uint32_t>(stock->stockType()), stock->stockCode()), group);
}
