#include "MyNewsCell.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "foundation/Bundle.h"
#include "foundation/Text.h"
#include "ui/Gesture.h"
#include "ui/Window.h"

namespace {

double mncS(double n) { return ZFontSize::shareZFontSize()->autoScaleW(n); }
double mncScreenWidth() { return ui::Screen::mainScreen().bounds().width(); }
double mncTextWidth() { return mncScreenWidth() - 2 * mncS(12); }
double mncNumber(const std::optional<std::string>& text) { return text ? std::strtod(text->c_str(), nullptr) : 0; }
int64_t mncLength(const std::optional<std::string>& text) {
  return text ? static_cast<int64_t>(ns::utf16Length(*text)) : 0;
}

std::string mncChipValue(double price, double change) {
  char buf[96];
  if (change > 0) std::snprintf(buf, sizeof buf, "%.2f(+%.2f%%)", price, change * 100);
  else std::snprintf(buf, sizeof buf, "%.2f(%.2f%%)", price, change * 100);
  return buf;
}

const std::string& mncNoText() {
  static const std::string empty;
  return empty;
}

// What SetCellHeight measures of an item: its title's height and its abstract's shown
// height and cut. The same texts measure the same at one text width and set of sizes, and
// a feed's replies repeat most of their items (a refresh, a page that overlaps the last),
// so each thread keeps what it measured (as the text measurement keeps its shaping per
// thread), for the parameters it was measured with.
struct MncMeasured {
  double titleH = 0;
  double contentH = 0;
  int32_t num = 0;
  bool cut = false;  // the abstract is cut before its end
};
struct MncHeights {
  double width = -1, titleSize = 0, contentSize = 0, spacing = 0;
  // Keyed by the title's byte count, the title and the abstract.
  std::unordered_map<std::string, MncMeasured> entries;
  std::string key;  // the key of the item at hand, its bytes kept between items
};
// A few pages of a long feed; past it the table starts again.
constexpr size_t kMncMostHeights = 4096;

MncHeights& mncHeights(double width, double titleSize, double contentSize, double spacing) {
  thread_local MncHeights cache;
  if (cache.width != width || cache.titleSize != titleSize || cache.contentSize != contentSize ||
      cache.spacing != spacing) {
    cache.entries.clear();
    cache.width = width;
    cache.titleSize = titleSize;
    cache.contentSize = contentSize;
    cache.spacing = spacing;
  }
  return cache;
}

// The delete button's picture, decoded once for the rows of a bundle (an image does not
// change once made): each new row of a screen would read and decode the file again.
cg::ImagePtr mncDeleteImage() {
  static std::mutex lock;
  static std::string bundlePath;
  static cg::ImagePtr image;
  auto main = ns::Bundle::mainBundle();
  const std::string path = main ? main->bundlePath() : std::string();
  std::lock_guard<std::mutex> hold(lock);
  if (!image || path != bundlePath) {
    image = KORDWEN::Bundle_GetImage_BundleName("ZRLImageBundle", "删除");
    bundlePath = path;
  }
  return image;
}

}  // namespace

MyNewsCell::MyNewsCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
  build();
}

