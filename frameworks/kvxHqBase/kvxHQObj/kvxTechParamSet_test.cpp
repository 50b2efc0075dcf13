/*
 * Checks that a parameter set survives a trip through its dictionary form, that loading copes with
 * number texts and missing keys, which line counts and parameter lists each indicator number
 * accepts, and how a format is filled when values run short. Each test builds its own sets, so
 * none of them touches the shared settings.
 */
#include "kvxTechParamSet.h"

#include <gtest/gtest.h>

namespace {

TEST(kvxtechParamSet, DictionaryFormBothWays) {
  kvxtechParamSet s;
  EXPECT_EQ(s.valueNums, 0);
  EXPECT_TRUE(s.ayParams.empty());
  s.kindName = "KDJ(%d,%d,%d)";
  s.valueNums = 3;
  s.ayNames = {"K", "D", "J"};
  s.ayParams = {9, 3, 3};
  s.ayDefaultParams = {9, 3, 3};
  s.bHiddenParam = true;
  ns::Dictionary d = s.GetJsonData();
  EXPECT_EQ(d.get("valueNums").text(), "3");
  EXPECT_EQ(d.get("HiddenParam").text(), "1");
  EXPECT_EQ(d.get("ayParams").array().size(), 3u);
  kvxtechParamSet back;
  back.setJsonData(d);
  EXPECT_EQ(back.kindName, s.kindName);
  EXPECT_EQ(back.ayNames, s.ayNames);
  EXPECT_EQ(back.ayParams, s.ayParams);
  EXPECT_EQ(back.ayDefaultParams, s.ayDefaultParams);
  EXPECT_TRUE(back.bHiddenParam);

  // A set whose kindName was not filled leaves the key out of the dictionary instead of writing an
  // empty text.
  kvxtechParamSet noKind;
  EXPECT_FALSE(noKind.GetJsonData().contains("kindName"));
}

TEST(kvxtechParamSet, TextNumbersMissingArraysAndEmptyForms) {
  kvxtechParamSet s;
  s.ayParams = {1};
  s.valueNums = 4;
  s.setJsonData(ns::Dictionary());
  EXPECT_EQ(s.ayParams, (std::vector<int64_t>{1}));  // nothing changes
  // The array is converted entry by entry: the text "12" becomes 12, and "x" becomes 0 rather than
  // being dropped, so positions still match their parameters.
  s.setJsonData(ns::Dictionary{{"ayParams", ns::Array{"12", 26, "x"}}, {"valueNums", ""}});
  EXPECT_EQ(s.ayParams, (std::vector<int64_t>{12, 26, 0}));
  EXPECT_TRUE(s.ayDefaultParams.empty());
  EXPECT_EQ(s.valueNums, 4);  // an empty text keeps it
  EXPECT_FALSE(s.bHiddenParam);
}

TEST(kvxtechParamSet, WhatEachCalculationNeeds) {
  struct Case {
    int64_t number;
    int32_t lines;
    std::vector<int64_t> params;
    bool usable;
  } cases[] = {
      {1914, 3, {9, 3, 3}, true},   {1914, 3, {9}, false},        {1914, 3, {9, 0, 0}, true},
      {1916, 2, {12, 6}, true},     {1916, 2, {12}, false},       {1916, 1, {12, 6}, false},
      {1917, 3, {20, 2}, true},     {1917, 2, {20, 2}, false},    {1917, 3, {20, 0}, false},
      {1910, 2, {14, 0}, false},    {1911, 1, {0}, false},        {1921, 4, {0}, false},
      {1921, 4, {4}, true},         {1902, 3, {9, 12, 0}, false}, {1920, 5, {26, 10, 0, 40, 62}, true},
      {1920, 5, {26, 10, 20, 40}, false}, {1900, 6, {5}, false},  {1919, 0, {}, true},
  };
  // Near misses sit beside usable sets: 1916 passes with 2 lines and {12, 6} but fails with one
  // parameter or one line. A zero is accepted in some positions, as in 1914's last two, and
  // refused in others, as in 1917's second.
  for (const auto& c : cases) {
    kvxtechParamSet s;
    s.valueNums = c.lines;
    s.ayParams = c.params;
    EXPECT_EQ(kvxTechParamSetUsable(c.number, s), c.usable) << c.number << " " << c.params.size();
  }
}

TEST(kvxtechParamSet, FormatsTakeMissingValuesAsZero) {
  EXPECT_EQ(kvxTechFormatParams("BRAR(%d,%d)", {26}), "BRAR(26,0)");
  EXPECT_EQ(kvxTechFormatParams("MACD(%d,%d,%d)", {12, 26, 9}), "MACD(12,26,9)");
  EXPECT_EQ(kvxTechFormatParams("100%%", {}), "100%");
}

}  // namespace
