#pragma once
// The parts every order form builds the same way (the ordinary form and the forms that
// configure it: credit, transfer system, treasury repo; the Hong Kong connect form; the option
// forms): the input column's labels, step buttons and controls, the five-level book's lifted
// row and volume-balance bar, the carousel of pages below the form, the single-send path of
// the confirmation, and the router's selectors of a form.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "kvxSelector.h"
#include "ui/View.h"

namespace ui {
class Label;
}
class kvxUIButton;
class kvxUITextField;
class kvxUIDroplistView;
class kvxMutilScrollView;
class kvxBuyTrendView;
class kvxMutilScrollViewDelegate;
struct kvxTradeFormPages;

// --- input column ---------------------------------------------------------------------------

// A label of the form: the theme's label colour, `size` points; `fit` shrinks a long text into
// its width.
std::shared_ptr<ui::Label> kvxOrderLabel(double size, cg::TextAlignment align, bool fit = false);
// The step button of the price or quantity row (`plus`: "+", else "-") in white on `colour`,
// over the side's image (the "Ex" images for a buy).
std::shared_ptr<kvxUIButton> kvxOrderStepButton(int64_t tag, bool plus, bool buy, const cg::Color& colour);
// The step's text on a step button: 10 points, near white, letting touches through to the
// button; added to `column`.
std::shared_ptr<ui::Label> kvxOrderStepLabel(ui::View& column, const std::string& text, bool fit = false);
// The input column's controls, added to `column` in drawing order (fields, lists, buttons),
// reporting to `delegate`; fields and lists framed in the border colour, fields on white.
void kvxOrderAddInputs(ui::View& column, const std::weak_ptr<ns::Object>& delegate,
                       std::initializer_list<std::shared_ptr<kvxUITextField>> fields,
                       std::initializer_list<std::shared_ptr<kvxUIDroplistView>> lists,
                       std::initializer_list<std::shared_ptr<kvxUIButton>> buttons);

// --- five-level book ------------------------------------------------------------------------

// The quote's "buysell" text split at "|": the day's volume, the five levels' prices and
// volumes, the previous close and the day's limits, at these places.
constexpr size_t kvxOrderBookVolume = 0, kvxOrderBookPreviousClose = 5, kvxOrderBookLimitUp = 6,
                 kvxOrderBookLimitDown = 7;
// A cell of the five-level panel the text fills: its tag (bid prices 5009.., ask prices 5008..
// downwards, bid volumes 5017.., ask volumes 5022..), the place of its value, and what it shows.
struct kvxOrderBookCell {
  int64_t tag;
  size_t index;
  bool price;  // else a volume
  bool bid;    // else an ask
};
// The twenty cells in the order the panels fill them: per level, best first, the bid price,
// the ask price, the bid volume and the ask volume.
const std::array<kvxOrderBookCell, 20>& kvxOrderBookCells();
// The book's row "KVXSALE<i>" among `rows` named by `names` (same order), or nullptr.
ui::View* kvxOrderBookRow(const std::vector<std::shared_ptr<ui::View>>& rows, const std::vector<std::string>& names,
                          int32_t i);
// A book row under a long press is lifted (grown, framed on the editor colour); `on` false lets
// it down.
void kvxOrderBookLift(ui::View& row, bool on);

// The volume-balance bar over the book's middle line: the bid volume's share on the left in
// the bid colour, the ask volume's on the right in the ask colour; two equal halves in the
// border colour while the book has no volumes. A part of no width is hidden.
//
//   auto bar = std::make_shared<kvxOrderBalanceBar>(2, up, down);
//   book->addSubview(bar);
//   bar->show(line->frame(), bidTotal, askTotal);  // after every quote and layout
class kvxOrderBalanceBar : public ui::View {
 public:
  kvxOrderBalanceBar(double height, cg::Color bidColour, cg::Color askColour);
  std::string className() const override { return "kvxOrderBalanceBar"; }
  // Centres the bar on `line` (a rectangle in the superview) and brings it to the front.
  void show(const cg::Rect& line, double bidTotal, double askTotal);
  double height() const { return height_; }
  const std::shared_ptr<ui::View> bidPart = std::make_shared<ui::View>();
  const std::shared_ptr<ui::View> askPart = std::make_shared<ui::View>();

