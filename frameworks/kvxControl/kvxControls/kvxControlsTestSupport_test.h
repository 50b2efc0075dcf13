#pragma once
// Shared by the tests of this folder: a key window on the test clock, and an owner that
// records every report the controls send, in order.
//
// On the test thread.
//
//   uitest::Screen s;
//   auto owner = std::make_shared<kvxtest::Recorder>();
//   auto b = kvxUIButton::initWithProperty("title=确定|checkdata=1");
//   b->setKvxdelegate(owner);
//   s.window->addSubview(b);
//   s.driver.tap(b->valuebtn.get());  // owner->log: {"check", "click"}
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "device/Device.h"
#include "foundation/NotificationCenter.h"
#include "graphics/Context.h"
#include "graphics/Image.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUIButton.h"
#include "kvxUIDroplistView.h"
#include "KVXUIMessageBox.h"
#include "ui/TestSupport_test.h"

namespace kvxtest {

inline const bool kResetDevice = kvx::testing::registerReset("device", [] {
  dev::resetForTests();
  cg::Image::resetCache();
});

// Every owner protocol; each report becomes one line "name:text".
class Recorder : public ns::Object,
                 public kvxUIBaseViewTextDelegate,
                 public kvxUIBaseViewCheckDelegate,
                 public kvxUIButtonDelegate,
                 public kvxUIDroplistViewDelegate {
 public:
  std::vector<std::string> log;
  std::optional<bool> checkAnswer;
  std::optional<cg::Point> pointAnswer;
  bool takeList = false;
  // Where an opened list goes, as the form view hosts it above the rows below.
  std::weak_ptr<ui::View> host;
  void kvxUIBaseView_beginEditText(ui::View&, const std::string& t) override { log.push_back("begin:" + t); }
  void kvxUIBaseView_textchange(ui::View&, const std::string& t) override { log.push_back("change:" + t); }
  void kvxUIBaseView_textmaxlen(ui::View&, const std::string& t) override { log.push_back("maxlen:" + t); }
  void kvxUIBaseView_focuseChanged(ui::View&, const std::string& t) override { log.push_back("focus:" + t); }
  void kvxUIBaseView_willChangeHeight(ui::View&, double h) override {
    log.push_back("height:" + std::to_string(static_cast<int>(h)));
  }
  void kvxUIBaseView_checked(ui::View&, bool c) override { log.push_back(std::string("checked:") + (c ? "1" : "0")); }
  void OnButtonClick(kvxUIButton&) override { log.push_back("click"); }
  std::optional<bool> OnCheckData(ui::View*) override {
    log.push_back("check");
    return checkAnswer;
  }
  void keyboardDidHide() override { log.push_back("keyboardDidHide"); }
  std::optional<cg::Point> kvxDroplistView_point(kvxUIDroplistView&, cg::Point p) override {
    if (auto h = host.lock()) return d_point(p, h);
    return pointAnswer ? pointAnswer : std::optional<cg::Point>(p);
  }
  std::optional<cg::Point> d_point(cg::Point p, const std::shared_ptr<ui::View>& h) {
    if (!lastList) return p;
    return lastList->convertPointToView(p, h.get());
  }
  kvxUIDroplistView* lastList = nullptr;
  std::optional<bool> kvxDroplistView_showlistview(kvxUIDroplistView& d, const std::shared_ptr<ui::View>&) override {
    log.push_back("showlist");
    if (takeList) d.nShowSuper = true;
    if (auto h = host.lock()) {
      lastList = &d;
      cg::Point o = d.convertPointToView(cg::Point{0, d.fCellHeight()}, h.get());
      cg::Rect f = d.listView->frame();
      h->addSubview(d.listView);
      d.listView->setFrame(cg::Rect(o.x, o.y, f.size.width, f.size.height));
      d.nShowSuper = true;
    }
    return true;
  }
  void kvxDroplistViewWithDataview(kvxUIDroplistView&) override { log.push_back("dataview"); }
  void kvxDroplistViewWithDataviewHide(kvxUIDroplistView&) override { log.push_back("dataviewhide"); }
  void kvxDroplistViewBeginShowData(kvxUIDroplistView&) override { log.push_back("beginshow"); }
  void kvxDroplistViewGetData(kvxUIDroplistView&) override { log.push_back("getdata"); }
  void kvxDroplistView_didSelectIndex(kvxUIDroplistView&, int64_t i) override {
    log.push_back("select:" + std::to_string(i));
  }
  std::optional<bool> kvxDroplistView_didDeleteIndex(kvxUIDroplistView&, int64_t i) override {
    log.push_back("delete:" + std::to_string(i));
    return true;
  }
};

// Records the keyboard notifications among the reports of a recorder.
struct KeyboardNotes {
  explicit KeyboardNotes(std::vector<std::string>* log) {
    auto& nc = ns::NotificationCenter::defaultCenter();
    nc.addObserver(this, [log](const ns::Notification&) { log->push_back("KVX_ShowKeyBoard"); }, KVX_ShowKeyBoard);
    nc.addObserver(this, [log](const ns::Notification&) { log->push_back("KVX_HideKeyBoard"); }, KVX_HideKeyBoard);
  }
  ~KeyboardNotes() { ns::NotificationCenter::defaultCenter().removeObserver(this); }
};

inline void setTablet() {
  dev::modifyFacts([](dev::DeviceFacts& f) { f.idiom = dev::InterfaceIdiom::Pad; });
}

inline std::shared_ptr<KVXUIMessageBox> topBox() {
  auto all = KVXUIMessageBox::shownBoxes();
  return all.empty() ? nullptr : all.back();
}

// Taps the box's confirm (0) or cancel (1) button once its pop-in has finished.
inline void pressBox(ui::TestDriver& driver, const std::shared_ptr<KVXUIMessageBox>& box, int index) {
  driver.advance(1);
  driver.tap(index == 0 ? box->ButtonOK().get() : box->ButtonCancel().get());
  driver.advance(1);
}

// A file of the source tree, whole (shipped resources the tests copy into their bundle).
inline std::string readSource(const std::string& relative) {
  std::ifstream in(std::filesystem::path(KVX_SOURCE_DIR) / relative, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Whether some pixel inside r is close to the colour (rendered pictures are anti-aliased).
inline bool hasColour(const cg::BitmapContext& bmp, const cg::Rect& r, int red, int green, int blue) {
  for (int y = static_cast<int>(r.origin.y); y < static_cast<int>(r.origin.y + r.size.height); ++y)
    for (int x = static_cast<int>(r.origin.x); x < static_cast<int>(r.origin.x + r.size.width); ++x) {
      cg::Pixel p = bmp.pixelAtPoint(x + 0.5, y + 0.5);
      if (std::abs(p.r - red) < 30 && std::abs(p.g - green) < 30 && std::abs(p.b - blue) < 30) return true;
    }
  return false;
}

}  // namespace kvxtest
