#pragma once
// The content of the score card bubble: five stars (tags 1 to 5), a line under them and a
// send button, over the score message's extension fields "scoreLevel" (1 to 5 as text;
// empty or missing is 0), "scoreStatus" ("1" once rated) and "scoreTime" ("-1", or the
// invitation's end in milliseconds since 1970). While a customer-service session is open
// (the push platform's "JQIMSDK_KEFU_USER_DATA") and the invitation is open and unrated, a
// star tap chooses the level and send records it ("scoreLevel", "scoreStatus" "1") and
// raises "JQIMToScoreEvent" with this view up the responder chain (the chat list sends the
// score). Otherwise the card is read-only. A rated card shows its level's word in blue.
//
// An invitation is closed once now (the dispatch clock) has reached its "scoreTime"; "-1",
// a missing or an unreadable time keeps it open. The score bubble's row height follows the
// same rule (JQIMScoreInvitationIsClosed). Main thread.
//
//   auto card = JQIMKeFuEvaluateView::JQIMKeFuEvaluateViewInstance();
//   card->setDict(msg->ext());
//   card->setMessage(msg);
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "JQIMMessage.h"
#include "foundation/Value.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"
#include "ui/View.h"

// The level's word: 2 "不满意", 3 "满意", 4 "很满意", 5 "非常满意", any other "非常不满意".
std::string JQIMScoreLevelWord(int64_t level);
// The level an extension dictionary holds (0 when empty, missing or unreadable).
int64_t JQIMScoreLevel(const ns::Dictionary& ext);
bool JQIMScoreIsRated(const ns::Dictionary& ext);
bool JQIMScoreInvitationIsClosed(const ns::Dictionary& ext);
// Whether the push platform holds a customer-service session.
bool JQIMHasKeFuRecord();

class JQIMKeFuEvaluateView : public ui::View {
 public:
  static constexpr const char* kPrompt = "轻点星型来评分";
  // The card as its interface file lays it out, 200 x 160.
  static std::shared_ptr<JQIMKeFuEvaluateView> JQIMKeFuEvaluateViewInstance();
  JQIMKeFuEvaluateView() = default;
  std::string className() const override { return "JQIMKeFuEvaluateView"; }
  void awakeFromNib();

  const ns::Dictionary& dict() const { return dict_; }
  void setDict(const ns::Dictionary& dict);
  const std::shared_ptr<JQIMMessage>& message() const { return message_; }
  void setMessage(const std::shared_ptr<JQIMMessage>& msg);
  void canEvaluate();
  void canNotEvaluate();
  void imgClick(int64_t tag);
  void showStar(int64_t level);
  void sendEvaluate(ui::Button& button);
  void layoutSubviews() override;
  // Rating is possible: a session, an open invitation, not rated yet.
  bool isEvaluable() const;

  const std::vector<std::shared_ptr<ui::ImageView>>& stars() const { return stars_; }
  const std::shared_ptr<ui::ImageView>& img(int i) const { return stars_.at(static_cast<size_t>(i - 1)); }
  const std::shared_ptr<ui::Label>& titleLab() const { return titleLab_; }
  const std::shared_ptr<ui::Label>& subtitleLab() const { return subtitleLab_; }
  const std::shared_ptr<ui::Button>& sendEvaluateBtn() const { return sendEvaluateBtn_; }

 private:
  void applyState();
  // The stars of a tap not yet sent, else the card's own.
  int64_t shownLevel() const;
  std::vector<std::shared_ptr<ui::ImageView>> stars_;
  std::shared_ptr<ui::Label> titleLab_, subtitleLab_;
  std::shared_ptr<ui::Button> sendEvaluateBtn_;
  ns::Dictionary dict_;
  std::shared_ptr<JQIMMessage> message_;
};
