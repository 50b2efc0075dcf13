#pragma once
// The followed stocks: securities the user follows from a price, with the date and the
// profit or loss ratio since, kept in the documents folder ("kvxAttentionStock"). New
// records go to the end of the stored array; users see the reverse (newest first). A
// security is its code with blanks removed. Followed stocks belong to users with a
// registered mobile number: without one the list reads as empty (the file is kept).
//
// Every operation reads the file again and every change writes it at once. Main thread.
//
//   kvxAttentionStock::AddAttentionStock(stock, "10.00", "2017-03-22", "5%");
//   kvxAttentionStock::GetNSAttentionStock();            // "600001|4353,..." newest first
//   kvxAttentionStock::getAttentionImageWithYingkuilv("-0.5%", false);   // "kvxCry1"
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "kvxSocketDataDelegate.h"
#include "kvxStockInfo.h"

class kvxAttentionStock : public ns::Object, public kvxSocketDataDelegate {
 public:
  std::string className() const override { return "kvxAttentionStock"; }

  static ns::Array GetAttentionStockArray() { return GetAttentionStockArray(false); }
  // YES: the stored array in stored order; NO: newest first.
  static ns::Array GetAttentionStockArray(bool stored);
  static int64_t IndexAttentionStock(const kvxStockInfo& stock);
  static void AddAttentionStock(const kvxStockInfo& stock, const std::string& attenPrice, const std::string& date,
                                const std::optional<std::string>& yingKuiL);
  static void updateAttentionStock(const kvxStockInfo& stock, const std::optional<std::string>& yingKuiL);
  static void DelAttentionStock(const kvxStockInfo& stock);
  static std::string GetNSAttentionStock() { return GetNSAttentionStock(true); }
  // YES: "code|type" per record; NO: codes only; newest first, joined by ",".
  static std::string GetNSAttentionStock(bool withTypes);
  // The tier's face image ("_small" appended with the flag); "" outside every tier.
  static std::string getAttentionImageWithYingkuilv(const std::string& ratio, bool small);
  static std::string getAttentionStringWithYingkuilv(const std::optional<std::string>& ratio);
  // The number cut toward zero at that many decimals, without trailing zeros; from the
  // decimal text of the number (4.35 stays 4.35).
  static std::string notRounding(double number, int decimals);
  static std::string notRounding(std::string_view number, int decimals);
  // The profit or loss ratio of now against the follow price, in percent cut toward zero to
  // two decimals with "%" ("19.99%"); "--" when either is no number or the follow price is 0.
  static std::string ratioText(const std::string& now, const std::string& attenPrice);

  static std::shared_ptr<kvxAttentionStock> getShareClass();
  static void freeShareClass();
};
