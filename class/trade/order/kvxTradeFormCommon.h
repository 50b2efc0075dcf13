#pragma once
// Small parts the order forms (the core, the Hong Kong connect form, the option forms) share:
// the quote relay, answer field reading, the theme's flat colour, the trend setting and the
// carousel's page view; and what the screens hosting configured order forms share.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "kvxHTTPSendData.h"
#include "kvxNewMSParse.h"

namespace ui {
class View;
}
class KVXUIBaseViewController;
class kvxBuyTrendView;
class kvxSocketDataDelegate;
class kvxStockBuySellViewNew;

// Hands the quote requester's answers and failures to a form (the form is a trade-channel
// receiver; the requester wants a sender delegate of its own). The form is held weakly.
template <class Form>
class kvxTradeQuoteRelay : public ns::Object, public kvxHTTPSendDataDelegate {
 public:
  explicit kvxTradeQuoteRelay(std::string name) : name_(std::move(name)) {}
  std::string className() const override { return name_; }
  std::optional<uint64_t> OnCommNotify(const std::shared_ptr<kvxNewMSParse>& answer, int64_t lParam) override {
    if (auto f = form.lock()) f->OnCommNotify(answer, lParam);
    return 1;
  }
  std::optional<bool> onSenddataError(const ns::Dictionary& sendData, int32_t) override {
    if (auto f = form.lock()) f->QuoteFailed(sendData);
    return true;
  }
  std::weak_ptr<Form> form;

 private:
  std::string name_;
};

// An answer field by name; empty where absent.
std::string kvxTradeField(kvxNewMSParse& a, const char* name);
// Equal ignoring case.
bool kvxTradeSameText(const std::string& a, const std::string& b);
// Whether the share class shows the trend below the form.
bool kvxTradeWithTrend();
// The colour of an unchanged value: black on the white scheme, else white.
cg::Color kvxTradeFlatColour();
// A page of the carousel: the web layer's page view by name, else an empty view.
std::shared_ptr<ui::View> kvxTradePageView();

// The carousel's pages below a form: the trend (with the trend only), the positions page, and
// the withdraws page (with the trend only), in that order.
struct kvxTradeFormPages {
  std::shared_ptr<kvxBuyTrendView> trend;
  std::shared_ptr<ui::View> positions, withdraws;
  std::vector<std::shared_ptr<ui::View>> all;
};
kvxTradeFormPages kvxTradeMakeFormPages(bool withTrend);

// Joins the trade channel when the form is asked to request and leaves it when not; `joined`
// says where the form stands, so it joins and leaves once.
void kvxTradeFormJoinChannel(const std::shared_ptr<kvxSocketDataDelegate>& form, bool request, bool& joined);

// --- hosts of order forms -------------------------------------------------------------------

// Hands the host's message type and start account to a form, and the stock code where
// `withCode` or the code is set.
void kvxOrderFormTakeHost(kvxStockBuySellViewNew& form, const KVXUIBaseViewController& host,
                          const std::string& code, bool withCode);
// The form's frame: below the title, above the bottom tool where the share class shows it.
cg::Rect kvxOrderHostFormFrame(const KVXUIBaseViewController& host);
// The title stays on top; its right button is hidden where the share class searches functions.
void kvxOrderHostRaiseTitle(KVXUIBaseViewController& host);
