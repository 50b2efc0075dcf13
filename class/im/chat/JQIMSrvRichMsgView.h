#pragma once
// The article list of a service account's rich card (type 6, not a short message): a
// rounded table 0.9 of the screen wide, the first article as a large picture (185 high) with
// its title over its foot, the others as rows of title and thumbnail (60 high). A tapped
// article raises "JQIMSrvTemplOnclick" with that article up the responder chain; only the
// list rows highlight. A long press beside the table raises the base's "JQIMMsgLongPress".
//
// Promises: pictures load only over http or https (the web-image component refuses other
// schemes); an article without a picture shows the placeholder "default_imgbackground".
// Main thread.
//
//   auto bubble = JQIMBaseMsgView::create<JQIMSrvRichMsgView>(cg::Rect(0, 10, 375, 60), msg);
//   double row = JQIMSrvRichMsgView::heightForRow(*msg) + 20;   // 60 x articles + 161
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JQIMBaseMsgView.h"
#include "JQIMMessage.h"
#include "ui/Controls.h"
#include "ui/TableView.h"

class JQIMSrvRichMsgCell : public ui::TableViewCell {
 public:
  static constexpr const char* kReuseIdentifier = "JQIMSrvRichMsgCell";
  JQIMSrvRichMsgCell(ui::TableViewCellStyle style, const std::string& reuseIdentifier);
  std::string className() const override { return "JQIMSrvRichMsgCell"; }
  // Layout 1: a list row; any other: the large first article.
  void setItem(const JQIMSrvRichItemRef& item, int64_t type);

  const std::shared_ptr<ui::ImageView>& picView() const { return picView_; }
  const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
  const JQIMSrvRichItemRef& item() const { return item_; }

 private:
  std::shared_ptr<ui::ImageView> picView_;
  std::shared_ptr<ui::Label> titleLabel_;
  JQIMSrvRichItemRef item_;
};

class JQIMSrvRichMsgView : public JQIMBaseMsgView, public ui::TableViewDataSource, public ui::TableViewDelegate {
 public:
  std::string className() const override { return "JQIMSrvRichMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage& msg);

  // Made on first use.
  const std::shared_ptr<ui::TableView>& tableView();
  const std::shared_ptr<JQIMSrvRichMessage>& richMsg() const { return richMsg_; }

  int64_t numberOfSectionsInTableView(ui::TableView&) override { return 1; }
  int64_t numberOfRowsInSection(ui::TableView&, int64_t section) override;
  ui::TableViewCellPtr cellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
  std::optional<double> heightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
  void didSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

 private:
  std::vector<JQIMSrvRichItemRef> articles() const;
  std::shared_ptr<ui::TableView> tableView_;
  std::shared_ptr<JQIMSrvRichMessage> richMsg_ = std::make_shared<JQIMSrvRichMessage>();
};
