#pragma once
// Buttons that stand for function numbers: bar button items of a screen's platform tool
// bar, built from "title|function number" strings, and the bottom button rows of trade
// screens built straight into a view. A button's tag is its function number.
//
// Main thread only; targets are held weakly.
//
//   kvxUIBarButtonItem::GetToolBarItemByArray({"刷新|6802", "返回|3599"}, screen, toolbar.get());
//   kvxUIBarButtonItem::getTradeBottomItemByArray({"买入|4001", "卖出|4002"},
//                                                 [](ui::Button& b) { send(b.tag()); }, baseView);
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Value.h"
#include "ui/Bars.h"
#include "ui/Controls.h"
#include "ui/ViewController.h"

class kvxBaseViewUIView;

// Receives the taps of function buttons.
class kvxToolbarMenuTarget {
 public:
  virtual ~kvxToolbarMenuTarget() = default;
  virtual void OnToolbarMenuClick(ui::Button& button) = 0;
};

class kvxUIBarButtonItem : public ui::BarButtonItem {
 public:
  // Layout code: bits 0-3 the slot counted from 1, bits 4-7 the number of slots (0: 7);
  // 0 makes the disabled company-name label item.
  kvxUIBarButtonItem(const std::string& title, int64_t layout, std::weak_ptr<kvxToolbarMenuTarget> target,
                     int64_t nMsgID, int64_t totalWidth);
  std::string className() const override { return "kvxUIBarButtonItem"; }

  // Sets the tool bar's items from the strings; nothing without settings or strings.
  static void GetToolBarItemByArray(const std::vector<std::string>& strings, std::weak_ptr<kvxToolbarMenuTarget> target,
                                    ui::Toolbar* toolbar);
  // Places the items' views again: b = 80 points for fewer than 5 items, else 45, and
  // g = (width - c * b) / (c + 1); item i at -b + i * (g + b), the last pulled back inside
  // width + 20. The tool bar's own layout places them afresh afterwards.
  static void ToolBarItemLayout(ui::Toolbar* toolbar);
  // The strings under the settings key ("KVXToolbarDefault" when empty).
  static void GetToolBarItemByKey(const std::string& key, std::weak_ptr<kvxToolbarMenuTarget> target,
                                  ui::Toolbar* toolbar);
  // The non-empty strings, less the home-page entry "首页|3200" and strings that begin
  // with it (ignoring case).
  static std::vector<std::string> GetValidButton(const std::vector<std::string>& strings);
  // A row of plain buttons at the bottom of the view, registered as its tool bars; a
  // negative height means 49, a width of 0 the view's width.
  using Action = std::function<void(ui::Button&)>;
  static void getTradeBottomItemByArray(const std::vector<std::string>& strings, Action action,
                                        kvxBaseViewUIView* view, double height = 44, double width = 0);
  // The strip form: the buttons on a strip (tag 13124) of the tool bar colour.
  static void getTradeBottomItemByArrayStrip(const std::vector<std::string>& strings, Action action,
                                             kvxBaseViewUIView* view, double height = 44);

  std::string nsTitle;
  int64_t nkvxTag = 0;
  std::weak_ptr<kvxToolbarMenuTarget> pDelegate;
};
