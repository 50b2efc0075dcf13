#include "ZRLHostSupport.h"

#include <memory>
#include <optional>

#include "foundation/Bundle.h"
#include "foundation/Plist.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxStockInfo.h"
#include "kvxUserData.h"
#include "security/Digest.h"
#include "ui/Controls.h"

namespace {

constexpr const char* kZrlDefaultAppID = "QZ57-2941";

// The first n characters (code points) of a text; the whole text when it is shorter.
std::string zrlPrefix(const std::string& text, size_t n) {
  size_t at = 0;
  for (size_t taken = 0; at < text.size() && taken < n; ++taken) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return text.substr(0, at);
}

// A value as text: texts as they are, numbers by "%@", anything else "".
std::string zrlText(const ns::Dictionary& d, std::string_view key) {
  const ns::Value* v = d.find(key);
  if (!v || v->isNull()) return {};
  if (v->isText()) return v->text();
  if (v->isInteger() || v->isDouble() || v->isBool()) return v->description();
  return {};
}

std::shared_ptr<kvxStockInfo> zrlStock(const ns::Dictionary& entry) {
  auto stock = std::make_shared<kvxStockInfo>();
  stock->setStockCode(zrlPrefix(zrlText(entry, "Code"), 6));
  stock->setStockName(zrlText(entry, "Name"));
  stock->setStockType(static_cast<int32_t>(ns::textIntegerValue(ZRLHostMarketCode(zrlText(entry, "StockType")))));
  return stock;
}

class ZRLPlaceholderPage : public ui::ViewController {
 public:
  explicit ZRLPlaceholderPage(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return "ZRLPlaceholderPage"; }
  void viewDidLoad() override {
    view()->setBackgroundColor(cg::Color::white());
    auto label = std::make_shared<ui::Label>(view()->bounds());
    label->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    label->setTextAlignment(cg::TextAlignment::Center);
    label->setTextColor(cg::Color::gray());
    label->setNumberOfLines(2);
    label->setText(name_ + "\n即将开放");
    view()->addSubview(label);
  }

 private:
  std::string name_;
};

}  // namespace

ui::ViewControllerPtr ZRLPlaceholderScreen(const std::string& name) { return std::make_shared<ZRLPlaceholderPage>(name); }

std::string ZRLHostAppID() {
  auto main = ns::Bundle::mainBundle();
  if (auto path = main ? main->pathForResource("PLWASettings", "plist") : std::nullopt)
    if (auto v = ns::readPlistFile(*path); v && v->isDictionary())
      if (const ns::Value* id = v->dictionary().find("PLWABannerAppId"); id && id->isText() && !id->text().empty())
        return id->text();
  return kZrlDefaultAppID;
}

std::string ZRLHostUserID(std::string_view mobile, std::string_view appId) {
  std::string text(mobile);
  text += "+";
  text += appId;
  return sec::hexString(sec::sha1(sec::hexString(sec::md5(text))));
}

std::string ZRLHostUserID() {
  const std::string mobile = kvxUserData::getShareClass()->nsMobileCode();
  if (mobile.empty()) return {};
  return ZRLHostUserID(mobile, ZRLHostAppID());
}

std::string ZRLHostMarketCode(std::string_view market) {
  if (market == "SZ") return "4609";
  if (market == "SH") return "4353";
  return {};
}

ns::Dictionary ZRLHostOperate(int32_t type, const ns::Dictionary& info) {
  if (type == 2) return ns::Dictionary{{"pushType", ns::Value("1")}};
  if (type == 1) ZRLHostGoToHQDetail(info);
  return {};
}

void ZRLHostGoToHQDetail(const ns::Dictionary& info) {
  if (const ns::Value* data = info.find("stockData")) {
    const ns::Array empty;
    const ns::Array& entries = data->isArray() ? data->array() : empty;
    const ns::Value* index = info.find("index");
    const int64_t i = index ? index->integerValue() : 0;
    // The bound first: no entry is read for an index outside the list.
    if (i < 0 || i >= static_cast<int64_t>(entries.size())) return;
    const ns::Value& chosen = entries[static_cast<size_t>(i)];
    auto stock = zrlStock(chosen.isDictionary() ? chosen.dictionary() : ns::Dictionary());
    ns::Array list;
    for (const ns::Value& e : entries) {
      const ns::Dictionary d = e.isDictionary() ? e.dictionary() : ns::Dictionary();
      list.push_back(ns::Value(ns::Dictionary{{"Code", ns::Value(ns::Dictionary{{"value", zrlPrefix(zrlText(d, "Code"), 6)}})},
                                              {"Name", ns::Value(ns::Dictionary{{"value", zrlText(d, "Name")}})},
                                              {"StockType", ns::Value(ZRLHostMarketCode(zrlText(d, "StockType")))}}));
    }
    kvxRouterOnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(stock)), ns::Value(std::move(list)));
    return;
  }
  kvxRouterOnMsg(12051, ns::Value(std::static_pointer_cast<ns::Object>(zrlStock(info))), ns::Value());
}

ns::Dictionary ZRLStockEntry(const std::optional<std::string>& name, const std::optional<std::string>& code) {
  const std::string c = code.value_or("");
  std::string shortCode = c, type = c;
  const size_t n = ns::utf16Length(c);
  if (n > 3) {
    shortCode = ns::utf16Substring(c, 0, n - 3);
    type = ns::utf16Substring(c, n - 2, 2);
  }
  return ns::Dictionary{{"Name", ns::Value(name.value_or(""))}, {"Code", ns::Value(shortCode)}, {"StockType", ns::Value(type)}};
}
