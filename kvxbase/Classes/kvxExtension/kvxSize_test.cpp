/*
 * Checks text sizes mostly by comparing them with each other, because exact widths depend on the
 * font.
 */
#include "kvxSize.h"

#include <gtest/gtest.h>

namespace {

TEST(kvxSizeWithFont, OneLineAndConstrained) {
  cg::Font font = cg::Font::systemFont(14);
  cg::Size shortText = kvxSizeWithFont("股票", font);
  cg::Size longText = kvxSizeWithFont("股票代码 600000 浦发银行", font);
  EXPECT_GT(shortText.width, 0);
  EXPECT_GT(shortText.height, 0);
  EXPECT_GT(longText.width, shortText.width);
  EXPECT_DOUBLE_EQ(longText.height, shortText.height);
  EXPECT_EQ(kvxSizeWithFont("", font).width, 0);

  std::string para = "行情 交易 资讯 行情 交易 资讯 行情 交易 资讯 行情 交易 资讯";
  // A width of 80 forces wrapping, while 1000 leaves ample height, so the result must exceed 1.5
  // lines.
  cg::Size wrapped = kvxSizeWithFont(para, font, {80, 1000}, cg::LineBreakMode::TruncateTail);
  EXPECT_LE(wrapped.width, 80);
  EXPECT_GT(wrapped.height, shortText.height * 1.5);
  cg::Size sameOtherMode = kvxSizeWithFont(para, font, {80, 1000}, cg::LineBreakMode::CharWrap);
  EXPECT_EQ(sameOtherMode, wrapped);
  // A height of 1.2 lines has no room for a second one.
  cg::Size clipped = kvxSizeWithFont(para, font, {80, shortText.height * 1.2}, cg::LineBreakMode::WordWrap);
  EXPECT_LE(clipped.height, shortText.height * 1.2);
}

}  // namespace
