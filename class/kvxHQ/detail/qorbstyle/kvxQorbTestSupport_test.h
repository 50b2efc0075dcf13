#pragma once
// Shared by the side panels' pane tests: answers to a view's current request, tick and
// price-level grids made by hand, a delegate that counts what it was told, the labels of a
// pane in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "SimQuoteEncode.h"
#include "kvxHqBaseView.h"
#include "kvxQuoteViewsTestSupport_test.h"
#include "kvxTickRows.h"
#include "kvx_testing.h"
#include "ui/Controls.h"

namespace qorbtest {

using namespace qvtest;

// An answer of the function to the view's current request.
inline std::shared_ptr<kvxNewMSParse> replyTo(const kvxHqBaseView& v, int action, ns::Dictionary fields) {
  fields.set("Action", std::to_string(action));
  fields.set("Reqno", kvxMakeReqno(v, v.requestNumber()));
  return answer(fields);
}

struct HandTick {
  int hour, minute;
  int32_t price, volume;
  uint8_t flag;
};

inline std::string handTickGrid(const std::vector<HandTick>& ticks) {
  ns::Data d;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (const auto& t : ticks) {
    d.push_back(static_cast<uint8_t>(t.hour));
    d.push_back(static_cast<uint8_t>(t.minute));
    put(static_cast<uint32_t>(t.price));
    put(static_cast<uint32_t>(t.volume));
    d.push_back(t.flag);
  }
  return kvxsim::simBase64(d);
}

// n ticks a minute apart from 09:30.
inline std::string handTicks(int n) {
  std::vector<HandTick> t;
  for (int i = 0; i < n; ++i) t.push_back({9 + (30 + i) / 60, (30 + i) % 60, 10000 + i, 4700, static_cast<uint8_t>(i % 3)});
  return handTickGrid(t);
}

inline std::string handLevelGrid(const std::vector<std::pair<uint32_t, uint32_t>>& levels) {
  ns::Data d;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  for (const auto& [price, volume] : levels) {
    put(price);
    put(volume);
  }
  return kvxsim::simBase64(d);
}

// A head text: code, then the base64 of the 5 bytes after it (previous close, decimals).
inline std::string handHead(const std::string& code, int32_t close, uint8_t decimals = 2) {
  ns::Data d;
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<uint8_t>(static_cast<uint32_t>(close) >> (8 * i)));
  d.push_back(decimals);
  return code + "|" + kvxsim::simBase64(d);
}

struct PaneProbe : kvxHqBaseViewDelegate, DetailDelegate {
  int updates = 0, detailArrays = 0, fenjiaArrays = 0;
  size_t lastRows = 0;
  std::optional<bool> UpdateData(ui::View&) override {
    ++updates;
    return true;
  }
  std::optional<bool> updateDetailArray(ui::View&, const KVXGridRows& rows) override {
    ++detailArrays;
    lastRows = rows.size();
    return true;
  }
  std::optional<bool> updateFenjiaArray(ui::View&, const KVXGridRows& rows) override {
    ++fenjiaArrays;
    lastRows = rows.size();
    return true;
  }
  void updateDetailArray(const KVXGridRows& rows) override {
    ++detailArrays;
    lastRows = rows.size();
  }
};

// The shipped arrow images into the test bundle, so that the pictures show them.
inline void copyArrowImages(const kvx::testing::TestBundle& bundle) {
  for (const char* name : {"arrow_red.png", "arrow_green.png", "arrow_banlance.png"}) {
    std::ifstream in(kvx::testing::sourceDir() / "resources/kvx.bundle/image" / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    bundle.write(std::string("kvx.bundle/image/") + name, bytes.str());
  }
  kvxResetResourceCachesForTests();
}

inline std::vector<ui::Label*> labelsOf(ui::View& v) {
  std::vector<ui::Label*> out;
  for (const auto& s : v.subviews())
    if (auto* l = dynamic_cast<ui::Label*>(s.get())) out.push_back(l);
  return out;
}

}  // namespace qorbtest
