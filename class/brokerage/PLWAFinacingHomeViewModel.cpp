/*
 * Supplies the finance home page with its sections: it loads the section configuration, requests
 * the content of the sections and keeps each result in a member. Most replies end in notify with a
 * change kind, after the member is stored, so a listener can read the new state at once.
 * homeConfigLoad has to run first, because row counts, configured banners and the default grid all
 * come from homeConfigItems_. Banners and grid items are also archived in the documents folder,
 * and those files take precedence over the configuration.
 */
#include "PLWAFinacingHomeViewModel.h"

#include <sys/stat.h>

#include <utility>

#include "KDWDate.h"
#include "KORDWEN.h"
#include "MyNewsCell.h"
#include "PLWAAFNetwork.h"
#include "PLWAAppConfigManager.h"
#include "PLWAKeyedArchiver.h"
#include "PLWASettings.h"
#include "PLWAUtils.h"
#include "ZNetwork.h"
#include "ZRLModel.h"
#include "dispatch/Queue.h"
#include "foundation/FileManager.h"
#include "foundation/Text.h"
#include "graphics/Image.h"
#include "kvxPrivate.h"
#include "kvxUserStock.h"

namespace {

// The section kinds of the home configuration.
constexpr int64_t kPLWAKindCustomGrid = 13;
constexpr int64_t kPLWAKindMyNews = 14;
constexpr int64_t kPLWAKindStockRadar = 15;
constexpr int64_t kPLWAKindProducts = 16;

std::string plwaServiceURL(const char* key) { return PLWASettings::stringValue(key); }

// Codes and the like as one query value (commas kept: the service splits at them).
std::string plwaQueryText(std::string_view text) { return ns::percentEncode(text, "-._~,"); }

// A reply that is no dictionary or has no "code" counts as 0, so it fails the callers' check for
// 200 just as a refused request does.
int64_t plwaReplyCode(const ns::Value& reply) {
  const auto* d = reply.ifDictionary();
  const ns::Value* code = d ? d->find("code") : nullptr;
  return code ? code->integerValue() : 0;
}

}  // namespace

// The model is held by a shared pointer from the start, which the requests rely on when they take
// weak or shared references to it. The token begins as the value from the settings and is replaced
// when requestToken succeeds.
std::shared_ptr<PLWAFinacingHomeViewModel> PLWAFinacingHomeViewModel::initWithBlock(Respond block) {
  std::shared_ptr<PLWAFinacingHomeViewModel> model(new PLWAFinacingHomeViewModel());
  model->finacingRespond_ = std::move(block);
  model->zrlModel_ = ZRLModel::shareZRLModel();
  model->token_ = PLWASettings::stringValue("PLWABannerAppToken");
  return model;
}

void PLWAFinacingHomeViewModel::homeConfigLoad() {
  auto respond = PLWAAppConfigManager::defaultAppConfigManager().getFinacingHomeConfigInfo();
  homeConfigItems_ = respond ? respond->homeConfig() : std::vector<PLWAConfigItemInfoPtr>();
}

int64_t PLWAFinacingHomeViewModel::getCellNumberWithSection(int64_t section) const {
  // A section outside the configuration counts one row, as does a null entry or a kind not listed
  // in the switch.
  if (section < 0 || section >= getNumberSection()) return 1;
  const auto& info = homeConfigItems_[static_cast<size_t>(section)];
  // A list with entries gets one extra row for the header, so 2 entries give 3 rows. A list that
  // is unset or empty gives 0, which drops the header too.
  auto listRows = [](const std::optional<ns::Array>& list) -> int64_t {
    return list && !list->empty() ? 1 + static_cast<int64_t>(list->size()) : 0;
  };
  switch (info ? info->itemType().integerValue() : 0) {
    case kPLWAKindMyNews:
      return InfomationRespond_ && !InfomationRespond_->empty() ? 1 + static_cast<int64_t>(InfomationRespond_->size()) : 0;
    case kPLWAKindStockRadar: return listRows(ggldRespond_);
    case kPLWAKindProducts: {
      const int64_t rows = listRows(rxlcRespond_);
      return rows > 4 ? 4 : rows;  // the header and the first three
    }
    default: return 1;
  }
}

