#pragma once
// The top of a profile: head picture, name, description, the like button with the like
// count and, for staff members and advisers, the impression tags with the labelling button.
// A head tap enlarges the picture (when the card has an address); the like button on the
// own profile says "自己不能给自己点赞"; the labelling button raises
// "JQIMLabelingButtonClickEvent" up the responder chain with the current tags. Customers
// (unique type 3 and 4) get neither tags nor likes. The owner sets impressHeight before
// the tags. Main thread.
//
//   auto header = JQIMPersonalInfoHeaderView::personalInfoHeaderView();
//   header->setFriend(card);
//   header->setImpressHeight(h);
//   header->setImpressArray(card->labels, false);
#include <memory>
#include <string>
#include <vector>

#include "JQIMPersonImperssView.h"
#include "JQIMScreenRecords.h"
#include "foundation/NotificationCenter.h"
#include "ui/Controls.h"

class JQIMPersonalInfoHeaderView : public ui::View {
 public:
  JQIMPersonalInfoHeaderView();
  ~JQIMPersonalInfoHeaderView() override;
  std::string className() const override { return "JQIMPersonalInfoHeaderView"; }
  // The view with its outlets, as its interface file lays it out.
  static std::shared_ptr<JQIMPersonalInfoHeaderView> personalInfoHeaderView();

  void setFriend(const std::shared_ptr<JQIMFriend>& card);
  const std::shared_ptr<JQIMFriend>& friendCard() const { return friend_; }
  void setImpressArray(const std::vector<JQIMPersonImperssView::Item>& tags, bool isSelf);
  const std::vector<JQIMPersonImperssView::Item>& impressArray() const { return impress_; }
  double impressHeight() const { return impressHeight_; }
  void setImpressHeight(double h) { impressHeight_ = h; }
  bool isSelf() const { return isSelf_; }
  // A header without tags still knows whose profile it is (the like button's tip).
  void setIsSelf(bool s) { isSelf_ = s; }

  void handleTapIcon();
  void likeButtonClick();
  void labelingButtonClick();
  // The login user's new picture, or description.
  void modifyIcon(const ns::Notification&);
  void modifyDescription(const ns::Notification&);

  const std::shared_ptr<ui::ImageView>& iconImageView() const { return icon_; }
  const std::shared_ptr<ui::Label>& nameLabel() const { return name_; }
  const std::shared_ptr<ui::Label>& desLabel() const { return des_; }
  const std::shared_ptr<ui::Button>& likeButton() const { return like_; }
  const std::shared_ptr<ui::View>& impressView() const { return impressView_; }
  const std::shared_ptr<ui::View>& labelContentView() const { return labelContent_; }
  const std::shared_ptr<ui::Button>& labeingButton() const { return labeling_; }
  // The cloud the last setImpressArray made.
  std::shared_ptr<JQIMPersonImperssView> personImperssView() const { return cloud_; }

  void layoutSubviews() override;

 private:
  void awakeFromNib();
  std::shared_ptr<JQIMFriend> friend_;
  std::vector<JQIMPersonImperssView::Item> impress_;
  double impressHeight_ = 0;
  bool isSelf_ = false;
  std::shared_ptr<ui::ImageView> icon_;
  std::shared_ptr<ui::Label> name_, des_;
  std::shared_ptr<ui::Button> like_, labeling_;
  std::shared_ptr<ui::View> impressView_, labelContent_;
  std::shared_ptr<JQIMPersonImperssView> cloud_;
};
