#pragma once
// The table view: sections and rows from a data source, heights from the delegate, cells
// by reuse identifier (only the visible rows have cells), header and footer views,
// selection, reloads and batch updates checked against the data source, editing with
// delete and reorder, swipe actions, section index titles.
//
// Main thread only. The data source and delegate are held weakly: the screen that owns the
// table keeps them. Cells a row no longer shows wait for the next dequeue of their identifier.
//
//   struct Rows : ui::TableViewDataSource {
//     int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return 3; }
//     ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
//       auto cell = t.dequeueReusableCellWithIdentifier("row", ip);
//       cell->textLabel()->setText("第" + std::to_string(ip.row + 1) + "行");
//       return cell;
//     }
//   };
//   auto rows = std::make_shared<Rows>();  // kept by the screen
//   table->registerClass<ui::TableViewCell>("row");
//   table->setDataSource(rows);  // reloads
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Controls.h"
#include "ScrollView.h"

namespace ui {

struct IndexPath {
  int64_t section = 0;
  int64_t row = 0;
  int64_t item() const { return row; }
  static IndexPath forRow(int64_t row, int64_t section) { return {section, row}; }
  static IndexPath forItem(int64_t item, int64_t section) { return {section, item}; }
  auto operator<=>(const IndexPath&) const = default;
};

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark, DetailButton };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSeparatorStyle { None, SingleLine, SingleLineEtched };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { Fade, Right, Left, Top, Bottom, None, Middle, Automatic = 100 };

class TableView;

// The index title that the platform draws as a magnifier and that scrolls to the top.
inline constexpr const char* TableViewIndexSearch = "{search}";

class TableViewCell : public View {
 public:
  explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = "");
  std::string className() const override { return "UITableViewCell"; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  TableViewCellStyle style() const { return style_; }
  View* contentView();
  Label* textLabel();
  Label* detailTextLabel();  // nullptr for the default style
  ImageView* imageView();
  TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::None;
  ViewPtr accessoryView;
  TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
  void setBackgroundView(ViewPtr v);
  void setSelectedBackgroundView(ViewPtr v);
  View* selectedBackgroundView() const { return selectedBackground_.get(); }
  int64_t indentationLevel = 0;
  double indentationWidth = 10;
  bool showsReorderControl = false;
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s, bool animated = false);
  bool isHighlighted() const { return highlighted_; }
  virtual void setHighlighted(bool h, bool animated = false);
  // Selected or highlighted with a style that shows it: the selected background is on.
  bool showsSelection() const {
    return (selected_ || highlighted_) && selectionStyle != TableViewCellSelectionStyle::None;
  }
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool e, bool animated = false);
  // Showing the swipe buttons (or the delete confirmation).
  bool isShowingActions() const { return actionsView_ != nullptr; }
  virtual void prepareForReuse() {}
  void layoutSubviews() override;
  void drawRect(const cg::Rect& r) override;

 private:
  TableViewCellAccessoryType drawnAccessoryType_ = TableViewCellAccessoryType::None;
  friend class TableView;
  void ensureContent();
  TableViewCellStyle style_;
  std::string reuseIdentifier_;
  std::shared_ptr<View> content_;
  std::shared_ptr<Label> text_, detail_;
  std::shared_ptr<ImageView> image_;
  ViewPtr background_, selectedBackground_;
  std::shared_ptr<View> actionsView_;
  bool selected_ = false, highlighted_ = false, editing_ = false;
  bool everDisplayed_ = false;
};
using TableViewCellPtr = std::shared_ptr<TableViewCell>;

class TableViewRowAction : public ns::Object {
 public:
  enum class Style { Default, Destructive, Normal };
  using Handler = std::function<void(TableViewRowAction&, const IndexPath&)>;
  TableViewRowAction(Style s, std::string t, Handler h) : style(s), title(std::move(t)), handler(std::move(h)) {}
  Style style;
  std::string title;
  Handler handler;
  std::optional<cg::Color> backgroundColor;
};
using TableViewRowActionPtr = std::shared_ptr<TableViewRowAction>;

