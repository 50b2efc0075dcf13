#pragma once
// The bottom tool bar of the main screen: one switch button per tab of the tab bar
// profile, laid over the platform tab bar; it selects tabs (asking its delegate first),
// opens the more panel for the more entry, shows per-tab status images and follows theme
// changes.
//
// Main thread only; the tool delegate is held weakly.
//
//   auto bar = std::make_shared<KVXUIToolBarView>(cg::Rect(0, 0, 320, 49));
//   bar->setToolDelegate(rootController);
//   KVXUIToolBarView::setShareToolBar(bar);
//   bar->OnDealToolBarByName(name);  // as a tap on that tab
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVXTabBarProfile.h"
#include "KVXUIBaseView.h"
#include "kvxUISwitch.h"
#include "ui/Controls.h"

class KVXUIToolBarViewDelegate {
 public:
  virtual ~KVXUIToolBarViewDelegate() = default;
  // Performs the switch and answers whether it may stand; nullopt: not implemented.
  virtual std::optional<bool> didSelectItemAtIndex(int64_t /*index*/, const ns::Value& /*options*/) {
    return std::nullopt;
  }
  virtual bool respondsToDidSelectMoreView() const { return false; }
  virtual void didSelectMoreView() {}
};

inline constexpr const char* KVXNotifi_HiddenMoreView = "KVXNotifi_HiddenMoreView";
inline constexpr const char* KVXNotifi_ChangeTabBarStatus = "KVXNotifi_ChangeTabBarStatus";

class KVXUIToolBarView : public KVXUIBaseView {
 public:
  static constexpr int64_t kTagLogo = 1023, kTagButton = 1024, kTagSeparator = 2048, kTagIcon = 3072,
                           kTagTitle = 4096;
  static constexpr uint32_t kPageMore = 0x10005;

  explicit KVXUIToolBarView(const cg::Rect& frame = cg::Rect());
  ~KVXUIToolBarView() override;
  std::string className() const override { return "KVXUIToolBarView"; }

  // The process-wide tool bar the root tab bar controller remembers.
  static std::shared_ptr<KVXUIToolBarView> shareToolBar();
  static void setShareToolBar(const std::shared_ptr<KVXUIToolBarView>& bar);

  void setFrame(const cg::Rect& frame) override;
  void reload() { setFrame(frame()); }
  void OnChangeTheme();
  void ReloadToolBar();
  std::shared_ptr<kvxUISwitch> CreateButton(const KVXPageInfoItem& entry, const cg::Rect& r, int64_t tag);
  virtual void setSwitch(kvxUISwitch& /*button*/, const KVXPageInfoItem& /*entry*/) {}
  int64_t GetTabItemIndexByName(std::string_view name) const;
  int64_t GetTabItemIndexByID(uint32_t pageID) const;
  bool OnDealToolBarByName(std::string_view name);
  bool OnDealToolBarAtIndex(int64_t index, const ns::Value& options);
  void OnPageInfoItem(ui::Control& button);
  void OnHiddenMoreView(const std::string& notificationName);

  std::shared_ptr<KVXUIToolBarViewDelegate> toolDelegate() const { return toolDelegate_.lock(); }
  void setToolDelegate(std::weak_ptr<KVXUIToolBarViewDelegate> d) { toolDelegate_ = std::move(d); }
  int64_t nSelected() const { return nSelected_; }
  void setNSelected(int64_t n) { nSelected_ = n; }
  int64_t nPreSelectd() const { return nPreSelectd_; }
  void setNPreSelectd(int64_t n) { nPreSelectd_ = n; }
  const std::shared_ptr<ui::ImageView>& pBackGroundView() const { return pBackGroundView_; }
  kvxUISwitch* buttonAt(int64_t index);

 private:
  void setChecked(int64_t index, bool checked);
  void markChecked(kvxUISwitch& button, bool checked);
  size_t entryCount() const;
  int64_t nSelected_ = 0, nPreSelectd_ = -1;
  std::shared_ptr<ui::ImageView> pBackGroundView_;
  std::weak_ptr<KVXUIToolBarViewDelegate> toolDelegate_;
};

// "name" with the status: the part before the first "." followed by "+status"; unchanged
// for a status of 0 or less.
std::string kvxStatusImageName(const std::string& name, int32_t status);
