#include "kvxCheckServerListView.h"

#include <algorithm>
#include <cstdio>

#include "KVXServerListDeal.h"
#include "device/Device.h"
#include "dispatch/Clock.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "kvxHttpStringExt.h"
#include "kvxLogFile.h"
#include "kvxPrivate.h"
#include "kvxSelector.h"
#include "kvxThemeIndex.h"

namespace {

constexpr int64_t kSpeedTestWriteTag = 3;
constexpr int64_t kSpeedTestReadTag = 0;
// The keep-alive of the 2013 frame: magic, the length 2, then function "46".
const net::Bytes kSpeedTestPacket = {0xDD, 0x07, 0x02, 0x00, 0x00, 0x00, '4', '6'};

bool speedTestWhite() { return kvxCurrentThemeIndex() == 1; }

std::string speedTestSeconds(double s) {
  char b[32];
  std::snprintf(b, sizeof b, "%.3f", s);
  return b;
}

}  // namespace

// --- a row ---

kvxCheckServerListCell::kvxCheckServerListCell() {
  gridLine_ = std::make_shared<ui::View>();
  gridLine_->setAlpha(0.5);
  addSubview(gridLine_);
  labelindex_ = std::make_shared<kvxUILabel>();
  labelindex_->setTextAlignment(cg::TextAlignment::Left);
  addSubview(labelindex_);
  labelname_ = std::make_shared<kvxUILabel>();
  labelname_->setTextAlignment(cg::TextAlignment::Right);
  addSubview(labelname_);
  labelinfo_ = std::make_shared<kvxUILabel>();
  labelinfo_->setTextAlignment(cg::TextAlignment::Center);
  labelinfo_->setText("待检测");
  addSubview(labelinfo_);
}

kvxCheckServerListCell::~kvxCheckServerListCell() {
  if (kvxAsyncSocket_) {
    kvxAsyncSocket_->setDelegate(std::weak_ptr<net::AsyncSocketDelegate>());
    kvxAsyncSocket_->disconnect();
  }
}

void kvxCheckServerListCell::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  ui::View::setFrame(frame);
  const double w = bounds().size.width;
  const bool white = speedTestWhite();
  gridLine_->setFrame({0, 0, w, 1});
  gridLine_->setBackgroundColor(white ? cg::Color::rgb255(200, 200, 200) : cg::Color::rgb255(0x2F, 0x2F, 0x2F));
  labelindex_->setFrame({10, 5, 20, 30});
  labelname_->setFrame({35, 5, 160, 30});
  labelinfo_->setFrame({200, 5, w - 210, 30});
  const cg::Color text = white ? cg::Color::rgb255(0x33, 0x33, 0x33) : cg::Color::rgb255(0xCC, 0xCC, 0xCC);
  for (auto* l : {labelindex_.get(), labelname_.get(), labelinfo_.get()}) l->setTextColor(text);
}

void kvxCheckServerListCell::setServer(const std::string& host, int32_t port) {
  hostname_ = host;
  hostport_ = port;
  labelindex_->setText(std::to_string(nIndex + 1) + ".");
  labelname_->setText(host + ":" + std::to_string(port));
}

std::string kvxCheckServerListCell::getDateCount() const { return speedTestSeconds(theDateCount_); }

void kvxCheckServerListCell::setServerInfo(const std::string& text) {
  std::weak_ptr<kvxCheckServerListCell> weak = std::static_pointer_cast<kvxCheckServerListCell>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak, text] {
    if (auto self = weak.lock()) self->labelinfo_->setText(text);
  });
}

void kvxCheckServerListCell::freeDataSocket() {
  socketRun_.store(0);
  if (kvxAsyncSocket_) {
    kvxAsyncSocket_->setDelegate(std::weak_ptr<net::AsyncSocketDelegate>());
    kvxAsyncSocket_->disconnect();
    kvxAsyncSocket_.reset();
  }
  // The pending completion is dropped without being called.
  blockcomple_ = nullptr;
  ended_ = true;
  dataSocketQueue_.reset();
}