class TableViewDataSource {
 public:
  virtual ~TableViewDataSource() = default;
  virtual int64_t numberOfSectionsInTableView(TableView&) { return 1; }
  virtual int64_t numberOfRowsInSection(TableView&, int64_t section) = 0;
  virtual TableViewCellPtr cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
  virtual std::optional<std::string> titleForHeaderInSection(TableView&, int64_t) { return std::nullopt; }
  virtual std::optional<std::string> titleForFooterInSection(TableView&, int64_t) { return std::nullopt; }
  // Not implemented: every row can be edited.
  virtual std::optional<bool> canEditRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
  // Not implemented: rows move when moveRowAtIndexPath is implemented.
  virtual std::optional<bool> canMoveRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
  // Swipe to delete is offered only when the data source implements the commit.
  virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
  virtual void moveRowAtIndexPath(TableView&, const IndexPath& /*from*/, const IndexPath& /*to*/) {}
  virtual bool implementsCommitEditingStyle() const { return false; }
  virtual bool implementsMoveRow() const { return false; }
  virtual std::vector<std::string> sectionIndexTitlesForTableView(TableView&) { return {}; }
  virtual int64_t sectionForSectionIndexTitle(TableView&, const std::string&, int64_t index) { return index; }
};

class TableViewDelegate : public ScrollViewDelegate {
 public:
  virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
  virtual std::optional<double> heightForHeaderInSection(TableView&, int64_t) { return std::nullopt; }
  virtual std::optional<double> heightForFooterInSection(TableView&, int64_t) { return std::nullopt; }
  virtual ViewPtr viewForHeaderInSection(TableView&, int64_t) { return nullptr; }
  virtual ViewPtr viewForFooterInSection(TableView&, int64_t) { return nullptr; }
  // Returns the row to select (the given one by default) or nothing to refuse.
  virtual std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, const IndexPath& ip) { return ip; }
  virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual bool shouldHighlightRowAtIndexPath(TableView&, const IndexPath&) { return true; }
  // A touch went down on the row and lit it.
  virtual void didHighlightRowAtIndexPath(TableView&, const IndexPath&) {}
  virtual void willDisplayCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void didEndDisplayingCell(TableView&, TableViewCell&, const IndexPath&) {}
  virtual void accessoryButtonTappedForRowWithIndexPath(TableView&, const IndexPath&) {}
  virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
    return TableViewCellEditingStyle::Delete;
  }
  virtual std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(TableView&, const IndexPath&) {
    return std::nullopt;
  }
  // Empty: the delete confirmation only.
  virtual std::vector<TableViewRowActionPtr> editActionsForRowAtIndexPath(TableView&, const IndexPath&) { return {}; }
  virtual bool shouldIndentWhileEditingRowAtIndexPath(TableView&, const IndexPath&) { return true; }
  virtual IndexPath targetIndexPathForMoveFromRowAtIndexPath(TableView&, const IndexPath&, const IndexPath& proposed) {
    return proposed;
  }
};

class TableView : public ScrollView {
 public:
  explicit TableView(const cg::Rect& frame = cg::Rect(), TableViewStyle style = TableViewStyle::Plain);
  ~TableView() override;
  std::string className() const override { return "UITableView"; }
  TableViewStyle style() const { return style_; }

  void setDataSource(std::weak_ptr<TableViewDataSource> d) { dataSource_ = std::move(d); reloadData(); }
  std::shared_ptr<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setTableDelegate(std::weak_ptr<TableViewDelegate> d);
  std::shared_ptr<TableViewDelegate> tableDelegate() const { return tableDelegate_.lock(); }

