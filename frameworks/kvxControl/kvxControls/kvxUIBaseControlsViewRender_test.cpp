// A whole form section drawn to PNG, with a drop list open over the rows below it.
#include <gtest/gtest.h>

#include "kvxControlsTestSupport_test.h"
#include "kvxThemeIndex.h"
#include "kvxUIBaseControlsView.h"
#include "kvxUICheckButton.h"
#include "kvxUISwitch.h"
#include "kvxUITextField.h"

namespace {
ns::Dictionary item(const char* kind, const std::string& property) {
  return ns::Dictionary{{"itemtype", kind}, {"itemproperty", property}};
}
ns::Dictionary row(const char* name, ns::Array items) {
  return ns::Dictionary{{"Image", name}, {"itemarray", std::move(items)}};
}
const char* kLabel = "rect=,,90,|textalignment=right|textcolor=60,60,60|text=";

using kvxtest::hasColour;
}  // namespace

TEST(FormSectionPicture, EveryKindOfControlWithADropListOpen) {
  kvxSetCurrentThemeIndex(1);
  uitest::Screen s;
  auto owner = std::make_shared<kvxtest::Recorder>();
  owner->host = s.window;
  auto section = kvxUIBaseControlsView::initWithFrame(cg::Rect(10, 30, 355, 500));
  section->setTag(10000);
  section->setClBackground(cg::Color::white());
  section->setKvxdelegate(owner);
  s.window->addSubview(section);
  ns::Array rows{
      row("title", {item("kvxlabel", "rect=,,340,|textalignment=center|font=17|textcolor=0,0,0|text=委托买入")}),
      row("market", {item("kvxlabel", std::string(kLabel) + "股东账号"),
                     item("kvxcombox", "tag=1001|rect=,,230,|listvalue=上海A股 A123456789,深圳A股 0123456789,"
                                       "沪港通 A987654321|listdata=SH,SZ,HK|text=上海A股 A123456789|title=股东账号")}),
      row("code", {item("kvxlabel", std::string(kLabel) + "证券代码"),
                   item("kvxtextfield", "tag=1002|rect=,,230,|placeholder=请输入证券代码|keyboardtype=number")}),
      row("price", {item("kvxlabel", std::string(kLabel) + "委托价格"),
                    item("kvxtextfield", "tag=1003|rect=,,230,|text=10.25|type=isnumber")}),
      row("kvxline1", {item("kvxline", "height=8")}),
      row("memo", {item("kvxlabel", std::string(kLabel) + "备注"),
                   item("kvxtextview", "tag=1004|rect=,,230,|text=限价委托\\n当日有效|minlines=2|maxlines=3")}),
      row("agree", {item("kvxcheckbox", "tag=1005|rect=,,200,|title=已阅读并同意风险揭示书|text=1"),
                    item("kvxswitch", "tag=1006|rect=,,120,|notitle=普通|yestitle=融资|text=1|"
                                       "yesimage=KVXButtonBackSmall.png|noimage=KVXButtonBackSmall.png")}),
      row("submit", {item("kvxbutton", "tag=1007|rect=20,,300,40|title=买入下单|height=40|backcolor=230,60,60|"
                                       "radius=5|font=17|checkdata=1")}),
  };
  section->setTableinfo(ns::Dictionary{{"tablelist", rows}});
  s.driver.settle();

  auto* list = dynamic_cast<kvxUIDroplistView*>(section->viewWithTag(10202));
  ASSERT_NE(list, nullptr);
  list->setSelectindex(0);  // the data value too, so the first entry carries the tick
  auto* sw = dynamic_cast<kvxUISwitch*>(section->viewWithTag(10702));
  ASSERT_NE(sw, nullptr);
  sw->setKvxTitleColor(cg::Color::rgb255(0, 90, 160));
  s.driver.tap(list->textbtn.get());
  s.driver.advance(1);
  ASSERT_TRUE(list->isListShown());
  EXPECT_EQ(list->listView->superview(), s.window);  // hosted above the rows below
  cg::Rect listRect = list->listView->convertRectToView(list->listView->bounds(), nullptr);
  EXPECT_EQ(listRect.size.height, 3 * list->fCellHeight());

  auto bmp = s.driver.renderScreen(1);
  ASSERT_TRUE(bmp);
  auto path = kvx::testing::appHome() / "form_section.png";
  ASSERT_TRUE(bmp->writePNG(path.string()));
  EXPECT_TRUE(std::filesystem::exists(path));

  // The tick of the chosen entry shows in the open list, over the row below the drop list.
  cg::Rect firstRow(listRect.origin.x, listRect.origin.y, 40, list->fCellHeight());
  EXPECT_TRUE(hasColour(*bmp, firstRow, 0, 140, 220));
  cg::Rect secondRow = firstRow.offsetBy(0, list->fCellHeight());
  EXPECT_FALSE(hasColour(*bmp, secondRow, 0, 140, 220));
  // The ticked check box and the red button are drawn.
  auto* check = dynamic_cast<kvxUICheckButton*>(section->viewWithTag(10701));
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(hasColour(*bmp, check->convertRectToView(check->bounds(), nullptr), 0, 140, 220));
  auto* button = section->viewWithTag(10801);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(hasColour(*bmp, button->convertRectToView(button->bounds(), nullptr), 230, 60, 60));
}
