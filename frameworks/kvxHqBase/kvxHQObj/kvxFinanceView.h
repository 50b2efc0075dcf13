#pragma once
// The company's key figures of the stock detail screen (function 37): kvxFinanceView
// requests them and hosts kvxFinaceInView, which draws one "label:value" line every 30
// points, at most 38, or "暂无资讯内容" without lines. The panel scrolls its drawing view
// unless made inline. Main thread only; answers to an older request are ignored.
//
//   auto f = kvxFinanceView::createWithScroll(cg::Rect(0, 0, 375, 300), false);
//   f->setKvxdelegate(screen);      // kvxhqViewNeedsDisplay: read GetFinaceViewHeight()
//   f->setStockInfo(stock, true);   // sends 37
#include <memory>
#include <string>
#include <vector>

#include "kvxHqBaseView.h"

namespace ui {
class ScrollView;
}

class kvxFinaceInView : public ui::View {
 public:
  explicit kvxFinaceInView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "kvxFinaceInView"; }
  void setFinaceData(std::vector<std::vector<std::string>> rows);
  const std::vector<std::vector<std::string>>& ayData() const { return ayData_; }
  bool bHaveFinace() const { return bHaveFinace_; }
  void DrawBackground(cg::Context& ctx);
  void drawRect(const cg::Rect& rect) override;

  // One drawn line: the label and value and the rectangle both are aligned in.
  struct Line {
    std::string label, value;
    cg::Rect rect;
  };
  // The lines the rectangle shows (empty: the "no content" text instead).
  std::vector<Line> layoutLines(const cg::Rect& rect) const;

 private:
  std::vector<std::vector<std::string>> ayData_;
  bool bHaveFinace_ = false;
};

class kvxFinanceView : public kvxHqBaseView {
 public:
  explicit kvxFinanceView(const cg::Rect& frame = cg::Rect());
  ~kvxFinanceView() override;
  std::string className() const override { return "kvxFinanceView"; }
  // The inline form puts the drawing view straight into the panel, without a scroll host.
  static std::shared_ptr<kvxFinanceView> createWithScroll(const cg::Rect& frame, bool insertToScroll);

  void initdata() override;
  void onRequestData(bool show) override;
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void onClearData() override;
  double GetFinaceViewHeight() const;
  void setFrame(const cg::Rect& frame) override;
  void setNeedsDisplay();
  void drawRect(const cg::Rect& rect) override;
  void initsubframe();

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<kvxFinaceInView>& finaceInView() const { return kvxFinaceInView_; }
  bool bInsertToScroll = false;

 private:
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<kvxFinaceInView> kvxFinaceInView_;
};
