#pragma once
// The customer-service chat's compact rating control: a square "服务\n评价" button (tag 103)
// that its owner toggles open to show "满意" (101) and "不满意" (102) in a rounded box. A
// choice goes at once to the push platform's satisfaction service (1102242) with the
// customer-service session's fields; when the reply comes its text is tipped (bottom, 2 s)
// and the block gets the tag, the button and the reply's error number (0: accepted). The
// evaluate button, or a choice without a customer-service session, calls the block at once
// with -1 and sends nothing. Without a block a tap does nothing. Main thread.
//
//   auto control = std::make_shared<JQIMEvaluateView>();
//   control->setBlock([&](int64_t tag, ui::Button&, int64_t result) {
//     if (tag == 103) { control->setIsSpred(!control->isSpred()); control->layoutIfNeeded(); }
//   });
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/View.h"

class JQIMEvaluateView : public ui::View {
 public:
  using Block = std::function<void(int64_t tag, ui::Button& button, int64_t result)>;
  static constexpr int64_t kSatisfied = 101, kNotSatisfied = 102, kEvaluate = 103;

  JQIMEvaluateView();
  std::string className() const override { return "JQIMEvaluateView"; }
  bool isSpred() const { return isSpred_; }
  void setIsSpred(bool spread);
  const Block& block() const { return block_; }
  void setBlock(Block b) { block_ = std::move(b); }
  void btnClick(ui::Button& button);
  void layoutSubviews() override;

  const std::shared_ptr<ui::Button>& evaluateBtn() const { return evaluateBtn_; }
  const std::shared_ptr<ui::View>& cotentView() const { return cotentView_; }
  const std::shared_ptr<ui::Button>& satisfiedEvaluateBtn() const { return satisfiedEvaluateBtn_; }
  const std::shared_ptr<ui::Button>& noSatisfiedEvaluateBtn() const { return noSatisfiedEvaluateBtn_; }
  const std::shared_ptr<ui::View>& line() const { return line_; }

 private:
  bool isSpred_ = false;
  Block block_;
  std::shared_ptr<ui::Button> evaluateBtn_, satisfiedEvaluateBtn_, noSatisfiedEvaluateBtn_;
  std::shared_ptr<ui::View> cotentView_, line_;
};
