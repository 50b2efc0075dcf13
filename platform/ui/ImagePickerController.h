#pragma once
// The system's image picker (the platform's picker controller): the camera taking a photo
// or recording a movie, or the photo library, presented by a screen and answering its
// delegate once with the media or a cancel. The desktop has no camera and no library of the
// platform's own: which sources exist, whether the camera may be used, and what the camera
// sees are set by tests and the demo. The library shows the photos its source lists (the
// photo library stand-in installs one; none: an empty library) as a grid; a tap picks one,
// through the square crop screen ("取消" / "选取") when editing is allowed, whose edited
// picture is the middle square of the original. A press on the shutter takes the scene's picture (a
// dark test picture when none is set); in movie mode the first press starts and the second
// stops a recording that writes a placeholder movie file in the temporary folder. A test
// may also answer the picker directly, as the user would, with finish or cancel.
//
// Promises: main thread only; the delegate is held weakly and told once, at the user's
// action; the picker never dismisses itself (its presenter does, as on the platform). With
// camera access refused the camera shows a notice and only cancel works.
//
//   auto picker = std::make_shared<ui::ImagePickerController>();
//   picker->sourceType = ui::ImagePickerSourceType::Camera;
//   picker->mediaTypes = {ui::kImagePickerMediaTypeMovie};
//   picker->cameraCaptureMode = ui::ImagePickerCameraCaptureMode::Video;
//   picker->setDelegate(panel);
//   root->presentViewController(picker, true);
//   // panel->imagePickerControllerDidFinishPickingMedia(*picker, info): info.mediaURL ...
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Controls.h"
#include "ViewController.h"
#include "graphics/Image.h"

namespace ui {

// Numbered as the platform numbers them.
enum class ImagePickerSourceType { PhotoLibrary = 0, Camera = 1, SavedPhotosAlbum = 2 };
enum class ImagePickerCameraDevice { Rear = 0, Front = 1 };
enum class ImagePickerCameraCaptureMode { Photo = 0, Video = 1 };
enum class ImagePickerQualityType { High = 0, Medium = 1, Low = 2, Type640x480 = 3, IFrame1280x720 = 4, IFrame960x540 = 5 };

inline constexpr const char* kImagePickerMediaTypeImage = "public.image";
inline constexpr const char* kImagePickerMediaTypeMovie = "public.movie";

// What the picker hands back (the platform's info dictionary).
struct ImagePickerMediaInfo {
  std::string mediaType;           // kImagePickerMediaTypeImage or kImagePickerMediaTypeMovie
  cg::ImagePtr originalImage;      // photos
  cg::ImagePtr editedImage;        // photos, when editing is allowed
  std::optional<std::string> mediaURL;  // movies: the recorded file's path
};

// One photo of the library as the picker lists it; the pictures are made when shown.
struct ImagePickerLibraryPhoto {
  std::string name;
  std::function<cg::ImagePtr()> thumbnail;
  std::function<cg::ImagePtr()> picture;
};
// The library's photos in its order; nullopt when the user refused access.
using ImagePickerLibrarySource = std::function<std::optional<std::vector<ImagePickerLibraryPhoto>>()>;

class ImagePickerController;
class ImagePickerControllerDelegate {
 public:
  virtual ~ImagePickerControllerDelegate() = default;
  virtual void imagePickerControllerDidFinishPickingMedia(ImagePickerController&, const ImagePickerMediaInfo&) {}
  virtual void imagePickerControllerDidCancel(ImagePickerController&) {}
};

class ImagePickerController : public ViewController {
 public:
  ImagePickerController();
  ~ImagePickerController() override;
  std::string className() const override { return "UIImagePickerController"; }

  ImagePickerSourceType sourceType = ImagePickerSourceType::PhotoLibrary;
  ImagePickerCameraDevice cameraDevice = ImagePickerCameraDevice::Rear;
  ImagePickerCameraCaptureMode cameraCaptureMode = ImagePickerCameraCaptureMode::Photo;
  ImagePickerQualityType videoQuality = ImagePickerQualityType::Medium;
  std::vector<std::string> mediaTypes{kImagePickerMediaTypeImage};
  double videoMaximumDuration = 600;
  bool allowsEditing = false;
  void setDelegate(std::weak_ptr<ImagePickerControllerDelegate> d) { delegate_ = std::move(d); }
  std::shared_ptr<ImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }

  static bool isSourceTypeAvailable(ImagePickerSourceType t);
  static bool isCameraDeviceAvailable(ImagePickerCameraDevice d);

  // --- the camera's controls (what the user presses) ---
  void takePicture();
  bool startVideoCapture();
  void stopVideoCapture();
  bool isRecording() const { return recording_; }
  // The cancel button.
  void cancel();
  // A tap on the library's photo at the index: answers, or opens the crop screen when
  // editing is allowed.
  void pickLibraryPhoto(size_t index);
  // The crop screen's "选取" and "取消" (back to the grid).
  void choose();
  void cancelEditing();
  bool isEditingPhoto() const { return editing_ != nullptr; }
  // The middle square of the picture (the crop screen's default).
  static cg::ImagePtr middleSquare(const cg::ImagePtr& picture);
  // Where the library's photos come from; kept over resetForTests.
  static void setPhotoLibrarySource(ImagePickerLibrarySource source);

  // --- tests and the demo ---
  // Which sources the machine has (the library is always there; the camera not by default).
  static void setCameraAvailableForTesting(bool available);
  // Whether the user lets the app use the camera (yes by default).
  static void setCameraAccessForTesting(bool granted);
  static bool cameraAccessGranted();
  // What the camera sees; nullptr: a dark test picture.
  static void setCameraSceneForTesting(cg::ImagePtr scene);
  // Answers the picker as the user would; nothing once it has answered.
  void finishPickingForTesting(const ImagePickerMediaInfo& info);
  void cancelForTesting() { cancel(); }
  bool hasAnswered() const { return answered_; }
  static void resetForTests();

  void loadView() override;
  void viewWillAppear(bool animated) override;

  // The views of the camera screen, for tests.
  const std::shared_ptr<Button>& shutterButton() const { return shutter_; }
  const std::shared_ptr<Button>& cancelButton() const { return cancel_; }
  const std::shared_ptr<Label>& noticeLabel() const { return notice_; }
  // The library's grid cells, in the library's order.
  const std::vector<std::shared_ptr<Button>>& photoButtons() const { return photoButtons_; }

 private:
  bool isMovieMode() const;
  void answer(const ImagePickerMediaInfo* info);
  void shutterPressed();
  void loadLibrary(View& v, const cg::Rect& b);
  std::vector<ImagePickerLibraryPhoto> photos_;
  std::vector<std::shared_ptr<Button>> photoButtons_;
  std::shared_ptr<View> editing_;
  cg::ImagePtr editingPicture_;
  std::weak_ptr<ImagePickerControllerDelegate> delegate_;
  std::shared_ptr<Button> shutter_, cancel_;
  std::shared_ptr<Label> notice_;
  bool recording_ = false;
  bool answered_ = false;
  double recordingStarted_ = 0;
};
using ImagePickerControllerPtr = std::shared_ptr<ImagePickerController>;

}  // namespace ui
