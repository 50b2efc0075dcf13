#pragma once
// What the camera stand-in shows of the made-up demo card (resources/image
// "kvxDemoIDCardFront.png" and "kvxDemoIDCardBack.png", drawn by tools/make-idcard-images.py):
// the card lying upright on a desk in a 1280 x 720 landscape frame, as NV12 frames and JPEG
// stills, with its corners in frame pixels; and the demo that kvxapp installs: both cameras,
// the two faces in turn, and the recognition kit reading the face it has seen for a while.
// The demo card's items are made up (a region code no real number has).
//
// Promises: the frames and stills are built once per process and shared (a picture is drawn
// afresh on each call); thread-safe.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "kits/Camera.h"
#include "kits/IDCardKit.h"

namespace kvxIDCardDemo {

inline constexpr int kFrameWidth = 1280, kFrameHeight = 720;
inline constexpr const char* kSideAttachment = "kvxIDCardSide";  // "emblem" or "portrait"

// The card's rectangle in the frame, and its corners clockwise from the top left.
cg::Rect cardRect();
std::vector<cg::Point> cardCorners();
// The scene of one face (nullptr when the bundle lacks the card's picture).
cg::ImagePtr picture(bool emblemSide);
kits::PixelBufferPtr frame(bool emblemSide);
std::vector<uint8_t> still(bool emblemSide);
kits::CameraScene scene(bool emblemSide);
// The face of the demo card a picture shows (true: the emblem side), on the desk or alone;
// nullopt for any other picture. A face is known when the picture's brightness over a
// coarse grid lies within kFaceDistance (of 255, on average) of one of its looks.
inline constexpr double kFaceDistance = 12;
std::optional<bool> faceIn(const kits::PixelBuffer& picture);
// The made-up items the kit reads from a face.
std::map<std::string, std::string> items(bool emblemSide);
// kvxapp: back and front cameras, the portrait face then the emblem face for
// secondsPerFace each, 15 frames a second, each scan screen starting with the face it asks
// for; the kit finds the card after 5 frames of a face and reads it after 15, and reads a
// picture of the card (a still, an album photo) at once.
void install(double secondsPerFace = 8);

}  // namespace kvxIDCardDemo
