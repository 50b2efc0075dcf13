#pragma once
// The table cell every messaging list row is drawn on: white, a round head picture and a
// title in the content view, and a top and a bottom separator whose styles say where they
// run: 0 indented by leftFreeSpace, 1 the full width, 2 hidden (any other value is kept
// but changes nothing). The styles are applied when set and again after every layout, so
// the lines follow the cell's width. Main thread.
//
//   auto cell = std::make_shared<JQIMUITableViewCell>(ui::TableViewCellStyle::Default, "friend");
//   cell->setLeftFreeSpace(15);
//   cell->setBottomLineStyle(JQIMLineStyleIndented);   // from x 15 to the right edge
//   cell->setTopLineStyle(JQIMLineStyleFullWidth);
#include <cstdint>
#include <memory>
#include <string>

#include "ui/Controls.h"
#include "ui/TableView.h"

enum JQIMLineStyle : int64_t { JQIMLineStyleIndented = 0, JQIMLineStyleFullWidth = 1, JQIMLineStyleHidden = 2 };

class JQIMUITableViewCell : public ui::TableViewCell {
 public:
  static constexpr double kLineHeight = 0.5;
  explicit JQIMUITableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = "");
  std::string className() const override { return "JQIMUITableViewCell"; }

  // Made on first use: (10, 0, 45, 45), round.
  const std::shared_ptr<ui::ImageView>& headView();
  // Made on first use: from x 65, 16-point grey text.
  const std::shared_ptr<ui::Label>& title();
  // A person's row of a list: `name` in the lists' title style (".IMListTitle", 15.5 points),
  // the picture at `headUrl` (the default head until it loads, or for none), the content
  // view tagged with `row`.
  void showPerson(const std::string& headUrl, const std::string& name, int64_t row);
  // The row's colour (".IMCellBground") and its title's (".IMListTitle") from the skin, now
  // and on every change of skin: a skin's pale title would be lost on a fixed white row.
  void followSkin();
  const std::shared_ptr<ui::View>& topLine();
  const std::shared_ptr<ui::View>& bottomLine();

  float leftFreeSpace() const { return leftFreeSpace_; }
  void setLeftFreeSpace(float space) { leftFreeSpace_ = space; }
  int64_t topLineStyle() const { return topLineStyle_; }
  void setTopLineStyle(int64_t style);
  int64_t bottomLineStyle() const { return bottomLineStyle_; }
  void setBottomLineStyle(int64_t style);

  void layoutSubviews() override;

 private:
  void applyStyle(ui::View& line, int64_t style);
  std::shared_ptr<ui::ImageView> headView_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::View> topLine_, bottomLine_;
  float leftFreeSpace_ = 0;
  int64_t topLineStyle_ = JQIMLineStyleHidden, bottomLineStyle_ = JQIMLineStyleIndented;
};
