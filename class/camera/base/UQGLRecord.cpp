/*
 * Runs one camera capture for the whole process and ties it to a view. Starting builds device,
 * session and movie output together, and startPreview then adds the layers and sets the session
 * running, so capture needs both a start and a view, in either order. Switching cameras tears the
 * capture down and builds it again. A finished movie comes back as an event on the movie queue,
 * which copies it under the name held at that moment; that name is therefore behind a mutex.
 */
#include "UQGLRecord.h"

#include "dispatch/TestReset.h"
#include "foundation/AppHome.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "ui/IdleTimer.h"

namespace {

// The holder is allocated once and not freed, so it stays usable while other statics are destroyed
// at exit. Callers get a reference and can replace the instance.
std::shared_ptr<UQGLRecord>& glRecordShared() {
  static auto* s = new std::shared_ptr<UQGLRecord>();
  return *s;
}

[[maybe_unused]] const bool kGLRecordReset = gcd::registerTestReset("UQGLRecord", [] { glRecordShared().reset(); });

std::string glRecordPath(const std::string& url) {
  constexpr std::string_view scheme = "file://";
  return url.rfind(scheme, 0) == 0 ? url.substr(scheme.size()) : url;
}

}  // namespace

std::shared_ptr<UQGLRecord> UQGLRecord::init() {
  auto& s = glRecordShared();
  // An existing recorder is returned untouched, with its chosen camera, delegate and running
  // capture.
  if (s) return s;
  s = std::make_shared<UQGLRecord>();
  s->m_frontCamera = true;
  s->m_started = false;
  s->outDelegate.reset();
  return s;
}

std::shared_ptr<UQGLRecord> UQGLRecord::shareGLRecord() { return init(); }

std::shared_ptr<UQGLRecord> UQGLRecord::currentShared() { return glRecordShared(); }

void UQGLRecord::closeCamera() {
  // The slot is emptied before the session stops, so code reached from the stop finds no shared
  // recorder. Other holders keep their object, now with a stopped session.
  auto old = std::move(glRecordShared());
  glRecordShared().reset();
  if (old && old->m_captureSession) old->m_captureSession->stopRunning();
}

std::shared_ptr<kits::CaptureDevice> UQGLRecord::cameraAtPosition(kits::CaptureDevicePosition position) {
  for (const auto& d : kits::CaptureDevice::devicesWithMediaType(kits::kMediaTypeVideo))
    if (d->position() == position) return d;
  // With no camera at the wanted position the default one is taken, so asking for the front on a
  // device with only a back camera gives the back one. With no camera at all the result is null.
  return kits::CaptureDevice::defaultDeviceWithMediaType(kits::kMediaTypeVideo);
}

std::shared_ptr<kits::CaptureConnection> UQGLRecord::connectionWithMediaType(
    const std::string& mediaType, const std::vector<std::shared_ptr<kits::CaptureConnection>>& connections) {
  for (const auto& c : connections)
    if (c && c->mediaType() == mediaType) return c;
  return nullptr;
}

std::string UQGLRecord::tempFileURL() { return "file://" + ns::temporaryDirectory() + "/" + "TEMP_FILE.MOV"; }

bool UQGLRecord::isAcceptableFileName(const std::string& name) {
  // ".." is refused anywhere in the name, so "x..y" fails as well as "../x".
  return !name.empty() && name.find('/') == std::string::npos && name.find("..") == std::string::npos &&
         name.find('\0') == std::string::npos;
}

void UQGLRecord::setVideoFileName(const std::string& name) {
  std::lock_guard<std::mutex> lock(nameMutex_);
  if (name.empty() || isAcceptableFileName(name)) {
    m_nameStr = name;
    return;
  }
  // Outside text must not pick a path outside the documents folder.
  ns::logLine("UQGLRecord: movie name refused");
  // An earlier accepted name goes too, so the next movie cannot replace the file saved under it.
  m_nameStr.clear();
}