void kvxCheckServerListCell::onTestServer(std::function<void()> done) {
  theDateCount_ = 100;
  freeDataSocket();
  const uint64_t run = ++run_;
  dataSocketQueue_ = gcd::createSerialQueue(labelname_->text());
  auto self = std::static_pointer_cast<kvxCheckServerListCell>(shared_from_this());
  kvxAsyncSocket_ = net::AsyncSocket::create(std::static_pointer_cast<net::AsyncSocketDelegate>(self), dataSocketQueue_,
                                             gcd::createSerialQueue(hostname_));
  theOnlineDate_ = std::chrono::steady_clock::now();
  const std::string host = kvxHostAdd(hostname_);
  int32_t port = kvxHostPort(hostname_);
  if (port <= 0) port = hostport_;
  blockcomple_ = std::move(done);
  ended_ = false;
  socketRun_.store(run);
  net::SocketError err;
  if (port <= 0 || port > 65535 || !kvxAsyncSocket_->connectToHost(host, static_cast<uint16_t>(port), 0, &err)) {
    labelinfo_->setText("连接中断");
    endTest(run, std::nullopt);
    return;
  }
  // A peer that takes the connection and never answers would hold the whole run.
  std::weak_ptr<kvxCheckServerListCell> weak = self;
  gcd::after(gcd::seconds(kProbeTimeoutSeconds), gcd::mainQueue(), [weak, run] {
    auto cell = weak.lock();
    if (!cell || cell->run_ != run || cell->ended_) return;
    cell->labelinfo_->setText("连接中断");
    if (cell->kvxAsyncSocket_) {
      cell->socketRun_.store(0);
      cell->kvxAsyncSocket_->setDelegate(std::weak_ptr<net::AsyncSocketDelegate>());
      cell->kvxAsyncSocket_->disconnect();
    }
    cell->endTest(run, std::nullopt);
  });
}

void kvxCheckServerListCell::endTest(uint64_t run, std::optional<double> seconds) {
  if (run != run_ || ended_) return;
  if (seconds) {
    theDateCount_ = *seconds;
    labelinfo_->setText(speedTestSeconds(*seconds));
  }
  ended_ = true;
  auto done = std::move(blockcomple_);
  blockcomple_ = nullptr;
  if (done) done();
}

void kvxCheckServerListCell::socketDidConnectToHost(const net::AsyncSocketPtr& s, const std::string&, uint16_t) {
  if (socketRun_.load() == 0) return;
  setServerInfo("连接建立");
  s->writeData(kSpeedTestPacket, 0, kSpeedTestWriteTag);
  s->readDataWithTimeout(0, kSpeedTestReadTag);
}

void kvxCheckServerListCell::socketDidWriteData(const net::AsyncSocketPtr& s, int64_t) {
  if (socketRun_.load() == 0) return;
  setServerInfo("发送检测包");
  s->readDataWithTimeout(0, kSpeedTestReadTag);
}

void kvxCheckServerListCell::socketDidReadData(const net::AsyncSocketPtr& s, const net::Bytes&, int64_t) {
  const uint64_t run = socketRun_.load();
  if (run == 0) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - theOnlineDate_).count();
  if (ns::logEnabled(8)) ns::logIf(kvxLogBitTrace, hostname_ + "=接收数据");
  s->readDataWithTimeout(0, kSpeedTestReadTag);
  std::weak_ptr<kvxCheckServerListCell> weak = std::static_pointer_cast<kvxCheckServerListCell>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak, run, seconds] {
    if (auto cell = weak.lock()) cell->endTest(run, seconds);
  });
}

void kvxCheckServerListCell::socketDidDisconnect(const net::AsyncSocketPtr&, const std::optional<net::SocketError>&) {
  const uint64_t run = socketRun_.load();
  if (run == 0) return;
  setServerInfo("连接中断");
  std::weak_ptr<kvxCheckServerListCell> weak = std::static_pointer_cast<kvxCheckServerListCell>(shared_from_this());
  gcd::async(gcd::mainQueue(), [weak, run] {
    if (auto cell = weak.lock()) cell->endTest(run, std::nullopt);
  });
}

void kvxCheckServerListCell::onSetServer() {
  auto list = KVXServerListDeal::getShareClass();
  list->SetAddressInfo(2, hostname_);
  list->SetServerOK(2);
  ns::NotificationCenter::defaultCenter().postNotificationName("KVXNotifi_OnSetServerAddPort", ns::Value("2"));
}

// --- the view ---

kvxCheckServerListView::kvxCheckServerListView() {
  btnTest_ = kvxUIButton::initWithProperty("title=检测排序");
  scrollView_ = std::make_shared<ui::ScrollView>();
  scrollView_->layer()->setBorderWidth(1);
  scrollView_->layer()->setCornerRadius(10);
  addSubview(scrollView_);
  addSubview(btnTest_);
}

