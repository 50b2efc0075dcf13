#pragma once
// Stand-ins of the chat apps' client kits (the two messaging apps the share panel and the
// link handlers talk to). There is no such app on this platform: registration is recorded,
// links offered to a kit are recorded and declined, and the kit reports the app as not
// installed. Main queue only.
//
//   auto& kit = kits::ChatKit::shared(kits::ChatKit::Which::WeChat);
//   kit.registerApp("wx0123456789");
//   if (!kit.isAppInstalled()) hideShareButton();  // always, here
#include <string>
#include <vector>

namespace kits {

class ChatKit {
 public:
  enum class Which { WeChat, QQ };
  static ChatKit& shared(Which which);
  static void resetForTests();

  // Registers the app under its id with the kit; true as the kit answers.
  bool registerApp(const std::string& appId);
  const std::string& registeredAppId() const { return appId_; }
  // Offers a link that opened the app; the kit takes only links of its own replies, and
  // none come here: false.
  bool handleOpenURL(const std::string& url);
  const std::vector<std::string>& offeredURLs() const { return offered_; }
  bool isAppInstalled() const { return false; }

 private:
  std::string appId_;
  std::vector<std::string> offered_;
};

}  // namespace kits
