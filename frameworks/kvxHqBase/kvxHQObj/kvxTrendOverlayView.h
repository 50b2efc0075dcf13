#pragma once
// The overlay bar above a minute chart: an information line (the average or latest price,
// the current volume, and the overlaid security's name and price, coloured by part) and a
// button " 叠加 " that opens the menu of securities to overlay ("取消叠加" while one is set,
// the two exchange indexes, the growth-board index, the security's industry block and, in
// portrait, "其他>>" for the stock search). A choice goes to the host by name
// ("setStockInfoOverlay:", a security or nil): the host hands it to its chart.
//
// Main thread only. The stock search overlay belongs to the watch-list screens, which
// install it through kvxSetSearchOverlayHook; until then "其他>>" opens nothing.
//
//   auto bar = std::make_shared<kvxTrendOverlayView>(cg::Rect(0, 0, 375, 20));
//   bar->kvxDelegate = host;          // answers "setStockInfoOverlay:"
//   bar->pStockInfo = stock;
//   bar->UpDateContent(*chart);       // after each chart answer
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "graphics/Geometry.h"
#include "kvxHqBaseView.h"
#include "kvxPopMenuListView.h"
#include "ui/Controls.h"

// Opens the stock search over the screen; its pick comes back to the view's
// kvxhqView_setStockCode. (view, market type, transform).
using kvxSearchOverlayHook = std::function<void(const std::shared_ptr<ui::View>& view, int64_t marketType,
                                                const cg::AffineTransform& transform)>;
void kvxSetSearchOverlayHook(kvxSearchOverlayHook hook);
// False when no search is installed.
bool kvxShowSearchOverlayStockView(const std::shared_ptr<ui::View>& view, int64_t marketType,
                                   const cg::AffineTransform& transform);

class kvxTrendOverlayView : public ui::View, public kvxPopMenuListViewDelegate, public kvxHqBaseViewDelegate {
 public:
  explicit kvxTrendOverlayView(const cg::Rect& frame = cg::Rect());
  ~kvxTrendOverlayView() override;
  std::string className() const override { return "kvxTrendOverlayView"; }

  void setFrame(const cg::Rect& frame) override;
  // Refills the information line from a minute chart of this bar's security.
  void UpDateContent(ui::View& view);
  void OnBtnOverlay();
  // The menu entries as they would be shown now ({"kvxPopMenuTitle", "kvxValue"}).
  ns::Array overlayEntries() const;
  void kvxPopMenuListView_didSelectAtIndex(kvxPopMenuListView& menu, int64_t index, const ns::Value& data) override;
  // The search's pick.
  std::optional<bool> kvxhqView_setStockCode(ui::View* view, const kvxStockInfoPtr& stock) override;
  void setOverlayStockInfo(const kvxStockInfoPtr& stock);
  // Applies entry i of ayPopData (the menu's choice).
  void selectEntry(int64_t index);

  std::shared_ptr<ui::Label> lbInfo;
  std::shared_ptr<ui::Button> btnOverlay;
  std::weak_ptr<ns::Object> kvxDelegate;
  kvxStockInfoPtr pStockInfo, pStockInfoOverlay;
  ns::Array ayPopData;
  bool bIsHori = false;
  std::string nsBlockName, nsBlockCode;
  // The last menu shown (tests look at it).
  std::shared_ptr<kvxPopMenuListView> lastMenu;

 private:
  void tellHost(const kvxStockInfoPtr& stock);
};
