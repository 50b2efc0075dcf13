#pragma once
// The values a report grid shows: one cell (KVXGridData) and one column title
// (KVXGridDataTitle, a cell with the sort code that the server knows the column by).
// A title row and the data rows frozen under it travel in one row list, so a title is a
// cell too.
// Plain values: one thread at a time (the grids fill and read them on the main thread).
//
//   KVXGridRows rows;
//   rows.push_back({std::make_shared<KVXGridDataTitle>("名称"), std::make_shared<KVXGridDataTitle>("最新")});
//   rows.push_back({std::make_shared<KVXGridData>("浦发银行", kvxThemeTextColorNormal()),
//                   std::make_shared<KVXGridData>("10.52", kvxThemeHQUpColor())});
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Color.h"

class KVXGridData : public ns::Object {
 public:
  KVXGridData() = default;
  KVXGridData(std::string text, cg::Color color) : text_(std::move(text)), textColor_(color) {}
  std::string className() const override { return "KVXGridData"; }

  const std::string& text() const { return text_; }
  void setText(std::string t) { text_ = std::move(t); }
  const cg::Color& textColor() const { return textColor_; }
  void setTextColor(const cg::Color& c) { textColor_ = c; }
  const std::string& textRev() const { return textRev_; }
  void setTextRev(std::string t) { textRev_ = std::move(t); }
  int8_t cChanged() const { return cChanged_; }
  void setCChanged(int8_t c) { cChanged_ = c; }

 protected:
  std::string text_;
  cg::Color textColor_ = cg::Color::white();

 private:
  std::string textRev_;
  int8_t cChanged_ = 0;
};
using KVXGridDataPtr = std::shared_ptr<KVXGridData>;
// One row of cells (titles in a title row).
using KVXGridRow = std::vector<KVXGridDataPtr>;
using KVXGridRows = std::vector<KVXGridRow>;

class KVXGridDataTitle : public KVXGridData {
 public:
  KVXGridDataTitle() { textColor_ = cg::Color::black(); }
  explicit KVXGridDataTitle(std::string text) : KVXGridDataTitle() { text_ = std::move(text); }
  std::string className() const override { return "KVXGridDataTitle"; }

  int64_t tag() const { return tag_; }
  void setTag(int64_t t) { tag_ = t; }
  double width() const { return width_; }
  void setWidth(double w) { width_ = w; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool e) { enabled_ = e; }
  int64_t order() const { return order_; }
  void setOrder(int64_t o) { order_ = o; }

  // The sort code from the settings' "kvxReportOrder" table, else from the fixed titles;
  // a title known to neither is not sortable (tag -1).
  void setTagValue();

 private:
  int64_t tag_ = -1;
  double width_ = 0;
  bool enabled_ = false;
  int64_t order_ = 0;
};
using KVXGridDataTitlePtr = std::shared_ptr<KVXGridDataTitle>;
