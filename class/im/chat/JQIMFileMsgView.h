#pragma once
// The file bubble: a document icon, the file's name and its size ("1.50KB") in the bubble,
// in grey. A tap on a received file previews it when it
// is on the phone at its full size; otherwise it fetches it under "文件下载中" (the loading
// layer over the screen in front) and tips "下载完成" or "下载失败"; the next tap previews.
// Nothing happens on a sent file or while the fetch runs (the mark lives on the message, so
// every bubble showing it agrees).
//
// Promises: a received file is only ever shown in the document preview, never handed to
// another program or run, whatever its name or suffix; its name shows as plain text. The
// fetched file lands where the message looks for it. Main thread.
//
//   auto bubble = JQIMBaseMsgView::create<JQIMFileMsgView>(cg::Rect(0, 10, 375, 76), msg);
//   double row = JQIMFileMsgView::heightForRow(*msg) + 20;   // 96
#include <memory>
#include <string>

#include "JQIMBaseMsgView.h"
#include "JQIMLayerUtils.h"
#include "JQIMMessage.h"
#include "kits/SystemServices.h"
#include "ui/Controls.h"
#include "ui/Gesture.h"

class JQIMFileMsgView : public JQIMBaseMsgView, public kits::DocumentPreviewDelegate {
 public:
  std::string className() const override { return "JQIMFileMsgView"; }
  void drawView() override;
  void setMessage(const JQIMMessageRef& msg) override;
  static double heightForRow(const JQIMMessage&) { return 76; }
  void openFile();
  // Previews the local file.
  void open(const std::string& path);
  void documentPreviewDidEnd(kits::DocumentPreviewController& preview) override;

  // Made on first use.
  const std::shared_ptr<ui::View>& fileImageView();
  const std::shared_ptr<ui::ImageView>& fileIcon();
  const std::shared_ptr<ui::Label>& fileName();
  const std::shared_ptr<ui::Label>& fileSzie();
  // Made on first use over the screen in front.
  const std::shared_ptr<JQIMLayerUtils>& layerUtils();
  const std::shared_ptr<JQIMFileMessage>& fileMsg() const { return fileMsg_; }
  const std::shared_ptr<kits::DocumentPreviewController>& controller() const { return controller_; }

 private:
  std::shared_ptr<ui::View> fileImageView_;
  std::shared_ptr<ui::ImageView> fileIcon_;
  std::shared_ptr<ui::Label> fileName_, fileSzie_;
  std::shared_ptr<JQIMLayerUtils> layerUtils_;
  std::shared_ptr<JQIMFileMessage> fileMsg_;
  std::shared_ptr<kits::DocumentPreviewController> controller_;
  std::shared_ptr<ui::TapGestureRecognizer> tap_;
};