 private:
  double height_;
  cg::Color bidColour_, askColour_;
};

// --- pages below the form -------------------------------------------------------------------

// The carousel's page `page` came into view: the trend stops asking, and asks again (while
// `trendRequest`) when it is the page shown. Returns the page shown when it is a web page, else
// nullptr (the trend, or no such page).
ui::View* kvxOrderPageAppeared(kvxMutilScrollView* pages, int64_t page, kvxBuyTrendView* trend, bool trendRequest);
// The form's pages (kvxTradeMakeFormPages) taken into its fields: the trend and the withdraws
// page where there are any, and the positions page.
void kvxOrderTakePages(const kvxTradeFormPages& made, std::shared_ptr<kvxBuyTrendView>& trend,
                       std::shared_ptr<ui::View>& positions, std::shared_ptr<ui::View>& withdraws);
// The carousel of `pages`, reporting to `delegate`. One page alone shows no page dot: there
// is nothing to swipe to, and the dot, taller than the strip it stands in, showed as half a
// dot at the form's bottom.
std::shared_ptr<kvxMutilScrollView> kvxOrderMakeCarousel(const std::vector<std::shared_ptr<ui::View>>& pages,
                                                         const std::weak_ptr<kvxMutilScrollViewDelegate>& delegate);
// Makes `page` the current page and scrolls the carousel there (no animation); nothing for no
// such page.
void kvxOrderScrollToPage(kvxMutilScrollView* pages, int64_t page, int64_t& current);
// The index of `view` among the carousel's pages, or -1.
int64_t kvxOrderPageIndex(kvxMutilScrollView* pages, const ui::View* view);
// A web page of the carousel: one that already shows an address goes back to its start page;
// an empty one loads `url` when `load`.
void kvxOrderLoadPage(ui::View& page, const std::string& url, bool load);

// --- confirmation and order -----------------------------------------------------------------

// The single-send path over a form's two flags: a confirmation opens only while none is open
// and no order's answer is outstanding; its first button sends once (a box reporting twice
// sends nothing more), any other button only closes it. The form clears `outstanding` when
// the order's answer (or its loss) comes in.
//
//   if (!kvxOrderSendGate{bIsSending, bOrderOutstanding}.mayOpen()) return;
//   ... the checks; then open() and the box ...
//   if (kvxOrderSendGate{bIsSending, bOrderOutstanding}.confirmed(index)) send();
struct kvxOrderSendGate {
  bool& confirming;
  bool& outstanding;
  bool mayOpen() const { return !confirming && !outstanding; }
  // The confirmation opens (the form asked mayOpen() before its checks).
  void open() { confirming = true; }
  // The confirmation answered with button `index`: true when the order is to be sent now.
  bool confirmed(int64_t index);
};

// --- registration ---------------------------------------------------------------------------

// The selectors the router and the trade home call on every order form of class `cls`:
// setNMsgType:, onSetViewRequest:, setWTAccount:andAccountType: and kvxRefreshWeb.
template <class Form>
void kvxRegisterOrderFormSelectors(const char* cls) {
  auto form = [](ns::Object& o) -> Form& { return static_cast<Form&>(o); };
  kvxRegisterSelector(cls, "setNMsgType:", [form](ns::Object& o, const ns::Array& a) {
    form(o).setNMsgType(a.empty() ? 0 : a[0].integerValue());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "onSetViewRequest:", [form](ns::Object& o, const ns::Array& a) {
    form(o).onSetViewRequest(!a.empty() && a[0].boolValue());
    return ns::Value();
  });
  kvxRegisterSelector(cls, "setWTAccount:andAccountType:", [form](ns::Object& o, const ns::Array& a) {
    form(o).setWTAccount(a.empty() ? "" : a[0].stringValue(), a.size() > 1 ? a[1].stringValue() : "");
    return ns::Value();
  });
  kvxRegisterSelector(cls, "kvxRefreshWeb", [form](ns::Object& o, const ns::Array&) {
    form(o).kvxRefreshWeb();
    return ns::Value();
  });
}
