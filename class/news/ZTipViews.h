#pragma once
// The list tip views of the news module, made anew each time a table asks for a footer:
// InfoNewsLoadingTipView (a spinner while the request runs), RequestOverTimeView (the
// failure line "加载失败,请稍后再尝试刷新"), TipNoDatasView (a picture and a text the owner
// sets, for an answer without rows), and two of the same family: RequestOverTimeTipView
// ("加载失败,请稍后刷新试试吧") and KLoadingTipView (a framed "数据加载中..." box).
// Lengths are design lengths scaled by the screen width, fonts by its height (ZFontSize).
// Main thread.
//
//   table->setTableFooterView(ZListTipView(failed, answeredEmpty, {0, 0, screenWidth, s(300)}));
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/View.h"

class InfoNewsLoadingTipView : public ui::View {
 public:
  explicit InfoNewsLoadingTipView(const cg::Rect& frame);
  std::string className() const override { return "InfoNewsLoadingTipView"; }
};

class RequestOverTimeView : public ui::View {
 public:
  explicit RequestOverTimeView(const cg::Rect& frame);
  std::string className() const override { return "RequestOverTimeView"; }
};

class TipNoDatasView : public ui::View {
 public:
  explicit TipNoDatasView(const cg::Rect& frame);
  std::string className() const override { return "TipNoDatasView"; }
  // Owned by the view tree.
  std::shared_ptr<ui::Label> textL() const { return textL_.lock(); }
  std::shared_ptr<ui::ImageView> imgV() const { return imgV_.lock(); }

 private:
  std::weak_ptr<ui::Label> textL_;
  std::weak_ptr<ui::ImageView> imgV_;
};

class RequestOverTimeTipView : public ui::View {
 public:
  explicit RequestOverTimeTipView(const cg::Rect& frame);
  std::string className() const override { return "RequestOverTimeTipView"; }
};

class KLoadingTipView : public ui::View {
 public:
  explicit KLoadingTipView(const cg::Rect& frame);
  std::string className() const override { return "KLoadingTipView"; }
  void removeTipView();
};

// The footer of a list section without rows: the failure view after a failed request, the
// no-data view (picture "noBangData" of "ZRLImageBundle", text "暂无数据") for an answer
// without rows, else the loading view.
std::shared_ptr<ui::View> ZListTipView(bool lastRequestFailed, bool answeredWithoutRows, const cg::Rect& frame);

// A table whose load failed with nothing to show: the failure view as the table's header,
// as tall as the table, so a pull on it still asks again; off takes it away. `shown` holds
// the view while it is up.
void ZTableFailure(ui::TableView& table, std::shared_ptr<ui::View>& shown, bool on);