// --- banners -----------------------------------------------------------------------------

std::optional<std::string> PLWAFinacingHomeViewModel::bannerPictureName(const ns::Value& index) {
  // A row without a usable index gets no local picture path. "7" gives "7.png", while "7a" or
  // "../7" gives no name.
  if (index.isNull()) return std::nullopt;
  const std::string text = index.description();
  // Digits only: the server's text names a file in the documents folder.
  if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
  return text + ".png";
}

// The configured banners are used only while no banner file exists. A file without a readable list
// yields an empty list, not the configured one.
ns::Array PLWAFinacingHomeViewModel::bannerData() {
  if (auto stored = storedBannerData()) return std::move(*stored);
  return getBannerWithConfig();
}

// Tells two cases apart: no value means there is no file, an empty list means the file held no
// usable rows.
std::optional<ns::Array> PLWAFinacingHomeViewModel::storedBannerData() {
  const std::string path = PLWAUtils::getDocumentFilePath(kPLWAHomeBannerFile);
  if (!ns::FileManager::fileExists(path)) return std::nullopt;
  ns::Array out;
  auto cached = PLWAKeyedArchiver::unarchiveObjectWithFile(path);
  if (!cached || !cached->isArray()) {
    PLWALog("homeBanner.plist: no banner list in the file");
    return out;
  }
  for (const auto& v : cached->array()) {
    const auto* d = v.ifDictionary();
    if (!d) continue;
    ns::Dictionary record = *d;
    // The path is built anew from the index on each read, so an absolute path saved earlier is not
    // relied on if the documents folder has moved.
    if (auto name = bannerPictureName(record.get("index"))) {
      record.set("imageDocumentPath", PLWAUtils::getDocumentFilePath(*name));
    } else {
      record.remove("imageDocumentPath");
    }
    out.push_back(ns::Value(std::move(record)));
  }
  return out;
}

void PLWAFinacingHomeViewModel::prepareStoredBannerPictures() {
  // The decoded pictures are kept by their files (cg::Image::fromFile): the banner's own read
  // of an unchanged file takes them from there.
  gcd::async(gcd::globalQueue(), [] {
    // This runs on a background queue and captures nothing, so the model may go away meanwhile.
    // storedBannerData therefore has to stay static and work on local values only.
    const auto rows = storedBannerData();
    if (!rows) return;
    // As the banner picks a row's picture: a named one first, else its file.
    auto text = [](const ns::Dictionary& row, const char* key) {
      const ns::Value* v = row.find(key);
      return v ? v->stringValue() : std::string();
    };
    for (const auto& row : *rows) {
      const auto* d = row.ifDictionary();
      if (!d) continue;
      // The returned pictures are dropped on purpose; the calls are made for the loading itself.
      if (const std::string name = text(*d, "imageName"); !name.empty()) cg::Image::named(name);
      else if (const std::string path = text(*d, "imageDocumentPath"); !path.empty()) cg::Image::fromFile(path);
    }
  });
}

// Takes the first section as the banner section without looking at its kind, so the order of the
// configuration matters. These rows carry "imageName", whereas rows from the service carry
// "imageUrl" and, once fetched, "imageDocumentPath".
ns::Array PLWAFinacingHomeViewModel::getBannerWithConfig() const {
  ns::Array out;
  if (homeConfigItems_.empty() || !homeConfigItems_[0]) return out;
  for (const auto& item : homeConfigItems_[0]->items()) {
    if (!item) continue;
    out.push_back(ns::Value(ns::Dictionary{{"imageName", item->defImg()}, {"linkUrl", item->linkUrl()}}));
  }
  return out;
}

