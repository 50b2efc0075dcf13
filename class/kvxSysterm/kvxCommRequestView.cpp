#include "kvxCommRequestView.h"

#include <cctype>
#include <filesystem>
#include <fstream>

#include "KVXAppObj.h"
#include "KVXUIMessageBox.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Text.h"
#include "kvxAppRoutes.h"
#include "kvxChannelActions.h"
#include "kvxHTTPData.h"
#include "kvxHttpPrivate.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxMoblieStockComm.h"
#include "kvxNewMSParse.h"
#include "kvxNewReqno.h"
#include "kvxRouterAllowList.h"
#include "kvxSelector.h"

namespace {

// Writes the bytes atomically (a temporary beside the file, then a rename).
bool commRequestWrite(const std::string& path, const ns::Data& bytes) {
  const std::string tmp = path + ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}

std::optional<std::string> commRequestDecode(const std::string& s) { return kvxdecodeURLString(s); }

}  // namespace

kvxCommRequestView::kvxCommRequestView() = default;
kvxCommRequestView::~kvxCommRequestView() = default;

std::string kvxCommRequestView::kvxSiteFolder() {
  std::string folder = kvxHttpfilePathSite("");
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::optional<std::string> kvxCommRequestView::kvxSiteRelativePath(const std::string& name) {
  if (name.empty() || name.front() == '/') return std::nullopt;
  auto safe = kvxHttpSafePagePath(name);
  if (!safe) return std::nullopt;
  return safe->substr(1);
}

bool kvxCommRequestView::kvxValidFileType(const std::string& type) {
  if (type.empty() || type.size() > 8) return false;
  for (unsigned char c : type)
    if (!std::isalnum(c) || c > 127) return false;
  return true;
}

void kvxCommRequestView::DownloadFile(const std::string& params, const ns::Value& web) {
  if (!web.isNull()) data_ = web;
  nsKvxFileType_.clear();
  nsKvxFileData_.clear();
  if (params.empty()) return;
  ns::Dictionary pairs = kvxNSMutableDictionarySeparatedByString(params, "&&", false);
  if (pairs.empty()) return;
  nsKvxFileData_ = pairs.get("kvxfiledata").stringValue();
  nsKvxFileType_ = pairs.get("kvxfiletype").stringValue();
  strDocumentTitle_ = commRequestDecode(pairs.get("kvxtitle").stringValue()).value_or("");
  if (nsKvxFileType_.empty() || ns::equalsIgnoreCase(nsKvxFileType_, "undefined")) nsKvxFileType_ = "pdf";
  if (!kvxValidFileType(nsKvxFileType_)) {
    ns::logIf(kvxLogBitDump, "file request: file type refused");
    nsKvxFileType_.clear();
    return;
  }
  const std::string url = pairs.get("url").stringValue();
  if (url.empty()) return;
  const std::string u = commRequestDecode(url).value_or("");
  if (u.empty()) return;
  ns::Dictionary request = kvxNSMutableDictionarySeparatedByString(u, "&", true);
  const std::string funcId = request.get("funcId").stringValue();
  if (funcId.empty() && kvxIsWebAddress(u)) {
    auto doc = KVXAppObj::kvxSharedDocumentViewController();
    auto nav = kvxCurrentNavController();
    if (!doc || !nav) return;
    kvxperformSelector(doc, ns::Value("setStrTitle:"), ns::Value(strDocumentTitle_));
    nav->pushViewController(doc, true);
    kvxperformSelector(doc, ns::Value("OpenDocumentWithURL:"), ns::Value(u));
    return;
  }
  if (request.empty()) return;
  const int64_t tokenType = request.get("tokentype").integerValue();
  ns::Dictionary fields;
  kvxHTTPData::replaceValue(fields, request, tokenType);
  std::string action;
  for (const auto& [k, v] : fields)
    if (ns::equalsIgnoreCase(k, "Action")) action = v.stringValue();
  nsReqAction_ = action;
  if (action.empty()) return;
  const int64_t linkType = request.get("ReqLinkType").integerValue();
  channelBit_ = linkType >= 0 && linkType < 31 ? int32_t(1) << linkType : 0;
  std::string progressName = u;
  std::string reqno;
  if (action == kvxActionFile) {
    const std::string raw = commRequestDecode(request.get("filename").stringValue()).value_or("");
    auto rel = kvxSiteRelativePath(raw);
    if (!rel) {
      ns::logIf(kvxLogBitDump, "file request: file name refused");
      nsReqAction_.clear();
      return;
    }
    fields.set("filename", *rel);
    progressName = *rel;
    reqno = kvxMakeReqnoFull(kvxReceiverKey(), 0, 0, 0, 0, std::string(), *rel, 0, channelBit_);
  } else {
    setNkvxReqNo(static_cast<int16_t>(static_cast<uint16_t>(nkvxReqNo()) + 1));
    auto r = kvxNewReqno::reqnoWithString(kvxMakeReqno(kvxReceiverKey(), static_cast<uint16_t>(nkvxReqNo())));
    r->setReqdefOne(ns::textIntegerValue(funcId));
    reqno = r->getReqnoValue();
  }
  fields.set("Reqno", reqno);
  auto comm = kvxMoblieStockComm::getShareInstance(channelBit_);
  if (!comm) return;
  comm->addObj(std::static_pointer_cast<kvxSocketDataDelegate>(std::static_pointer_cast<kvxCommRequestView>(shared_from_this())));
  comm->onSendDataAction(action, fields, false);
  bCancel_ = false;
  kvxUIProgressView::showWithMsg("正在下载文件数据...", weak_from_this());
  kvxRefreshWebProgress(progressName, 5);
}

void kvxCommRequestView::endWithRing() {
  bCancel_ = false;
  kvxUIProgressView::hidden();
}

std::optional<uint64_t> kvxCommRequestView::OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t) {
  if (!answer) return 0;
  if (!answer->IsIphoneKey(kvxReceiverKey(), static_cast<uint16_t>(nkvxReqNo())) &&
      !answer->IsIphoneKey(kvxReceiverKey(), 0))
    return 0;
  if (std::to_string(answer->GetAction()) != nsReqAction_ || bCancel_) return 1;
  if (answer->GetErrorNo() < 0) {
    endWithRing();
    kvxShowMessage(answer->GetErrorMessage());
    return 0;
  }
  std::optional<ns::Data> bytes;
  if (!nsKvxFileData_.empty()) bytes = answer->GetNSDataBase64(nsKvxFileData_);
  if (!bytes || bytes->empty()) {
    endWithRing();
    return 0;
  }
  if (!ns::equalsIgnoreCase(nsKvxFileType_, "zip")) {
    kvxUIProgressView::showWithMsg("正在打开文件...");
    const std::string path = kvxSiteFolder() + "/查看资讯." + nsKvxFileType_;
    std::error_code ec;
    std::filesystem::create_directories(kvxSiteFolder(), ec);
    if (commRequestWrite(path, *bytes)) {
      if (auto doc = KVXAppObj::kvxSharedDocumentViewController())
        kvxperformSelector(doc, ns::Value("setStrTitle:"), ns::Value(strDocumentTitle_));
      ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_OpenDocument", ns::Value(path));
    }
    bCancel_ = false;
  } else {
    kvxUIProgressView::showWithMsg("正在解压文件...");
    auto reqno = kvxNewReqno::reqnoWithString(answer->GetByName("Reqno"));
    const std::string echoed = reqno ? reqno->getURLPath() : std::string();
    // The echoed path is checked like the page's own name: nothing lands outside the site.
    if (auto rel = kvxSiteRelativePath(echoed)) {
      kvxRefreshWebProgress(*rel, 100);
      const std::filesystem::path target = std::filesystem::path(kvxSiteFolder()) / *rel;
      std::error_code ec;
      std::filesystem::create_directories(target.parent_path(), ec);
      if (!commRequestWrite(target.string(), *bytes))
        ns::logIf(kvxLogBitDump, "file request: the file could not be stored");
    } else {
      ns::logIf(kvxLogBitDump, "file request: no usable path in the answer");
    }
  }
  kvxUIProgressView::hidden();
  return 1;
}

void kvxCommRequestView::kvxUIProgressViewCancel(kvxUIProgressView&) {
  bCancel_ = true;
  kvxUIProgressView::hidden();
}

void kvxCommRequestView::kvxRefreshWebProgress(const std::string& name, double progress) {
  auto page = data_.object();
  if (!page) return;
  char number[64];
  std::snprintf(number, sizeof number, "%f", progress);
  // The name is a page's own text: quotes and backslashes would end the script's string.
  std::string quoted;
  for (char c : name) {
    if (c == '\'' || c == '\\') quoted += '\\';
    quoted += c;
  }
  kvxperformSelector(page, ns::Value("kvxStringByEvaluatingJavaScriptFromString:"),
                     ns::Value("funcProgress('" + quoted + "','" + number + "');"));
}