void kvxCheckServerListView::setFrame(const cg::Rect& frame) {
  if (frame.isNull() || frame.isEmpty()) return;
  kvxUIBaseSetView::setFrame(frame);
  btnTest_->setKvxdelegate(weak_from_this());
  const cg::Rect b = bounds();
  const cg::Rect r{b.origin.x + 10, b.origin.y + 5, b.size.width - 20, b.size.height - 10};
  kvxTableView()->setHidden(true);
  double w = r.size.width;
  if (dev::facts().idiom == dev::InterfaceIdiom::Pad) w /= 2;
  btnTest_->setFrame({w - 90, 5, 80, 30});
  const cg::Rect inner{r.origin.x + 5, r.origin.y + 5, w - 10, r.size.height - 10};
  cg::Rect box{inner.origin.x, 40, inner.size.width, inner.size.height - 40};
  if (speedTestWhite()) {
    scrollView_->setBackgroundColor(cg::Color::rgb255(255, 255, 255));
    scrollView_->layer()->setBorderColor(cg::Color::rgb255(200, 200, 200));
  } else {
    scrollView_->setBackgroundColor(cg::Color::rgb255(0x26, 0x26, 0x26));
  }
  auto list = KVXServerListDeal::getShareClass();
  const ns::Array addresses = list->ayAddList();
  const int32_t port = list->GetPortInfo(2);
  for (size_t i = 0; i < addresses.size(); ++i) {
    if (i >= ayLabel_.size()) {
      auto cell = std::make_shared<kvxCheckServerListCell>();
      scrollView_->addSubview(cell);
      ayLabel_.push_back(cell);
    }
    auto& cell = ayLabel_[i];
    cell->nIndex = static_cast<int32_t>(i);
    cell->setServer(addresses[i].stringValue(), port);
    cell->setFrame({0, 40.0 * static_cast<double>(i), box.size.width, 40});
  }
  const double rows = 40.0 * static_cast<double>(addresses.size());
  if (rows > r.size.height) {
    scrollView_->setScrollEnabled(true);
    scrollView_->setContentSize({box.size.width, rows});
  } else {
    box.size.height = rows;
    scrollView_->setScrollEnabled(false);
    scrollView_->setContentSize({box.size.width, rows});
  }
  scrollView_->setFrame(box);
}

void kvxCheckServerListView::OnButtonClick(kvxUIButton& button) {
  if (&button != btnTest_.get()) return;
  const uint64_t run = ++run_;
  pending_ = ayLabel_.size();
  if (pending_ == 0) return;
  std::weak_ptr<kvxCheckServerListView> weak = std::static_pointer_cast<kvxCheckServerListView>(shared_from_this());
  for (const auto& cell : ayLabel_) {
    ns::logIf(kvxLogBitTrace, "＝＝＝＝＝＝开始测速：" + std::to_string(cell->nIndex));
    const int32_t index = cell->nIndex;
    cell->onTestServer([weak, run, index] {
      ns::logIf(kvxLogBitTrace, "＝＝＝＝＝＝测速完成:" + std::to_string(index));
      auto view = weak.lock();
      if (!view || view->run_ != run || view->pending_ == 0) return;
      if (--view->pending_ == 0) view->sortAfterRun(run);
    });
  }
}

void kvxCheckServerListView::sortAfterRun(uint64_t run) {
  if (run != run_) return;
  ns::logIf(kvxLogBitTrace, "＝＝＝＝＝＝测速全部完成");
  std::vector<ns::Dictionary> rows;
  for (const auto& cell : ayLabel_)
    rows.push_back(ns::Dictionary{{"DateCount", cell->getDateCount()}, {"Server", cell->hostname()}});
  std::stable_sort(rows.begin(), rows.end(),
                   [](const ns::Dictionary& a, const ns::Dictionary& b) { return kvxCompareByDateCount(a, b) < 0; });
  auto list = KVXServerListDeal::getShareClass();
  if (list->ayAddList().size() > 1) {
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r.get("Server").stringValue());
    list->moveAddressesToEnd(order);
  }
  if (ns::logEnabled(8)) ns::logIf(kvxLogBitTrace, ns::Value(list->ayAddList()).description());
  if (onSorted) onSorted();
}

void kvxRegisterCheckServerListView() {
  kvxRegisterClass("kvxCheckServerListView", "kvxUIBaseSetView",
                   [] { return std::static_pointer_cast<ns::Object>(std::make_shared<kvxCheckServerListView>()); });
}
