#pragma once
// Small view helpers of the brokerage screens: removing all subviews, finding the table cell
// a view sits in, a short wobble, rounded corners with a border, a dashed line across a
// view, button titles per state and reloading one table section. Main thread.
//
//   PLWAViewCornerWithRadius(*card, 4, 1, PLWAThemeColorOfType(PLWAColorTypeGoldColor));
//   if (auto* cell = PLWAViewGetTableViewCellWithView(tappedButton)) ...
//   PLWAViewShakeMe(field);   // back to the identity once the wobble has run
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"

namespace ui {
class Button;
class TableView;
class TableViewCell;
class View;
}

// UIView(moreMethod)
// Removes the subviews one at a time, the last first.
void PLWAViewRemoveSubviews(ui::View& view);
// For a row of function buttons laid out again: per tag, in order, the button the host
// already shows with that tag (each kept once), else one `make` returns, given the tag and
// added to the host; the host's other subviews go. A touch that began on a kept button still
// ends on it, so an answer that lays the row out again while a finger is down does not lose
// the tap.
std::vector<std::shared_ptr<ui::Button>> PLWAViewButtonsWithTags(ui::View& host, const std::vector<int64_t>& tags,
                                                                 const std::function<std::shared_ptr<ui::Button>()>& make);
// The view itself or its nearest ancestor that is a table cell; nullptr when none is.
ui::TableViewCell* PLWAViewGetTableViewCellWithView(ui::View* view);
// Rotates the view to -5 degrees, then swings it to +5 degrees and back three times in 0.1
// seconds a swing (the animation "wobble"); when it has run to its end the view is back at
// the identity (an interrupted wobble leaves the last transform).
void PLWAViewShakeMe(ui::View& view);
// The wobble's end: the view named by the context gets the identity when it finished.
void PLWAViewWobbleEnded(const std::string& animationID, bool finished, ui::View* context);
// Clips to the bounds with the corner radius; a border width above 0 and a colour when given.
void PLWAViewCornerWithRadius(ui::View& view, double radius, double borderWidth,
                              std::optional<cg::Color> boardColor);
// A shape layer over the view's width whose dashes (length, gap) fill its height.
void PLWAViewDrawDashLine(ui::View& view, int32_t lineLength, int32_t lineSpacing, const cg::Color& lineColor);

// UIButton(title)
void PLWAButtonSetNormalTitle(ui::Button& button, const std::string& title, std::optional<cg::Color> titleColor);
void PLWAButtonSetSelectedTitle(ui::Button& button, const std::string& title, std::optional<cg::Color> titleColor);

// UITableView(ReloadSection): the section, faded.
void PLWATableReloadSectionWithSection(ui::TableView& table, int64_t section);
