#pragma once
// The "服务器测速" (server speed test) view of the settings screen (functions 5815 and
// 10312): one row per address of the shared server list with a "检测排序" button. A tap
// tests every address at once: a TCP connection, the 8-byte keep-alive packet of the 2013
// frame, and the time from the start to the first data back, shown as "%.3f" seconds. A
// refused, closed or silent connection (no data within 5 s) keeps 100.000. When every row
// has ended, the shared list is reordered on the main queue, fastest first; one address
// alone is left as it is. Sockets report on each row's own queue; every label and the
// reorder change on the main queue. Nothing is stored.
//
//   auto v = std::make_shared<kvxCheckServerListView>();
//   v->setFrame({0, 0, 320, 480});             // rows from KVXServerListDeal::ayAddList
//   v->OnButtonClick(*v->btnTest());           // or a tap on the button
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dispatch/Queue.h"
#include "kvxUIBaseSetView.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIButton.h"
#include "kvxUILabel.h"
#include "net/AsyncSocket.h"
#include "ui/ScrollView.h"

class kvxCheckServerListCell : public ui::View, public net::AsyncSocketDelegate {
 public:
  kvxCheckServerListCell();
  ~kvxCheckServerListCell() override;
  std::string className() const override { return "kvxCheckServerListCell"; }
  void setFrame(const cg::Rect& frame) override;

  void setServer(const std::string& host, int32_t port);
  // Starts this row's test; done runs once on the main queue when it ends.
  void onTestServer(std::function<void()> done);
  std::string getDateCount() const;
  void setServerInfo(const std::string& text);
  void freeDataSocket();
  // Makes this row's address the trade channel's current address.
  void onSetServer();

  const std::string& hostname() const { return hostname_; }
  int32_t hostport() const { return hostport_; }
  int32_t nIndex = 0;
  double theDateCount() const { return theDateCount_; }
  const std::shared_ptr<kvxUILabel>& labelindex() const { return labelindex_; }
  const std::shared_ptr<kvxUILabel>& labelname() const { return labelname_; }
  const std::shared_ptr<kvxUILabel>& labelinfo() const { return labelinfo_; }
  const std::shared_ptr<ui::View>& gridLine() const { return gridLine_; }

  // How long a probe may wait for its first data.
  static constexpr double kProbeTimeoutSeconds = 5;

  void socketDidConnectToHost(const net::AsyncSocketPtr& s, const std::string& host, uint16_t port) override;
  void socketDidWriteData(const net::AsyncSocketPtr& s, int64_t tag) override;
  void socketDidReadData(const net::AsyncSocketPtr& s, const net::Bytes& data, int64_t tag) override;
  void socketDidDisconnect(const net::AsyncSocketPtr& s, const std::optional<net::SocketError>& err) override;

 private:
  void endTest(uint64_t run, std::optional<double> seconds);
  std::shared_ptr<ui::View> gridLine_;
  std::shared_ptr<kvxUILabel> labelindex_, labelname_, labelinfo_;
  std::string hostname_;
  int32_t hostport_ = 0;
  net::AsyncSocketPtr kvxAsyncSocket_;
  gcd::QueuePtr dataSocketQueue_;
  double theDateCount_ = 0;
  std::chrono::steady_clock::time_point theOnlineDate_;
  std::function<void()> blockcomple_;
  uint64_t run_ = 0;  // main queue
  std::atomic<uint64_t> socketRun_{0};
  bool ended_ = true;
};

class kvxCheckServerListView : public kvxUIBaseSetView {
 public:
  kvxCheckServerListView();
  std::string className() const override { return "kvxCheckServerListView"; }
  void setFrame(const cg::Rect& frame) override;
  void OnButtonClick(kvxUIButton& button) override;

  const std::shared_ptr<kvxUIButton>& btnTest() const { return btnTest_; }
  const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
  const std::vector<std::shared_ptr<kvxCheckServerListCell>>& ayLabel() const { return ayLabel_; }
  // Tests: runs when a run of tests has reordered (or left) the list.
  std::function<void()> onSorted;

 private:
  void sortAfterRun(uint64_t run);
  std::shared_ptr<kvxUIButton> btnTest_;
  std::shared_ptr<ui::ScrollView> scrollView_;
  std::vector<std::shared_ptr<kvxCheckServerListCell>> ayLabel_;
  uint64_t run_ = 0;
  size_t pending_ = 0;
};

// Registers the view by name (the settings screen makes it for 5815 and 10312).
void kvxRegisterCheckServerListView();
