/*
 * Shows a fixed list of stock quotes inside a navigation controller and pushes a detail screen
 * when a row is tapped. The list controller is its own data source and delegate, so the table asks
 * it for the row count and the cells and reports taps back to it. Cells and detail screens both
 * index the same static table by row number, which keeps them in step.
 */
#include "DemoScreen.h"

#include <string>
#include <vector>

#include "ui/Alert.h"
#include "ui/TableView.h"

namespace kvxapp {
namespace {

struct Quote {
  const char* name;
  const char* code;
  double price;
  double change;
};

// The vector is built on the first call and lives until the program ends, so references to its
// elements stay valid.
const std::vector<Quote>& quotes() {
  static const std::vector<Quote> q = {
      {"上证指数", "000001", 3089.26, 0.52},  {"深证成指", "399001", 9712.43, -0.31},
      {"创业板指", "399006", 1893.07, 1.12},  {"浦发银行", "600000", 7.21, -0.41},
      {"中国平安", "601318", 42.85, 0.94},    {"贵州茅台", "600519", 1688.00, 0.27},
      {"招商银行", "600036", 33.16, -0.18},   {"万科Ａ", "000002", 9.87, 2.07},
      {"五粮液", "000858", 142.30, -1.05},    {"宁德时代", "300750", 186.54, 3.21},
      {"中国石油", "601857", 8.02, 0.00},     {"工商银行", "601398", 5.33, 0.38},
      {"比亚迪", "002594", 231.90, -0.66},    {"中信证券", "600030", 21.47, 1.45},
  };
  return q;
}

class QuoteList : public ui::ViewController, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  QuoteList() {
    setTitle("自选股");
    edgesForExtendedLayout = ui::RectEdgeNone;  // the list starts below the bar
  }
  void viewDidLoad() override {
    table_ = std::make_shared<ui::TableView>(view()->bounds());
    table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table_->rowHeight = 56;
    // The table takes shared pointers to the two interfaces, so this controller must itself be
    // owned by a shared_ptr, as makeDemoRoot arranges. One cast to QuoteList serves both.
    auto self = std::dynamic_pointer_cast<QuoteList>(sharedSelf());
    view()->addSubview(table_);
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table_->setTableDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    navigationItem()->setRightBarButtonItem(ui::BarButtonItem::withTitle("编辑", [this](ui::BarButtonItem& item) {
      // The mode is flipped before the title is chosen, so the button names what the next tap will
      // do.
      table_->setEditing(!table_->isEditing(), true);
      item.title = table_->isEditing() ? "完成" : "编辑";
    }));
  }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t) override { return static_cast<int64_t>(quotes().size()); }
  std::optional<std::string> titleForHeaderInSection(ui::TableView&, int64_t) override { return "沪深 A 股"; }
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    // A reused cell may still show another row, so both texts, the colour and the accessory are
    // set on every call, including gray for an unchanged price.
    auto cell = t.dequeueReusableCellWithIdentifier("quote");
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, "quote");
    const Quote& q = quotes()[static_cast<size_t>(ip.row)];
    cell->textLabel()->setText(std::string(q.name) + "  " + q.code);
    char buf[64];
    // The plus flag prints a sign for gains as well, and %% prints one percent sign: 3089.26 and
    // 0.52 become "3089.26  +0.52%".
    std::snprintf(buf, sizeof buf, "%.2f  %+.2f%%", q.price, q.change);
    cell->detailTextLabel()->setText(buf);
    // Red marks a rise and green a fall, as is usual on mainland Chinese markets.
    cell->detailTextLabel()->setTextColor(q.change > 0   ? cg::Color::rgb255(221, 34, 34)
                                          : q.change < 0 ? cg::Color::rgb255(20, 150, 60)
                                                         : cg::Color::gray());
    cell->accessoryType = ui::TableViewCellAccessoryType::DisclosureIndicator;
    return cell;
  }
  // The highlight is cleared first, so the row is no longer selected when the user comes back. The
  // detail screen copies its texts from the quote and keeps no link to the list.
  void didSelectRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
    t.deselectRowAtIndexPath(ip, true);
    const Quote& q = quotes()[static_cast<size_t>(ip.row)];
    auto detail = std::make_shared<ui::ViewController>();
    detail->setTitle(q.name);
    detail->view()->setBackgroundColor(cg::Color::white());
    auto label = std::make_shared<ui::Label>(cg::Rect(20, 100, 335, 60));
    char buf[96];
    std::snprintf(buf, sizeof buf, "%s %s 最新价 %.2f", q.name, q.code, q.price);
    label->setText(buf);
    label->setNumberOfLines(0);
    detail->view()->addSubview(label);
    // Outside a navigation controller there is nothing to push onto, and the new screen is
    // dropped.
    if (auto* nav = navigationController()) nav->pushViewController(detail, true);
  }

 private:
  std::shared_ptr<ui::TableView> table_;
};

}  // namespace

// The list is handed over as the root of the stack, and the caller receives ownership of the
// navigation controller.
std::shared_ptr<ui::NavigationController> makeDemoRoot() {
  auto list = std::make_shared<QuoteList>();
  return std::make_shared<ui::NavigationController>(list);
}

}  // namespace kvxapp
