#pragma once
// The base of the messaging search overlays: a dimmed layer over the content that opens
// when its search bar starts editing, and a result table that follows the typed text (in
// real-time mode) or the search key. Subclasses give the results (textDidChange /
// searchResult) and draw and open the rows. Main thread.
//
//   auto overlay = JQIMConverseSearchView::initWithFrame(table->frame(), bar);
//   // the overlay is the bar's delegate now; it adds itself when the bar starts editing
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/TableView.h"
#include "ui/ViewController.h"

class JQIMSearchView : public ui::View,
                       public ui::SearchBarDelegate,
                       public ui::TableViewDataSource,
                       public ui::TableViewDelegate {
 public:
  using Results = std::vector<std::shared_ptr<ns::Object>>;
  explicit JQIMSearchView(const cg::Rect& frame);
  std::string className() const override { return "JQIMSearchView"; }

  const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
  std::shared_ptr<ui::ViewController> containCtrl() const { return containCtrl_.lock(); }
  bool realTimeSearch() const { return realTimeSearch_; }
  void setRealTimeSearch(bool on) { realTimeSearch_ = on; }
  const Results& resultSource() const { return resultSource_; }
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<ui::Label>& tipLabel();
  const std::shared_ptr<ui::Label>& line();
  void setIsShowBottomBorder(bool show);
  const std::shared_ptr<ui::View>& dimView() const { return dimView_; }

  // The dimmed layer's tap: the overlay goes, the text and the results stay.
  void hideKeyboard();
  // The text goes, the overlay and its table go.
  void resetView();
  bool resignFirstResponder() override;

  // ---- the search bar ----
  bool searchBarShouldBeginEditing(ui::SearchBar& bar) override;
  void searchBarCancelButtonClicked(ui::SearchBar&) override { resetView(); }
  void searchBarSearchButtonClicked(ui::SearchBar& bar) override;
  void textDidChange(ui::SearchBar& bar, const std::string& text) override;

  // ---- the result table ----
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override {
    return static_cast<int64_t>(resultSource_.size());
  }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 70; }
  // Closes the overlay; subclasses call it first, then open the chosen result.
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { resetView(); }

 protected:
  // Called by the subclasses' factories once the view is shared.
  void attach(const std::shared_ptr<ui::SearchBar>& bar, const std::shared_ptr<ui::ViewController>& containCtrl);
  // The results for a text (real-time mode); the base has none.
  virtual std::optional<Results> searchText(const std::string&) { return std::nullopt; }
  // The search key in non-real-time mode; the base does nothing.
  virtual void searchResult(const std::string&) {}
  void setResults(Results results);

 private:
  void showTable();
  void hideTable();
  void showNavigationBar(bool show);
  std::shared_ptr<ui::SearchBar> searchBar_;
  std::weak_ptr<ui::ViewController> containCtrl_;
  bool realTimeSearch_ = true;
  Results resultSource_;
  std::shared_ptr<ui::View> dimView_;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<ui::Label> tipLabel_, line_;
};
