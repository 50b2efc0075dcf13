#pragma once
// The stock radar item page ("个股雷达"): the item's headline (bold, at most two lines),
// date, source and text, asked for once from the stock information service when the
// screen is made ("/stkinfoservice/stockInfo/getAstockInfo/<id>"). The text loses its
// underline and link markup first (cleanContent); the page scrolls as one.
//
// Promises: main queue only; the reply holds the screen weakly; a failed or refused reply
// leaves the page empty.
//
//   nav->pushViewController(PLWAGGLDDetailViewController::initWithInfoId(row["id"].stringValue()), true);
#include <memory>
#include <string>

#include "PLWABaseViewController.h"
#include "PLWALabel.h"
#include "PLWAAFNetwork.h"
#include "foundation/Value.h"
#include "ui/TextInput.h"

// One stock radar item; every field is a text copied when set.
class PLWAGGLDModel : public ns::Object {
 public:
  std::string className() const override { return "PLWAGGLDModel"; }
  // The first row of an answer's "data": "id", "infotitle", "dates", "time", "media",
  // "content"; a missing key leaves its field empty.
  void fillWithRow(const ns::Dictionary& row);

  const std::string& infoId() const { return infoId_; }
  void setInfoId(std::string v) { infoId_ = std::move(v); }
  const std::string& infoTitle() const { return infoTitle_; }
  void setInfoTitle(std::string v) { infoTitle_ = std::move(v); }
  const std::string& dates() const { return dates_; }
  void setDates(std::string v) { dates_ = std::move(v); }
  const std::string& time() const { return time_; }
  void setTime(std::string v) { time_ = std::move(v); }
  const std::string& author() const { return author_; }
  void setAuthor(std::string v) { author_ = std::move(v); }
  const std::string& content() const { return content_; }
  void setContent(std::string v) { content_ = std::move(v); }

 private:
  std::string infoId_, infoTitle_, dates_, time_, author_, content_;
};
using PLWAGGLDModelPtr = std::shared_ptr<PLWAGGLDModel>;

class PLWAGGLDDetailViewController : public PLWABaseViewController {
 public:
  // Makes the screen and sends its request at once; the bottom bar is hidden when pushed.
  static std::shared_ptr<PLWAGGLDDetailViewController> initWithInfoId(const std::string& infoId);
  std::string className() const override { return "PLWAGGLDDetailViewController"; }

  void requestInfoDetailWithID(const std::string& infoId);
  void viewDidLoad() override;
  void createTheUI();
  void loadData();
  // "</a></u>" and "<u>" removed everywhere, then every copy of the first "<...>" (when its
  // ">" comes after its "<").
  static std::string cleanContent(const std::string& content);

  const PLWAGGLDModelPtr& model() const { return model_; }
  const std::shared_ptr<PLWALabel>& titleLb() const { return titleLb_; }
  const std::shared_ptr<PLWALabel>& dateLb() const { return dateLb_; }
  const std::shared_ptr<PLWALabel>& authorLb() const { return authorLb_; }
  const std::shared_ptr<ui::TextView>& myTextView() const { return myTextView_; }

 private:
  PLWAGGLDDetailViewController() = default;
  PLWAGGLDModelPtr model_ = std::make_shared<PLWAGGLDModel>();
  std::shared_ptr<PLWALabel> titleLb_, dateLb_, authorLb_;
  std::shared_ptr<ui::View> divider_;
  std::shared_ptr<ui::TextView> myTextView_;
  bool loaded_ = false;  // the reply came before the view was made
};
