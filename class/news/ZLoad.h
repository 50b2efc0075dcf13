#pragma once
// The spinner a news screen shows while its first request runs: a clear 100 x 100 view
// with a black grey-style activity indicator animating at its centre, centred horizontally
// in the view it is added to, its top at the given offset. It stays in the view tree;
// dismiss (or hidden) hides it and show brings it back. Main thread.
//
//   auto load = ZLoad::loading_Top(120, view.get());   // the screen keeps it
//   ... first reply arrives ...
//   load->dismiss();
#include <cstdint>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/View.h"

class ZLoad : public ui::View {
 public:
  using ui::View::View;
  std::string className() const override { return "ZLoad"; }

  static std::shared_ptr<ZLoad> loading_Top(int32_t top, ui::View* supView);
  void dismiss();
  void hidden();
  void show();

  const std::shared_ptr<ui::ActivityIndicatorView>& loading() const { return loading_; }
  void setLoading(std::shared_ptr<ui::ActivityIndicatorView> v) { loading_ = std::move(v); }

 private:
  std::shared_ptr<ui::ActivityIndicatorView> loading_;
};
