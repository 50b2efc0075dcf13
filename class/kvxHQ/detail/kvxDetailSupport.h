#pragma once
// What the detail screen's header, strips and grid share: the "is this quote mine" check of
// the shared display dictionary, the framework font, the inset with the null rule, and the
// kind classes the header lays out by.
#include <cstdint>
#include <memory>
#include <string>

#include "foundation/Value.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "kvxStockInfo.h"

class kvxHqBaseViewDelegate;
namespace ui {
class View;
}

std::string kvxDetailWithoutBlanks(std::string text);
// Whether the display dictionary carries a code and it is the security's (blanks removed,
// case ignored). An empty dictionary or no security: false.
bool kvxDetailQuoteIsOf(const ns::Dictionary& quote, const kvxStockInfo* stock);
// "HelveticaNeue" of the size.
cg::Font kvxDetailFont(double size);
// The rectangle inset by dx and dy; the rectangle itself when the inset leaves nothing.
cg::Rect kvxDetailInset(const cg::Rect& rect, double dx, double dy);
// A one-line strip: the back view over the bounds with the grid's half-point border, and the
// two texts side by side in its 2-point inset. Nothing for empty bounds.
void kvxDetailLayoutTwoTextStrip(const cg::Rect& bounds, ui::View& back, ui::View& left, ui::View& right);
// A quote view's delegate told an operation by name; nothing when it is not a named object
// or lacks the operation.
void kvxDetailTellByName(kvxHqBaseViewDelegate* owner, const char* selector, const ns::Value& argument);

// Exchange stocks (the kinds keyed "HSTrend"), third-board stocks and options.
inline bool kvxDetailIsExchangeStock(int32_t kind) { return kvxIsExchangeSecurityKind(kind); }
inline bool kvxDetailIsThirdBoard(int32_t kind) { return kvxIsPreferredShareKind(kind); }
inline bool kvxDetailIsOption(int32_t kind) { return kvxIsStockOptionKind(kind); }

struct TNewPriceData;
// The packed price record a source view holds: the chart area's visible chart, a minute or
// K-line chart; nullptr for any other view or before a record arrived.
const TNewPriceData* kvxDetailPriceRecordOf(ui::View& source);
