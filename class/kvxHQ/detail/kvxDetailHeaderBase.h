#pragma once
// What the two detail headers (kvxUIStockDetailHeaderViewEx and kvxUIStockDetailHeaderViewNew)
// share; each keeps its own layout. The kind strips below the fields (the A/H pair, the
// transfer market, an option's underlying), each made once its feature switch is on and shown
// by the security's kind; the underlying strip's report handed on to the owner by name; the
// A/H flag read from the quote; the frame and request switch passed to the parts.
//
// Main thread only. A derived header lays out in initViews, which setFrame calls.
//
//   void MyHeader::initViews() {
//     ...                                          // its own price panel and grids
//     layoutKindStrips(cg::Rect(5, 120, 365, 20), back, back);
//   }
//   void MyHeader::updateContent() {
//     if (!updateKindStrips(KVXPriceData::stockDic())) return;
//     ...                                          // its own parts, then pAHView
//   }
#include <memory>
#include <string>

#include "KVXUIAHStockView.h"
#include "foundation/Value.h"
#include "graphics/Color.h"
#include "kvxHqBaseView.h"
#include "kvxOptionBDStockView.h"

// Whether the security is in its watch list (options: the option list).
bool kvxDetailInWatchList(const kvxStockInfo& stock);
// Opens the member list of an industry block through the router (1193046, "Action" "20199");
// nothing for an empty code or "--".
void kvxDetailOpenBlock(const std::string& code, const std::string& name);

class kvxDetailHeaderBase : public kvxHqBaseView, public kvxHqBaseViewDelegate {
 public:
  using kvxHqBaseView::kvxHqBaseView;
  // Registers "kvxSetOptionBDStock:" for the header's class.
  void initdata() override;
  // Ignored for an empty or null rectangle; else lays out (initViews) on the header colour.
  void setFrame(const cg::Rect& frame) override;
  virtual void initViews() = 0;
  void onSetViewRequest(bool request) override;
  // From the underlying strip: handed on to the delegate by name.
  void kvxSetOptionBDStock(const kvxStockInfoPtr& underlying);

  std::shared_ptr<KVXUIAHStockView> pAHView;
  std::shared_ptr<kvxSBStockView> pSBStockView;
  std::shared_ptr<kvxOptionBDStockView> pBDStockView;
  bool bIsAHStock = false;

 protected:
  // The strips made so far take the security; the underlying strip is shown, asks and is
  // told the contract only for an option.
  void setKindStripsStock(const kvxStockInfoPtr& stock);
  // Makes the strips whose switch is on (pairBack: the A/H and transfer strips' fill,
  // underlyingBack the underlying strip's) and places each at `frame`, shown by kind.
  void layoutKindStrips(const cg::Rect& frame, const cg::Color& pairBack, const cg::Color& underlyingBack);
  // False for a quote of no or another security. Else reads the A/H flag (with its switch
  // on) and fills the transfer strip of a transfer-market security.
  bool updateKindStrips(const ns::Dictionary& quote);
};
