/*
 * Builds the camera or library screen and sends each outcome, whether photo, movie, crop or
 * cancel, through answer(), which lets one result out until the next viewWillAppear. The camera
 * flags, the scene and the library source are statics shared by all pickers; the photo list, the
 * crop screen and the recording flag belong to one picker. loadView reads the source type, capture
 * mode and flags while it builds the views, so set them before presenting. Later changes still
 * reach the capture methods, which check again, but not the views already built.
 */
#include "ImagePickerController.h"

#include <algorithm>
#include <atomic>

#include "ScrollView.h"
#include "Window.h"
#include "dispatch/Clock.h"
#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "graphics/Context.h"

namespace ui {

namespace {

// Having access is not enough to take a picture: by default access is granted but no camera
// exists, so the shutter starts disabled.
struct PickerState {
  bool cameraAvailable = false;
  bool cameraAccess = true;
  cg::ImagePtr scene;
};
PickerState& state() {
  static PickerState s;
  return s;
}

// Initialised for its side effect: the reset is registered during static initialisation, before
// any picker exists.
const bool kPickerRegistered = gcd::registerTestReset("ui.imagePicker", [] { ImagePickerController::resetForTests(); });

// Shared by all pickers so that two recordings in one run never get the same file name;
// resetForTests leaves it running.
std::atomic<int64_t> gMovieCounter{0};

// An empty function means no source is installed, which loadLibrary tells apart from a source that
// returns nullopt.
ImagePickerLibrarySource& librarySource() {
  static ImagePickerLibrarySource source;
  return source;
}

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
  // Access plays no part here: a camera the user refused still counts as available, and the picker
  // then shows its notice.
  return t != ImagePickerSourceType::Camera || state().cameraAvailable;
}

bool ImagePickerController::isCameraDeviceAvailable(ImagePickerCameraDevice) { return state().cameraAvailable; }

void ImagePickerController::setCameraAvailableForTesting(bool available) { state().cameraAvailable = available; }
void ImagePickerController::setCameraAccessForTesting(bool granted) { state().cameraAccess = granted; }
bool ImagePickerController::cameraAccessGranted() { return state().cameraAccess; }
void ImagePickerController::setCameraSceneForTesting(cg::ImagePtr scene) { state().scene = std::move(scene); }
// Replaces the whole struct, which also releases the scene. The library source survives because it
// lives in a static of its own.
void ImagePickerController::resetForTests() { state() = PickerState(); }
void ImagePickerController::setPhotoLibrarySource(ImagePickerLibrarySource source) {
  librarySource() = std::move(source);
}

bool ImagePickerController::isMovieMode() const {
  // Both settings must agree: Video mode without the movie type in mediaTypes still behaves as a
  // photo camera. std::find compares string contents here, not pointers.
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
  // The handlers capture a raw this, so the buttons must not fire once the picker is gone.
  cancel_->addTarget(this, [this](Control&, const Event*) { cancel(); }, ControlEventTouchUpInside);

  notice_ = std::make_shared<Label>(cg::Rect(20, b.height() * 0.4, b.width() - 40, 60));
  notice_->setNumberOfLines(0);
  notice_->setTextAlignment(cg::TextAlignment::Center);
  notice_->setFont(cg::Font::systemFont(15));
  if (sourceType == ImagePickerSourceType::Camera) {
    notice_->setTextColor(cg::Color::white());
    // Only refused access gets a text. When the camera is merely absent, the notice stays blank
    // and the shutter is disabled.
    if (!state().cameraAccess) notice_->setText("此应用没有权限访问您的相机");
    // Half of the 66-point side is the corner radius of 33, which makes the square button a
    // circle.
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
    // notice_ must exist by now, since loadLibrary rewrites its text and frame. The grid goes into
    // the view first, so the notice and cancel button added below lie above it.
    loadLibrary(*v, b);
  }
  v->addSubview(notice_);
  v->addSubview(cancel_);
  setView(v);
}

void ImagePickerController::loadLibrary(View& v, const cg::Rect& b) {
  std::optional<std::vector<ImagePickerLibraryPhoto>> listed;
  // Calling an empty std::function throws, hence the test before the call.
  if (librarySource()) listed = librarySource()();
  if (!listed) {
    notice_->setText(librarySource() ? "此应用没有权限访问您的照片" : "没有照片");
    return;
  }
  // Kept as a member because each cell remembers only its index and looks the photo up again when
  // tapped.
  photos_ = std::move(*listed);
  if (photos_.empty()) {
    notice_->setText("没有照片");
    return;
  }
  // With photos to show, the centred notice becomes a title in the band from y 20 to 64, just
  // above the grid.
  notice_->setFrame(cg::Rect(0, 20, b.width(), 44));
  notice_->setTextColor(cg::Color::black());
  notice_->setFont(cg::Font::boldSystemFont(17));
  // The 80 points left free at the bottom hold the cancel button, which starts 70 points above the
  // lower edge.
  auto grid = std::make_shared<ScrollView>(cg::Rect(0, 64, b.width(), b.height() - 64 - 80));
  constexpr int kColumns = 4;
  constexpr double kGap = 2;
  // Four columns need five gaps, counting both outer edges. At width 320 a side is (320 - 10) / 4
  // = 77.5, and photo 5 lands in column 1, row 1, at x = y = 2 + 79.5 = 81.5.
  const double side = (b.width() - kGap * (kColumns + 1)) / kColumns;
  for (size_t i = 0; i < photos_.size(); ++i) {
    const double x = kGap + static_cast<double>(i % kColumns) * (side + kGap);
    const double y = kGap + static_cast<double>(i / kColumns) * (side + kGap);
    auto cell = std::make_shared<Button>(cg::Rect(x, y, side, side));
    cell->setBackgroundColor(cg::Color::white(0.9));
    // Every thumbnail is made here, while the view loads; the full picture waits for a tap. A
    // photo without a thumbnail function keeps the grey cell.
    if (photos_[i].thumbnail) cell->setBackgroundImage(photos_[i].thumbnail(), ControlStateNormal);
    cell->setClipsToBounds(true);
    // The index is captured by value, since the loop variable is gone by the time of a tap.
    cell->addTarget(this, [this, i](Control&, const Event*) { pickLibraryPhoto(i); }, ControlEventTouchUpInside);
    grid->addSubview(cell);
    photoButtons_.push_back(cell);
  }
  // Rounds up so that a partly filled last row can be scrolled to: 5 photos give (5 + 3) / 4 = 2
  // rows.
  const size_t rows = (photos_.size() + kColumns - 1) / kColumns;
  grid->setContentSize(cg::Size(b.width(), kGap + static_cast<double>(rows) * (side + kGap)));
  v.addSubview(grid);
}

// Crops by drawing the whole picture into a smaller square context at a zero or negative offset. A
// 60 x 30 picture gives side 30 and offset (-15, 0), so columns 15 to 44 remain. A null or empty
// picture gives nullptr.
cg::ImagePtr ImagePickerController::middleSquare(const cg::ImagePtr& picture) {
  if (!picture) return nullptr;
  const double w = picture->pixelWidth(), h = picture->pixelHeight();
  const double side = std::min(w, h);
  if (side <= 0) return nullptr;
  cg::BitmapContext ctx(cg::Size(side, side), 1, false);
  ctx.drawImage(*picture, cg::Rect((side - w) / 2, (side - h) / 2, w, h));
  return ctx.makeImage();
}

void ImagePickerController::pickLibraryPhoto(size_t index) {
  // While the crop screen is open another pick is ignored, so editingPicture_ cannot change under
  // it.
  if (answered_ || index >= photos_.size() || editing_) return;
  cg::ImagePtr picture = photos_[index].picture ? photos_[index].picture() : nullptr;
  // A picture that cannot be made leaves the picker unanswered, and the user can tap another
  // photo.
  if (!picture || picture->pixelWidth() <= 0 || picture->pixelHeight() <= 0) return;
  if (!allowsEditing) {
    ImagePickerMediaInfo info;
    info.mediaType = kImagePickerMediaTypeImage;
    info.originalImage = picture;
    answer(&info);
    return;
  }
  // The crop screen: the photo fitted in black, the middle square framed.
  const cg::Rect b = view()->bounds();
  editingPicture_ = picture;
  editing_ = std::make_shared<View>(b);
  editing_->setBackgroundColor(cg::Color::black());
  auto shown = std::make_shared<ImageView>(cg::Rect(0, 64, b.width(), b.height() - 64 - 80));
  shown->setContentMode(ContentMode::ScaleAspectFit);
  shown->setImage(picture);
  editing_->addSubview(shown);
  // The frame marks the middle square of the photo as fitted, which is what is chosen.
  const cg::Rect area = shown->frame();
  const double w = picture->pixelWidth(), h = picture->pixelHeight();
  // The same scale as an aspect fit, so the frame matches what the image view shows. On a 320 x
  // 480 screen the area is 320 x 336; a 60 x 30 photo scales by min(5.33, 11.2) = 5.33, and the
  // frame side is 30 * 5.33 = 160.
  const double fit = std::min(area.width() / w, area.height() / h);
  const double frameSide = std::min(w, h) * fit;
  auto frame = std::make_shared<View>(cg::Rect(area.midX() - frameSide / 2, area.midY() - frameSide / 2, frameSide, frameSide));
  frame->setBackgroundColor(cg::Color::clear());
  frame->layer()->setBorderWidth(1);
  frame->layer()->setBorderColor(cg::Color::white());
  frame->setUserInteractionEnabled(false);
  editing_->addSubview(frame);
  auto back = std::make_shared<Button>(cg::Rect(10, b.height() - 70, 70, 50));
  back->setTitle(std::string("取消"), ControlStateNormal);
  back->setTitleColor(cg::Color::white(), ControlStateNormal);
  // Unlike the picker's own cancel button, this one closes only the crop screen and tells the
  // delegate nothing.
  back->addTarget(this, [this](Control&, const Event*) { cancelEditing(); }, ControlEventTouchUpInside);
  auto use = std::make_shared<Button>(cg::Rect(b.width() - 80, b.height() - 70, 70, 50));
  use->setTitle(std::string("选取"), ControlStateNormal);
  use->setTitleColor(cg::Color::white(), ControlStateNormal);
  use->addTarget(this, [this](Control&, const Event*) { choose(); }, ControlEventTouchUpInside);
  editing_->addSubview(back);
  editing_->addSubview(use);
  // Added last, so it covers the grid and the picker's cancel button.
  view()->addSubview(editing_);
}

void ImagePickerController::choose() {
  if (!editing_ || answered_) return;
  ImagePickerMediaInfo info;
  info.mediaType = kImagePickerMediaTypeImage;
  info.originalImage = editingPicture_;
  // Uses the same square the frame marks. The crop screen stays open after the answer;
  // cancelEditing removes it when the picker next appears.
  info.editedImage = middleSquare(editingPicture_);
  answer(&info);
}

void ImagePickerController::cancelEditing() {
  if (!editing_) return;
  editing_->removeFromSuperview();
  editing_.reset();
  editingPicture_.reset();
}

void ImagePickerController::viewWillAppear(bool animated) {
  ViewController::viewWillAppear(animated);
  // Each presentation is a picking of its own (a picker made once serves again).
  answered_ = false;
  cancelEditing();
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
  // The scene is handed over as it is, without a copy.
  info.originalImage = state().scene ? state().scene : darkTestPicture();
  // The camera has no crop screen, so the edited picture is simply the whole original.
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
  // A stop without a start must not answer, or the delegate would get a movie nobody recorded.
  if (!recording_) return;
  recording_ = false;
  // The folder has to exist before the file can be written into it.
  ns::FileManager::createDirectory(ns::temporaryDirectory(), true);
  const std::string path = ns::temporaryDirectory() + "/capture-" + std::to_string(++gMovieCounter) + ".mov";
  ImagePickerMediaInfo info;
  info.mediaType = kImagePickerMediaTypeMovie;
  // When the write fails the delegate still hears a finish, but with mediaURL unset, so receivers
  // must test it.
  if (ns::writeFile(path, kPlaceholderMovie)) info.mediaURL = path;
  answer(&info);
}

void ImagePickerController::cancel() {
  // Drops a running recording without writing a file.
  recording_ = false;
  answer(nullptr);
}

// Skips the camera, access and recording checks; only the answered flag can stop it.
void ImagePickerController::finishPickingForTesting(const ImagePickerMediaInfo& info) { answer(&info); }

void ImagePickerController::answer(const ImagePickerMediaInfo* info) {
  if (answered_) return;
  // Set before the delegate is called, so a cancel or pick made from inside the callback does
  // nothing.
  answered_ = true;
  // The delegate may release the last reference while dismissing the picker; this one keeps *this
  // alive until the call returns. It requires the picker to be owned by a shared_ptr.
  auto keep = shared_from_this();
  auto d = delegate_.lock();
  // With the delegate gone the picker still counts as answered.
  if (!d) return;
  if (info)
    d->imagePickerControllerDidFinishPickingMedia(*this, *info);
  else
    d->imagePickerControllerDidCancel(*this);
}

}  // namespace ui
