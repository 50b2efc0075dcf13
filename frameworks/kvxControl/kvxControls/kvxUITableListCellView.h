#pragma once
// The row view of a menu tree (indentation, icon, title, right arrow, separator) and the
// tappable header row of a top-level node that opens and closes it.
//
// Main thread only.
//
//   auto cell = std::make_shared<kvxUITableListCellView>("menu");
//   cell->setCellInfo(std::string("银证转账"), std::string("kvxBank.png"), std::nullopt, node);
//   cell->setOpened(true);  // laid out again with the open arrow
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Value.h"
#include "kvxUITableListInfo.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class kvxUITableListCellView : public ui::TableViewCell {
 public:
  explicit kvxUITableListCellView(std::string reuseIdentifier = "", int64_t nType = 0);
  std::string className() const override { return "kvxUITableListCellView"; }

  // A nullopt value leaves its entry as it was.
  void setCellInfo(const std::optional<std::string>& title, const std::optional<std::string>& icon,
                   const std::optional<std::string>& right, const kvxUITableListInfoPtr& info);
  void setCellproperty(ns::Dictionary p) {
    cellproperty_ = std::move(p);
    setNeedsLayout();
  }
  const ns::Dictionary& cellproperty() const { return cellproperty_; }
  void setOpened(bool o) {
    opened_ = o;
    setNeedsLayout();
  }
  bool opened() const { return opened_; }
  void setNType(int64_t t) { nType_ = t; }
  int64_t nType() const { return nType_; }
  // The separator: the image when it loads, else the colour text, else the theme's grid colour.
  void setGridLine(const std::optional<std::string>& image, const std::string& color);
  void setBackground(const std::string& image);
  void reloadTheme();
  void layoutSubviews() override;

  const ns::Dictionary& cellinfo() const { return cellinfo_; }
  kvxUITableListInfoPtr node() const { return node_; }
  ui::ImageView* iconView() const { return icon_.get(); }
  ui::Label* titleLabel() const { return title_.get(); }
  ui::ImageView* rightView() const { return right_.get(); }
  ui::ImageView* backgroundImageView() const { return background_.get(); }
  ui::View* gridLine() const { return line_.get(); }

 private:
  std::string property(std::string_view key) const;
  ns::Dictionary cellinfo_;
  kvxUITableListInfoPtr node_;
  ns::Dictionary cellproperty_;
  bool opened_ = false;
  int64_t nType_ = 0;
  std::shared_ptr<ui::ImageView> icon_, right_, background_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::View> line_;
};

class kvxUITableListSectionView;

class kvxUITableListSectionDelegate {
 public:
  virtual ~kvxUITableListSectionDelegate() = default;
  virtual bool sectionHeaderView_sectionOpened(kvxUITableListSectionView*, int64_t /*section*/) { return false; }
  virtual bool sectionHeaderView_sectionClosed(kvxUITableListSectionView*, int64_t /*section*/) { return false; }
};

class kvxUITableListSectionView : public ui::View {
 public:
  explicit kvxUITableListSectionView(const cg::Rect& frame = cg::Rect(), int64_t nType = 0);
  std::string className() const override { return "kvxUITableListSectionView"; }
  static std::shared_ptr<kvxUITableListSectionView> initWithFrame(const cg::Rect& frame, int64_t nType = 0);

  void setSectionProperty(const ns::Dictionary& p);
  void setListInfo(const kvxUITableListInfoPtr& info, int64_t section,
                   std::weak_ptr<kvxUITableListSectionDelegate> delegate);
  void toggleAction();
  void layoutSubviews() override;

  const std::shared_ptr<kvxUITableListCellView>& cellview() const { return cellview_; }
  int64_t section() const { return section_; }
  bool opened() const { return opened_; }
  const kvxUITableListInfoPtr& tableinfo() const { return tableinfo_; }
  int64_t nType() const { return nType_; }

 private:
  std::shared_ptr<kvxUITableListCellView> cellview_;
  int64_t section_ = 0;
  bool opened_ = false;
  std::weak_ptr<kvxUITableListSectionDelegate> kvxdelegate_;
  kvxUITableListInfoPtr tableinfo_;
  int64_t nType_ = 0;
};
