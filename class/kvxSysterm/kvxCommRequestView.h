#pragma once
// Fetches a file for a hybrid page (page action 10054) and hands it on: a remote document
// address opens at once in the document screen; otherwise the file is requested from a
// server by function number over a channel, comes back base64 in an answer field, and is
// either stored in the local site folder (a zip bundle under its own relative path: function
// 255 echoes that path in the request number) or saved as "/查看资讯.<type>" and opened
// through "KVXNotifi_OpenDocument". The page hears the progress as
// "funcProgress('<name>','<percent>');". One request is followed at a time; a cancel from
// the busy ring drops the answer. Names from outside are checked: a relative path inside
// the site folder only (no absolute path, no ".."), a file type of 1 to 8 letters or digits.
// Main queue only.
//
//   auto v = std::make_shared<kvxCommRequestView>();
//   v->DownloadFile("kvxfiledata=BINDATA&&kvxfiletype=zip&&url=" + encodedRequest, ns::Value(page));
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXUIBaseView.h"
#include "foundation/Value.h"
#include "kvxUIProgressView.h"

class kvxCommRequestView : public KVXUIBaseView, public kvxUIProgressViewDelegate {
 public:
  kvxCommRequestView();
  ~kvxCommRequestView() override;
  std::string className() const override { return "kvxCommRequestView"; }

  void DownloadFile(const std::string& params) { DownloadFile(params, ns::Value()); }
  void DownloadFile(const std::string& params, const ns::Value& web);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  void kvxUIProgressViewCancel(kvxUIProgressView& overlay) override;
  // "funcProgress('<name>','<progress>');" in the asking page.
  void kvxRefreshWebProgress(const std::string& name, double progress);
  void OnRequestValidDate() {}

  const std::string& nsKvxFileData() const { return nsKvxFileData_; }
  const std::string& nsKvxFileType() const { return nsKvxFileType_; }
  const std::string& nsReqAction() const { return nsReqAction_; }
  const std::string& strDocumentTitle() const { return strDocumentTitle_; }
  bool bCancel() const { return bCancel_; }
  // The file name a page gave, checked: a relative path inside the site folder, or nullopt.
  static std::optional<std::string> kvxSiteRelativePath(const std::string& name);
  // Whether a file type may name a file ("pdf", "zip": 1 to 8 ASCII letters or digits).
  static bool kvxValidFileType(const std::string& type);
  // The folder the files go into.
  static std::string kvxSiteFolder();

 private:
  void endWithRing();
  std::string nsKvxFileData_, nsKvxFileType_, nsReqAction_, strDocumentTitle_;
  bool bCancel_ = false;
  ns::Value data_;  // the page view that asked
  int32_t channelBit_ = 0;
};
