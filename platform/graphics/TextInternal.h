#pragma once
// Pango plumbing shared by the font and text files of this folder.
#include <pango/pango.h>

#include "Font.h"

namespace cg::detail {

// The measuring context of this thread: fixed options (no hinting) so sizes are the same
// whatever surface the text is drawn on later.
PangoContext* pangoContext();
// A new description (caller frees) for the font.
PangoFontDescription* describe(const Font& f);

}  // namespace cg::detail
