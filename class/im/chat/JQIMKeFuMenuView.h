#pragma once
// Two small views of the customer-service chat.
//
// JQIMKeFuMenuView: a bar with a menu button at the left (its block; an optional red dot),
// the agent's round picture and shown name centred together, and a telephone button at the
// right that dials the agent's "phone" (its userExt), else the configured customer-service
// number (the messaging configuration's "customerServiceTelephone"), else shows
// "未获取到客服电话号码" for a second. A number is dialled only when it holds nothing but
// digits, "+", "-", "*", "#" and spaces (it comes from the server); it is opened as "tel:"
// with those escaped, through the URL opener; any other number counts as none. The bar is
// built, not placed: its owner adds it where it wants it. Main thread.
//
//   auto bar = std::make_shared<JQIMKeFuMenuView>();
//   bar->setFrame(cg::Rect(0, 0, 375, 44));
//   bar->setUser(agent);
//   bar->setBlock([weakScreen] { ... });     // the menu button
//
// JQIMAcceptOrderTip: a dark rounded box with a spinning indicator and "消息收取中", shown
// while the answer to a service menu command is awaited.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "JQIMRecords.h"
#include "ui/Controls.h"
#include "ui/View.h"

class JQIMKeFuMenuView : public ui::View {
 public:
  static constexpr int64_t kPhoneTag = 105, kMenuTag = 106;
  static constexpr const char* kTelephoneSetting = "customerServiceTelephone";
  JQIMKeFuMenuView();
  std::string className() const override { return "JQIMKeFuMenuView"; }

  const std::shared_ptr<JQIMUser>& user() const { return user_; }
  void setUser(std::shared_ptr<JQIMUser> user);
  void setBlock(std::function<void()> block) { block_ = std::move(block); }
  void showReddot(bool show);
  void btnClick(ui::Button& button);
  // The number the telephone button dials now; nullopt when there is none that may be dialled.
  std::optional<std::string> telephoneNumber() const;
  // Only digits, "+", "-", "*", "#" and spaces, and at least one digit.
  static bool isDialable(const std::string& number);
  // "tel:" with the number escaped.
  static std::string telURL(const std::string& number);

  const std::shared_ptr<ui::Button>& leftMenuBtn() const { return leftMenuBtn_; }
  const std::shared_ptr<ui::Button>& centerMenuBtn() const { return centerMenuBtn_; }
  const std::shared_ptr<ui::Button>& rightMenuBtn() const { return rightMenuBtn_; }
  const std::shared_ptr<ui::ImageView>& face() const { return face_; }
  const std::shared_ptr<ui::Label>& reddot() const { return reddot_; }
  const std::shared_ptr<ui::View>& line1() const { return line1_; }
  const std::shared_ptr<ui::View>& line2() const { return line2_; }
  void layoutSubviews() override;

 private:
  std::shared_ptr<JQIMUser> user_;
  std::function<void()> block_;
  std::shared_ptr<ui::Button> leftMenuBtn_, centerMenuBtn_, rightMenuBtn_;
  std::shared_ptr<ui::View> line1_, line2_;
  std::shared_ptr<ui::ImageView> face_;
  std::shared_ptr<ui::Label> reddot_;
  std::string loadedFaceUrl_;
};

class JQIMAcceptOrderTip : public ui::View {
 public:
  explicit JQIMAcceptOrderTip(const cg::Rect& frame);
  std::string className() const override { return "JQIMAcceptOrderTip"; }
  // Made on first use.
  const std::shared_ptr<ui::Label>& titleLable();
  const std::shared_ptr<ui::ActivityIndicatorView>& indicator();
  void layoutSubviews() override;

 private:
  std::shared_ptr<ui::Label> titleLable_;
  std::shared_ptr<ui::ActivityIndicatorView> indicator_;
};