bool PLWAFinacingHomeViewModel::saveBannerData(const ns::Array& banners) const {
  return PLWAKeyedArchiver::archiveRootObject(ns::Value(banners), PLWAUtils::getDocumentFilePath(kPLWAHomeBannerFile));
}

// Asks for the banner list, then fetches the pictures and publishes rows and pictures together. A
// failed request, or a code other than 200, leaves the current banners and the file untouched.
void PLWAFinacingHomeViewModel::requestBannerData() {
  const std::string base = plwaServiceURL(kPLWAConfigServiceURL);
  auto& net = PLWAAFNetwork::configServiceAFNetwork();
  // The headers go onto the client before the request is issued, so the request carries the token
  // held at this moment; a token that arrives later serves the next call.
  net.setHeaderValue(PLWASettings::stringValue("PLWABannerAppId"), "appid");
  net.setHeaderValue(token_, "apptoken");
  net.getMethodObserver(nullptr, base + "/hpapi/banner/key" + "/" + "faxian", {},
                        [weak = weakSelf(), base](const ns::Value& reply, const std::optional<net::HttpError>& error) {
    auto self = weak.lock();
    if (!self || error || plwaReplyCode(reply) != 200) return;
    const ns::Array& data = reply["data"].array();
    // State shared by the picture callbacks of one reply. Each callback holds the shared pointer,
    // so it outlives this handler and is released after the last one.
    struct Pending {
      ns::Array rows;
      size_t fetches = 0;
      uint64_t generation = 0;
    };
    auto pending = std::make_shared<Pending>();
    // Numbers the replies so that only the latest is published. If reply 1 is still fetching
    // pictures when reply 2 arrives, bannerGeneration_ becomes 2 and the publish of reply 1 finds
    // 1 != 2 and stops.
    pending->generation = ++self->bannerGeneration_;
    std::vector<std::pair<size_t, std::string>> pictures;
    for (const auto& v : data) {
      const auto* d = v.ifDictionary();
      if (!d) continue;
      ns::Dictionary row = *d;
      // A path in the reply is discarded, so during this request a row has one only after its own
      // picture has arrived.
      row.remove("imageDocumentPath");
      const std::string imageUrl = base + "/fileapi/fileapi/displayImage/" + row.get("imageUrl").description();
      row.set("imageUrl", imageUrl);
      // The position is taken before the row is appended, so it is the row's index in
      // pending->rows, not in the reply. With a dictionary, a string and a dictionary, the rows
      // get positions 0 and 1.
      if (auto name = bannerPictureName(row.get("index"))) pictures.emplace_back(pending->rows.size(), *name);
      pending->rows.push_back(ns::Value(std::move(row)));
    }
    if (pending->rows.empty()) return;
    // Published once every picture fetch has ended, in reply order.
    auto publish = [weak, pending] {
      auto self = weak.lock();
      if (!self || pending->generation != self->bannerGeneration_) return;
      self->bannerRespond_ = pending->rows;
      self->isBannerRequestFinish_ = true;
      // The file is written before the notification, so a listener that calls bannerData reads the
      // new list when the write succeeded.
      self->saveBannerData(pending->rows);
      self->notify(PLWAFinacingChangeBanner);
    };
    // The full count has to be set before the first fetch starts. A callback that ran at once
    // would otherwise lower an unsigned 0, and the wrapped count would miss the end.
    pending->fetches = pictures.size();
    // Without pictures no callback would ever run, so the rows are published directly.
    if (pictures.empty()) {
      publish();
      return;
    }
    for (const auto& [at, name] : pictures) {
      const std::string url = pending->rows[at]["imageUrl"].stringValue();
      // The index and name are copied into the callback because the pictures vector is gone once
      // this handler returns.
      PLWAUtils::getImgFromWebURLAsync(url, name, [pending, publish, at = at, name = name](cg::ImagePtr image) {
        if (image) {
          ns::Dictionary row = pending->rows[at].dictionary();
          row.set("imageDocumentPath", PLWAUtils::getDocumentFilePath(name));
          pending->rows[at] = ns::Value(std::move(row));
        }
        // A failed picture counts as well, otherwise one missing image would hold back the whole
        // list. The counter is a plain number, so the callbacks must not run at the same time.
        if (--pending->fetches == 0) publish();
      });
    }
  });
}

