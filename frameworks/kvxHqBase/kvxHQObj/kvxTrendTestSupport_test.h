#pragma once
// Shared by the minute chart tests: minute answers made by hand (records, head, request
// number) and an owner that records what the chart tells it.
#include <array>
#include <string>
#include <vector>

#include "SimQuoteEncode.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxTrendView.h"

namespace trendtest {

// Price, average (INT_MAX: none) and volume of each minute, as offsets from the base price.
inline std::string grid(const std::vector<std::array<int32_t, 3>>& minutes) {
  ns::Data d;
  for (const auto& m : minutes)
    for (int32_t w : m)
      for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
  return kvxsim::simBase64(d);
}

inline std::string words(const std::vector<int32_t>& values) {
  ns::Data d;
  for (int32_t w : values)
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(static_cast<uint32_t>(w) >> (8 * i)));
  return kvxsim::simBase64(d);
}

struct Head {
  std::string code = "600001";
  int32_t prevClose = 10000, open = 10000;
  uint8_t decimals = 2, power = 3;
  int32_t low = 9900, high = 10100;
  uint8_t fresh = 0;
  int32_t nowVolume = 500;
};

inline std::string headText(const Head& h) {
  ns::Data b(31, 0);
  auto put = [&](size_t at, int32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * i));
  };
  put(0, h.prevClose);
  put(4, h.open);
  b[8] = h.decimals;
  b[9] = h.power;
  put(10, h.low);
  put(22, h.high);
  b[26] = h.fresh;
  put(27, h.nowVolume);
  return h.code + "|" + kvxsim::simBase64(b);
}

// An answer to the view's current request with that caller-defined number.
inline std::shared_ptr<kvxNewMSParse> reply(kvxTrendView& v, ns::Dictionary fields, int32_t reqdef,
                                            int32_t counter = -1) {
  fields.set("Action", "20109");
  fields.set("Reqno", kvxMakeReqnoWithToken(v.kvxReceiverKey(), counter < 0 ? v.requestNumber() : counter, 0, 0, reqdef));
  return qvtest::answer(fields);
}

// n minutes from position `from`: prices from f(i), averages 50 above the base, volumes 100 + i.
template <class F>
std::vector<std::array<int32_t, 3>> minutes(int from, int n, F price) {
  std::vector<std::array<int32_t, 3>> out;
  for (int i = from; i < from + n; ++i) out.push_back({price(i), 50, 100 + i});
  return out;
}

struct Owner : ns::Object, kvxHqBaseViewDelegate, kvxTrendOwnerDelegate {
  int updates = 0, clicks = 0, tipsOff = 0;
  int64_t maxCount = -1, leftWidth = -1;
  std::vector<std::string> names;
  std::optional<ns::Dictionary> cursorData;
  std::optional<bool> UpdateData(ui::View&) override {
    ++updates;
    return true;
  }
  std::optional<bool> kvxhqView_MaxCount(ui::View&, int64_t m, int64_t w) override {
    maxCount = m;
    leftWidth = w;
    return true;
  }
  std::optional<bool> kvxhqView_setStockCode(ui::View&, const kvxStockInfoPtr& s) override {
    names.push_back(s ? s->stockName() : "");
    return true;
  }
  std::optional<bool> kvxHqView_clickAction(ui::View&, int64_t) override {
    ++clicks;
    return true;
  }
  std::optional<bool> kvxHqView_ShowCursorTipsView(ui::View&, bool) override {
    ++tipsOff;
    return true;
  }
  std::optional<bool> kvxHqView_SetCursorData(ui::View&, const ns::Dictionary& d) override {
    cursorData = d;
    return true;
  }
};

}  // namespace trendtest
