#pragma once
// Pango plumbing shared by the font and text files of this folder.
//
// Any thread: each thread has its own measuring context.
//
//   PangoLayout* l = pango_layout_new(cg::detail::pangoContext());
//   PangoFontDescription* d = cg::detail::describe(cg::Font::systemFont(14));
//   pango_layout_set_font_description(l, d);
//   pango_font_description_free(d);
//   g_object_unref(l);
#include <pango/pango.h>

#include "Font.h"

namespace cg::detail {

// The measuring context of this thread: fixed options (no hinting) so sizes are the same
// whatever surface the text is drawn on later.
PangoContext* pangoContext();
// A new description (caller frees) for the font.
PangoFontDescription* describe(const Font& f);

}  // namespace cg::detail
