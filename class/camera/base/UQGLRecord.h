#pragma once
// The process-wide camera preview recorder of the video witness: one shared object that opens
// a camera at the small 352 x 288 preset, shows its picture in a view with a red text line on
// top, and can record a movie to a temporary file and copy it into the documents folder
// under a chosen name (".mp4"; the recorded container is kept). The queue wait screen shows
// the customer's front camera through it; the call screen discards it at its teardown.
//
// Promises: every operation on the main queue; the recording events come on the camera's
// movie queue, where only the file copy and logging happen. A movie name with "/", "..", a
// NUL or nothing at all is refused: the movie then stays in the temporary file.
//
//   auto rec = UQGLRecord::shareGLRecord();
//   rec->setPreview(previewView);
//   rec->startVideoCapture();          // front camera, preview in the view
//   rec->setVideoFileName("witness-10001");
//   rec->startRecording(); ... rec->stopRecording();   // Documents/witness-10001.mp4
//   UQGLRecord::closeCamera();
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kits/Camera.h"
#include "ui/Layer.h"
#include "ui/View.h"

// What the recorder hands frames to; kept, never called (the stand-in has no frames for it).
class UQGLRecordDelegate {
 public:
  virtual ~UQGLRecordDelegate() = default;
  virtual void VideoDataOutputBuffer(const char* videoBuffer, uint32_t dataSize) = 0;
};

class UQGLRecord : public ns::Object, public kits::CaptureFileOutputRecordingDelegate {
 public:
  std::string className() const override { return "UQGLRecord"; }
  static std::shared_ptr<UQGLRecord> shareGLRecord();
  // The shared instance when there is one, else a new one that becomes it.
  static std::shared_ptr<UQGLRecord> init();
  // Discards the shared instance and stops its capture.
  static void closeCamera();
  // The shared instance without making one (tests).
  static std::shared_ptr<UQGLRecord> currentShared();
  static std::shared_ptr<kits::CaptureDevice> cameraAtPosition(kits::CaptureDevicePosition position);
  static std::shared_ptr<kits::CaptureConnection> connectionWithMediaType(
      const std::string& mediaType, const std::vector<std::shared_ptr<kits::CaptureConnection>>& connections);
  static std::string tempFileURL();
  // Whether a movie name may become "Documents/<name>.mp4".
  static bool isAcceptableFileName(const std::string& name);

  void setPreview(const std::shared_ptr<ui::View>& preview);
  void setVideoFileOutput(std::shared_ptr<UQGLRecordDelegate> delegate) { outDelegate = std::move(delegate); }
  void setVideoFileName(const std::string& name);
  void setVideoText(const std::string& text);
  void startVideoCapture();
  void stopVideoCapture();
  void startPreview();
  void stopPreview();
  void prepareVideoCaptureFrontCamera(bool front, const std::shared_ptr<ui::View>& preview);
  bool setFrontCamera();
  bool setBackCamera();
  bool recordsVideo() const;
  void startRecording();
  void stopRecording();
  void resetRecording();

  void captureOutput_didStartRecordingToOutputFileAtURL(kits::CaptureMovieFileOutput& output,
                                                        const std::string& fileURL) override;
  void captureOutput_didFinishRecordingToOutputFileAtURL(kits::CaptureMovieFileOutput& output, const std::string& fileURL,
                                                         const kits::CaptureError* error) override;

  bool m_frontCamera = true;
  bool m_started = false;
  std::shared_ptr<ui::TextLayer> textLayer;
  std::shared_ptr<ui::View> m_preview;
  std::shared_ptr<UQGLRecordDelegate> outDelegate;
  std::shared_ptr<kits::CaptureSession> m_captureSession;
  std::shared_ptr<kits::CaptureDevice> m_captureDevice;
  std::shared_ptr<kits::CaptureMovieFileOutput> m_captureMovieFileOutput;
  std::string videoFileName() const;

 private:
  void removeFirstPreviewLayer();
  mutable std::mutex nameMutex_;  // the name is read on the movie queue
  std::string m_nameStr;
};
