#include "ZNewsModel.h"

#include <cmath>
#include <cstdint>

namespace {

std::optional<std::string> znmTextOf(const ns::Dictionary& coder, const char* key) {
  const ns::Value* v = coder.find(key);
  if (v && v->isText()) return v->text();
  return std::nullopt;
}

ns::Value znmTextValue(const std::optional<std::string>& text) { return text ? ns::Value(*text) : ns::Value(); }

// What a 32-bit float keeps of a height; past its range the largest float of that sign.
double znmAsFloat(double d) {
  if (!std::isfinite(d)) return d;
  if (d > 3.4028234663852886e38) return 3.4028234663852886e38;
  if (d < -3.4028234663852886e38) return -3.4028234663852886e38;
  return static_cast<double>(static_cast<float>(d));
}

// The heights travel as 32-bit floats.
double znmFloatOf(const ns::Dictionary& coder, const char* key) {
  const ns::Value* v = coder.find(key);
  if (!v || !v->isNumber()) return 0;
  double d = v->doubleValue();
  return std::isfinite(d) ? znmAsFloat(d) : 0;
}

int32_t znmInt32Of(const ns::Dictionary& coder, const char* key) {
  const ns::Value* v = coder.find(key);
  if (!v || !v->isNumber()) return 0;
  if (v->isDouble()) {
    double d = v->doubleValue();
    return std::isfinite(d) && d >= INT32_MIN && d <= INT32_MAX ? static_cast<int32_t>(d) : 0;
  }
  int64_t i = v->integerValue();
  return i >= INT32_MIN && i <= INT32_MAX ? static_cast<int32_t>(i) : 0;
}

bool znmFlagOf(const ns::Dictionary& coder, const char* key) {
  const ns::Value* v = coder.find(key);
  return v && v->isNumber() && v->boolValue();
}

const bool kZNewsModelRegistered = ZNewsModel::registerArchiveClass();

}  // namespace

bool ZNewsModel::registerArchiveClass() {
  return JQKeyedArchiver::registerClass("ZNewsModel", [] { return std::make_shared<ZNewsModel>(); });
}

void ZNewsModel::encodeWithCoder(ns::Dictionary& coder) const {
  coder.set("imageBGImage", znmTextValue(imageBGImage_));
  coder.set("imageTitle", znmTextValue(imageTitle_));
  coder.set("imageTime", znmTextValue(imageTime_));
  coder.set("cell_H", znmAsFloat(cell_H_));
  coder.set("title_H", znmAsFloat(title_H_));
  coder.set("content_H", znmAsFloat(content_H_));
  coder.set("num", num_);
#define ZNEWSMODEL_PUT_TEXT(name, setter) coder.set(#name, znmTextValue(name##_));
  ZNEWSMODEL_TEXTS(ZNEWSMODEL_PUT_TEXT)
#undef ZNEWSMODEL_PUT_TEXT
  coder.set("isAdd", isAdd_);
  coder.set("isLong", isLong_);
  coder.set("isTop", isTop_);
  coder.set("select", isSelect_);
  coder.set("isHuiCe", isHuiCe_);
  coder.set("subType", znmTextValue(subType_));
}

void ZNewsModel::initWithCoder(const ns::Dictionary& coder) {
  imageBGImage_ = znmTextOf(coder, "imageBGImage");
  imageTitle_ = znmTextOf(coder, "imageTitle");
  imageTime_ = znmTextOf(coder, "imageTime");
  cell_H_ = znmFloatOf(coder, "cell_H");
  title_H_ = znmFloatOf(coder, "title_H");
  content_H_ = znmFloatOf(coder, "content_H");
  num_ = znmInt32Of(coder, "num");
#define ZNEWSMODEL_GET_TEXT(name, setter) name##_ = znmTextOf(coder, #name);
  ZNEWSMODEL_TEXTS(ZNEWSMODEL_GET_TEXT)
#undef ZNEWSMODEL_GET_TEXT
  isAdd_ = znmFlagOf(coder, "isAdd");
  isLong_ = znmFlagOf(coder, "isLong");
  isTop_ = znmFlagOf(coder, "isTop");
  isSelect_ = znmFlagOf(coder, "select");
  isHuiCe_ = znmFlagOf(coder, "isHuiCe");
  subType_ = znmTextOf(coder, "subType");
  imageImage_.reset();
  Arr_.reset();
}