std::string UQGLRecord::videoFileName() const {
  std::lock_guard<std::mutex> lock(nameMutex_);
  return m_nameStr;
}

void UQGLRecord::setVideoText(const std::string& text) {
  // Text set before the first startPreview is dropped, and each startPreview begins with an empty
  // line.
  if (textLayer) textLayer->setString(text);
}

void UQGLRecord::setPreview(const std::shared_ptr<ui::View>& preview) {
  if (preview) {
    m_preview = preview;
    startPreview();
    return;
  }
  // stopPreview returns early when the session is not running, so the layer is also taken off
  // separately. m_preview stays set, and a later start shows the picture there again.
  stopPreview();
  removeFirstPreviewLayer();
}

void UQGLRecord::removeFirstPreviewLayer() {
  if (!m_preview) return;
  for (const auto& l : m_preview->layer()->sublayers())
    if (std::dynamic_pointer_cast<kits::CaptureVideoPreviewLayer>(l)) {
      l->removeFromSuperlayer();
      return;
    }
}

void UQGLRecord::startVideoCapture() {
  ui::setIdleTimerDisabled(true);
  // These three are filled and cleared together; any one left set counts as a running capture and
  // blocks the start.
  if (m_captureDevice || m_captureSession || m_captureMovieFileOutput) {
    ns::logLine("Already capturing");
    return;
  }
  m_captureDevice =
      cameraAtPosition(m_frontCamera ? kits::CaptureDevicePosition::Front : kits::CaptureDevicePosition::Back);
  if (!m_captureDevice) {
    ns::logLine("Failed to get valide capture device");
    return;
  }
  kits::CaptureError error;
  auto input = kits::CaptureDeviceInput::deviceInputWithDevice(m_captureDevice, &error);
  if (!input) {
    ns::logLine("Failed to get video input");
    // Without this reset the next start would stop at "Already capturing" although no session
    // exists.
    m_captureDevice.reset();
    return;
  }
  m_captureSession = std::make_shared<kits::CaptureSession>();
  m_captureSession->setSessionPreset(kits::kSessionPreset352x288);
  if (m_captureSession->canAddInput(input)) m_captureSession->addInput(input);
  m_captureMovieFileOutput = std::make_shared<kits::CaptureMovieFileOutput>();
  if (m_captureSession->canAddOutput(m_captureMovieFileOutput)) m_captureSession->addOutput(m_captureMovieFileOutput);
  // Must come before startPreview, which does nothing while the flag is false.
  m_started = true;
  startPreview();
}

void UQGLRecord::startPreview() {
  if (!m_captureSession || !m_preview || !m_started) return;
  auto layer = std::make_shared<kits::CaptureVideoPreviewLayer>(m_captureSession);
  layer->setFrame(m_preview->bounds());
  layer->videoGravity = kits::kLayerVideoGravityResizeAspectFill;
  m_preview->layer()->addSublayer(layer);
  textLayer = ui::TextLayer::layer();
  textLayer->setString("");
  textLayer->setFont(cg::Font("HiraKakuProN-W3", 18));
  textLayer->setBackgroundColor(cg::Color::clear());
  textLayer->setForegroundColor(cg::Color::red());
  textLayer->setFrame(cg::Rect(0, 0, m_preview->frame().width(), 80));
  m_preview->layer()->addSublayer(textLayer);
  // The session is set running only here. Without a preview view it is built but stays idle, and
  // recordsVideo answers false.
  if (!m_captureSession->isRunning()) m_captureSession->startRunning();
}

void UQGLRecord::stopVideoCapture() {
  if (m_captureSession) {
    m_captureSession->stopRunning();
    ns::logLine("Video capture stopped");
  }
  if (m_preview) {
    // A copy of the list, since removing a view changes the parent's own list.
    auto subviews = m_preview->subviews();
    for (const auto& v : subviews) v->removeFromSuperview();
  }
  m_captureDevice.reset();
  m_captureSession.reset();
  m_captureMovieFileOutput.reset();
}

