#pragma once
// Small value records that carry decoded quote data from the answer parsers of the chart and
// list screens to their drawing code: money flow by investor category, one point of the
// day's money-flow chart, an order marker of a K-line chart, and samples of the money index
// and of the cycle study. Values only; main thread.
// Example:
//   kvxTrendFundFlows flow;
//   flow.setNsKind("主力");  // nKind() 4
//   flow.setNsFundIn("1.2亿");
//   TShareData raw{};
//   bool shown = kvxShareData(&raw).isVaild();  // false: nothing filled in
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "kvxQuoteRecords.h"

// Money flow of one investor category.
class kvxTrendFundFlows : public ns::Object {
 public:
  std::string className() const override { return "kvxTrendFundFlows"; }
  const std::string& nsKind() const { return nsKind_; }
  // Ignores an empty name; otherwise keeps it and sets nKind by the name (without regard to
  // case): "机构" 1, "大户" 2, "主力" 4, "散户" 3; other names keep the number.
  void setNsKind(std::string_view kind);
  int64_t nKind() const { return nKind_; }
  void setNKind(int64_t kind) { nKind_ = kind; }
  const std::string& nsFundIn() const { return nsFundIn_; }
  void setNsFundIn(std::string v) { nsFundIn_ = std::move(v); }
  const std::string& nsFundOut() const { return nsFundOut_; }
  void setNsFundOut(std::string v) { nsFundOut_ = std::move(v); }
  const std::string& nsFundJE() const { return nsFundJE_; }
  void setNsFundJE(std::string v) { nsFundJE_ = std::move(v); }

 private:
  std::string nsKind_, nsFundIn_, nsFundOut_, nsFundJE_;
  int64_t nKind_ = 0;
};

// One time point of the day's money-flow chart.
class kvxFundFlowsValue : public ns::Object {
 public:
  std::string className() const override { return "kvxFundFlowsValue"; }
  std::string pTime, pJing, pZhuLi, pDaHu, pZhongHu, pSanHu;
};

// One order marker of a K-line chart.
class kvxShareData : public ns::Object {
 public:
  kvxShareData() = default;
  // From the packed record: the date "%d"; the time "%d:%d" of hours and minutes; order type
  // 1 "委买" in the up colour, 2 "委卖" in the down colour, with "(实)" for trade mode 1 and
  // "(模)" for 2; the price word divided by ten to the power of the decimals, shown with that
  // many decimals. The three single bytes are read as numbers. Nothing for no record.
  explicit kvxShareData(const TShareData* data);
  std::string className() const override { return "kvxShareData"; }
  // Time, price, order type and date all non-empty.
  bool isVaild() const { return !nsTime.empty() && !nsPrice.empty() && !nsWTType.empty() && !nsDate.empty(); }

  std::string nsDate, nsTime, nsWTType, nsPrice;
  std::optional<cg::Color> Color;
};

// One sample of the money index (indicator 1923): time, main-force line, small-investor line.
class kvxZJZS : public ns::Object {
 public:
  kvxZJZS() = default;
  // Copies three unsigned 32-bit words (any alignment); nothing for no data.
  explicit kvxZJZS(const void* words) { setdata(words); }
  std::string className() const override { return "kvxZJZS"; }
  void setdata(const void* words);
  bool isVaild() const { return m_ulTime != 0 && m_ZLline != 0 && m_SHline != 0; }
  uint32_t m_ulTime = 0, m_ZLline = 0, m_SHline = 0;
};

// One sample of the cycle study ("运筹帷幄"): thirty-four unsigned 32-bit words.
class kvxYCWW : public ns::Object {
 public:
  static constexpr size_t kWords = 34;
  kvxYCWW() = default;
  explicit kvxYCWW(const void* words) { setdata(words); }
  std::string className() const override { return "kvxYCWW"; }
  // Copies the words in the order of the fields (any alignment); nothing for no data.
  void setdata(const void* words);
  bool isVaild() const { return false; }

  uint32_t m_ulTime = 0, m_line1 = 0, m_line2 = 0, m_buy = 0, m_Con1 = 0, m_Con2 = 0;
  uint32_t m_NewPr1 = 0, m_NewPr2 = 0, m_NewPr3 = 0, m_NewPr4 = 0, m_NewPr6 = 0, m_NewPr7 = 0;
  uint32_t m_lNum1 = 0, m_lNum2 = 0, m_lNum3 = 0, m_lNum4 = 0, m_A1 = 0, m_A2 = 0;
  uint32_t m_A3 = 0, m_A4 = 0, m_A5 = 0, m_A6 = 0, m_A7 = 0, m_A8 = 0;
  uint32_t m_A9 = 0, m_A10 = 0, m_A11 = 0, m_A12 = 0, m_A13 = 0, m_A14 = 0;
  uint32_t m_A15 = 0, m_A16 = 0, m_A17 = 0, m_A18 = 0;
};
