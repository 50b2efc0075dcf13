#include "ImagePickerController.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "Window.h"
#include "dispatch/Clock.h"
#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "graphics/Context.h"

namespace ui {

namespace {

struct PickerState {
  bool cameraAvailable = false;
  bool cameraAccess = true;
  cg::ImagePtr scene;
};
PickerState& state() {
  static PickerState s;
  return s;
}

const bool kPickerRegistered = gcd::registerTestReset("ui.imagePicker", [] { ImagePickerController::resetForTests(); });

std::atomic<int64_t> gMovieCounter{0};

// What the camera sees when nobody set a scene: a dark grey field with a lighter frame.
cg::ImagePtr darkTestPicture() {
  cg::BitmapContext ctx(cg::Size(640, 480), 1, true);
  ctx.setFillColor(cg::Color::white(0.2));
  ctx.fillRect(cg::Rect(0, 0, 640, 480));
  ctx.setStrokeColor(cg::Color::white(0.6));
  ctx.setLineWidth(4);
  ctx.strokeRect(cg::Rect(40, 40, 560, 400));
  return ctx.makeImage();
}

// A movie file with a file-type box and nothing else: no picture was captured.
const std::string kPlaceholderMovie("\0\0\0\x14" "ftypqt  \0\0\0\0qt  ", 20);

}  // namespace

ImagePickerController::ImagePickerController() = default;
ImagePickerController::~ImagePickerController() = default;

bool ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType t) {
  return t != ImagePickerSourceType::Camera || state().cameraAvailable;
}

bool ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice) { return state().cameraAvailable; }

void ImagePickerController::setCameraAvailableForTesting(bool available) { state().cameraAvailable = available; }
void ImagePickerController::setCameraAccessForTesting(bool granted) { state().cameraAccess = granted; }
bool ImagePickerController::cameraAccessGranted() { return state().cameraAccess; }
void ImagePickerController::setCameraSceneForTesting(cg::ImagePtr scene) { state().scene = std::move(scene); }
void ImagePickerController::resetForTests() { state() = PickerState(); }

bool ImagePickerController::isMovieMode() const {
  const bool movies = std::find(mediaTypes.begin(), mediaTypes.end(), kImagePickerMediaTypeMovie) != mediaTypes.end();
  return movies && cameraCaptureMode == ImagePickerCameraCaptureMode::Video;
}

void ImagePickerController::loadView() {
  const cg::Rect b = Screen::mainScreen().bounds();
  auto v = std::make_shared<View>(b);
  v->setBackgroundColor(sourceType == ImagePickerSourceType::Camera ? cg::Color::black() : cg::Color::white());

  cancel_ = std::make_shared<Button>(cg::Rect(10, b.height() - 70, 70, 50));
  cancel_->setTitle(std::string("取消"), ControlStateNormal);
  cancel_->setTitleColor(sourceType == ImagePickerSourceType::Camera ? cg::Color::white() : cg::Color(0, 0.48, 1, 1),
                         ControlStateNormal);
  cancel_->addTarget(this, [this](Control&, const Event*) { cancel(); }, ControlEventTouchUpInside);

  notice_ = std::make_shared<Label>(cg::Rect(20, b.height() * 0.4, b.width() - 40, 60));
  notice_->setNumberOfLines(0);
  notice_->setTextAlignment(cg::TextAlignment::Center);
  notice_->setFont(cg::Font::systemFont(15));
  if (sourceType == ImagePickerSourceType::Camera) {
    notice_->setTextColor(cg::Color::white());
    if (!state().cameraAccess) notice_->setText("此应用没有权限访问您的相机");
    shutter_ = std::make_shared<Button>(cg::Rect((b.width() - 66) / 2, b.height() - 78, 66, 66));
    shutter_->setBackgroundColor(isMovieMode() ? cg::Color::red() : cg::Color::white());
    shutter_->layer()->setCornerRadius(33);
    shutter_->setClipsToBounds(true);
    shutter_->setEnabled(state().cameraAccess && state().cameraAvailable);
    shutter_->addTarget(this, [this](Control&, const Event*) { shutterPressed(); }, ControlEventTouchUpInside);
    v->addSubview(shutter_);
  } else {
    notice_->setTextColor(cg::Color::gray());
    notice_->setText("照片");
    addLibraryGrid(*v);
  }
  v->addSubview(notice_);
  v->addSubview(cancel_);
  setView(v);
}