// Only replaces token_ and notifies nobody; on failure the earlier token stays in use.
// requestBannerData has to be called afterwards for the new token to take effect.
void PLWAFinacingHomeViewModel::requestToken() {
  const std::string base = plwaServiceURL(kPLWAConfigServiceURL);
  PLWAAFNetwork::configServiceAFNetwork().getMethodObserver(
      nullptr, base + "/jqapi/jqapi/hashpw" + "/" + PLWASettings::stringValue("PLWABannerAppId"), {},
      [weak = weakSelf()](const ns::Value& reply, const std::optional<net::HttpError>& error) {
        auto self = weak.lock();
        if (!self || error || plwaReplyCode(reply) != 200) return;
        self->token_ = reply["token"].description();
      });
}

// --- information service ----------------------------------------------------------------

void PLWAFinacingHomeViewModel::servletRequest(const ns::Dictionary& parameters, bool products) {
  // The handler holds the model strongly, so it stays alive until the reply has been handled.
  auto self = std::static_pointer_cast<PLWAFinacingHomeViewModel>(shared_from_this());
  PLWAAFNetwork::defaultAFNetwork().getMethodObserver(
      nullptr, plwaServiceURL(kPLWAInfoServiceURL) + "/servlet/json", parameters,
      [self, products](const ns::Value& reply, const std::optional<net::HttpError>& error) {
        // A transport error keeps the list already loaded and only reports the service as
        // unreachable. An error number in the reply, handled below, shows the service's text and
        // clears the list without a notification.
        if (error) {
          self->notify(PLWAFinacingChangeUnreachable);
          return;
        }
        auto& list = products ? self->rxlcRespond_ : self->newsRespond_;
        if (reply["error_no"].integerValue() != 0) {
          PLWAShowAlert("", reply["error_info"].description());
          list.reset();
          return;
        }
        list = reply["results"].array();
        if (products) {
          self->isRXLCRequestFinish_ = true;
          self->notify(PLWAFinacingChangeProducts);
        } else {
          self->isNewsRequestFinish_ = true;
          self->notify(PLWAFinacingChangeMorningMeeting);
        }
      });
}

// Page 1 with a page size of 1 asks for a single news entry, which goes to newsRespond_.
void PLWAFinacingHomeViewModel::requestFinacingNewsData() {
  servletRequest(ns::Dictionary{{"funcNo", ns::Value("8880001")},
                                {"catalog_id", ns::Value("105")},
                                {"op_source", ns::Value("1")},
                                {"page", ns::Value("1")},
                                {"page_size", ns::Value("1")}},
                 false);
}

void PLWAFinacingHomeViewModel::requestRXLCData() {
  servletRequest(ns::Dictionary{{"funcNo", ns::Value("6000000")}, {"op_source", ns::Value("1")}}, true);
}

// --- stock radar -------------------------------------------------------------------------

