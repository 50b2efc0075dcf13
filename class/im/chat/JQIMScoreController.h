#pragma once
// "服务评级": the user grades an adviser with a row of five star buttons (each button's tag is
// its grade) and saves the grade with the messaging server's rating function (1003123:
// "friendname" the adviser, "username" the login user, "score" the grade, 0 when no star was
// tapped). A refused save shows the server's text and keeps the screen and the stars; an
// accepted one calls the success block and pops the screen. Main thread; the reply is handled
// on the main queue.
//
//   auto score = std::make_shared<JQIMScoreController>();
//   score->setUser(adviser);
//   score->saveScoreSuccessBlock([] { /* the row shows the grade */ });
//   nav->pushViewController(score, true);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "JQIMRecords.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class JQIMScoreController : public ui::ViewController {
 public:
  static constexpr int64_t kStarCount = 5;
  JQIMScoreController();
  std::string className() const override { return "JQIMScoreController"; }

  void setUser(std::shared_ptr<JQIMUser> user) { user_ = std::move(user); }
  const std::shared_ptr<JQIMUser>& user() const { return user_; }
  void setStars(std::vector<std::shared_ptr<ui::Button>> stars);
  const std::vector<std::shared_ptr<ui::Button>>& stars() const { return stars_; }
  void saveScoreSuccessBlock(std::function<void()> block) { success_ = std::move(block); }

  void loadView() override;
  void viewDidLoad() override;
  void viewWillLayoutSubviews() override;

  void starClick(ui::Button& star);
  void save();
  int64_t score() const { return score_; }

 private:
  std::shared_ptr<JQIMUser> user_;
  std::vector<std::shared_ptr<ui::Button>> stars_;
  std::shared_ptr<ui::Label> hint_;
  std::function<void()> success_;
  int64_t score_ = 0;
};
