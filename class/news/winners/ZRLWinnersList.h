#pragma once
// What every dragon-tiger screen is built on. ZRLWinnersScreen: made with the host delegate
// (not owned) and the bottom bar hidden, no navigation bar of the platform's (the module
// draws its own: addModuleBar, whose arrow pops), callbacks that reach the screen only while
// it lives (whileAlive, ZRLScreenKit.h), and the screens it opens by class name (a branch's
// profile, a stock's container). ZRLWinnersListController adds a table's scaffolding
// (ZRLListKit: the pull-down and load-more controls, the failure state of a table with
// nothing to show), the end of both controls, and the bounds-checked row of a list.
//
//   class TSalesController : public ZRLWinnersListController { ... };
//   auto vc = ZRLWinnersScreen::make<TSalesController>(host);
//   attachHeader<TSalesController>(*TableView_, [](TSalesController& s) { s.GetData_Date("", true); });
//   ZNetwork::GetDataWithURL(url, whileAlive<TSalesController>([](TSalesController& s, bool, const ns::Dictionary& r) {
//     s.apply(r);
//   }), ...);
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ZLoad.h"
#include "ZNetwork.h"
#include "ZRLDelegate.h"
#include "ZRLScreenKit.h"
#include "ZRLWinnersSupport.h"
#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/RefreshControl.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

// The failure line of the module's lists.
inline constexpr const char* kZRLWinnersFailureText = "加载失败,请稍后再尝试刷新";

class ZRLWinnersScreen : public ZRLScreenKit<ui::ViewController> {
 public:
  template <class T>
  static std::shared_ptr<T> make(std::weak_ptr<ZRLDelegate> zrlDelegate) {
    auto vc = std::make_shared<T>();
    vc->hidesBottomBarWhenPushed = true;
    vc->zrlDelegate_ = std::move(zrlDelegate);
    return vc;
  }

  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }

  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;

 protected:
  // A tap recognizer that hands the screen and the recognizer to `f` once a tap is recognized.
  template <class T, class F>
  std::shared_ptr<ui::TapGestureRecognizer> onTap(F f) {
    return std::make_shared<ui::TapGestureRecognizer>(whileAlive<T>([f](T& s, ui::GestureRecognizer& g) {
      if (g.state() == ui::GestureRecognized) f(s, g);
    }));
  }

  // The module's dark bar across the top with its title and a back arrow that pops. Wide:
  // the title over the whole bar, the arrow as tall as the bar below the status line; else
  // (the branch screens) a 44-point arrow and the title between two 44-point margins.
  std::shared_ptr<ui::Label> addModuleBar(const std::string& title, bool wide);
  void popScreen();
  // The profile of the branch named as the lists give it; backTo is the container to come
  // back to, when a tab of one opens it.
  void pushBranch(const std::string& businessName, const ns::Value* backTo = nullptr);
  // The listed-stock container for the stock and the list date ("" its latest).
  void pushStock(const std::string& name, const std::string& winCode, const std::string& date);

  std::weak_ptr<ZRLDelegate> zrlDelegate_;
};

class ZRLWinnersListController : public ZRLListKit<ZRLWinnersScreen>,
                                 public ui::TableViewDataSource,
                                 public ui::TableViewDelegate {
 protected:
  // The pull-down ends, and the load-more when it runs.
  void endRefreshing();
};

// A page of the listed-stock container: a table as large as the page the container gives,
// under it the text of an empty page (at 73 from the top), a spinner for the first load, and
// its requests of the news service through the client's own instance. A failed request with
// nothing to show says kZRLWinnersFailureText in the place of the empty text.
class ZRLWinnersTabController : public ZRLWinnersListController {
 public:
  float H() const { return H_; }
  float W() const { return W_; }
  const std::string& stockName() const { return stockName_; }
  const std::string& winCode() const { return winCode_; }
  ui::TableView* TableView() const { return TableView_.get(); }
  ZLoad* load() const { return load_.get(); }
  bool isGetDataING() const { return isGetDataING_; }
  bool isSelectDate() const { return isSelectDate_; }

 protected:
  template <class T>
  static std::shared_ptr<T> makeTab(float height, const std::string& stockName, const std::string& winCode,
                                    std::weak_ptr<ZRLDelegate> zrlDelegate) {
    auto vc = make<T>(std::move(zrlDelegate));
    vc->H_ = height;
    vc->W_ = static_cast<float>(ZRLWinnersScreenW());
    vc->stockName_ = stockName;
    vc->winCode_ = winCode;
    return vc;
  }
  // The page's views; the subclass registers its cells on TableView_ afterwards.
  void initTab(const char* emptyText);
  // A request begins: the empty text is the page's own again.
  void beginFetch();
  template <class T>
  void fetch(const std::string& url, void (T::*apply)(const ns::Dictionary&)) {
    ZNet_->instanceGetDataWithURL(
        url, whileAlive<T>([apply](T& s, bool, const ns::Dictionary& reply) { (s.*apply)(reply); }),
        whileAlive<ZRLWinnersTabController>([](ZRLWinnersTabController& s, bool, const std::string&) { s.failed(); }));
  }
  // The request is over (the reply applied): the spinner and the pull-down end, the table reloads.
  void finish();
  void failed();
  // The empty text shows when the page has nothing and nothing is on its way.
  void showEmpty(bool empty) { emptyLabel_->setHidden(!empty || isGetDataING_); }

  float H_ = 0, W_ = 0;
  std::string stockName_, winCode_;
  std::shared_ptr<ui::TableView> TableView_;
  std::shared_ptr<ui::Label> emptyLabel_;
  std::shared_ptr<ZLoad> load_;
  std::shared_ptr<ZNetwork> ZNet_;
  bool isGetDataING_ = false;
  bool isSelectDate_ = false;

 private:
  std::string emptyText_;
};

// The row at `index` of `rows`; nullptr outside them.
template <class R>
R* ZRLWinnersRowAt(const std::vector<std::shared_ptr<R>>& rows, int64_t index) {
  return index >= 0 && static_cast<size_t>(index) < rows.size() ? rows[static_cast<size_t>(index)].get() : nullptr;
}
// The row at ip of the sections' lists, the first list standing for section `first`.
template <class R>
R* ZRLWinnersRowAt(const std::vector<std::vector<std::shared_ptr<R>>>& sections, const ui::IndexPath& ip,
                   int64_t first = 0) {
  const int64_t s = ip.section - first;
  if (s < 0 || static_cast<size_t>(s) >= sections.size()) return nullptr;
  return ZRLWinnersRowAt(sections[static_cast<size_t>(s)], ip.row);
}

// The delegate as a value of an operation by name (the container a screen comes back to):
// empty when it is gone or no ns::Object.
template <class D>
ns::Value ZRLWinnersObjectValue(const std::weak_ptr<D>& delegate) {
  auto object = std::dynamic_pointer_cast<ns::Object>(delegate.lock());
  return object ? ns::Value(object) : ns::Value();
}

// The name a branch entry of a reply is shown by: its "showName" when it has one, else `name`.
std::string ZRLWinnersShownName(const ns::Value& entry, const std::string& name);
// A flag of a reply ("true" or "1").
bool ZRLWinnersFlag(const ns::Value& entry, const char* key);

// A tapped row shows no selection.
void ZRLWinnersDeselect(ui::TableView& table, const ui::IndexPath& ip);
// The cell of a row the lists do not hold.
ui::TableViewCellPtr ZRLWinnersBlankCell();
// A clear view across the screen, as tall as h: the lists' empty headers and footers.
ui::ViewPtr ZRLWinnersSpacer(double h);