void PLWAFinacingHomeViewModel::requestGGLDDataWithPage(int64_t page, int64_t size) {
  std::string codes;
  bool first = true;
  for (const auto& entry : kvxUserStock::GetUserStockArray(true).value_or(ns::Array())) {
    const auto* d = entry.ifDictionary();
    const ns::Value* code = d ? kvxObjectForKey(*d, "Code") : nullptr;
    // The comma depends on the position, not on the text so far, so an entry without a code leaves
    // an empty place: "600000", none, "000001" becomes "600000,,000001".
    if (!first) codes += ",";
    codes += code ? code->description() : std::string();
    first = false;
  }
  const std::string url = plwaServiceURL(kPLWAStockInfoServiceURL) + "/stkinfoservice/stockInfo/getAstock?" +
                          "stockcode=" + plwaQueryText(codes) + "&page=" + std::to_string(page) +
                          "&size=" + std::to_string(size);
  auto self = std::static_pointer_cast<PLWAFinacingHomeViewModel>(shared_from_this());
  PLWAAFNetwork::defaultAFNetwork().getMethodObserver(
      nullptr, url, {}, [self](const ns::Value& reply, const std::optional<net::HttpError>& error) {
        // Only a transport error is announced. A reply with a code other than 200 ends quietly and
        // the former list stays.
        if (error) self->notify(PLWAFinacingChangeUnreachable);
        if (error || plwaReplyCode(reply) != 200) return;
        // The reply replaces the list instead of extending it, so a request for page 2 leaves only
        // the rows of page 2.
        self->ggldRespond_ = reply["data"].array();
        self->notify(PLWAFinacingChangeStockRadar);
      });
}

// --- subscribed news ---------------------------------------------------------------------

void PLWAFinacingHomeViewModel::requestMyInfo() {
  auto self = std::static_pointer_cast<PLWAFinacingHomeViewModel>(shared_from_this());
  // Both outcomes go on to GetData. A successful reply overwrites the ids and falls back to the
  // stored ones when it holds none; a failure keeps the ids from an earlier call and uses the
  // stored ones only if there are none yet.
  ZRLModel::GetTopicIDsFromNetwork_succ(
      [weak = weakSelf()](bool, const ns::Dictionary& reply) {
        auto self = weak.lock();
        if (!self) return;
        self->topicIDs_ = KORDWEN::GetValueWithDict(reply, "topicIds");
        if (self->topicIDs_.empty()) self->topicIDs_ = ZRLModel::shareZRLModel()->getDYIDs();
        self->GetData();
      },
      [self](bool, const std::string&) {
        if (self->topicIDs_.empty()) self->topicIDs_ = ZRLModel::shareZRLModel()->getDYIDs();
        self->GetData();
      });
}

void PLWAFinacingHomeViewModel::GetData() {
  if (!InfomationRespond_) InfomationRespond_ = std::make_shared<ZNewsModelArray>();
  const ZNetworkSettings s = ZNetwork::settings();
  // Text values are encoded, as characters such as "&" would otherwise split the query.
  // releaseTime_ is the time takeNewsPage noted from the first entry of page 1, so later requests
  // send it along.
  const std::string url = s.baseURL + "zrlnews/v1/mwrp/hotTopic/news?user=" + ZNetwork::EncodeQueryValue(s.user) +
                          "&key=" + ZNetwork::EncodeQueryValue(s.key) + "&topicIds=" +
                          ZNetwork::EncodeQueryValue(topicIDs_) + "&pageNum=" + std::to_string(pageNum_) +
                          "&pageSize=2&releaseTime=" + ZNetwork::EncodeQueryValue(releaseTime_);
  ZNetwork::GetDataWithURL(
      url,
      [weak = weakSelf()](bool, const ns::Dictionary& reply) {
        if (auto self = weak.lock()) self->takeNewsPage(reply);
      },
      [](bool, const std::string&) {});
}

