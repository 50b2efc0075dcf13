/*
 * Turns raw quote words and records into the fields of the value classes. Each filler takes a
 * pointer that may be null, in which case the object keeps what it held, and otherwise copies the
 * bytes into a local before reading them. The share record is also formatted into text, while the
 * two indicator samples stay plain numbers.
 */
#include "kvxQuoteValues.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "foundation/Text.h"
#include "kvxThemeColor.h"

void kvxTrendFundFlows::setNsKind(std::string_view kind) {
  if (kind.empty()) return;
  nsKind_ = std::string(kind);
  struct Name {
    const char* text;
    int64_t number;
  };
  static constexpr Name kNames[] = {{"机构", 1}, {"大户", 2}, {"主力", 4}, {"散户", 3}};
  for (const auto& n : kNames) {
    if (ns::equalsIgnoreCase(kind, n.text)) {
      nKind_ = n.number;
      return;
    }
  }
}

kvxShareData::kvxShareData(const TShareData* data) {
  if (!data) return;
  TShareData d;
  // memcpy lets the packed record start at an odd address; reading fields through the pointer
  // could be a misaligned access.
  std::memcpy(&d, data, sizeof d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int32_t>(d.ulDate));
  nsDate = buf;
  std::snprintf(buf, sizeof buf, "%d:%d", static_cast<int32_t>(d.ulTime / 100), static_cast<int32_t>(d.ulTime % 100));
  nsTime = buf;
  if (d.cOrderType == 1) {
    nsWTType = "委买";
    Color = kvxThemeHQUpColor();
  } else if (d.cOrderType == 2) {
    nsWTType = "委卖";
    Color = kvxThemeHQDownColor();
  }
  // An unknown order type gets no suffix either, so nsWTType stays empty and isVaild() is false.
  if (!nsWTType.empty()) {
    if (d.cTradeMode == 1) nsWTType += "(实)";
    if (d.cTradeMode == 2) nsWTType += "(模)";
  }
  int decimals = d.cDecimals;
  double price = d.ulPrice / std::pow(10.0, decimals);
  // The first call only measures: 10235 with 3 decimals gives "10.235", n = 6. Seven bytes are
  // then written, and the terminator is trimmed off.
  int n = std::snprintf(nullptr, 0, "%.*f", decimals, price);
  nsPrice.assign(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(nsPrice.data(), nsPrice.size(), "%.*f", decimals, price);
  nsPrice.resize(static_cast<size_t>(n));
}

void kvxZJZS::setdata(const void* words) {
  if (!words) return;
  uint32_t w[3];
  std::memcpy(w, words, sizeof w);
  m_ulTime = w[0];
  m_ZLline = w[1];
  m_SHline = w[2];
}

void kvxYCWW::setdata(const void* words) {
  if (!words) return;
  uint32_t w[kWords];
  std::memcpy(w, words, sizeof w);
  // Position is the mapping: w[11] goes to m_NewPr7. The list must keep the word order and have
  // kWords entries.
  uint32_t* fields[kWords] = {&m_ulTime, &m_line1, &m_line2, &m_buy, &m_Con1, &m_Con2, &m_NewPr1, &m_NewPr2, &m_NewPr3, &m_NewPr4, &m_NewPr6, &m_NewPr7, &m_lNum1, &m_lNum2, &m_lNum3, &m_lNum4, &m_A1, &m_A2, &m_A3, &m_A4, &m_A5, &m_A6, &m_A7, &m_A8, &m_A9, &m_A10, &m_A11, &m_A12, &m_A13, &m_A14, &m_A15, &m_A16, &m_A17, &m_A18};
  for (size_t i = 0; i < kWords; ++i) *fields[i] = w[i];
}