void MyNewsCell::SetCellHeight(const std::shared_ptr<ZNewsModel>& model) {
  if (!model) return;
  const double TW = mncTextWidth();
  const double titleSize = mncS(15), contentSize = mncS(14), spacing = mncS(6);
  double extra = mncS(88);
  if (model->Arr() && !model->Arr()->empty()) extra += mncS(56);
  const std::string& title = model->title() ? *model->title() : mncNoText();
  const std::string& content = model->content() ? *model->content() : mncNoText();
  MncHeights& cache = mncHeights(TW, titleSize, contentSize, spacing);
  std::string& key = cache.key;
  key.clear();
  const uint32_t titleBytes = static_cast<uint32_t>(title.size());
  key.append(reinterpret_cast<const char*>(&titleBytes), sizeof titleBytes).append(title).append(content);
  auto found = cache.entries.find(key);
  if (found == cache.entries.end()) {
    // One title line: the same for every item of a screen width.
    thread_local std::pair<double, double> oneLine{-1, 0};
    if (oneLine.first != TW) oneLine = {TW, GetTextHeight_Width("我们", TW, titleSize, spacing)};
    const double one = oneLine.second;
    MncMeasured m;
    m.titleH = GetTextHeight_Width(title, TW, titleSize, spacing);
    const std::vector<std::string> rows = GetTextHeight_Width(content, TW, contentSize, spacing, 3);
    m.contentH = std::strtod(rows[0].c_str(), nullptr);
    m.num = static_cast<int32_t>(std::strtol(rows[2].c_str(), nullptr, 10));
    m.cut = m.num < mncLength(model->content());
    if (m.titleH < one + 5) m.titleH = titleSize + 2;
    if (cache.entries.size() >= kMncMostHeights) cache.entries.clear();
    found = cache.entries.emplace(key, m).first;
  }
  const MncMeasured& m = found->second;
  if (m.cut) extra -= mncS(3);
  model->setTitle_H(m.titleH);
  model->setContent_H(m.contentH);
  model->setNum(m.num);
  model->setCell_H(m.titleH + m.contentH + extra);
}

void MyNewsCell::build() {
  const double S = mncScreenWidth();
  const double TW = mncTextWidth();
  ui::View* cv = contentView();
  cv->setBackgroundColor(cg::Color::white());
  cv->setClipsToBounds(true);

  sup_ = KORDWEN::GetUIView_X(mncS(12), mncS(18), TW, TW, cg::Color::clear(), 0);
  cv->addSubview(sup_);
  title_ = KORDWEN::GetUILabel_X(0, 0, TW, mncS(15), mncS(15), ColorWithHexString("333333"), 0, std::nullopt, 0, 0);
  sup_->addSubview(title_);
  content_ = KORDWEN::GetUILabel_X(0, mncS(15), TW, mncS(14), mncS(14), ColorWithHexString("808080"), 0, std::nullopt,
                                   0, 0);
  sup_->addSubview(content_);
  stockSup_ = KORDWEN::GetUIView_X(0, mncS(15) + mncS(14), TW, mncS(41), cg::Color::clear(), 0);
  sup_->addSubview(stockSup_);
  const double below = mncS(15) + mncS(14) + mncS(41);
  topic_ = KORDWEN::GetUILabel_X(0, below, TW * 0.75, mncS(42), mncS(12), ColorWithHexString("a6a6a6"), 0, std::nullopt,
                                 0, 1);
  topic_->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this](ui::GestureRecognizer&) {
    if (auto d = delegate()) d->MyNewsCellDelegate_TopicClick(*this);
  }));
  sup_->addSubview(topic_);
  deleteBtn_ = KORDWEN::GetUIButton_X(sup_->frame().width() - mncS(24), below, mncS(24), mncS(42));
  deleteBtn_->setImage(mncDeleteImage(), ui::ControlStateNormal);
  deleteBtn_->setHidden(true);
  deleteBtn_->addTarget(
      this, [this](ui::Control&, const ui::Event*) {
        if (auto d = delegate()) d->MyNewsCellDelegate_DeleteClick(*this);
      },
      ui::ControlEventTouchUpInside);
  sup_->addSubview(deleteBtn_);
  line_ = KORDWEN::GetUIView_X(0, below, S, mncS(10), ColorWithHexString("f5f5f5"), 0);
  cv->addSubview(line_);
}