void PLWAFinacingHomeViewModel::takeNewsPage(const ns::Dictionary& reply) {
  const ns::Value data = reply.get("data");
  // A reply without a list keeps the news already shown, while an empty list replaces it and
  // brings the section to 0 rows.
  if (!KORDWEN::IsNSArray(data)) return;
  auto list = std::make_shared<ZNewsModelArray>();
  const ns::Array& entries = data.array();
  for (size_t i = 0; i < entries.size(); ++i) {
    const ns::Value& entry = entries[i];
    if (!KORDWEN::IsNSDictionary(entry)) continue;
    auto text = [&](const char* key) { return KORDWEN::GetValueWithDict(entry, key); };
    // The test uses the position in the reply, so if the first entry is no dictionary the noted
    // time stays as it was.
    if (i == 0 && pageNum_ == 1) releaseTime_ = text("releasedTime");
    auto item = std::make_shared<ZNewsModel>();
    // The stock list has to exist before the loop below appends to it.
    item->setArr(std::make_shared<ZNewsModelArray>());
    item->setID(text("id"));
    item->setTitle(text("title"));
    item->setInfoType(text("infoType"));
    item->setContent(text("abstract"));
    item->setTag(text("topicName"));
    item->setTagID(text("topicId"));
    item->setTagContent(text("topicType"));
    item->setTime(Date_TimestampTo_FrontOf_DD_HH_mm_Timestamp(text("releasedTime")));
    const ns::Value& stocks = entry["stockList"];
    if (KORDWEN::IsNSArray(stocks)) {
      for (const auto& s : stocks.array()) {
        if (!KORDWEN::IsNSDictionary(s)) continue;
        auto stock = std::make_shared<ZNewsModel>();
        stock->setStockName(KORDWEN::GetValueWithDict(s, "stockName"));
        stock->setStockWindCode(KORDWEN::GetValueWithDict(s, "stockWindCode"));
        stock->setStockCode(KORDWEN::GetValueWithDict(s, "stockCode"));
        // These two fields carry the stock's price and change. They stay empty until
        // requestMyInfoHQ fills them in.
        stock->setWuriValue(std::string());
        stock->setWinRate(std::string());
        item->Arr()->push_back(std::move(stock));
      }
    }
    list->push_back(item);
    // Called when the item's texts and stocks are complete; prices that arrive later do not
    // trigger it again.
    MyNewsCell::SetCellHeight(item);
  }
  // The list is stored before the price request, because requestMyInfoHQ collects its codes from
  // InfomationRespond_.
  InfomationRespond_ = list;
  if (!list->empty()) requestMyInfoHQ();
  // Marks the news page as taken in; the prices may still be on their way.
  isMyInfoRequestFinish_ = true;
}

void PLWAFinacingHomeViewModel::requestMyInfoHQ() {
  std::string codes;
  if (InfomationRespond_) {
    for (const auto& item : *InfomationRespond_) {
      if (!item || !item->Arr()) continue;
      for (const auto& stock : *item->Arr()) {
        const std::string code = stock ? stock->stockWindCode().value_or("") : std::string();
        // Stocks without a code are left out, so unlike in the radar request no empty places
        // arise. A stock named in two news items is listed twice.
        if (code.empty()) continue;
        if (!codes.empty()) codes += ",";
        codes += code;
      }
    }
  }
  if (codes.empty()) return;
  auto self = std::static_pointer_cast<PLWAFinacingHomeViewModel>(shared_from_this());
  ZNetwork::GetPCR_CodeStr(
      codes,
      [self](bool, const ns::Dictionary& reply) {
        const ns::Value data = reply.get("data");
        if (KORDWEN::IsNSArray(data) && self->InfomationRespond_) {
          for (const auto& row : data.array()) {
            if (!KORDWEN::IsNSDictionary(row)) continue;
            const std::string code = KORDWEN::GetValueWithDict(row, "code");
            const std::string price = KORDWEN::GetValueWithDict(row, "zxj");
            const std::string change = KORDWEN::GetValueWithDict(row, "zdf");
            // The rows are matched by code against the list held when the reply arrives, which may
            // be newer than the one that was asked for. Every stock with that code is filled, so
            // one quote serves several news items.
            for (const auto& item : *self->InfomationRespond_) {
              if (!item || !item->Arr()) continue;
              for (const auto& stock : *item->Arr()) {
                if (!stock || stock->stockWindCode().value_or("") != code) continue;
                stock->setWuriValue(price);
                stock->setWinRate(change);
              }
            }
          }
        }
        self->notify(PLWAFinacingChangeNewsPrices);
      },
      [](bool, const std::string&) {});
}

