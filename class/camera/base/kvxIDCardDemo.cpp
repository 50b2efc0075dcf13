#include "kvxIDCardDemo.h"

#include <cmath>
#include <mutex>

#include "graphics/Context.h"
#include "kvxIDCardCapture.h"

namespace kvxIDCardDemo {

namespace {
// The camera's frame and still of a face; the desk picture they come from is not kept (a
// few megabytes a face for the app's whole run).
struct Built {
  kits::PixelBufferPtr frame;
  std::vector<uint8_t> still;
};

cg::ImagePtr render(bool emblem) {
  auto card = cg::Image::named(emblem ? "kvxDemoIDCardBack" : "kvxDemoIDCardFront");
  if (!card) return nullptr;
  cg::BitmapContext ctx(cg::Size(kFrameWidth, kFrameHeight), 1, true);
  // A wooden desk: two browns and a few grain bands.
  ctx.setFillColor(cg::Color::rgb255(122, 92, 66));
  ctx.fillRect(cg::Rect(0, 0, kFrameWidth, kFrameHeight));
  ctx.setFillColor(cg::Color::rgb255(134, 102, 74));
  for (int y = 20; y < kFrameHeight; y += 70) ctx.fillRect(cg::Rect(0, y, kFrameWidth, 18));
  // A soft shadow under the card, then the card.
  const cg::Rect r = cardRect();
  ctx.setFillColor(cg::Color::rgb255(70, 52, 38).withAlpha(0.6));
  ctx.fillRect(r.offsetBy(8, 10));
  ctx.drawImage(*card, r);
  return ctx.makeImage();
}

Built build(bool emblem) {
  Built b;
  const cg::ImagePtr picture = render(emblem);
  if (!picture) return b;
  auto frame = kits::PixelBuffer::fromImage(*picture, kFrameWidth, kFrameHeight);
  if (frame) {
    auto tagged = std::make_shared<kits::PixelBuffer>(frame->width(), frame->height(), frame->nv12Data());
    tagged->attachments[kSideAttachment] = emblem ? "emblem" : "portrait";
    b.frame = tagged;
  }
  b.still = picture->jpegData(0.9);
  return b;
}

const Built& built(bool emblem) {
  static std::once_flag once[2];
  static Built faces[2];
  std::call_once(once[emblem ? 1 : 0], [emblem] { faces[emblem ? 1 : 0] = build(emblem); });
  return faces[emblem ? 1 : 0];
}
}  // namespace

namespace {
// A frame's look in a few numbers: the mean brightness of each cell of a 32 x 18 grid.
std::vector<double> lumaGrid(const kits::PixelBuffer& f) {
  constexpr int kCols = 32, kRows = 18;
  std::vector<double> grid(kCols * kRows, 0);
  const int w = f.width(), h = f.height();
  const uint8_t* y = f.baseAddressOfPlane(0);
  if (!y || w < kCols || h < kRows) return {};
  std::vector<int> counts(grid.size(), 0);
  for (int r = 0; r < h; r += 4)
    for (int c = 0; c < w; c += 4) {
      const size_t cell = static_cast<size_t>(r * kRows / h * kCols + c * kCols / w);
      grid[cell] += y[static_cast<size_t>(r) * f.bytesPerRowOfPlane(0) + static_cast<size_t>(c)];
      ++counts[cell];
    }
  for (size_t k = 0; k < grid.size(); ++k) grid[k] /= counts[k] > 0 ? counts[k] : 1;
  return grid;
}

double gridDistance(const std::vector<double>& a, const std::vector<double>& b) {
  if (a.empty() || a.size() != b.size()) return 1e9;
  double sum = 0;
  for (size_t k = 0; k < a.size(); ++k) sum += std::fabs(a[k] - b[k]);
  return sum / static_cast<double>(a.size());
}

// The looks the demo knows of each face: the card on the desk (the camera's frames and
// stills) and the card alone (a photo of it in the album).
struct Looks {
  std::vector<double> face[2][2];
};
const Looks& looks() {
  static const Looks all = [] {
    Looks l;
    for (bool emblem : {false, true}) {
      if (auto f = frame(emblem)) l.face[emblem][0] = lumaGrid(*f);
      if (auto card = cg::Image::named(emblem ? "kvxDemoIDCardBack" : "kvxDemoIDCardFront"))
        if (auto f = kits::PixelBuffer::fromImage(*card, kFrameWidth, kFrameHeight)) l.face[emblem][1] = lumaGrid(*f);
    }
    return l;
  }();
  return all;
}
}  // namespace

std::optional<bool> faceIn(const kits::PixelBuffer& picture) {
  const auto grid = lumaGrid(picture);
  std::optional<bool> best;
  double nearest = kFaceDistance;
  for (bool emblem : {false, true})
    for (const auto& look : looks().face[emblem])
      if (double d = gridDistance(grid, look); d < nearest) {
        nearest = d;
        best = emblem;
      }
  return best;
}

cg::Rect cardRect() { return cg::Rect(232, 90, 856, 540); }

std::vector<cg::Point> cardCorners() {
  const cg::Rect r = cardRect();
  return {{r.minX(), r.minY()}, {r.maxX(), r.minY()}, {r.maxX(), r.maxY()}, {r.minX(), r.maxY()}};
}

cg::ImagePtr picture(bool emblemSide) { return render(emblemSide); }
kits::PixelBufferPtr frame(bool emblemSide) { return built(emblemSide).frame; }
std::vector<uint8_t> still(bool emblemSide) { return built(emblemSide).still; }
kits::CameraScene scene(bool emblemSide) { return {frame(emblemSide), still(emblemSide)}; }

std::map<std::string, std::string> items(bool emblemSide) {
  if (emblemSide) return {{"kCardItem7", "2020.01.01-2040.01.01"}, {"kCardItem15", "示范市公安局演示分局"}};
  return {{"kCardItem0", "990101200001010011"}, {"kCardItem1", "样例"},     {"kCardItem2", "男"},
          {"kCardItem3", "汉"},                 {"kCardItem4", "20000101"}, {"kCardItem5", "示范省演示市样例路1号"}};
}

void install(double secondsPerFace) {
  kits::CaptureDevice::setCamerasForTesting(kits::CameraSet::BackAndFront);
  // The faces first, in turn; drawn when the camera first runs, since most runs never open it.
  auto faces = [](bool firstEmblem) {
    return [firstEmblem] {
      std::vector<kits::CameraScene> scenes;
      for (bool emblem : {firstEmblem, !firstEmblem})
        if (frame(emblem)) scenes.push_back(scene(emblem));
      return scenes;
    };
  };
  kits::CaptureDevice::setScenesForTesting(faces(false), secondsPerFace, 15);
  // Each scan starts with the card the side up it asks for, then turns it as before.
  kvxSetIDCardSideHook([secondsPerFace, faces](bool emblemSide) {
    kits::CaptureDevice::setScenesForTesting(faces(emblemSide), secondsPerFace, 15);
  });
  struct Seen {
    std::mutex mutex;
    std::string side;
    int frames = 0;
  };
  auto seen = std::make_shared<Seen>();
  kits::IDCardKit::setScriptForTesting([seen](const kits::SampleBuffer& sample, size_t) {
    kits::IDCardAnswer answer;
    auto it = sample.imageBuffer->attachments.find(kSideAttachment);
    if (it == sample.imageBuffer->attachments.end()) {
      // A picture (a still, an album photo) is read at once when it shows the demo card.
      if (auto emblem = faceIn(*sample.imageBuffer)) {
        answer.code = 1;
        answer.points = cardCorners();
        answer.recognised = true;
        answer.items = items(*emblem);
      }
      return answer;
    }
    std::lock_guard<std::mutex> lock(seen->mutex);
    if (it->second != seen->side) {
      seen->side = it->second;
      seen->frames = 0;
    }
    ++seen->frames;
    if (seen->frames < 5) return answer;
    answer.code = 1;
    answer.points = cardCorners();
    if (seen->frames >= 15) {
      answer.recognised = true;
      answer.items = items(it->second == "emblem");
      seen->frames = 0;  // a rescan reads the card again
    }
    return answer;
  });
}

}  // namespace kvxIDCardDemo
