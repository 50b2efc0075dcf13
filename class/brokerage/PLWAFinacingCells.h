#pragma once
// Rows of the brokerage home screen (PLWAFinacingViewController):
//   PLWAFinacingMainFlatCell  the main functions: one row of icon-over-title buttons, four
//                             to the screen width, each tagged with its item's function
//                             number; a tap reports the first item with that number.
//   PLWAFinacingHeaderCell    the title row over a content section: an accent bar, a bold
//                             title (titleLb), a grey "更多" hint that takes no touch and a
//                             separator along the bottom.
//   PLWAFinacingVoiceCell     the morning-meeting audio row: an icon, the blue caption
//                             "晨会音频", a divider and the title (titleLb), which rolls to and
//                             fro when wider than its place. It shows; it does not play.
//                             The title's place is whole points filled with the table's
//                             colour: each step of the rolling redraws only that strip.
//   PLWAFinacingActivityCell  the activity strip: two pictures and a fixed two-line text.
// Sizes follow the brokerage scaling rule (PLWALayout.h); the rows are built for the
// heights the home screen gives them: 109 (128), 37 (44), 42 (50) and 59 (70).
//
// Promises: main queue only. setItems lays the row out for the new items: a reused row keeps
// none of its previous items, but the button of a function number still there stays (with
// the new title and picture), so a tap under way when an answer reloads the table lands; a
// row without a selection block ignores taps.
//
//   auto row = table.dequeueAs<PLWAFinacingMainFlatCell>("PLWAFinacingMainFlatCell");
//   row->setItems(section->items());
//   row->setSelectedBlock([](const PLWAConfigItemDetailPtr& item) {
//     PLWAAppConfigManager::goToLinkTypeWithConfigItem(item);
//   });
//   header->titleLb()->setText("个股雷达");
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PLWAConfigModels.h"
#include "PLWALabel.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"
#include "ui/TableView.h"

class PLWAFinacingMainFlatCell : public ui::TableViewCell {
 public:
  using SelectedBlock = std::function<void(const PLWAConfigItemDetailPtr& item)>;
  explicit PLWAFinacingMainFlatCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = "PLWAFinacingMainFlatCell");
  std::string className() const override { return "PLWAFinacingMainFlatCell"; }
  static double rowHeight();

  // Item i at (i × W/4, 0), W/4 wide: the fifth and later lie beyond the right edge.
  void setItems(const std::vector<PLWAConfigItemDetailPtr>& items);
  const std::vector<PLWAConfigItemDetailPtr>& items() const { return items_; }
  const SelectedBlock& selectedBlock() const { return selectedBlock_; }
  void setSelectedBlock(SelectedBlock b) { selectedBlock_ = std::move(b); }
  // The button's action: the first item whose funcId has the tag's value goes to the block.
  void selectItem(ui::Button& button);

  const std::shared_ptr<ui::ScrollView>& bgScrollView() const { return bgScrollView_; }
  const std::shared_ptr<ui::ImageView>& cornerMark() const { return cornerMark_; }

 private:
  std::shared_ptr<ui::ScrollView> bgScrollView_;
  std::shared_ptr<ui::ImageView> cornerMark_;
  SelectedBlock selectedBlock_;
  std::vector<PLWAConfigItemDetailPtr> items_;
};

class PLWAFinacingHeaderCell : public ui::TableViewCell {
 public:
  explicit PLWAFinacingHeaderCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = "PLWAFinacingHeaderCell");
  std::string className() const override { return "PLWAFinacingHeaderCell"; }
  static double rowHeight();

  const std::shared_ptr<PLWALabel>& titleLb() const { return titleLb_; }
  void setTitleLb(std::shared_ptr<PLWALabel> l) { titleLb_ = std::move(l); }
  const std::shared_ptr<ui::Button>& moreHint() const { return moreHint_; }
  const std::shared_ptr<ui::View>& accentBar() const { return accentBar_; }
  const std::shared_ptr<ui::View>& separator() const { return separator_; }

 private:
  std::shared_ptr<PLWALabel> titleLb_;
  std::shared_ptr<ui::Button> moreHint_;
  std::shared_ptr<ui::View> accentBar_, separator_;
};

class PLWAFinacingVoiceCell : public ui::TableViewCell {
 public:
  explicit PLWAFinacingVoiceCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                                 std::string reuseIdentifier = "PLWAFinacingVoiceCell");
  std::string className() const override { return "PLWAFinacingVoiceCell"; }
  static double rowHeight();

  const std::shared_ptr<ui::ImageView>& cellImgView() const { return cellImgView_; }
  const std::shared_ptr<PLWALabel>& mainTitleLb() const { return mainTitleLb_; }
  const std::shared_ptr<PLWALabel>& titleLb() const { return titleLb_; }
  const std::shared_ptr<ui::View>& labelBgView() const { return labelBgView_; }
  // The title's strip is filled with the row's colour, clear while the row shows selected.
  void setSelected(bool s, bool animated = false) override;

 private:
  std::shared_ptr<ui::ImageView> cellImgView_;
  std::shared_ptr<PLWALabel> mainTitleLb_, titleLb_;
  std::shared_ptr<ui::View> labelBgView_;
  cg::Color rowColor_;
};

class PLWAFinacingActivityCell : public ui::TableViewCell {
 public:
  static constexpr const char* kText = "有福同享：跟我一起瓜分这25万话费吧！";
  explicit PLWAFinacingActivityCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = "PLWAFinacingActivityCell");
  std::string className() const override { return "PLWAFinacingActivityCell"; }
  static double rowHeight();

  const std::shared_ptr<ui::ImageView>& leftImgView() const { return leftImgView_; }
  const std::shared_ptr<ui::ImageView>& rightImgView() const { return rightImgView_; }
  const std::shared_ptr<PLWALabel>& contentLb() const { return contentLb_; }

 private:
  std::shared_ptr<ui::ImageView> leftImgView_, rightImgView_;
  std::shared_ptr<PLWALabel> contentLb_;
};
