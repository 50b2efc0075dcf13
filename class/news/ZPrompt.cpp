#include "ZPrompt.h"

#include "KDWString.h"
#include "KDWView.h"
#include "KORDWEN.h"
#include "ZFontSize.h"
#include "foundation/Json.h"
#include "graphics/Context.h"
#include "ui/Controls.h"
#include "ui/Window.h"

std::shared_ptr<ui::View> ZPrompt::showInfo(std::string_view message) {
  ZFontSize* z = ZFontSize::shareZFontSize();
  const float p = static_cast<float>(z->autoScaleW(50));
  const float f = static_cast<float>(z->autoScaleW(16));
  const float l = static_cast<float>(z->autoScaleW(6));
  float w = GetWidth_WithHeight(message, 20, f);
  if (w > z->autoScaleW(300)) w = static_cast<float>(z->autoScaleW(300));
  const float h = GetTextHeight_Width(message, w, f, l);

  auto label = KORDWEN::GetUILabel_X(p * 0.5, p * 0.5, w, h, f, ColorWithHexString("ffffff"), 1, cg::Color::clear(),
                                     0, 0);
  label->setText(std::string(message));
  label->setShadowOffset({0, 0});
  label->setShadowColor(ColorWithHexString("ffffff"));
  SetJustified_LineSpacing(*label, l, true);

  const cg::Size screen = ui::Screen::mainScreen().bounds().size;
  auto box = KORDWEN::GetUIView_X((screen.width - (p + w)) * 0.5, (screen.height - (p + h)) * 0.5, p + w, p + h,
                                  ColorWithHexString("3b3a3e"), 8);
  box->addSubview(label);
  if (ui::Window* window = ui::Application::shared().keyWindow()) window->addSubview(box);
  box->setAlpha(0);
  // Each step starts when the one before reports its end, finished or not.
  std::weak_ptr<ui::View> weak = box;
  ui::View::animate(
      0.1, [weak] { if (auto b = weak.lock()) b->setAlpha(0.98); },
      [weak](bool) {
        ui::View::animate(
            1.0, [weak] { if (auto b = weak.lock()) b->setAlpha(1.0); },
            [weak](bool) {
              ui::View::animate(
                  0.1, [weak] { if (auto b = weak.lock()) b->setAlpha(0); },
                  [weak](bool) {
                    if (auto b = weak.lock()) b->removeFromSuperview();
                  });
            });
      });
  return box;
}

cg::ImagePtr captureScreen() {
  ui::Window* window = ui::Application::shared().keyWindow();
  if (!window) return nullptr;
  const cg::Size size = window->bounds().size;
  if (!(size.width > 0) || !(size.height > 0)) return nullptr;
  cg::BitmapContext ctx(size, ui::Screen::mainScreen().scale(), false);
  window->layoutIfNeeded();
  window->layer()->renderInContext(ctx);
  return ctx.makeImage();
}

cg::ImagePtr addImage(const cg::ImagePtr& background, const cg::ImagePtr& foreground) {
  const cg::Size screen = ui::Screen::mainScreen().bounds().size;
  ZFontSize* z = ZFontSize::shareZFontSize();
  cg::BitmapContext ctx(screen, ui::Screen::mainScreen().scale(), false);
  if (background) ctx.drawImage(*background, cg::Rect(0, 0, screen.width, screen.height));
  if (foreground)
    ctx.drawImage(*foreground,
                  cg::Rect((screen.width - z->autoScaleW(300)) * 0.5, z->autoScaleW(25), z->autoScaleW(300),
                           z->autoScaleW(533.5)));
  return ctx.makeImage();
}

std::optional<ns::Data> NSDictionaryOrArrayToNSData(const ns::Value& object) {
  if (object.isDictionary()) {
    auto json = ns::toJson(object);
    if (!json) return std::nullopt;
    return ns::Data(json.text->begin(), json.text->end());
  }
  if (object.isArray()) return KORDWEN::Archiver_NSObjectToNSData_WithObject(object);
  return std::nullopt;
}

std::optional<ns::Value> NSDataToNSDictionary(const ns::Data& data) {
  auto parsed = ns::parseJson(data);
  if (!parsed) return std::nullopt;
  return std::move(*parsed.value);
}

std::optional<ns::Array> NSDataToNSArray(const ns::Data& data) {
  // Archives come from files and other code: only an array is what callers expect.
  auto object = KORDWEN::Archiver_NSDataToNSObject_WithData(data);
  if (!object || !object->isArray()) return std::nullopt;
  return object->array();
}
