#pragma once
// The local page hub ("设置地址", router 3101): shows the host and port of a chosen channel's
// local server, takes a page path or a whole address and opens it in a web view on the same
// screen; action and trade-action links typed into it go to the router as a page would send
// them. Back steps through the page's history, then back to the form, then leaves.
//
// Promises: main queue only; an empty text does nothing; links of the action prefixes never
// load in the web view; "http://browseropen:" leaves the app only for http and https.
//
//   auto hub = std::make_shared<KvxViewController>();
//   nav->pushViewController(hub, true);
//   hub->_textview->setText("/kh/index.htm");
//   hub->onClickUrl();                      // http://localhost:<port of channel 2>/kh/index.htm
#include <cstdint>
#include <memory>
#include <string>

#include "KVXUIBaseViewController.h"
#include "kvxWebView.h"
#include "ui/Controls.h"
#include "ui/TextInput.h"

class KvxViewController : public KVXUIBaseViewController, public kvxHTTPWebViewDelegate {
 public:
  KvxViewController() = default;
  ~KvxViewController() override;
  std::string className() const override { return "KvxViewController"; }

  void viewDidLoad() override;
  void OnSegmentControl();
  void onClickUrl();
  void onClickBack();
  void OnReturnBack() override;
  void OnSetButton(ui::Button& button) override;
  void kvxWebView_withTitle(kvxHTTPWebView& view, const std::string& title) override;

  // The channel bit of a segment (-1 for none): 行情 1, 交易 2, 资讯 4, 认证 16, 开户 32.
  static int32_t channelOfSegment(int64_t index);
  // The host the label shows ("localhost" unless set).
  static std::string& hostName();

  std::shared_ptr<ui::Label> _weblable;
  std::shared_ptr<ui::TextField> _textview;
  std::shared_ptr<kvxWebView> pWebView;
  std::shared_ptr<ui::SegmentedControl> segmentControl;
  std::shared_ptr<ui::Button> okButton, backButton;

 private:
  void showForm();
  std::string hostAndPort(int32_t bit) const;
};
