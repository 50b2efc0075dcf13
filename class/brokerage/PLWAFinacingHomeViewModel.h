#pragma once
// The data source of the brokerage home tab, and of the stock radar list's rows: the home
// configuration's sections and their row counts, the banner list with its cache
// ("homeBanner.plist" in the documents folder), the user's customisable function items
// ("subItemsPlist.plst"), and the lists fetched from the brokerage's services: banners,
// the morning-meeting audio, hot wealth products, the stock radar of the watch list's
// codes, the subscribed news and the latest prices of the stocks they name. After a list
// changes the loader calls its block with a change code (below); it never draws.
//
// Promises: main queue only; every request returns at once and its reply is handled on
// the main queue. The banner, token and news replies hold the loader weakly (dropped when
// it has gone), the others keep it until they ran. Banner pictures are fetched without
// waiting, and the banner list is published once every fetch has ended. The banner
// service's credentials travel only on the configuration service's own wrapper. A banner
// picture file is named by the row's "index" only when that is digits; another "index"
// gets no file (the banner view then loads "imageUrl" itself).
//
// Settings (PLWASettings.h): the three service addresses, the banner app id and token;
// the news data service's through ZNetwork (base, API user and key).
//
//   auto model = PLWAFinacingHomeViewModel::initWithBlock([weak](int64_t code) {
//     if (auto screen = weak.lock()) screen->reloadTable();    // 0 banner, 4 radar ...
//   });
//   model->homeConfigLoad();
//   model->requestGGLDDataWithPage(0, 2);
//   for (int64_t s = 0; s < model->getNumberSection(); ++s) rows += model->getCellNumberWithSection(s);
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "PLWAConfigModels.h"
#include "ZNewsModel.h"
#include "foundation/Value.h"

class ZRLModel;

// Change codes (there is no 2).
enum PLWAFinacingChange : int64_t {
  PLWAFinacingChangeBanner = 0,
  PLWAFinacingChangeMorningMeeting = 1,
  PLWAFinacingChangeNewsPrices = 3,
  PLWAFinacingChangeStockRadar = 4,
  PLWAFinacingChangeProducts = 5,
  // A request of the home found no server (refused, timed out): the screen says so.
  PLWAFinacingChangeUnreachable = -1,
};

inline constexpr const char* kPLWAHomeBannerFile = "homeBanner.plist";
inline constexpr const char* kPLWASubItemsFile = "subItemsPlist.plst";
inline constexpr const char* kPLWACustomiseFuncId = "99999";

class PLWAFinacingHomeViewModel : public ns::Object {
 public:
  using Respond = std::function<void(int64_t code)>;

  static std::shared_ptr<PLWAFinacingHomeViewModel> initWithBlock(Respond block);
  std::string className() const override { return "PLWAFinacingHomeViewModel"; }

  // --- the configuration's sections ---
  void homeConfigLoad();
  int64_t getNumberSection() const { return static_cast<int64_t>(homeConfigItems_.size()); }
  int64_t getCellNumberWithSection(int64_t section) const;
  const std::vector<PLWAConfigItemInfoPtr>& getItemInfo() const { return homeConfigItems_; }

  // --- banners ---
  // The cached list (a file that exists is all that counts, even when it holds none), else
  // the configured one.
  ns::Array bannerData();
  // The cached list alone; nullopt when no file holds one.
  static std::optional<ns::Array> storedBannerData();
  // The cached list's pictures read and decoded on a queue of their own and returns at once:
  // started while the start-up screen counts down, the first home screen finds them made.
  static void prepareStoredBannerPictures();
  ns::Array getBannerWithConfig() const;
  bool saveBannerData(const ns::Array& banners) const;

  // --- the customisable grid ---
  // The saved items, else the configured ones (written at once), then the "定制" item.
  std::vector<PLWAConfigItemDetailPtr> getSubItemsRespond();
  // The items of the first section of kind 13; nullopt when there is none.
  std::optional<std::vector<PLWAConfigItemDetailPtr>> getMyItems() const;
  // The unarchived root of that documents file; nullopt when it is missing or unreadable.
  // Read again only once the file changed (its place, size or time): a table reload asks
  // for the items twice, every few seconds while quotes refresh.
  std::optional<ns::Value> readSubItemsInDocumentFile(const std::string& fileName) const;
  bool writeToDocumentWithDict(const std::optional<std::vector<PLWAConfigItemDetailPtr>>& items) const;

