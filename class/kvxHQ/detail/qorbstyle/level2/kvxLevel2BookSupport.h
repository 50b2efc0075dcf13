#pragma once
// What the order-book views of the level-2 folder share: the levels of the price records by
// side, the lot divisor, the kind tests of the books, the price colour against the previous
// close, and the level grid drawing (asks in the left column, bids in the right, level 1 on
// top: title, price, lots and a bar proportional to the raw volume) in the two sets of
// constants the scroll book and the ten-level book use. Volumes are unsigned 64-bit
// throughout. Main thread only; draws into the given context.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Color.h"
#include "graphics/Context.h"
#include "graphics/Font.h"
#include "graphics/Geometry.h"
#include "kvxQuoteRecords.h"

inline constexpr int32_t kvxL2NoPrice = 2147483647;

// Level k (1 to 10) of a side: 1 to 5 from the price record, 6 to 10 from its extension.
void kvxL2LevelOf(const TNewPriceData& price, const TNewPriceDataEx& ex, int k, bool bid, int64_t* levelPrice,
                  uint64_t* volume);
// The lot size at 258, 100 when below 1, 1 for the kind 0x1203.
int64_t kvxL2LotDivisor(const TNewPriceData& price, int32_t kind);
// Hong Kong book: 110..112 or family 0x2000, not sub-market 0x300.
bool kvxL2IsHKBook(int32_t kind);
// US book: (kind & 0xFFF0) == 0x5F40.
bool kvxL2IsUSBook(int32_t kind);
// Up above, down below, balance when equal, without price, or "--".
cg::Color kvxL2PriceColor(int64_t levelPrice, int32_t previousClose);
// The main screen is one of the two phone sizes the fonts are made for.
bool kvxL2StandardScreen();
// A rounded rectangle filled with the colour.
void kvxL2FillRounded(cg::Context& ctx, const cg::Rect& r, double radius, const cg::Color& c);
// "%.2f%%" of roundf(share x 10000) / 100.
std::string kvxL2ShareText(double share);

// One entry of a level list; a filler has an empty title and -1 as price and volume.
struct kvxL2Entry {
  std::string title;
  int64_t price = -1;
  int64_t volume = -1;  // shares; -1 for a filler
};

// The constants that tell the scroll book's grid from the ten-level book's.
struct kvxL2GridStyle {
  double strip = 18;        // ratio strip height when on
  double stepLess = 20;     // step = (H - stepLess - strip) / rows
  double topAdd = 10;       // t(k) = strip + step k + topAdd
  bool tenLevelBook = false;  // the ten-level book's titles, prices, bars and no separator
  // Ratio strip sums (shares), given by the caller.
  uint64_t askTotal = 0, bidTotal = 0;
};

// The level grid: entries asks first then bids, rows = entries / 2 per column.
void kvxL2DrawLevelGrid(cg::Context& ctx, const cg::Rect& rect, const std::vector<kvxL2Entry>& entries,
                        const TNewPriceData& price, int32_t kind, const kvxL2GridStyle& style,
                        const std::function<void(const cg::Rect&, const cg::Color&)>& bar);