std::vector<std::string> ImagePickerController::libraryPhotoPaths() {
  // The library the desktop shows: the bundle's demo album, in name order.
  std::vector<std::string> paths;
  auto bundle = ns::Bundle::mainBundle();
  if (!bundle) return paths;
  std::error_code ec;
  const std::filesystem::path album = std::filesystem::path(bundle->resourcePath()) / "DemoPhotos" / "相机胶卷";
  for (auto it = std::filesystem::directory_iterator(album, ec); !ec && it != std::filesystem::directory_iterator();
       it.increment(ec)) {
    const std::string ext = it->path().extension().string();
    if (it->is_regular_file() && (ext == ".png" || ext == ".jpg" || ext == ".jpeg")) paths.push_back(it->path().string());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

void ImagePickerController::addLibraryGrid(View& root) {
  libraryButtons_.clear();
  const double side = (root.bounds().width() - 5 * 6) / 4;
  size_t n = 0;
  for (const auto& path : libraryPhotoPaths()) {
    if (n == 8) break;  // two rows above the notice
    auto image = cg::Image::fromFile(path);
    if (!image) continue;
    auto b = std::make_shared<Button>(cg::Rect(6 + (n % 4) * (side + 6), 40 + (n / 4) * (side + 6), side, side));
    b->setBackgroundImage(image, ControlStateNormal);
    b->setClipsToBounds(true);
    b->addTarget(this, [this, image](Control&, const Event*) {
      ImagePickerMediaInfo info;
      info.mediaType = kImagePickerMediaTypeImage;
      info.originalImage = image;
      if (allowsEditing) info.editedImage = image;
      answer(&info);
    }, ControlEventTouchUpInside);
    root.addSubview(b);
    libraryButtons_.push_back(b);
    ++n;
  }
}

void ImagePickerController::viewWillAppear(bool) {
  // Each presentation is a picking of its own (a picker made once serves again).
  answered_ = false;
}

void ImagePickerController::shutterPressed() {
  if (isMovieMode()) {
    if (recording_)
      stopVideoCapture();
    else
      startVideoCapture();
    return;
  }
  takePicture();
}

void ImagePickerController::takePicture() {
  if (answered_ || sourceType != ImagePickerSourceType::Camera || !state().cameraAccess || !state().cameraAvailable)
    return;
  ImagePickerMediaInfo info;
  info.mediaType = kImagePickerMediaTypeImage;
  info.originalImage = state().scene ? state().scene : darkTestPicture();
  if (allowsEditing) info.editedImage = info.originalImage;
  answer(&info);
}

bool ImagePickerController::startVideoCapture() {
  if (answered_ || recording_ || sourceType != ImagePickerSourceType::Camera || !isMovieMode() ||
      !state().cameraAccess || !state().cameraAvailable)
    return false;
  recording_ = true;
  recordingStarted_ = gcd::monotonicNow();
  return true;
}

void ImagePickerController::stopVideoCapture() {
  if (!recording_) return;
  recording_ = false;
  ns::FileManager::createDirectory(ns::temporaryDirectory(), true);
  const std::string path = ns::temporaryDirectory() + "/capture-" + std::to_string(++gMovieCounter) + ".mov";
  ImagePickerMediaInfo info;
  info.mediaType = kImagePickerMediaTypeMovie;
  if (ns::writeFile(path, kPlaceholderMovie)) info.mediaURL = path;
  answer(&info);
}

void ImagePickerController::cancel() {
  recording_ = false;
  answer(nullptr);
}

void ImagePickerController::finishPickingForTesting(const ImagePickerMediaInfo& info) { answer(&info); }

void ImagePickerController::answer(const ImagePickerMediaInfo* info) {
  if (answered_) return;
  answered_ = true;
  auto keep = shared_from_this();
  auto d = delegate_.lock();
  if (!d) return;
  if (info)
    d->imagePickerControllerDidFinishPickingMedia(*this, *info);
  else
    d->imagePickerControllerDidCancel(*this);
}

}  // namespace ui
