#pragma once
// What a page shows when no engine runs it: the page's text as blocks (headings, paragraphs,
// list entries) laid out top to bottom, so a headless page view is not an empty rectangle.
// No scripts, no style sheets, no pictures: text that scripts would fill stays as the page
// wrote it. Content of script, style, template and iframe elements, of the head (its title
// aside) and of elements marked hidden or aria-hidden is left out.
//
// Promises: parsing never fails (bad markup gives the text it can); the view draws on the
// main queue only and never loads anything.
//
//   auto blocks = web::headlessBlocks(html);          // [{Heading, "设置"}, {Item, "关于"}...]
//   auto text = std::make_shared<web::HeadlessPageView>(page->bounds());
//   text->setHTML(page->html());
//   page->addSubview(text);
#include <string>
#include <string_view>
#include <vector>

#include "graphics/Color.h"
#include "ui/View.h"

namespace web {

struct HeadlessBlock {
  enum class Kind { Heading, Paragraph, Item };
  Kind kind = Kind::Paragraph;
  std::string text;  // white space collapsed, entities decoded
  std::string href;  // the block's first link ("" for none)
  friend bool operator==(const HeadlessBlock&, const HeadlessBlock&) = default;
};

std::vector<HeadlessBlock> headlessBlocks(std::string_view html);
// The text of the page's title element ("" for none).
std::string headlessTitle(std::string_view html);

class HeadlessPageView : public ui::View {
 public:
  explicit HeadlessPageView(const cg::Rect& frame = cg::Rect());
  std::string className() const override { return "HeadlessPageView"; }
  void setHTML(std::string_view html);
  // Room left above the text for what covers the view's top (a floating title bar).
  void setTopInset(double inset);
  const std::vector<HeadlessBlock>& blocks() const { return blocks_; }
  // The frame of each block in the view, from the last layout.
  const std::vector<cg::Rect>& blockFrames() const { return frames_; }
  void drawRect(const cg::Rect& rect) override;

 private:
  void layoutBlocks(double width);
  std::vector<HeadlessBlock> blocks_;
  std::vector<cg::Rect> frames_;
  double laidOutWidth_ = -1;
  double topInset_ = 0;
};

}  // namespace web
