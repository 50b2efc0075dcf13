#pragma once
// What the module's screens share whatever they show. ZWhileAlive: a callback that reaches
// an object only while it lives (it holds the object weakly and hands it, then the
// callback's own arguments, to `f`; once the object is gone it does nothing), so that no
// request, control or gesture keeps a screen alive or calls one that has left.
// ZRLScreenKit<Base>: a screen's own handle (selfAs) and such callbacks (whileAlive).
// ZRLListKit<Base>, over a ZRLScreenKit: a table's pull-down and load-more controls and the
// failure state of a table with nothing to show ("加载失败,请稍后再尝试刷新" as the table's
// header, as tall as the table, where a pull still asks again).
//
//   class Page : public ZRLListKit<ZRLScreenKit<ui::ViewController>>, ... { ... };
//   attachHeader<Page>(*table, [](Page& s) { s.load(1); });
//   ZNetwork::GetDataWithURL(url, whileAlive<Page>([](Page& s, bool, const ns::Dictionary& r) { s.apply(r); }),
//                            nullptr);
#include <functional>
#include <memory>
#include <utility>

#include "ZTipViews.h"
#include "ui/RefreshControl.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

template <class T, class F>
auto ZWhileAlive(const std::shared_ptr<T>& object, F f) {
  return [weak = std::weak_ptr<T>(object), f](auto&&... args) {
    if (auto s = weak.lock()) f(*s, std::forward<decltype(args)>(args)...);
  };
}

template <class Base>
class ZRLScreenKit : public Base {
 protected:
  template <class T>
  std::shared_ptr<T> selfAs() {
    return std::static_pointer_cast<T>(this->sharedSelf());
  }
  template <class T, class F>
  auto whileAlive(F f) {
    return ZWhileAlive(selfAs<T>(), std::move(f));
  }
};

template <class Base>
class ZRLListKit : public Base {
 public:
  ui::RefreshHeader* refreshHeader() const { return header_.get(); }
  // Nullptr until the screen installed its load-more.
  ui::RefreshAutoFooter* refreshFooter() const { return footer_.get(); }
  // Up while a failed load left nothing to show; null otherwise.
  ui::View* failureView() const { return failureView_.get(); }

 protected:
  template <class T>
  void attachHeader(ui::TableView& table, std::function<void(T&)> action) {
    header_ = ui::RefreshHeader::attach(table, this->template whileAlive<T>([action](T& s) { action(s); }));
  }
  template <class T>
  void attachFooter(ui::TableView& table, std::function<void(T&)> action) {
    footer_ = ui::RefreshAutoFooter::attach(table, this->template whileAlive<T>([action](T& s) { action(s); }));
  }
  void showFailure(ui::TableView& table, bool on) { ZTableFailure(table, failureView_, on); }

  std::shared_ptr<ui::RefreshHeader> header_;
  std::shared_ptr<ui::RefreshAutoFooter> footer_;
  std::shared_ptr<ui::View> failureView_;
};
