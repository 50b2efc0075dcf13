#include "kvxZJAccountInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kvxBase64.h"
#include "kvxResourcePath.h"

namespace {
std::string fileBytes(const std::string& name) {
  auto p = kvxDocumentsPlistPath(name, false);
  if (!p) return {};
  std::ifstream in(*p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

kvxZJAccountInfo account(const std::string& acc, const std::string& type, const std::string& name = "") {
  kvxZJAccountInfo a;
  a.setNsAccount(acc);
  a.setNsAccountType(type);
  a.setNsAccountName(name);
  return a;
}

void writeOldConfig(const std::string& text) {
  std::ofstream(*kvxDocumentsPath("KvxData/Config/Systerm.cfg", true), std::ios::binary) << text;
}
}  // namespace

TEST(kvxZJAccountInfo, RecentAccountRoundTripsWithSecretOnlyInTheKeychain) {
  kvxZJAccountInfo a = account("88001234", "ZJAccountType");
  a.setNAutoLogin(1);
  a.setNLogVolume(3);
  a.setNsComPwd("compw1");
  a.setNsPassword("tradepw");
  a.SaveCurrentData(0);
  std::string bytes = fileBytes("kvxRecentAccountEx");
  for (const char* secret : {"88001234", "compw1", "tradepw"}) EXPECT_EQ(bytes.find(secret), std::string::npos);
  EXPECT_EQ(bytes.find(*kvxEncryptLocalString("compw1")), std::string::npos);
  kvxZJAccountInfo b;
  b.ReadLastSaveData(0);
  EXPECT_EQ(b.nsAccount(), "88001234");
  EXPECT_EQ(b.nAutoLogin(), 1);
  EXPECT_EQ(b.nLogVolume(), 3);
  EXPECT_EQ(b.nsComPwd(), "compw1");
  EXPECT_EQ(b.nsPassword(), "");
}

TEST(kvxZJAccountInfo, TypesWithoutKeyStoreNothing) {
  account("1", "T").SaveCurrentData(0);
  std::string before = fileBytes("kvxRecentAccountEx");
  account("2", "T").SaveCurrentData(9);
  account("3", "T").SaveCurrentData(4);
  EXPECT_EQ(fileBytes("kvxRecentAccountEx"), before);
}

TEST(kvxZJAccountInfo, ReadingMigratesOlderSources) {
  writeOldConfig("AccountJY=7777\r\ndtPasswdOrNot=0\r\n");
  kvxZJAccountInfo a;
  a.ReadLastSaveData(1);
  EXPECT_EQ(a.nsAccount(), "7777");
  EXPECT_EQ(a.nNeedComPwd(), 1);
  kvxZJAccountInfo pt;
  std::filesystem::remove(*kvxDocumentsPath("KvxData/Config/Systerm.cfg", false));
  pt.ReadLastSaveData(0);
  EXPECT_EQ(pt.nsAccount(), "7777");  // saved under the ordinary type

  kvxSaveDictionaryPlist(ns::Dictionary{{"KVXAccountHKType", ns::Value(ns::Dictionary{{"KVXAccount", "HK1"}})}},
                         "kvxRecentAccount");
  kvxZJAccountInfo hk;
  hk.ReadLastSaveData(3);
  EXPECT_EQ(hk.nsAccount(), "HK1");
  EXPECT_FALSE(kvxDocumentsPlistPath("kvxRecentAccount", false));

  kvxZJAccountInfo none;
  none.ReadLastSaveData(8);
  auto file = kvxLoadDictionaryPlist("kvxRecentAccountEx");
  ASSERT_TRUE(file);
  EXPECT_TRUE(file->get("KVXAccountGGQQType").isDictionary());
  EXPECT_EQ(none.nsAccount(), "");
}

TEST(kvxZJAccountInfo, SavedAccountsReplaceSameAccountAndType) {
  account("1", "A", "甲").SaveAccountInfo();
  account("2", "A", "乙").SaveAccountInfo();
  account("1", "A", "甲").SaveAccountInfo();
  account("1", "B", "丙").SaveAccountInfo();
  std::vector<std::shared_ptr<kvxZJAccountInfo>> list;
  kvxZJAccountInfo::ReadAccountInfo("kvxAccountData", list);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]->nsAccount(), "2");
  EXPECT_EQ(list[1]->nsAccount(), "1");
  EXPECT_EQ(list[2]->nsAccountType(), "B");
  EXPECT_EQ(kvxZJAccountInfo::GetWebAccountList(), "2=乙|1=甲|1=丙");
  kvxZJAccountInfo().DeLAccount("1");
  kvxZJAccountInfo::ReadAccountInfo("kvxAccountData", list);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]->nsAccount(), "2");
}

TEST(kvxZJAccountInfo, PlainRowsOfOlderVersionsAreProtectedOnSave) {
  kvxSaveDictionaryPlist(
      ns::Dictionary{{"Grid", ns::Array{ns::Value(ns::Dictionary{{"KVXAccount", "555"}, {"KVXComPass", "cpw"}})}}},
      "kvxAccountData");
  account("9", "A").SaveAccountInfo();
  std::string bytes = fileBytes("kvxAccountData");
  EXPECT_EQ(bytes.find("555"), std::string::npos);
  EXPECT_EQ(bytes.find("cpw"), std::string::npos);
  std::vector<std::shared_ptr<kvxZJAccountInfo>> list;
  kvxZJAccountInfo::ReadAccountInfo("kvxAccountData", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->nsAccount(), "555");
  EXPECT_EQ(list[0]->nsComPwd(), "cpw");
}

TEST(kvxZJAccountInfo, TextFileAccountListMigrates) {
  writeOldConfig("JYAccountList=111|pw|2&222&|x\r\n");
  std::vector<std::shared_ptr<kvxZJAccountInfo>> list;
  kvxZJAccountInfo::ReadAccountInfo("kvxAccountData", list);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->nsComPwd(), "pw");
  EXPECT_EQ(list[0]->nNeedComPwd(), 2);
  EXPECT_EQ(list[1]->nsAccount(), "222");
  EXPECT_EQ(list[1]->nsComPwd(), "");
  EXPECT_EQ(list[1]->nNeedComPwd(), 0);
  EXPECT_EQ(list[1]->nsAccountType(), "");
  EXPECT_EQ(fileBytes("kvxAccountData").find("|pw|"), std::string::npos);
}

TEST(kvxZJAccountInfo, CurrentAccountNeedsAnIndexAndAnAccount) {
  EXPECT_EQ(kvxZJAccountInfo::GetCurAccount(), nullptr);
  kvxZJAccountInfo::savedAccountList() = {std::make_shared<kvxZJAccountInfo>(account("", "")),
                                          std::make_shared<kvxZJAccountInfo>(account("5", ""))};
  kvxZJAccountInfo::setCurrentAccountIndex(0);
  EXPECT_EQ(kvxZJAccountInfo::GetCurAccount(), nullptr);
  kvxZJAccountInfo::setCurrentAccountIndex(1);
  ASSERT_NE(kvxZJAccountInfo::GetCurAccount(), nullptr);
  EXPECT_EQ(kvxZJAccountInfo::GetCurAccount()->nsAccount(), "5");
  EXPECT_EQ(kvxZJAccountInfo::GetWebAccountList(), "");
}
