#pragma once
// The content of the tag editor: above, the friend's tags with their counts ("已有标签");
// below, the tags the user can give as tappable chips ("请选择要贴标签"). Choosing a chip
// votes for its tag above (a new tag enters with 1, an existing one counts up); taking it
// back counts down and a tag at 0 leaves. Each panel is its cloud's height plus 70; the page
// scrolls when the chips wrap past the screen. Edits only the lists it is given. Main
// thread.
//
//   auto v = std::make_shared<JQIMPersonalLableView>(view()->bounds());
//   v->setHasPersonImpressArray(card->labels, catalogue);
#include <memory>
#include <string>
#include <vector>

#include "JQIMPersonImperssView.h"
#include "ui/Controls.h"
#include "ui/ScrollView.h"

class JQIMPersonalLableView : public ui::View {
 public:
  using Item = JQIMPersonImperssView::Item;
  explicit JQIMPersonalLableView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "JQIMPersonalLableView"; }

  // setHasPersonImpressArray:andAvailabelImpressArray:, laid out at once.
  void setHasPersonImpressArray(std::vector<Item> has, std::vector<Item> available);
  const std::vector<Item>& hasPersonImpressArray() const { return has_; }
  void setHasPersonImpressArray(std::vector<Item> has);
  const std::vector<Item>& availableImpressArray() const { return available_; }
  // The vote of a chip whose selection has just flipped.
  void chipToggled(const Item& chip);

  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scroll_; }
  const std::shared_ptr<ui::Label>& hasPersonaImperssTitle() const { return hasTitle_; }
  const std::shared_ptr<ui::View>& hasPersonaImpressContent() const { return hasContent_; }
  const std::shared_ptr<ui::Label>& notHavePersonaImperssTitle() const { return notTitle_; }
  const std::shared_ptr<ui::View>& notHavePersonaImpressContent() const { return notContent_; }
  const std::shared_ptr<JQIMPersonImperssView>& hasCloud() const { return hasCloud_; }
  const std::shared_ptr<JQIMPersonImperssView>& availableCloud() const { return notCloud_; }

  void layoutSubviews() override;
  // The theme's background, once the view is in a tree.
  void didMoveToSuperview() override;

 private:
  bool styled_ = false;
  std::vector<Item> has_, available_;
  std::shared_ptr<ui::ScrollView> scroll_;
  std::shared_ptr<ui::Label> hasTitle_, notTitle_, hasInner_, notInner_;
  std::shared_ptr<ui::View> hasContent_, notContent_;
  std::shared_ptr<JQIMPersonImperssView> hasCloud_, notCloud_;
};
