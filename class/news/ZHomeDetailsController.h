#pragma once
// The news module's detail screen for a topic, a sector, a strategy or a news item: its web
// detail page (ZWebDetailController) over the whole screen, with a clear bar on top that
// holds a back button and a follow button ("关注2", selected "取消2"). Given two or more
// items and a start index it pages sideways from item to item on a paging scroll view,
// keeping three pages (the current one and its neighbours) and loading only the new far
// neighbour on each move. The follow button shows only for a subject the centre page
// reports; it is hidden at the start and after every move until then, and a side page's
// report does not change it. The screen owns the
// module's four class tests on banner types.
//
// The creator sets the properties, then pushes the screen (the bottom bar hides); the pages
// are built once, when the view loads. Main thread; neither delegate is owned.
//
//   auto detail = ZHomeDetailsController::shareVCWithZRLDelegate(host);
//   detail->setBannerType(39);
//   detail->setID("117");
//   detail->setTitleStr("人工智能");
//   navigationController->pushViewController(detail, true);
#include <cstdint>
#include <memory>
#include <string>

#include "ZNewsModel.h"
#include "ZRLDelegate.h"
#include "ZUIScrollView.h"
#include "ZWebDetailController.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class ZHomeDetailsController : public ui::ViewController, public ZWebDetailVCDelegate, public ui::ScrollViewDelegate {
 public:
  std::string className() const override { return "ZHomeDetailsController"; }
  static std::shared_ptr<ZHomeDetailsController> shareVCWithZRLDelegate(std::weak_ptr<ZRLDelegate> zrlDelegate);
  // What a list's row opens: the detail of the model's id and title in that banner type,
  // pushed on `from`'s navigation controller.
  static void pushForModel(ui::ViewController& from, std::weak_ptr<ZRLDelegate> zrlDelegate, int32_t type,
                           const ZNewsModel& model);

  // The class tests on banner types.
  static bool IsBlackHead_Type(int32_t type);
  static bool IsAddButton_Type(int32_t type);
  static bool IsShareButton_Type(int32_t type);
  static bool IsComment_Type(int32_t type);

  // Properties.
  std::shared_ptr<ZRLDelegate> zrlDelegate() const { return zrlDelegate_.lock(); }
  void setZrlDelegate(std::weak_ptr<ZRLDelegate> d) { zrlDelegate_ = std::move(d); }
  int32_t bannerType() const { return bannerType_; }
  void setBannerType(int32_t v) { bannerType_ = v; }
  const std::string& ID() const { return ID_; }
  void setID(std::string v) { ID_ = std::move(v); }
  const std::string& TitleStr() const { return TitleStr_; }
  void setTitleStr(std::string v) { TitleStr_ = std::move(v); }
  const std::string& url() const { return url_; }
  void setUrl(std::string v) { url_ = std::move(v); }
  int32_t subType() const { return subType_; }
  void setSubType(int32_t v) { subType_ = v; }
  bool isHuiCe() const { return isHuiCe_; }
  void setIsHuiCe(bool v) { isHuiCe_ = v; }
  const std::shared_ptr<ZNewsModelArray>& modelArray() const { return modelArray_; }
  void setModelArray(std::shared_ptr<ZNewsModelArray> v) { modelArray_ = std::move(v); }
  int32_t currentNum() const { return currentNum_; }
  void setCurrentNum(int32_t v) { currentNum_ = v; }
  int32_t pageNum() const { return pageNum_; }
  void setPageNum(int32_t v) { pageNum_ = v; }
  const std::string& pageType() const { return pageType_; }
  void setPageType(std::string v) { pageType_ = std::move(v); }

  // Views (nullptr before the view loaded; the pager only when paging).
  ZUIScrollView* ScrollView() const { return ScrollView_.get(); }
  const std::shared_ptr<ZWebDetailController>& leftWeb() const { return leftWeb_; }
  const std::shared_ptr<ZWebDetailController>& centerWeb() const { return centerWeb_; }
  const std::shared_ptr<ZWebDetailController>& rightWeb() const { return rightWeb_; }
  ui::View* naviView() const { return naviView_.get(); }
  ui::Button* backButton() const { return backButton_.get(); }
  ui::Button* addButton() const { return addButton_.get(); }

  // Actions.
  void backButton(ui::Control& sender);
  void addButton(ui::Control& sender);
  // No control calls these.
  void shareButton(ui::Control& sender);
  void listButton(ui::Control& sender);

  // Operations that do nothing here.
  void GetLikersAndComments() {}
  void HomeToNews_Index(int64_t) {}
  void CommentClick() {}
  void zanBtnClick(ui::Control&) {}
  void login_register() {}
  void SetAddButton_Type(int32_t type);
  void SetShareButton_Type(int32_t) {}
  void SetCommentView_Type(int32_t) {}

  // The pages' delegate.
  void setAddButtonWith(const std::shared_ptr<searchModel>& model, ZWebDetailController& WebVC) override;
  void setShareButtonWith(ZWebDetailController&) override {}
  void setCommentViewWith(ZWebDetailController&, bool) override {}
  void pushCommentVCWith(ZWebDetailController&) override {}
  void loginWith(ZWebDetailController&) override {}
  void Count() override {}

  // Screen.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  // The pager.
  void scrollViewDidScroll(ui::ScrollView& s) override;

 private:
  void initialize();
  void initWebView();
  std::shared_ptr<ZWebDetailController> makePage();
  // Loads the item at index into the page and places its view there.
  void loadPage(const std::shared_ptr<ZWebDetailController>& page, size_t index);
  size_t itemCount() const { return modelArray_ ? modelArray_->size() : 0; }

  std::weak_ptr<ZRLDelegate> zrlDelegate_;
  int32_t bannerType_ = 0;
  std::string ID_;
  std::string TitleStr_;
  std::string url_;
  int32_t subType_ = 0;
  bool isHuiCe_ = false;
  std::shared_ptr<ZNewsModelArray> modelArray_;
  int32_t currentNum_ = 0;
  int32_t pageNum_ = 0;
  std::string pageType_;

  std::shared_ptr<ZUIScrollView> ScrollView_;
  std::shared_ptr<ZWebDetailController> leftWeb_, centerWeb_, rightWeb_;
  std::shared_ptr<ui::View> naviView_;
  std::shared_ptr<ui::Button> backButton_;
  std::shared_ptr<ui::Button> addButton_;
};