  // --- requests ---
  void requestBannerData();
  void requestFinacingNewsData();
  void requestRXLCData();
  void requestGGLDDataWithPage(int64_t page, int64_t size);
  void requestMyInfo();
  void GetData();
  void requestMyInfoHQ();
  void requestToken();

  // --- accessors ---
  bool isBannerRequestFinish() const { return isBannerRequestFinish_; }
  void setIsBannerRequestFinish(bool v) { isBannerRequestFinish_ = v; }
  bool isNewsRequestFinish() const { return isNewsRequestFinish_; }
  void setIsNewsRequestFinish(bool v) { isNewsRequestFinish_ = v; }
  bool isRXLCRequestFinish() const { return isRXLCRequestFinish_; }
  void setIsRXLCRequestFinish(bool v) { isRXLCRequestFinish_ = v; }
  bool isMyInfoRequestFinish() const { return isMyInfoRequestFinish_; }
  void setIsMyInfoRequestFinish(bool v) { isMyInfoRequestFinish_ = v; }
  int32_t pageNum() const { return pageNum_; }
  void setPageNum(int32_t v) { pageNum_ = v; }
  const std::optional<ns::Array>& bannerRespond() const { return bannerRespond_; }
  void setBannerRespond(std::optional<ns::Array> v) { bannerRespond_ = std::move(v); }
  const std::optional<ns::Array>& newsRespond() const { return newsRespond_; }
  void setNewsRespond(std::optional<ns::Array> v) { newsRespond_ = std::move(v); }
  const std::optional<ns::Array>& rxlcRespond() const { return rxlcRespond_; }
  void setRxlcRespond(std::optional<ns::Array> v) { rxlcRespond_ = std::move(v); }
  const std::optional<ns::Array>& ggldRespond() const { return ggldRespond_; }
  void setGgldRespond(std::optional<ns::Array> v) { ggldRespond_ = std::move(v); }
  const std::shared_ptr<ZNewsModelArray>& InfomationRespond() const { return InfomationRespond_; }
  void setInfomationRespond(std::shared_ptr<ZNewsModelArray> v) { InfomationRespond_ = std::move(v); }
  const std::string& token() const { return token_; }
  void setToken(std::string v) { token_ = std::move(v); }
  void setHomeConfigItems(std::vector<PLWAConfigItemInfoPtr> v) { homeConfigItems_ = std::move(v); }
  const Respond& finacingRespond() const { return finacingRespond_; }
  void setFinacingRespond(Respond v) { finacingRespond_ = std::move(v); }
  const std::string& topicIDs() const { return topicIDs_; }
  void setTopicIDs(std::string v) { topicIDs_ = std::move(v); }
  const std::shared_ptr<ZRLModel>& zrlModel() const { return zrlModel_; }
  const std::string& releaseTime() const { return releaseTime_; }
  void setReleaseTime(std::string v) { releaseTime_ = std::move(v); }

  // The picture file name of a banner row's "index": its digits and ".png"; nullopt for an
  // "index" that is missing or not digits alone.
  static std::optional<std::string> bannerPictureName(const ns::Value& index);

 private:
  PLWAFinacingHomeViewModel() = default;
  std::weak_ptr<PLWAFinacingHomeViewModel> weakSelf() {
    return std::static_pointer_cast<PLWAFinacingHomeViewModel>(shared_from_this());
  }
  void notify(int64_t code) const {
    if (finacingRespond_) finacingRespond_(code);
  }
  void servletRequest(const ns::Dictionary& parameters, bool products);
  void takeNewsPage(const ns::Dictionary& reply);

  bool isBannerRequestFinish_ = false;
  bool isNewsRequestFinish_ = false;
  bool isRXLCRequestFinish_ = false;
  bool isMyInfoRequestFinish_ = false;
  int32_t pageNum_ = 1;
  std::optional<ns::Array> bannerRespond_, newsRespond_, rxlcRespond_, ggldRespond_;
  std::shared_ptr<ZNewsModelArray> InfomationRespond_;
  std::string token_;
  std::vector<PLWAConfigItemInfoPtr> homeConfigItems_;
  Respond finacingRespond_;
  std::string topicIDs_;
  std::shared_ptr<ZRLModel> zrlModel_;
  std::string releaseTime_;
  mutable std::string readFileStamp_;
  mutable std::optional<ns::Value> readFileRoot_;
  uint64_t bannerGeneration_ = 0;  // a later banner reply supersedes the pictures of an earlier one
};
using PLWAFinacingHomeViewModelPtr = std::shared_ptr<PLWAFinacingHomeViewModel>;
