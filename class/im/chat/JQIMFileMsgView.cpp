/*
 * Shows a file message as an icon, a name and a size in the bubble, and opens the file on a tap.
 * setMessage fills the parts and remembers the message; openFile then previews the local copy or,
 * if there is none of the right size, downloads it first. After a download the file is moved to
 * the path the message expects, so the next tap finds it. The message's downloading flag, not the
 * view, blocks a second download, since bubbles are reused.
 */
#include "JQIMFileMsgView.h"

#include <filesystem>
#include <system_error>

#include "JQIMFileHelper.h"
#include "JQIMManager.h"
#include "JQIMSourceHelper.h"
#include "JQIMUIHelper.h"
#include "foundation/Log.h"
#include "ui/Window.h"

namespace {

double fileScreenWidth() { return ui::Screen::mainScreen().bounds().width(); }

std::shared_ptr<ui::Label> fileLabel() {
  auto l = std::make_shared<ui::Label>();
  l->setTextColor(cg::Color::gray());
  l->setFont(cg::Font::systemFont(15));
  l->setBackgroundColor(cg::Color::clear());
  return l;
}

// The downloader keeps a file under its base name in the cache root; a file message looks
// for it where its own name says (a folder of its own for files with an id).
void moveInto(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  // Nothing is moved when both paths agree; going on would delete the file at the remove step
  // below.
  if (from.empty() || to.empty() || from == to) return;
  std::error_code ec;
  if (!fs::exists(from, ec)) return;
  fs::create_directories(fs::path(to).parent_path(), ec);
  // Each call overwrites ec, so only a failed rename is logged; a folder that could not be created
  // shows up there as well.
  fs::remove(to, ec);
  fs::rename(from, to, ec);
  if (ec) ns::logLine("JQIMFileMsgView: the fetched file could not be moved into place: " + ec.message());
}

}  // namespace

// The parts are built on first use. The width starts at 0.6 of the screen, for example 225 of 375
// points, and setMessage replaces the frame.
const std::shared_ptr<ui::View>& JQIMFileMsgView::fileImageView() {
  if (!fileImageView_) {
    fileImageView_ = std::make_shared<ui::View>(cg::Rect(0, 0, 0.6 * fileScreenWidth(), 50));
    fileImageView_->setBackgroundColor(cg::Color::clear());
    fileImageView_->setAlpha(0.8);
  }
  return fileImageView_;
}

const std::shared_ptr<ui::ImageView>& JQIMFileMsgView::fileIcon() {
  if (!fileIcon_) {
    fileIcon_ = std::make_shared<ui::ImageView>(cg::Rect(5, 5, 40, 40));
    fileIcon_->setImage(JQIMSourceHelper::getImage("im_icon_file"));
  }
  return fileIcon_;
}

const std::shared_ptr<ui::Label>& JQIMFileMsgView::fileName() {
  if (!fileName_) fileName_ = fileLabel();
  return fileName_;
}

const std::shared_ptr<ui::Label>& JQIMFileMsgView::fileSzie() {
  if (!fileSzie_) fileSzie_ = fileLabel();
  return fileSzie_;
}

const std::shared_ptr<JQIMLayerUtils>& JQIMFileMsgView::layerUtils() {
  if (!layerUtils_) {
    // The loading layer is tied to the screen showing at first use and kept from then on; without
    // a current screen a default one is made.
    auto vc = JQIMUIHelper::getCurrentVC();
    layerUtils_ = vc ? std::make_shared<JQIMLayerUtils>(vc->view()) : std::make_shared<JQIMLayerUtils>();
  }
  return layerUtils_;
}

void JQIMFileMsgView::drawView() {
  JQIMBaseMsgView::drawView();
  backgroundImageView()->addSubview(fileImageView());
  fileImageView()->addSubview(fileIcon());
  fileImageView()->addSubview(fileName());
  fileImageView()->addSubview(fileSzie());
}