void MyNewsCell::SetCellWithModel(const std::shared_ptr<ZNewsModel>& model) {
  if (!model) return;
  const double cellH = model->cell_H();
  // 1. The container ends where the separator band begins.
  cg::Rect f = sup_->frame();
  f.size.height = cellH - mncS(28);
  sup_->setFrame(f);

  // 2. The title: one line, or any number with a line spacing.
  title_->setText(model->title().value_or(""));
  f = title_->frame();
  f.size.height = model->title_H();
  title_->setFrame(f);
  if (model->title_H() < mncS(15) + mncS(5)) {
    title_->setNumberOfLines(1);
    SetJustified_LineSpacing(*title_, 0.0f, false);
  } else {
    title_->setNumberOfLines(0);
    SetJustified_LineSpacing(*title_, static_cast<float>(mncS(6)), false);
  }

  // 3. The abstract below it.
  content_->setText(model->content().value_or(""));
  f = content_->frame();
  f.origin.y = title_->frame().y() + model->title_H() + mncS(15);
  f.size.height = model->content_H();
  content_->setFrame(f);
  SetJustified_LineSpacing(*content_, static_cast<float>(mncS(6)), false);

  // 4. and 5. The chip strip, emptied.
  const bool stocks = model->Arr() && !model->Arr()->empty();
  double y = title_->frame().y() + model->title_H() + mncS(15) + model->content_H();
  double h = 0;
  if (stocks) {
    h = mncS(41);
    y += mncS(15);
  }
  if (model->num() < mncLength(model->content())) y -= mncS(3);
  f = stockSup_->frame();
  f.origin.y = y;
  f.size.height = h;
  stockSup_->setFrame(f);
  // 6. At most three chips, each the one made before at its place when there is one.
  const size_t n = stocks ? std::min<size_t>(model->Arr()->size(), 3) : 0;
  const double w = (n == 1 || n == 2) ? mncS(110) : (stockSup_->frame().width() - 2 * mncS(15)) / 3;
  const cg::Color white = ColorWithHexString("ffffff");
  size_t shown = 0;
  for (size_t i = 0; i < n; ++i) {
    const auto& stock = (*model->Arr())[i];
    if (!stock) continue;
    const double v = mncNumber(stock->winRate());
    if (shown == chips_.size()) {
      Chip c;
      c.box = KORDWEN::GetUIView_X(0, 0, w, h, ColorWithHexString("de4332"), 0);
      std::weak_ptr<ui::View> box = c.box;
      c.box->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([this, box](ui::GestureRecognizer&) {
        auto b = box.lock();
        if (auto d = delegate(); d && b) d->MyNewsCellDelegate_StockClick(*this, b->tag());
      }));
      c.name = KORDWEN::GetUILabel_X(0, 0, w, mncS(25), mncS(15), white, 1, std::nullopt, 0, 1);
      c.box->addSubview(c.name);
      c.value = KORDWEN::GetUILabel_X(0, mncS(25), w, mncS(12), mncS(12), white, 1, std::nullopt, 0, 1);
      c.box->addSubview(c.value);
      chips_.push_back(std::move(c));
    }
    Chip& c = chips_[shown++];
    c.box->setFrame(cg::Rect(static_cast<double>(i) * (w + mncS(15)), 0, w, h));
    c.box->setBackgroundColor(ColorWithHexString(v > 0 ? "de4332" : "46a32d"));
    c.box->setTag(static_cast<int64_t>(i));
    c.name->setFrame(cg::Rect(0, 0, w, mncS(25)));
    c.name->setText(stock->stockName().value_or(""));
    c.value->setFrame(cg::Rect(0, c.name->frame().height(), w, mncS(12)));
    c.value->setText(mncChipValue(mncNumber(stock->wuriValue()), v));
    if (c.box->superview().get() != stockSup_.get()) stockSup_->addSubview(c.box);
  }
  // Chips of stocks no longer there leave the strip.
  for (size_t i = shown; i < chips_.size(); ++i) chips_[i].box->removeFromSuperview();

  // 7. The topic and the time, the topic's name in blue.
  f = topic_->frame();
  f.origin.y = stockSup_->frame().y() + h;
  topic_->setFrame(f);
  const std::string tag = model->tag().value_or("");
  topic_->setText(tag + "    " + model->time().value_or(""));
  SetTextMColor_BaseColor(*topic_, ColorWithHexString("a6a6a6"), 0,
                          ns::Array{ns::Value(ns::Array{0, static_cast<int64_t>(ns::utf16Length(tag))})},
                          {ColorWithHexString("2a86d7")});

  // 8. The delete button beside it, still hidden; 9. the band at the bottom.
  f = deleteBtn_->frame();
  f.origin.y = topic_->frame().y();
  deleteBtn_->setFrame(f);
  f = line_->frame();
  f.origin.y = cellH - f.height();
  line_->setFrame(f);
}