  double rowHeight = 44;
  double sectionHeaderHeight = 22, sectionFooterHeight = 22;
  double estimatedRowHeight = 0, estimatedSectionHeaderHeight = 0, estimatedSectionFooterHeight = 0;
  TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
  cg::Color separatorColor = cg::Color::white(0.85);
  cg::EdgeInsets separatorInset{0, 15, 0, 0};
  // The section index's letters and background; set before the data arrives (the index is
  // built on reload).
  cg::Color sectionIndexColor = cg::Color::rgb255(0, 122, 255);
  std::optional<cg::Color> sectionIndexBackgroundColor;
  bool allowsSelection = true, allowsMultipleSelection = false, allowsSelectionDuringEditing = false;
  void setBackgroundView(ViewPtr v);
  void setTableHeaderView(ViewPtr v);
  void setTableFooterView(ViewPtr v);
  View* tableHeaderView() const { return header_.get(); }
  View* tableFooterView() const { return footer_.get(); }

  // Cells.
  using CellFactory = std::function<TableViewCellPtr(const std::string& reuseIdentifier)>;
  void registerClass(const std::string& reuseIdentifier, CellFactory factory);
  template <class T>
  void registerClass(const std::string& reuseIdentifier) {
    registerClass(reuseIdentifier, [](const std::string& id) { return std::make_shared<T>(TableViewCellStyle::Default, id); });
  }
  TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& id);
  // Makes a registered cell when none waits; an unregistered identifier gives a plain
  // cell and a log line rather than nothing.
  TableViewCellPtr dequeueReusableCellWithIdentifier(const std::string& id, const IndexPath& ip);
  template <class T>
  std::shared_ptr<T> dequeueAs(const std::string& id) {
    return std::dynamic_pointer_cast<T>(dequeueReusableCellWithIdentifier(id));
  }
  // Cells made since the last reset (for tests and the bench).
  size_t cellsCreated() const { return cellsCreated_; }

  // Structure.
  int64_t numberOfSections() const { return static_cast<int64_t>(sections_.size()); }
  int64_t numberOfRowsInSection(int64_t s) const;
  cg::Rect rectForSection(int64_t s) const;
  cg::Rect rectForRowAtIndexPath(const IndexPath& ip) const;
  cg::Rect rectForHeaderInSection(int64_t s) const;
  cg::Rect rectForFooterInSection(int64_t s) const;
  std::optional<IndexPath> indexPathForRowAtPoint(cg::Point p) const;
  std::optional<IndexPath> indexPathForCell(const TableViewCell* c) const;
  std::vector<IndexPath> indexPathsForRowsInRect(const cg::Rect& r) const;
  TableViewCellPtr cellForRowAtIndexPath(const IndexPath& ip) const;
  std::vector<TableViewCellPtr> visibleCells() const;
  std::vector<IndexPath> indexPathsForVisibleRows() const;
  View* headerViewForSection(int64_t s) const;
  View* footerViewForSection(int64_t s) const;
  virtual void scrollToRowAtIndexPath(const IndexPath& ip, TableViewScrollPosition pos, bool animated);
  bool isValid(const IndexPath& ip) const;

  // Reloads and updates.
  virtual void reloadData();
  void reloadSections(const std::set<int64_t>& sections, TableViewRowAnimation a = TableViewRowAnimation::None);
  void reloadRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation a = TableViewRowAnimation::None);
  void beginUpdates();
  void endUpdates();
  void insertRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation a = TableViewRowAnimation::None);
  void deleteRowsAtIndexPaths(const std::vector<IndexPath>& ips, TableViewRowAnimation a = TableViewRowAnimation::None);
  void insertSections(const std::set<int64_t>& s, TableViewRowAnimation a = TableViewRowAnimation::None);
  void deleteSections(const std::set<int64_t>& s, TableViewRowAnimation a = TableViewRowAnimation::None);
  void moveRowAtIndexPath(const IndexPath& from, const IndexPath& to);
  // The last update that disagreed with the data source (the table reloaded instead);
  // empty when the last update agreed.
  const std::string& lastUpdateError() const { return updateError_; }
  size_t updateErrors() const { return updateErrorCount_; }

  // Selection.
  std::optional<IndexPath> indexPathForSelectedRow() const;
  std::vector<IndexPath> indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }
  void selectRowAtIndexPath(const IndexPath& ip, bool animated, TableViewScrollPosition pos = TableViewScrollPosition::None);
  void deselectRowAtIndexPath(const IndexPath& ip, bool animated);
  // A user's tap on the row: delegate checks, then selection.
  void userSelectRow(const IndexPath& ip);

  // Editing.
  bool isEditing() const { return editing_; }
  virtual void setEditing(bool e, bool animated = false);
  // Shows the row's swipe buttons (what a swipe to the left does); false when the row
  // cannot be edited.
  bool showSwipeActions(const IndexPath& ip);
  void hideSwipeActions();
  std::optional<IndexPath> swipedRow() const { return swiped_; }
  // The reorder control dragged a row: asks the delegate for the target and the data
  // source to move it.
  bool userMoveRow(const IndexPath& from, const IndexPath& to);
  // Section index.
  View* sectionIndexView() const { return indexView_.get(); }

  void layoutSubviews() override;
  bool gestureRecognizerShouldBegin(GestureRecognizer& g) override;
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesMoved(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet& t, const Event& e) override;

 protected:
  void contentOffsetChanged() override;

 private:
  // Whether a swipe to the left would show buttons on the row.
  bool canSwipeRow(const IndexPath& ip);
  struct Section {
    double top = 0, headerHeight = 0, footerHeight = 0;
    std::vector<double> rowTops;  // relative to the section's rows start; one extra at the end
    double rowsHeight() const { return rowTops.empty() ? 0 : rowTops.back(); }
    double height() const { return headerHeight + rowsHeight() + footerHeight; }
    int64_t rows() const { return rowTops.empty() ? 0 : static_cast<int64_t>(rowTops.size()) - 1; }
  };
  void rebuildGeometry();
  void tile();
  // Back to the pool; a parked cell stays on the table until the next tile places it
  // again or, not asked for, takes it off.
  void enqueue(const IndexPath& ip, TableViewCellPtr cell, bool park = false);
  void configureCell(const TableViewCellPtr& cell, const IndexPath& ip);
  // Every shown cell back to the pool: parked when the next tile asks for the rows again
  // (a reload), so a cell shown again where it was is not taken off and put back.
  void recycleAll(bool park = false);
  void releaseParked();
  void releaseParkedSectionViews();
  double rowHeightFor(const IndexPath& ip);
  bool applyUpdates();
  void reportMismatch(const std::string& why);
  void buildSectionIndex();
  void showActionButtons(const TableViewCellPtr& cell, const IndexPath& ip);
  TableViewCellPtr cellAt(cg::Point p, IndexPath* ip) const;

  TableViewStyle style_;
  std::weak_ptr<TableViewDataSource> dataSource_;
  std::weak_ptr<TableViewDelegate> tableDelegate_;
  std::vector<Section> sections_;
  std::map<IndexPath, TableViewCellPtr> visible_;
  std::vector<TableViewCellPtr> parked_;
  std::map<std::string, std::vector<TableViewCellPtr>> pool_;
  std::map<std::string, CellFactory> factories_;
  std::map<int64_t, ViewPtr> headers_, footers_;
  // The section views the table made itself, kept through a reload for the tile after it.
  std::map<int64_t, ViewPtr> parkedHeaders_, parkedFooters_;
  ViewPtr header_, footer_, background_;
  std::shared_ptr<View> indexView_;
  std::set<IndexPath> selected_;
  size_t cellsCreated_ = 0;
  bool editing_ = false;
  std::optional<IndexPath> swiped_;
  std::shared_ptr<SwipeGestureRecognizer> swipe_;
  std::vector<TableViewRowActionPtr> actionsKeep_;
  // Batch updates.
  int updateDepth_ = 0;
  struct Pending {
    std::set<IndexPath> insertRows, deleteRows, reloadRows;
    std::set<int64_t> insertSections, deleteSections, reloadSections;
    std::vector<std::pair<IndexPath, IndexPath>> moves;
  } pending_;
  std::vector<int64_t> countsBefore_;
  std::string updateError_;
  size_t updateErrorCount_ = 0;
  // A touch that may become a selection.
  std::optional<IndexPath> touchRow_;
  bool inTile_ = false;
};
using TableViewPtr = std::shared_ptr<TableView>;

}  // namespace ui
