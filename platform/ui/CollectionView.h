#pragma once
// The collection view with a flow layout (item size, spacing, section insets, header and
// footer sizes per section); cells, headers and footers by reuse identifier for the visible
// items only, reloads and updates checked against the data source, selection by tap.
//
// Main thread only; the data source and delegate are held weakly, the factories strongly.
//
//   ui::CollectionViewFlowLayout grid;
//   grid.itemSize = cg::Size(80, 80);
//   auto icons = std::make_shared<ui::CollectionView>(cg::Rect(0, 0, 320, 200), grid);
//   icons->registerClass("icon", [] { return std::make_shared<ui::CollectionViewCell>(); });
//   icons->setDataSource(menu);  // menu dequeues "icon" in cellForItemAtIndexPath
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "ScrollView.h"
#include "TableView.h"

namespace ui {

class CollectionView;

class CollectionViewCell : public View {
 public:
  explicit CollectionViewCell(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "UICollectionViewCell"; }
  View* contentView();
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  bool isSelected() const { return selected_; }
  virtual void setSelected(bool s) { selected_ = s; }
  virtual void prepareForReuse() {}
  void layoutSubviews() override;

 private:
  friend class CollectionView;
  std::string reuseIdentifier_;
  std::shared_ptr<View> content_;
  bool selected_ = false;
};
using CollectionViewCellPtr = std::shared_ptr<CollectionViewCell>;

// A header or footer made by the collection view for a kind and reuse identifier; one that
// goes off screen or is dropped by a reload waits for the next dequeue of the same pair.
class CollectionReusableView : public View {
 public:
  explicit CollectionReusableView(const cg::Rect& frame = cg::Rect()) : View(frame) {}
  std::string className() const override { return "UICollectionReusableView"; }
  const std::string& reuseIdentifier() const { return reuseIdentifier_; }
  virtual void prepareForReuse() {}

 private:
  friend class CollectionView;
  std::string kind_, reuseIdentifier_;
};
using CollectionReusableViewPtr = std::shared_ptr<CollectionReusableView>;

class CollectionViewDataSource {
 public:
  virtual ~CollectionViewDataSource() = default;
  virtual int64_t numberOfSectionsInCollectionView(CollectionView&) { return 1; }
  virtual int64_t numberOfItemsInSection(CollectionView&, int64_t section) = 0;
  virtual CollectionViewCellPtr cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
  // Header ("UICollectionElementKindSectionHeader") and footer views.
  virtual ViewPtr viewForSupplementaryElementOfKind(CollectionView&, const std::string& /*kind*/, const IndexPath&) {
    return nullptr;
  }
};

inline constexpr const char* CollectionElementKindSectionHeader = "UICollectionElementKindSectionHeader";
inline constexpr const char* CollectionElementKindSectionFooter = "UICollectionElementKindSectionFooter";

class CollectionViewDelegateFlowLayout : public ScrollViewDelegate {
 public:
  virtual std::optional<cg::Size> sizeForItemAtIndexPath(CollectionView&, const IndexPath&) { return std::nullopt; }
  virtual std::optional<cg::EdgeInsets> insetForSectionAtIndex(CollectionView&, int64_t) { return std::nullopt; }
  virtual std::optional<cg::Size> referenceSizeForHeaderInSection(CollectionView&, int64_t) { return std::nullopt; }
  virtual std::optional<cg::Size> referenceSizeForFooterInSection(CollectionView&, int64_t) { return std::nullopt; }
  virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
  virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
  virtual void didDeselectItemAtIndexPath(CollectionView&, const IndexPath&) {}
};

// Vertical: items flow left to right in lines and the view scrolls down; horizontal: they
// flow top to bottom in columns and the view scrolls sideways (a pager of whole-size items).
enum class CollectionViewScrollDirection { Vertical, Horizontal };

class CollectionViewFlowLayout {
 public:
  CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;
  cg::Size itemSize{50, 50};
  double minimumLineSpacing = 10, minimumInteritemSpacing = 10;
  cg::EdgeInsets sectionInset;
  cg::Size headerReferenceSize, footerReferenceSize;
};

class CollectionView : public ScrollView {
 public:
  explicit CollectionView(const cg::Rect& frame = cg::Rect(), CollectionViewFlowLayout layout = {});
  std::string className() const override { return "UICollectionView"; }
  CollectionViewFlowLayout& collectionViewLayout() { return layout_; }
  void setDataSource(std::weak_ptr<CollectionViewDataSource> d) { dataSource_ = std::move(d); reloadData(); }
  void setFlowDelegate(std::weak_ptr<CollectionViewDelegateFlowLayout> d);
  std::shared_ptr<CollectionViewDelegateFlowLayout> flowDelegate() const { return delegate_.lock(); }

