#pragma once
// The ID-card result editor ("身份证信息校对"): the frame in which the kit read the card and
// the fields of the side asked for, editable; a check that the read found the side, a check
// that the required fields are filled, and the confirmed picture and fields sent to the
// account-opening page as one getImageByOCR call handed straight to the container that
// opened the capture (or run in its web view), then back to the container.
//
// Promises: main thread only; nothing it shows is logged, stored or posted to the process's
// notification centre; every argument of the page call is an escaped string literal.
//
//   auto editor = ISIDReaderResultViewController::initWithDictionary(result);  // the kit's
//   editor->setPositivePic("0");
//   editor->setPageHost(container);
//   nav->pushViewController(editor, true);
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "kits/IDCardKit.h"
#include "kvxIDCardCapture.h"
#include "ui/KeyboardAvoider.h"
#include "ui/ScrollView.h"
#include "ui/TextInput.h"
#include "ui/ViewController.h"

class ISIDReaderResultViewController : public ui::ViewController,
                                       public ui::TextFieldDelegate,
                                       public ui::TextViewDelegate {
 public:
  std::string className() const override { return "ISIDReaderResultViewController"; }
  static std::shared_ptr<ISIDReaderResultViewController> initWithDictionary(const kits::IDCardResult& result);
  // The editor of what a capture read, pushed on the navigation controller: every way of
  // taking a side (scan, still shot, album) ends here, so the page always gets the fields.
  static void pushFor(ui::NavigationController& nav, const kits::IDCardResult& result, const std::string& side,
                      std::shared_ptr<web::WebView> webView, std::weak_ptr<kvxIDCardPageHost> host);

  void setPositivePic(std::string side) { positivePic_ = std::move(side); }
  const std::string& positivePic() const { return positivePic_; }
  void setWebView(std::shared_ptr<web::WebView> v) { webView_ = std::move(v); }
  void setPageHost(std::weak_ptr<kvxIDCardPageHost> host) { host_ = std::move(host); }

  void viewDidLoad() override;
  void setupUI();
  void judgeLegal();
  void configKeyBoardRespond();
  void comfirm();
  // The fields to send, or nullopt (with the error shown) when a required one is empty.
  std::optional<std::map<std::string, std::string>> changeDict(const std::string& side);
  // The fields as the page reads them: pretty JSON without line breaks, each double quote
  // written as backslash and apostrophe.
  static std::string DataTOjsonString(const std::map<std::string, std::string>& fields, bool emblemSide);
  // The page call whose arguments have the values the page reads.
  static std::string pageScript(const std::string& base64, const std::string& side, const std::string& json);
  static std::string formatCardNum(const std::string& number);
  double heightForString(ui::TextView& textView, double width) const;
  void textViewChange(ui::TextView& textView);
  void keyboardHide();

  bool textFieldShouldReturn(ui::TextField& field) override;
  bool textFieldShouldChangeCharacters(ui::TextField& field, ns::Range range, const std::string& replacement) override;
  bool textViewShouldChangeText(ui::TextView& view, ns::Range range, const std::string& replacement) override;
  void textViewDidChange(ui::TextView& view) override;

  std::shared_ptr<ui::ScrollView> scrollView;
  std::shared_ptr<ui::View> wbackview, lineView2;
  std::shared_ptr<ui::Label> titleLabel, nameLabel, idNumberLabel, addressLabel, issuingAuthorityLabel, validDateLabel;
  std::shared_ptr<ui::ImageView> originImageView;
  std::shared_ptr<ui::TextField> nameText, idNumberText, issuingAuthorityText, validDateText;
  std::shared_ptr<ui::TextView> addressText;
  std::shared_ptr<ui::Button> comfiBtn;
  cg::ImagePtr originImage;
  std::map<std::string, std::string> infoDic;
  std::unique_ptr<ui::KeyboardAvoider> keyboardUtil;

 private:
  std::string item(const std::string& key) const;
  void layOutBelowAddress();
  std::string positivePic_;
  std::shared_ptr<web::WebView> webView_;
  std::weak_ptr<kvxIDCardPageHost> host_;
};
