#pragma once
// The list row of a news item of the user's feed (reuse identifier "MyNewsCell"): the
// title, the abstract cut to three rows, up to three chips of the stocks the item concerns
// (latest price and change, red "de4332" for a rise, green "46a32d" otherwise) and a line
// with the item's topic and release time over a grey separator band. Rows differ in
// height: SetCellHeight measures an item once and stores title_H, content_H, num and cell_H
// in it (a thread keeps what it measured of a title and abstract at a width, so a reply
// that repeats items measures them once), and the row lays itself out from those (the
// host's row height is cell_H). Taps on a chip (by its index), on the topic line and on the
// delete button (made hidden) go to the delegate, nothing without one. Lengths and font
// sizes are design lengths of a 375-point screen through ZFontSize::autoScaleW; main thread.
//
//   for (auto& item : items) MyNewsCell::SetCellHeight(item);   // as the reply arrives
//   ... heightForRow: item->cell_H() ...
//   auto cell = table.dequeueAs<MyNewsCell>("MyNewsCell");
//   cell->SetCellWithModel(item);
//   cell->setDelegate(homeScreen);  // a MyNewsCellDelegate
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ZNewsModel.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class MyNewsCell;

class MyNewsCellDelegate {
 public:
  virtual ~MyNewsCellDelegate() = default;
  virtual void MyNewsCellDelegate_StockClick(MyNewsCell&, int64_t /*index*/) {}
  virtual void MyNewsCellDelegate_TopicClick(MyNewsCell&) {}
  virtual void MyNewsCellDelegate_DeleteClick(MyNewsCell&) {}
};

class MyNewsCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "MyNewsCell";
  MyNewsCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
  std::string className() const override { return "MyNewsCell"; }

  static void SetCellHeight(const std::shared_ptr<ZNewsModel>& model);
  void SetCellWithModel(const std::shared_ptr<ZNewsModel>& model);

  std::shared_ptr<MyNewsCellDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<MyNewsCellDelegate> d) { delegate_ = std::move(d); }

  // The views (owned by the cell's tree); the chips are the subviews of stockSup.
  ui::View* sup() const { return sup_.get(); }
  ui::Label* title() const { return title_.get(); }
  ui::Label* content() const { return content_.get(); }
  ui::View* stockSup() const { return stockSup_.get(); }
  ui::Label* topic() const { return topic_.get(); }
  ui::Button* deleteBtn() const { return deleteBtn_.get(); }
  ui::View* line() const { return line_.get(); }

 private:
  void build();

  std::shared_ptr<ui::View> sup_;
  std::shared_ptr<ui::Label> title_;
  std::shared_ptr<ui::Label> content_;
  std::shared_ptr<ui::View> stockSup_;
  std::shared_ptr<ui::Label> topic_;
  std::shared_ptr<ui::Button> deleteBtn_;
  std::shared_ptr<ui::View> line_;
  // The chips made so far, shown again with the next model's stocks (a refreshed quote
  // changes two texts, not three views).
  struct Chip {
    std::shared_ptr<ui::View> box;
    std::shared_ptr<ui::Label> name, value;
  };
  std::vector<Chip> chips_;
  std::weak_ptr<MyNewsCellDelegate> delegate_;
};