// --- the customisable grid ---------------------------------------------------------------

std::optional<std::vector<PLWAConfigItemDetailPtr>> PLWAFinacingHomeViewModel::getMyItems() const {
  // The first section of this kind wins. No value means the configuration has no such section,
  // which differs from a section with an empty list.
  for (const auto& info : homeConfigItems_)
    if (info && info->itemType().integerValue() == kPLWAKindCustomGrid) return info->items();
  return std::nullopt;
}

// Reads an archived file and keeps the decoded result, so repeated calls cost one stat while the
// file is unchanged. It can be const only because the cached members may change in const methods.
std::optional<ns::Value> PLWAFinacingHomeViewModel::readSubItemsInDocumentFile(const std::string& fileName) const {
  const std::string path = PLWAUtils::getDocumentFilePath(fileName);
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    readFileStamp_.clear();
    readFileRoot_.reset();
    return std::nullopt;
  }
  // The stamp joins path, device, inode, size and times, so a rewrite of equal size still shows
  // through its time or inode. It is taken before decoding: if the file changes in between, the
  // next call sees a different stamp and decodes again.
  const std::string stamp = path + '\n' + std::to_string(st.st_dev) + ':' + std::to_string(st.st_ino) + ':' +
                            std::to_string(st.st_size) + ':' + std::to_string(st.st_mtim.tv_sec) + '.' +
                            std::to_string(st.st_mtim.tv_nsec) + ':' + std::to_string(st.st_ctim.tv_nsec);
  if (stamp != readFileStamp_) {
    readFileRoot_ = PLWAKeyedArchiver::unarchiveObjectWithFile(path);
    // The stamp is kept even when decoding gave nothing, so an unreadable file is not tried again
    // until it changes.
    readFileStamp_ = stamp;
  }
  return readFileRoot_;
}

bool PLWAFinacingHomeViewModel::writeToDocumentWithDict(
    const std::optional<std::vector<PLWAConfigItemDetailPtr>>& items) const {
  // Forgetting the stamp makes the next read decode the file again, even if the new file happened
  // to give the same stamp.
  readFileStamp_.clear();
  return PLWAKeyedArchiver::archiveRootObject(items ? PLWAModelArray(*items) : ns::Value(),
                                              PLWAUtils::getDocumentFilePath(kPLWASubItemsFile));
}

// Returns the user's grid items with the customise entry at the end, so the result is never empty.
std::vector<PLWAConfigItemDetailPtr> PLWAFinacingHomeViewModel::getSubItemsRespond() {
  std::vector<PLWAConfigItemDetailPtr> items;
  if (ns::FileManager::fileExists(PLWAUtils::getDocumentFilePath(kPLWASubItemsFile))) {
    if (auto saved = readSubItemsInDocumentFile(kPLWASubItemsFile)) items = PLWAModelsOf<PLWAConfigItemDetail>(*saved);
  } else {
    auto mine = getMyItems();
    // The first call without a file saves the configured items as the starting point. From then on
    // the file decides, and a changed configuration no longer affects the grid while the file
    // exists.
    writeToDocumentWithDict(mine);
    if (mine) items = *mine;
  }
  // The entry is added after the file has been read or written, so this method does not store it,
  // and the items it returns hold one more than it saved.
  auto customise = std::make_shared<PLWAConfigItemDetail>();
  customise->setFuncId(ns::Value(kPLWACustomiseFuncId));
  customise->setFuncType(ns::Value("1"));
  customise->setTitle(ns::Value("定制"));
  customise->setDefImg(ns::Value("hp_dz_icon"));
  items.push_back(std::move(customise));
  return items;
}
