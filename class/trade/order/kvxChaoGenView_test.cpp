// The follow-trade share offer: the decision by the user-data values, the dialog's
// buttons and texts, the one-time hint and its settings link. PNGs of both dialogs.
#include <gtest/gtest.h>

#include "kvxAppObjTestSupport_test.h"
#include "kvxChaoGenView.h"
#include "kvxUICheckButton.h"

namespace {

using namespace apptest;

// Records what the dialog shares. Both bases are needed: the dialog holds its delegate as a weak
// ns::Object and finds the share interface by a dynamic cast.
class ShareForm : public ns::Object, public kvxChaoGenShareDelegate {
 public:
  std::string className() const override { return "ShareForm"; }
  void OnFenXiang(const std::string& remark, const ns::Dictionary& order) override {
    remarks.push_back(remark);
    orders.push_back(order);
  }
  std::vector<std::string> remarks;
  std::vector<ns::Dictionary> orders;
};

struct ShareOfferTest : AppFixture {
  // The fixture's strong reference to the form; the dialog's is weak, so a reset here stands for a
  // form that has gone away.
  std::shared_ptr<ShareForm> form = std::make_shared<ShareForm>();
  // Filled by position: message, account, code, price, amount, name, price type. The comma in the
  // message is where the hint breaks the line.
  kvxChaogenOrder order{"委托成功,合同号:1001", "A880001001", "600001", "10.20", "100", "海岳银行", "0"};
  void set(const char* key, const char* value) {
    kvxUserSaveDataObj::getShareInstance()->setUserDataValue(std::string(value), key);
  }
  // Looks the dialog up by its tag in the window. Null means it is not on screen, so the tests
  // also use this to check that it has closed.
  std::shared_ptr<kvxChaoGenView> dialog() {
    auto* v = screen.window->viewWithTag(kvxChaoGenView::kTag);
    return v ? std::static_pointer_cast<kvxChaoGenView>(v->shared_from_this()) : nullptr;
  }
  // The hint gets no tag from the offer, so it is searched by type among the window's direct
  // children.
  std::shared_ptr<kvxChaogenShareSet> hint() {
    for (auto& s : screen.window->subviews())
      if (auto h = std::dynamic_pointer_cast<kvxChaogenShareSet>(s)) return h;
    return nullptr;
  }
  void SetUp() override {
    AppFixture::SetUp();
    bundle.table("kvxapphttp", "\"kvxurl_chaogen_shareset\" = \"10061/?fullscreen=1&&type=9&&url=/s.html\";\n");
    // Has to follow the table write, so that a lookup does not answer from values cached earlier.
    kvxResetResourceCachesForTests();
  }
  std::string lastBox() {
    // Gives an empty text when no box was shown, so a comparison fails instead of reading past an
    // empty list.
    auto boxes = KVXUIMessageBox::shownBoxes();
    return boxes.empty() ? std::string() : boxes.back()->m_nsContent();
  }
};

TEST(ShareOfferText, SameWordingForBuyAndSellAndMarketOrdersCarryNoPrice) {
  kvxChaogenOrder limit{"", "", "600001", "10.20", "100", "", "0"};
  EXPECT_EQ(kvxChaogenShareText(limit), "委托买入： 600001|委托价格： 10.20元");
  // Any type other than "0" counts as a market order; the price is still set here, yet must not
  // appear in the text.
  limit.priceType = "a";
  EXPECT_EQ(kvxChaogenShareText(limit), "委托买入： 600001|委托类型： 市价委托");
}

TEST_F(ShareOfferTest, ANonParticipantSeesOnlyTheMessage) {
  set("kvxisChaogenRegist", "0");
  set("kvxIsOpenChaogenShare", "1");
  // Sharing is switched on here to show that the participation value decides first.
  kvxChaogenOfferAfterOrder(form, order);
  EXPECT_EQ(lastBox(), order.message);
  EXPECT_FALSE(dialog());
  EXPECT_FALSE(hint());
}

TEST_F(ShareOfferTest, SharingOnConfirmTickedShares) {
  set("kvxisChaogenRegist", "1");
  set("kvxIsOpenChaogenShare", "1");
  kvxChaogenOfferAfterOrder(form, order);
  auto d = dialog();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->nsNeiRong, "委托买入： 600001|委托价格： 10.20元");
  EXPECT_TRUE(screen.driver.findByText("  炒跟分享"));
  EXPECT_TRUE(d->pShareBox->isSelected());  // the user record presets sharing on
  png("share_offer_dialog");
  d->OnBtn(kvxChaoGenView::kTagConfirm);
  // Stops the test on a wrong count, since the lines below index into the lists.
  ASSERT_EQ(form->orders.size(), 1u);
  EXPECT_EQ(form->remarks[0], "");
  EXPECT_EQ(form->orders[0]["Code"].stringValue(), "600001");
  EXPECT_EQ(form->orders[0]["Account"].stringValue(), "A880001001");
  EXPECT_FALSE(dialog());
}

TEST_F(ShareOfferTest, UntickedClosesAndAGoneDelegateKeepsTheDialogOpen) {
  set("kvxisChaogenRegist", "1");
  set("kvxIsOpenChaogenShare", "1");
  kvxChaogenOfferAfterOrder(form, order);
  auto d = dialog();
  ASSERT_TRUE(d);
  d->pShareBox->setCheckButtonState(false);
  d->OnBtn(kvxChaoGenView::kTagConfirm);
  EXPECT_TRUE(form->orders.empty());
  EXPECT_FALSE(dialog());

  kvxChaogenOfferAfterOrder(form, order);
  // The new dialog starts with its box ticked from the preset. With the form released, confirming
  // finds no delegate and leaves the dialog open, while the close button works without one.
  form.reset();
  ASSERT_TRUE(dialog());
  dialog()->OnBtn(kvxChaoGenView::kTagConfirm);
  EXPECT_TRUE(dialog());
  dialog()->OnBtn(kvxChaoGenView::kTagClose);
  EXPECT_FALSE(dialog());
}

TEST_F(ShareOfferTest, SharingOffShowsTheHintOnceThenTheMessageBox) {
  set("kvxisChaogenRegist", "1");
  set("kvxIsOpenChaogenShare", "0");
  kvxChaogenOfferAfterOrder(form, order);
  auto h = hint();
  ASSERT_TRUE(h);
  EXPECT_TRUE(screen.driver.findByText("交易分享设置"));
  EXPECT_EQ(h->pMessage->text(), "委托成功\n合同号:1001");
  png("share_offer_hint");
  h->btnClick(kvxChaogenShareSet::kTagSet);
  EXPECT_FALSE(hint());
  // The settings link is a page link: the router runs the page number it carries.
  ASSERT_FALSE(routed.empty());
  EXPECT_EQ(routed.back().msg, 10061);
  // The first call stored the mark for the hint, so the same order now falls through to the
  // message box.
  kvxChaogenOfferAfterOrder(form, order);
  EXPECT_FALSE(hint());
  EXPECT_EQ(lastBox(), order.message);
}

}  // namespace
