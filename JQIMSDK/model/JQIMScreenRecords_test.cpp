// The friend card's keyed fill and the impression tag record.
#include "JQIMScreenRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Json.h"

namespace {

// The id is written as text and the count as a number, so one label row exercises both branches of
// the integer conversion.
ns::Dictionary label(const std::string& title, int64_t id, int64_t num) {
  return ns::Dictionary{{"labeltitle", title}, {"labelid", std::to_string(id)}, {"labelnum", num}};
}

// The record is built in three ways: the factory, the constructor and a server row. The row has no
// selection key, so its label must come out unselected, whereas the first one shows 1 in the
// middle of its description.
TEST(JQIMPersonaImperssItem, DescriptionAndTheServerForm) {
  auto item = JQIMPersonaImperssItem::personaImperssItemName("专业", 3, true);
  EXPECT_EQ(item->description(), "专业-1-3");
  JQIMPersonaImperssItem plain("耐心", 0, false);
  EXPECT_EQ(plain.description(), "耐心-0-0");
  auto fromServer = JQIMPersonaImperssItem::personalImpressItemWithDic(label("靠谱", 7, 2));
  EXPECT_EQ(fromServer->personaImperss, "靠谱");
  EXPECT_EQ(fromServer->labelid, 7);
  EXPECT_EQ(fromServer->number, 2);
  EXPECT_FALSE(fromServer->isSelected);
}

TEST(JQIMFriend, EveryCardFieldIsFilledAndReadByItsKey) {
  const std::vector<std::string> textKeys = {
      "name",          "sex",         "rcertificatenumber", "personnelrole", "staffno",          "regionrange",
      "rauthorInformation", "deptname", "adviserdept",      "certificatenumber", "education",     "professionalpost",
      "telephone",     "workinglife", "signingtime",        "dateofaccount", "customerdept",     "customerlevel",
      "customerrisktype", "customerstatus", "customertype"};
  JQIMFriend card;
  // All keys are written before any is read. If two table entries pointed at one member, the later
  // write would overwrite the earlier value and the read loop would report that key.
  for (const auto& k : textKeys) card.setValue(k, ns::Value("v-" + k));
  for (const auto& k : textKeys) EXPECT_EQ(card.valueForKey(k), ns::Value("v-" + k)) << k;
  // Setting and reading share one table, so they would agree even if two members were swapped in
  // it. These direct reads tie the keys to the actual members.
  EXPECT_EQ(card.telephone, "v-telephone");
  EXPECT_EQ(card.customertype, "v-customertype");
}

TEST(JQIMFriend, IntegersFromTextOrNumberAndUnknownKeysDropped) {
  struct Case {
    ns::Value value;
    int64_t expected;
  };
  // Covers integer text, an integer, a floating value, text without digits and null. The last two
  // must give 0 rather than an error.
  const std::vector<Case> cases = {{ns::Value("2"), 2}, {ns::Value(int64_t{6}), 6}, {ns::Value(4.0), 4},
                                   {ns::Value("x"), 0}, {ns::Value(), 0}};
  for (const auto& c : cases) {
    // A new card for each case keeps a value left by the previous case from hiding a failed
    // assignment.
    JQIMFriend card;
    card.setValue("uniquetype", c.value);
    card.setValue("likenum", c.value);
    EXPECT_EQ(card.uniquetype, c.expected) << c.value.description();
    EXPECT_EQ(card.likenum, c.expected) << c.value.description();
  }
  JQIMFriend card;
  // The unknown key must not stop the fill: the telephone in the same row still has to arrive.
  card.setValuesForKeysWithDictionary(ns::Dictionary{{"nosuchfield", "1"}, {"telephone", "95521"}});
  EXPECT_TRUE(card.valueForKey("nosuchfield").isNull());
  EXPECT_EQ(card.telephone, "95521");
}

TEST(JQIMFriend, LabelsFromJsonTextOrAListAreAppended) {
  JQIMFriend card;
  // The labels are serialized first, so the card receives one text value and has to parse it
  // before it finds the two rows.
  const std::string text = *ns::toJson(ns::Value(ns::Array{label("专业", 1, 3), label("耐心", 2, 1)})).text;
  card.setValue("labels", ns::Value(text));
  ASSERT_EQ(card.labels.size(), 2u);
  EXPECT_EQ(card.labels[0]->description(), "专业-0-3");
  // A second fill appends; an array passes as it is.
  card.setValuesForKeysWithDictionary(ns::Dictionary{{"labels", ns::Array{label("靠谱", 5, 2)}}});
  ASSERT_EQ(card.labels.size(), 3u);
  EXPECT_EQ(card.labels[2]->labelid, 5);
  EXPECT_EQ(card.valueForKey("labels").array().size(), 3u);
  // Text that is no JSON array adds nothing and fails nothing.
  for (const char* bad : {"", "not json", "{\"a\": 1}", "[1, \"x\"]"}) {
    // The inputs fail at different stages. The first two give no usable JSON, the object parses
    // but is no array, and the last is an array whose elements are not dictionaries. In each case
    // the count stays at 3.
    card.setValue("labels", ns::Value(bad));
    EXPECT_EQ(card.labels.size(), 3u) << bad;
  }
}

TEST(JQIMFriend, TheCardStartsFromTheUserAndTheRowWins) {
  JQIMUser user;
  user.setUserID("bob");
  user.setUserName("Bob Li");
  // This name is not among the fields withUser copies; it is set for the temporary card checked at
  // the end.
  user.setNickName("小波");
  user.setRemark("老李");
  user.setUserType(2);
  user.setUserDescription("稳健");
  user.setThumbPhotoUrl("/t.png");
  user.setOriginalPhotoUrl(std::string("/o.png"));
  auto card = JQIMFriend::withUser(user);
  EXPECT_EQ(card->userID(), "bob");
  EXPECT_EQ(card->nickName(), "小波");
  EXPECT_EQ(card->remark(), "老李");
  EXPECT_EQ(card->userType(), 2);
  EXPECT_EQ(card->userDescription(), "稳健");
  EXPECT_EQ(card->thumbPhotoUrl(), "/t.png");
  EXPECT_EQ(card->originalPhotoUrl().value_or(""), "/o.png");
  EXPECT_EQ(card->uniquetype, 0);
  // The remark copied from the user is replaced, because the row is applied after the copy.
  card->setValuesForKeysWithDictionary(ns::Dictionary{{"remark", "李老师"}});
  EXPECT_EQ(card->remark(), "李老师");

  // The temporary card: the nickname on the own profile, else the user name.
  EXPECT_EQ(JQIMFriend::temporaryWithUser(user, true)->name, "小波");
  auto other = JQIMFriend::temporaryWithUser(user, false);
  EXPECT_EQ(other->name, "Bob Li");
  EXPECT_EQ(other->uniquetype, 0);
  // No row has been applied to the temporary card, so the fields that only a reply can fill are
  // still empty.
  EXPECT_TRUE(other->telephone.empty());
}

}  // namespace
