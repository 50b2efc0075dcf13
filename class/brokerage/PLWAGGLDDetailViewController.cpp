/*
 * Fetches one radar item and shows it as a single scrolling page. The reply and the making of the
 * view may come in either order: the reply fills model_, sets loaded_ and calls loadData if the
 * view exists, and viewDidLoad calls loadData if loaded_ is already set. createTheUI places each
 * control from the frame of an earlier one, and loadData later fits the text view and the scroll
 * area to the text.
 */
#include "PLWAGGLDDetailViewController.h"

#include <cmath>

#include "PLWALayout.h"
#include "PLWASettings.h"
#include "PLWATheme.h"
#include "PLWAUtils.h"
#include "foundation/Text.h"

namespace {

// A missing key and a null value both give empty text, so the caller need not tell them apart.
std::string plwaRowText(const ns::Dictionary& row, const char* key) {
  const ns::Value* v = row.find(key);
  return v && !v->isNull() ? v->description() : std::string();
}

}  // namespace

// All six fields are written each time, so nothing of an earlier row remains. The author comes
// from the key "media".
void PLWAGGLDModel::fillWithRow(const ns::Dictionary& row) {
  infoId_ = plwaRowText(row, "id");
  infoTitle_ = plwaRowText(row, "infotitle");
  dates_ = plwaRowText(row, "dates");
  time_ = plwaRowText(row, "time");
  author_ = plwaRowText(row, "media");
  content_ = plwaRowText(row, "content");
}

std::shared_ptr<PLWAGGLDDetailViewController> PLWAGGLDDetailViewController::initWithInfoId(const std::string& infoId) {
  // The constructor is private, so make_shared cannot be used. The request has to wait until the
  // shared pointer exists, because it calls shared_from_this.
  std::shared_ptr<PLWAGGLDDetailViewController> vc(new PLWAGGLDDetailViewController());
  vc->requestInfoDetailWithID(infoId);
  vc->hidesBottomBarWhenPushed = true;
  return vc;
}

void PLWAGGLDDetailViewController::requestInfoDetailWithID(const std::string& infoId) {
  // The id is percent-encoded so that one containing a slash or a question mark stays a single
  // path segment.
  const std::string url = PLWASettings::stringValue(kPLWAStockInfoServiceURL) +
                          "/stkinfoservice/stockInfo/getAstockInfo" + "/" + ns::percentEncode(infoId, "-._~");
  // A weak pointer lets the screen go away while the request is still running; the reply is then
  // dropped.
  std::weak_ptr<PLWAGGLDDetailViewController> weak =
      std::static_pointer_cast<PLWAGGLDDetailViewController>(shared_from_this());
  PLWAAFNetwork::defaultAFNetwork().getMethodObserver(
      nullptr, url, {}, [weak](const ns::Value& reply, const std::optional<net::HttpError>& error) {
        auto self = weak.lock();
        if (!self || error) return;
        // Each check returns before anything is changed, so a reply without code 200 or without a
        // first dictionary row leaves model_ and loaded_ as they were.
        const auto* d = reply.ifDictionary();
        const ns::Value* code = d ? d->find("code") : nullptr;
        if (!code || code->integerValue() != 200) return;
        const ns::Array& data = reply["data"].array();
        if (data.empty() || !data[0].isDictionary()) return;
        self->model_->fillWithRow(data[0].dictionary());
        self->loaded_ = true;
        if (self->isViewLoaded()) self->loadData();
      });
}

void PLWAGGLDDetailViewController::viewDidLoad() {
  PLWABaseViewController::viewDidLoad();
  navBarView()->rightButton()->setHidden(true);
  setTitlename("个股雷达");
  createTheUI();
  if (loaded_) loadData();
}

