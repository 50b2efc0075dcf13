/*
 * Finds the controller in front by starting at a view inside the key window and climbing the
 * responder chain, then descending through tab and navigation containers.
 */
#include "JQIMUIHelper.h"

#include "ui/Window.h"

namespace {

ui::ViewControllerPtr controllerOf(ui::Responder* r) {
  for (; r; r = r->nextResponder()) {
    // shared_from_this joins the existing ownership; a new shared_ptr from the raw pointer would
    // delete the controller twice.
    if (auto* vc = dynamic_cast<ui::ViewController*>(r))
      return std::dynamic_pointer_cast<ui::ViewController>(vc->shared_from_this());
  }
  return nullptr;
}

ui::ViewControllerPtr topOf(const ui::ViewControllerPtr& vc) {
  // An empty navigation stack yields the navigation controller itself.
  if (auto* nav = dynamic_cast<ui::NavigationController*>(vc.get()))
    return nav->viewControllers().empty() ? vc : nav->viewControllers().back();
  return vc;
}

}  // namespace

ui::ViewControllerPtr JQIMUIHelper::getCurrentVC() {
  ui::Window* window = ui::Application::shared().keyWindow();
  if (!window || window->subviews().empty()) return nullptr;
  ui::View* from = window->subviews().front().get();
  if (!from->subviews().empty()) from = from->subviews().front().get();
  auto vc = controllerOf(from);
  if (!vc) return nullptr;
  if (auto* tab = dynamic_cast<ui::TabBarController*>(vc.get())) {
    auto selected = tab->selectedViewController();
    return selected ? topOf(selected) : vc;
  }
  return topOf(vc);
}

ui::ViewControllerPtr JQIMUIHelper::getLoadedCtl(const ui::ViewControllerPtr& controller) {
  if (!controller) return nullptr;
  if (controller->childViewControllers().empty()) return controller;
  for (const auto& child : controller->childViewControllers()) {
    // The loaded check comes first, so view() is asked only of children that have one. The first
    // child in a window decides; its siblings are not tried afterwards.
    if (child->isViewLoaded() && child->view()->window()) return getLoadedCtl(child);
  }
  return nullptr;
}
