#pragma once
// Shared between the layer sources of this folder; not for other folders.
#include <cstdint>
#include <variant>

#include "Layer.h"

namespace ui::detail {

template <class T>
const T* as(const AnimValue& v) {
  return std::get_if<T>(&v);
}

// While a ScreenCompositor draws its damage: its key and the damage's device box;
// a tree walked in that frame and wholly outside the box is skipped.
extern constinit thread_local uint64_t tlCullFrame;
extern constinit thread_local int tlCullBox[4];
// While set, the box is drawn from that layer on: what is drawn before it (the bodies of the
// layers above it, the trees before it) is hidden under its background and left out.
extern constinit thread_local const Layer* tlDrawFrom;

// How deep the current render is: only the outermost render of a tree keeps a frame.
extern constinit thread_local int tlRenderDepth;
struct RenderDepth {
  RenderDepth() { ++tlRenderDepth; }
  ~RenderDepth() { --tlRenderDepth; }
  RenderDepth(const RenderDepth&) = delete;
  RenderDepth& operator=(const RenderDepth&) = delete;
};

}  // namespace ui::detail