void JQIMFileMsgView::setMessage(const JQIMMessageRef& msg) {
  JQIMBaseMsgView::setMessage(msg);
  // Null for a message of another kind: the labels are then emptied and a tap does nothing.
  fileMsg_ = std::dynamic_pointer_cast<JQIMFileMessage>(msg);
  if (!msg) return;
  const cg::Rect content = getMsgFrame(msg, fileImageView()->frame().size);
  fileImageView()->setFrame(content);
  // Names from outside are plain text of a label: never markup, never a link.
  fileName()->setText(fileMsg_ ? fileMsg_->fileName().value_or("") : std::string());
  fileSzie()->setText(fileMsg_ ? JQIMFileHelper::sizeformat(fileMsg_->fileSize().doubleValue()) : std::string());
  fileIcon()->setFrame(cg::Rect(5, 5, 40, 40));
  const cg::Rect icon = fileIcon()->frame();
  // The icon ends at 45, so both labels start at x = 53; the name takes y 5 to 25 and the size 25
  // to 45.
  fileName()->setFrame(cg::Rect(icon.maxX() + 8, icon.minY(), content.width() - 50, 20));
  fileSzie()->setFrame(cg::Rect(icon.maxX() + 8, fileName()->frame().maxY(), content.width() - 50, 20));
  // Grey in both directions: white would vanish on the white received bubble.
  fileName()->setTextColor(cg::Color::gray());
  fileSzie()->setTextColor(cg::Color::gray());
  backgroundImageView()->setUserInteractionEnabled(true);
  // One recogniser for the bubble's life: one action per tap however often it is reused.
  if (!tap_) {
    tap_ = std::make_shared<ui::TapGestureRecognizer>();
    tap_->addTarget([this](ui::GestureRecognizer&) { openFile(); });
    backgroundImageView()->addGestureRecognizer(tap_);
  }
}

void JQIMFileMsgView::openFile() {
  // A local copy of the reference: the bubble may be given another message during the download,
  // and the callbacks must still act on this one.
  auto msg = fileMsg_;
  // One's own files do not open from here, and taps during a running download are ignored.
  if (!msg || msg->isSender() || msg->isDownloading()) return;
  const std::string local = msg->localUrl().value_or("");
  // The size is checked too, so a partly written file is not taken for the finished one.
  if (!local.empty() && JQIMFileHelper::fileIsExist(local, msg->fileSize().integerValue())) {
    open(local);
    return;
  }
  auto manager = JQIMManager::shareInstance();
  auto util = manager ? manager->utilImpl() : nullptr;
  if (!util) return;
  auto layer = layerUtils();
  layer->showLoading(true, std::string("文件下载中"));
  // Set before the fetch starts and cleared by both callbacks; if either left it set, the message
  // would ignore further taps.
  msg->setIsDownloading(true);
  // The name comes from the last part of the local path, so "/a/b/report.pdf" gives "report.pdf";
  // with an empty path the message's file name is used.
  const std::string saveName = std::filesystem::path(local).filename().string();
  util->fetchMessageFile(
      msg, saveName.empty() ? msg->fileName().value_or("") : saveName,
      [msg, layer, local](const JQIMMessageRef&) {
        layer->showLoading(false);
        // The qualified call asks the base class for its path, where the fetched file lies, while
        // local is the file message's own answer taken before the download.
        moveInto(msg->JQIMMediaMessage::localUrl().value_or(""), local);
        JQIMLayerUtils::instance()->showTip("下载完成");
        msg->setIsDownloading(false);
      },
      nullptr,
      [msg, layer](const std::string&) {
        layer->showLoading(false);
        JQIMLayerUtils::instance()->showTip("下载失败");
        msg->setIsDownloading(false);
      });
}

void JQIMFileMsgView::open(const std::string& path) {
  // Only the preview: the file is shown, never opened in another program or run.
  controller_ = std::make_shared<kits::DocumentPreviewController>(path);
  // The delegate is held weakly, so the preview and this view do not keep each other alive.
  controller_->setDelegate(std::weak_ptr<kits::DocumentPreviewDelegate>(std::static_pointer_cast<JQIMFileMsgView>(shared_from_this())));
  // A preview that could not be shown is dropped at once instead of waiting for an end report.
  if (!controller_->presentPreviewAnimated(true)) controller_.reset();
}

void JQIMFileMsgView::documentPreviewDidEnd(kits::DocumentPreviewController& preview) {
  // The comparison keeps a late report from an earlier preview from releasing the one now open.
  if (controller_.get() == &preview) controller_.reset();
}