void PLWAGGLDDetailViewController::createTheUI() {
  const double W = PLWAScreenWidth();
  auto content = contentView();
  content->showsVerticalScrollIndicator = false;

  titleLb_ = PLWALabel::createPLWALabel(cg::Rect(5, PLWAScaledHeight(21, 25), W, PLWAScaledHeight(42, 50)),
                                        cg::Font::boldSystemFont(W * 20 / 375), cg::TextAlignment::Left,
                                        cg::Color::black());
  titleLb_->setNumberOfLines(2);
  titleLb_->setAdjustsFontSizeToFitWidth(false);
  content->addSubview(titleLb_);

  const cg::Rect title = titleLb_->frame();
  const cg::Color sub = PLWAThemeColorOfType(PLWAColorTypeSubFontColor);
  const double lineH = PLWAScaledHeight(17, 20);
  // At a width of 375 this is 80.5: the date runs from 5 to 85.5, the divider to 86.5 and the
  // author to 167.
  const double half = (W * 160 / 375 + 1) / 2;
  dateLb_ = PLWALabel::createPLWALabel(cg::Rect(5, title.maxY() + PLWAScaledHeight(12, 15), half, lineH),
                                       cg::Font::systemFont(W * 15 / 375), cg::TextAlignment::Left, sub);
  content->addSubview(dateLb_);

  const cg::Rect date = dateLb_->frame();
  divider_ = std::make_shared<ui::View>(cg::Rect(date.maxX(), date.origin.y, 1, date.size.height));
  divider_->setBackgroundColor(sub.withAlpha(0.3));
  content->addSubview(divider_);

  authorLb_ = PLWALabel::createPLWALabel(cg::Rect(divider_->frame().maxX(), date.origin.y, half, date.size.height),
                                         cg::Font::systemFont(W * 15 / 375), cg::TextAlignment::Center,
                                         cg::Color::rgb255(35, 79, 135));
  content->addSubview(authorLb_);

  const double y = authorLb_->frame().maxY() + PLWAScaledHeight(25, 30);
  // This height is provisional, since loadData sets the final one; max keeps it from going
  // negative when the content view is shorter than y.
  myTextView_ = std::make_shared<ui::TextView>(cg::Rect(0, y, W, std::max(0.0, content->bounds().size.height - y)));
  myTextView_->setFont(cg::Font::systemFont(W * 17 / 375));
  myTextView_->setBackgroundColor(cg::Color::clear());
  myTextView_->editable = false;
  myTextView_->showsVerticalScrollIndicator = false;
  content->addSubview(myTextView_);
}

std::string PLWAGGLDDetailViewController::cleanContent(const std::string& content) {
  std::string text = ns::replaceOccurrences(content, "</a></u>", "");
  text = ns::replaceOccurrences(text, "<u>", "");
  // With the underline marks gone, the first '<' is normally the link's opening tag. In "3 > 2 <
  // 5" the first '>' comes before the first '<', so nothing is cut.
  const size_t open = text.find('<');
  const size_t close = text.find('>');
  if (open != std::string::npos && close != std::string::npos && close > open)
    text = ns::replaceOccurrences(text, text.substr(open, close - open + 1), "");
  return text;
}

void PLWAGGLDDetailViewController::loadData() {
  // The text view is the last control createTheUI makes, so once it exists the labels do too.
  if (!myTextView_) return;
  titleLb_->setText(model_->infoTitle());
  dateLb_->setText(model_->dates());
  authorLb_->setText(model_->author());
  myTextView_->setText(cleanContent(model_->content()));
  const double W = PLWAScreenWidth();
  // Measured after the text is set, because the height depends on it, and rounded up so that no
  // part of a point is lost.
  const double height = std::ceil(PLWAUtils::getTextViewHeightWithUITextView(*myTextView_, W));
  const double y = authorLb_->frame().maxY() + PLWAScaledHeight(17, 20);
  myTextView_->setFrame(cg::Rect(0, y, W, height));
  // The scroll area ends where the text ends. With the text view's own scrolling off, a drag moves
  // the whole page.
  contentView()->setContentSize(cg::Size(0, y + height));
  contentView()->pagingEnabled = false;
  myTextView_->setScrollEnabled(false);
}