  using CellFactory = std::function<CollectionViewCellPtr()>;
  void registerClass(const std::string& id, CellFactory f) { factories_[id] = std::move(f); }
  CollectionViewCellPtr dequeueReusableCellWithReuseIdentifier(const std::string& id, const IndexPath& ip);
  size_t cellsCreated() const { return created_; }
  using SupplementaryFactory = std::function<CollectionReusableViewPtr()>;
  void registerSupplementaryClass(const std::string& kind, const std::string& id, SupplementaryFactory f) {
    supFactories_[{kind, id}] = std::move(f);
  }
  // A waiting view of the pair, else a new one (a plain reusable view and a log line when
  // nothing was registered for it).
  CollectionReusableViewPtr dequeueReusableSupplementaryViewOfKind(const std::string& kind, const std::string& id,
                                                                   const IndexPath& ip);
  size_t supplementaryViewsCreated() const { return supCreated_; }

  int64_t numberOfSections() const { return static_cast<int64_t>(frames_.size()); }
  int64_t numberOfItemsInSection(int64_t s) const;
  cg::Rect frameForItemAtIndexPath(const IndexPath& ip) const;
  std::optional<IndexPath> indexPathForItemAtPoint(cg::Point p) const;
  CollectionViewCellPtr cellForItemAtIndexPath(const IndexPath& ip) const;
  std::vector<IndexPath> indexPathsForVisibleItems() const;
  std::vector<CollectionViewCellPtr> visibleCells() const;
  View* supplementaryView(const std::string& kind, int64_t section) const;

  void reloadData();
  void reloadSections(const std::set<int64_t>& s);
  void reloadItemsAtIndexPaths(const std::vector<IndexPath>& ips);
  void insertItemsAtIndexPaths(const std::vector<IndexPath>& ips);
  void deleteItemsAtIndexPaths(const std::vector<IndexPath>& ips);
  // Several changes at once; the counts are checked when it returns.
  void performBatchUpdates(const std::function<void()>& updates, std::function<void(bool)> completion = nullptr);
  const std::string& lastUpdateError() const { return updateError_; }

  std::vector<IndexPath> indexPathsForSelectedItems() const { return {selected_.begin(), selected_.end()}; }
  void selectItemAtIndexPath(const IndexPath& ip);
  void deselectItemAtIndexPath(const IndexPath& ip);
  bool allowsSelection = true, allowsMultipleSelection = false;
  void scrollToItemAtIndexPath(const IndexPath& ip, bool animated);

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& t, const Event& e) override;
  void touchesEnded(const TouchSet& t, const Event& e) override;
  void touchesCancelled(const TouchSet&, const Event&) override { touchItem_.reset(); }

 protected:
  void contentOffsetChanged() override { tile(); }

 private:
  void computeLayout();
  void computeHorizontalLayout();
  void tile();
  void enqueue(CollectionViewCellPtr c);
  void enqueueSupplementary(const ViewPtr& v);
  bool checkUpdates();
  CollectionViewFlowLayout layout_;
  std::weak_ptr<CollectionViewDataSource> dataSource_;
  std::weak_ptr<CollectionViewDelegateFlowLayout> delegate_;
  std::vector<std::vector<cg::Rect>> frames_;
  std::vector<std::pair<cg::Rect, cg::Rect>> supplementary_;  // header, footer per section
  std::map<IndexPath, CollectionViewCellPtr> visible_;
  std::map<std::pair<int, int64_t>, ViewPtr> supViews_;
  std::map<std::string, std::vector<CollectionViewCellPtr>> pool_;
  std::map<std::string, CellFactory> factories_;
  std::map<std::pair<std::string, std::string>, std::vector<CollectionReusableViewPtr>> supPool_;
  std::map<std::pair<std::string, std::string>, SupplementaryFactory> supFactories_;
  size_t supCreated_ = 0;
  std::set<IndexPath> selected_;
  size_t created_ = 0;
  int batch_ = 0;
  std::vector<int64_t> before_;
  std::map<int64_t, int64_t> delta_;
  std::set<int64_t> reloadedSections_;
  std::set<IndexPath> reloadedItems_;
  std::string updateError_;
  std::optional<IndexPath> touchItem_;
  bool inTile_ = false;
};
using CollectionViewPtr = std::shared_ptr<CollectionView>;

}  // namespace ui