// Pauses rather than tears down: device and session stay, so startVideoCapture would only log
// "Already capturing". startPreview, or setPreview with a view, sets it running again.
void UQGLRecord::stopPreview() {
  if (!m_captureSession || !m_captureSession->isRunning()) return;
  m_captureSession->stopRunning();
  removeFirstPreviewLayer();
  if (textLayer) textLayer->removeFromSuperlayer();
}

void UQGLRecord::prepareVideoCaptureFrontCamera(bool front, const std::shared_ptr<ui::View>& preview) {
  m_frontCamera = front;
  if (preview) m_preview = preview;
  // The flag is read only when a device is picked, so a running capture has to be rebuilt to
  // change cameras.
  if (m_captureSession && m_captureSession->isRunning()) {
    stopVideoCapture();
    startVideoCapture();
  }
}

bool UQGLRecord::setFrontCamera() {
  if (m_frontCamera) return true;
  stopVideoCapture();
  m_frontCamera = true;
  startVideoCapture();
  return true;
}

// The flag changes between stop and start, because the start picks the device by it. The result is
// true even when no camera could be opened, and a switch starts capture even if none was running.
bool UQGLRecord::setBackCamera() {
  if (!m_frontCamera) return true;
  stopVideoCapture();
  m_frontCamera = false;
  startVideoCapture();
  return true;
}

bool UQGLRecord::recordsVideo() const {
  if (!m_captureMovieFileOutput || !m_captureSession) return false;
  auto c = m_captureMovieFileOutput->connectionWithMediaType(kits::kMediaTypeVideo);
  return c && c->isEnabled() && m_captureSession->isRunning();
}

void UQGLRecord::startRecording() {
  startVideoCapture();
  // The output is null when capture could not start, and then nothing is recorded.
  // shared_from_this needs the recorder to be owned by a shared_ptr.
  if (m_captureMovieFileOutput)
    m_captureMovieFileOutput->startRecordingToOutputFileURL(
        tempFileURL(), std::static_pointer_cast<UQGLRecord>(shared_from_this()));
}

void UQGLRecord::stopRecording() {
  // The movie is ended first, because stopVideoCapture releases the output. The finish event may
  // come after this returns, so the name must stay set until then.
  if (m_captureMovieFileOutput) m_captureMovieFileOutput->stopRecording();
  stopVideoCapture();
}

void UQGLRecord::resetRecording() {
  if (m_captureMovieFileOutput) m_captureMovieFileOutput->stopRecording();
}

void UQGLRecord::captureOutput_didStartRecordingToOutputFileAtURL(kits::CaptureMovieFileOutput&, const std::string&) {
  ns::logLine("begin");
}

void UQGLRecord::captureOutput_didFinishRecordingToOutputFileAtURL(kits::CaptureMovieFileOutput&,
                                                                   const std::string& fileURL,
                                                                   const kits::CaptureError*) {
  ns::logLine("finish");
  // Read once, under the lock, so a name change on the main queue cannot split the checks from the
  // path built below.
  const std::string name = videoFileName();
  if (name.empty()) return;
  if (!isAcceptableFileName(name)) return;
  const std::string docs = ns::documentsDirectory();
  const std::string target = docs + "/" + name + ".mp4";
  ns::FileManager::removeItem(docs + "/temp.mp4");
  ns::FileManager::removeItem(target);
  const std::string temp = glRecordPath(fileURL);
  if (!ns::FileManager::fileExists(temp)) return;
  // The temporary file is deleted inside the argument of the next log call, and only after a
  // successful copy. Dropping that log call would leave the recording behind.
  ns::logLine("文件 1 存在");
  // File errors are left alone: the movie then stays where it was recorded.
  if (ns::FileManager::copyItem(temp, target)) ns::logLine("删除缓存 " + std::to_string(ns::FileManager::removeItem(temp) ? 1 : 0));
}
