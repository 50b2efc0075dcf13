/*
 * Builds the two controls that both search strips share; the callers add them to their own title
 * bar and set the button's frame and the field's.
 */
#include "kvxSearchStrip.h"

#include <utility>

#include "graphics/Font.h"
#include "kvxUIImagePrivate.h"
#include "ui/Layer.h"

void kvxDressSearchCodeField(kvxUITextField& field) {
  auto icon = std::make_shared<ui::ImageView>(cg::Rect(5, 0, 24, 24));
  icon->setImage(imageKvxNamed("kvxSearchIcon.png"));
  field.setLeftView(icon);
  field.setBackgroundColor(cg::Color::white());
  field.layer()->setBorderColor(cg::Color::white());
  field.layer()->setBorderWidth(1);
  field.layer()->setCornerRadius(2.5);
  field.textColor = cg::Color::black();
}

std::shared_ptr<ui::Button> kvxMakeSearchCancelButton(const void* target, std::function<void()> cancel) {
  auto button = std::make_shared<ui::Button>();
  button->setTitle("取消", ui::ControlStateNormal);
  button->setTitleColor(cg::Color::white(), ui::ControlStateNormal);
  button->titleLabel()->setFont(cg::Font::systemFont(15));
  // The handler owns cancel, so what cancel captures stays alive with the registration. A press
  // calls it unchecked: an empty function would throw.
  button->addTarget(target, [cancel = std::move(cancel)](ui::Control&, const ui::Event*) { cancel(); },
                    ui::ControlEventTouchUpInside);
  return button;
}
