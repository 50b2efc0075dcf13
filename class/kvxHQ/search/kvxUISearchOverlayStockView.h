#pragma once
// A one-field stock search that covers the whole key window for a moment: a title strip
// with the search field and a cancel button over the result list. A chart uses it to pick
// a second security; the pick goes to the owner and the overlay fades out. Only one exists
// at a time (tag 39271 in the key window): asking again closes the shown one. Main queue
// only; the overlay is registered on the quote channel until it is removed.
//
//   kvxUISearchOverlayStockView::kvxShowSearchOverlayStockView(owner, 0, cg::AffineTransform{});
#include <memory>
#include <string>
#include <vector>

#include "kvxHqBaseView.h"
#include "kvxUIBaseViewDelegate.h"
#include "kvxUITextField.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

inline constexpr int64_t kvxSearchOverlayTag = 39271;

class kvxUISearchOverlayStockView : public kvxHqBaseView,
                                    public ui::TableViewDataSource,
                                    public ui::TableViewDelegate,
                                    public kvxUIBaseViewTextDelegate {
 public:
  explicit kvxUISearchOverlayStockView(const cg::Rect& frame = cg::Rect()) : kvxHqBaseView(frame) {}
  std::string className() const override { return "kvxUISearchOverlayStockView"; }

  // Shows an overlay for the owner, or closes the one shown (then returns nullptr). The
  // market type is not used.
  static std::shared_ptr<kvxUISearchOverlayStockView> kvxShowSearchOverlayStockView(
      const std::weak_ptr<kvxHqBaseViewDelegate>& owner, int64_t marketType, const cg::AffineTransform& transform);

  void initdata() override;
  void setFrame(const cg::Rect& f) override;
  void kvxUIBaseView_textchange(ui::View& field, const std::string& text) override;
  void RequestStock(const std::string& text);
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override;
  std::optional<uint64_t> OnRequestData(uint64_t, uint64_t) override { return 0; }
  void refreshUI(const std::vector<kvxStockInfoPtr>& stocks);
  void OnReturnBack();
  void RemoveView();

  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(pStockArray.size()); }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override { return 40; }
  void didSelectRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;

  int nScheme = 1;
  bool bRotated = false;
  ui::ViewPtr pTitleBack;
  std::shared_ptr<ui::Label> pLabel;
  std::shared_ptr<kvxUITextField> pTextField;
  std::shared_ptr<ui::Button> pBtnSearch;
  std::shared_ptr<ui::TableView> pContentView;
  std::vector<kvxStockInfoPtr> pStockArray;
};
