/*
 * Keeps a compile-time table that marks each function number as reading or changing, plus lookups
 * that scan it from the top. A number arriving as text goes through kvxTradeFunctionOfText, which
 * turns its digits into an integer and hands that to kvxTradeFunctionOf; the caller gets a pointer
 * into the table or nullptr. In the other direction kvxTradeFn takes a constant, has
 * kvxTradeFunctionKnown check it during compilation and yields its decimal text. The named
 * constants and the table rows hold the same numbers separately, so a change to one needs the same
 * change in the other. Nothing here is mutable, so calls need no order.
 */
#pragma once
// The function numbers the app sends on its channels, in one table: each number's name,
// whether it changes the account or session (an order, a cancel, a transfer, a password, a
// login) or only reads, and which forms and pages send it. The page bridge answers a GET
// only for a read and refuses a number the table lacks; the forms name their numbers from
// here, and the demo server installs its trade functions by these numbers.
//
// Header only and without dependencies, so the demo server (which links none of the app)
// reads the same table. Constants only; any thread.
//
//   if (const kvxTradeFunction* f = kvxTradeFunctionOf(110); f && f->effect == kvxTradeEffect::ChangesState) ...
//   trade->onSendDataAction(kvxTradeFn(kvxFnStockOrder), d, false);
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

// Query is the zero value, so a table row written without its effect would still compile and count
// as a read. A row for a number that changes something has to say ChangesState explicitly.
enum class kvxTradeEffect : int32_t { Query = 0, ChangesState = 1 };

// One row of the table, filled by position in the order of these fields. The rows are constants
// that live as long as the program, so a pointer to one, or to its strings, can be kept and needs
// no release.
struct kvxTradeFunction {
  // The key of every lookup here. The scans stop at the first match, so a second row with the same
  // number would never be found; numbers must stay unique.
  int32_t number;
  // A label for people: the lookups in this header neither compare nor return it on its own. It
  // has the same type as forms, so the compiler does not notice if the two texts are swapped in a
  // row.
  const char* name;
  // Belongs to the number as a whole, not to one sender. A number that several forms use for
  // different things still has a single effect, so one changing use makes the whole row
  // ChangesState.
  kvxTradeEffect effect;
  const char* forms;  // the forms and pages that send it
};

// Names of the numbers the forms send (the table below gives each its entry).
inline constexpr int32_t kvxFnTradeLogin = 100, kvxFnCreditLogin = 104, kvxFnOptionLogin = 105;
// Both are reads and are shared by the stock, margin and transfer-system forms, so a change to
// either number reaches all three.
inline constexpr int32_t kvxFnTradeQuote = 33, kvxFnStockInfo = 5061;
// The two maximums are reads, while 110 places the order.
inline constexpr int32_t kvxFnStockMaxBuy = 150, kvxFnStockMaxSell = 151, kvxFnStockOrder = 110;
// 113 only lists orders, but 41310 counts as ChangesState although its name speaks of sharing.
inline constexpr int32_t kvxFnTodayOrders = 113, kvxFnOrderShare = 41310;
// Both change state. 112 is also sent by the bank transfer, while 432 comes from the password form
// alone.
inline constexpr int32_t kvxFnChangePassword = 112, kvxFnCreditChangePassword = 432;
// 406 has a second use: its row also covers the debts shown in the credit lists. The name here
// tells only the balance half, so look at both senders before changing that row.
inline constexpr int32_t kvxFnBankBalance = 194, kvxFnCreditBankBalance = 406;
// All three are sent from the trade login; the list and the notice are reads, the deletion changes
// state.
inline constexpr int32_t kvxFnBankList = 340, kvxFnLoginNotice = 48130, kvxFnDeleteAccount = 209;
// The two lists are reads that serve the add account form; 208 is its changing step.
inline constexpr int32_t kvxFnBrokerList = 200, kvxFnBranchList = 201, kvxFnAddAccount = 208;
// The margin counterparts of 150, 151 and 110, split the same way: two reads and one order. The
// numbers do not run on from each other, as the order is 400 and the maximums are 428 and 429.
inline constexpr int32_t kvxFnMarginMaxBuy = 428, kvxFnMarginMaxSell = 429, kvxFnMarginOrder = 400;
// The two repayments change state and have different senders: 466 comes from the margin repay form
// only, 422 from the margin forms and the direct repay. 404 is a read.
inline constexpr int32_t kvxFnMarginRepayOrder = 422, kvxFnMarginRepayStock = 466, kvxFnMarginTodayOrders = 404;
// Both are reads. 408 is the debt number of the margin direct repay; the credit lists use 406 and
// 407 for theirs.
inline constexpr int32_t kvxFnMarginPositions = 403, kvxFnMarginDebts = 408;
// Easily confused with the open contracts below, since 417 and 471 differ only in the order of
// their digits. Both are known reads, so kvxTradeFn accepts either one and a mix-up compiles.
inline constexpr int32_t kvxFnMarginFinanceContracts = 417, kvxFnMarginStockContracts = 418;
// The pair is not consecutive: 472 lies between them and is the credit positions detail, so the
// second number cannot be had by adding one to the first.
inline constexpr int32_t kvxFnMarginFinanceContractsOpen = 471, kvxFnMarginStockContractsOpen = 473;
// 178 changes state and 5124 is a read, although both go out from the transfer-system forms.
inline constexpr int32_t kvxFnTransferOrder = 178, kvxFnTransferQuote = 5124;
// Three reads. The number right after 5101 is the HK order, so a slip of one here turns a question
// into an order.
inline constexpr int32_t kvxFnHKMaxBuy = 5100, kvxFnHKMaxSell = 5101, kvxFnHKInfo = 5112;
// 5106 is a read that the HK pages send as well as the form; 5102 changes state.
inline constexpr int32_t kvxFnHKHoldings = 5106, kvxFnHKOrder = 5102;
// Only 5404 changes state here. 5405, between it and 5406, is the option cancel, which has a row
// in the table but no name in this list.
inline constexpr int32_t kvxFnOptionInfo = 5402, kvxFnOptionOrder = 5404, kvxFnOptionUsable = 5406;
// Both are reads of the option position view. The option lists ask for positions with 5410, a
// separate row.
inline constexpr int32_t kvxFnOptionHoldings = 5411, kvxFnOptionExercisable = 5456;
// Product and money are reads, and 382 places the order. The numbers from 383 to 386 also change
// state and are sent by the trade lists.
inline constexpr int32_t kvxFnQuotedRepoProduct = 380, kvxFnQuotedRepoMoney = 381, kvxFnQuotedRepoOrder = 382;
// A read, unlike 41323, the copy-trade registration, which changes state.
inline constexpr int32_t kvxFnFollowKLine = 41335;

// Every number, ascending.
inline constexpr kvxTradeFunction kvxTradeFunctions[] = {
    {33, "trade quote", kvxTradeEffect::Query, "stock, margin and transfer-system order forms"},
    {100, "trade login", kvxTradeEffect::ChangesState, "trade login, margin direct repay"},
    {104, "credit login", kvxTradeEffect::ChangesState, "trade login"},
    {105, "option login", kvxTradeEffect::ChangesState, "trade login"},
    {110, "stock order", kvxTradeEffect::ChangesState, "stock order form, treasury form"},
    {111, "cancel by contract", kvxTradeEffect::ChangesState, "trade lists"},
    {112, "change password", kvxTradeEffect::ChangesState, "password form, bank transfer"},
    {113, "today's orders", kvxTradeEffect::Query, "trade lists, stock forms, trade pages"},
    {114, "today's fills", kvxTradeEffect::Query, "trade lists"},
    {115, "history orders", kvxTradeEffect::Query, "trade lists"},
    {116, "holdings", kvxTradeEffect::Query, "trade lists, trade pages"},
    {117, "funds", kvxTradeEffect::Query, "trade lists, trade pages"},
    {120, "cancel order", kvxTradeEffect::ChangesState, "trade lists, trade pages"},
    {121, "history fills", kvxTradeEffect::Query, "trade lists"},
    {122, "shareholder accounts", kvxTradeEffect::Query, "trade lists"},
    {123, "delivery", kvxTradeEffect::Query, "trade lists"},
    {125, "statement", kvxTradeEffect::Query, "trade lists"},
    {126, "bank transfer", kvxTradeEffect::ChangesState, "bank transfer"},
    {127, "bank transfers", kvxTradeEffect::Query, "trade lists"},
    {128, "bank money", kvxTradeEffect::Query, "bank transfer"},
    {150, "maximum buy", kvxTradeEffect::Query, "stock and transfer-system forms, pledge repo"},
    {151, "maximum sell", kvxTradeEffect::Query, "stock and transfer-system forms"},
    {152, "open orders", kvxTradeEffect::Query, "trade lists, trade pages"},
    {178, "transfer-system order", kvxTradeEffect::ChangesState, "transfer-system forms"},
    {179, "new share quota", kvxTradeEffect::Query, "trade lists"},
    {194, "bank balance", kvxTradeEffect::Query, "bank transfer"},
    {197, "allotment results", kvxTradeEffect::Query, "trade lists"},
    {198, "cancel allotment", kvxTradeEffect::ChangesState, "trade lists"},
    {199, "transfer-system holdings", kvxTradeEffect::Query, "trade lists, transfer-system forms"},
    {200, "broker list", kvxTradeEffect::Query, "add account"},
    {201, "branch list", kvxTradeEffect::Query, "add account"},
    {208, "add account", kvxTradeEffect::ChangesState, "add account"},
    {209, "delete account", kvxTradeEffect::ChangesState, "trade login"},
    {340, "bank list", kvxTradeEffect::Query, "trade login"},
    {341, "fund holdings", kvxTradeEffect::Query, "trade lists"},
    {343, "fund cancel", kvxTradeEffect::ChangesState, "trade lists"},
    {344, "fund bank transfer", kvxTradeEffect::ChangesState, "bank transfer"},
    {345, "credit bank transfer", kvxTradeEffect::ChangesState, "bank transfer"},
    {346, "credit bank money", kvxTradeEffect::Query, "bank transfer"},
    {347, "fund orders", kvxTradeEffect::Query, "trade lists"},
    {349, "fund accounts", kvxTradeEffect::Query, "trade lists"},
    {380, "quoted repo product", kvxTradeEffect::Query, "quoted repo form"},
    {381, "quoted repo money", kvxTradeEffect::Query, "quoted repo form"},
    {382, "quoted repo order", kvxTradeEffect::ChangesState, "quoted repo form"},
    {383, "cancel repo", kvxTradeEffect::ChangesState, "trade lists"},
    {384, "early repo end", kvxTradeEffect::ChangesState, "trade lists"},
    {385, "repo renewal", kvxTradeEffect::ChangesState, "trade lists"},
    {386, "repo reservation", kvxTradeEffect::ChangesState, "trade lists"},
    {387, "repo orders", kvxTradeEffect::Query, "trade lists"},
    {388, "repo contracts", kvxTradeEffect::Query, "trade lists"},
    {389, "repo history", kvxTradeEffect::Query, "trade lists"},
    {394, "quoted repo history", kvxTradeEffect::Query, "trade lists"},
    {400, "margin order", kvxTradeEffect::ChangesState, "margin forms"},
    {401, "margin cancel", kvxTradeEffect::ChangesState, "trade lists, margin pages"},
    {402, "margin funds", kvxTradeEffect::Query, "margin pages"},
    {403, "margin positions", kvxTradeEffect::Query, "margin forms, margin pages"},
    {404, "margin today's orders", kvxTradeEffect::Query, "margin forms, margin pages"},
    {405, "credit today's fills", kvxTradeEffect::Query, "credit lists"},
    {406, "credit bank balance, credit debts", kvxTradeEffect::Query, "bank transfer, credit lists"},
    {407, "financing debts", kvxTradeEffect::Query, "credit lists"},
    {408, "margin debts", kvxTradeEffect::Query, "margin direct repay"},
    {411, "credit fund flow", kvxTradeEffect::Query, "credit lists"},
    {412, "credit delivery", kvxTradeEffect::Query, "credit lists"},
    {413, "margin transfers", kvxTradeEffect::Query, "bank transfer"},
    {414, "credit collateral", kvxTradeEffect::Query, "credit lists"},
    {415, "financing targets", kvxTradeEffect::Query, "credit lists"},
    {416, "stock loan targets", kvxTradeEffect::Query, "credit lists"},
    {417, "financing contracts", kvxTradeEffect::Query, "margin repay form"},
    {418, "stock loan contracts", kvxTradeEffect::Query, "margin repay form"},
    {419, "debt changes", kvxTradeEffect::Query, "credit lists"},
    {420, "non-trade transfers", kvxTradeEffect::Query, "credit lists"},
    {422, "margin repay by order", kvxTradeEffect::ChangesState, "margin forms, margin direct repay"},
    {425, "margin bank transfer", kvxTradeEffect::ChangesState, "bank transfer"},
    {426, "credit bank transfers", kvxTradeEffect::Query, "credit lists"},
    {427, "margin bank money", kvxTradeEffect::Query, "bank transfer"},
    {428, "margin maximum buy", kvxTradeEffect::Query, "margin forms, quick order"},
    {429, "margin maximum sell", kvxTradeEffect::Query, "margin forms, quick order, margin direct repay"},
    {431, "margin withdraw", kvxTradeEffect::ChangesState, "trade lists, bank transfer"},
    {432, "credit change password", kvxTradeEffect::ChangesState, "password form"},
    {433, "credit history fills", kvxTradeEffect::Query, "credit lists"},
    {434, "credit history orders", kvxTradeEffect::Query, "credit lists"},
    {437, "credit quota", kvxTradeEffect::Query, "credit lists"},
    {438, "credit contracts", kvxTradeEffect::Query, "credit lists"},
    {441, "credit margin ratio", kvxTradeEffect::Query, "credit lists"},
    {442, "credit assets", kvxTradeEffect::Query, "credit lists"},
    {445, "credit concentration", kvxTradeEffect::Query, "credit lists"},
    {446, "credit statement", kvxTradeEffect::Query, "credit lists"},
    {448, "target securities", kvxTradeEffect::Query, "credit lists"},
    {454, "today's debt flow", kvxTradeEffect::Query, "credit lists"},
    {455, "contract list", kvxTradeEffect::Query, "credit lists"},
    {456, "deposit list", kvxTradeEffect::Query, "credit lists"},
    {463, "new share results", kvxTradeEffect::Query, "trade lists"},
    {465, "credit new share results", kvxTradeEffect::Query, "credit lists"},
    {466, "margin repay by stock", kvxTradeEffect::ChangesState, "margin repay form"},
    {471, "open financing contracts", kvxTradeEffect::Query, "margin repay form"},
    {472, "credit positions detail", kvxTradeEffect::Query, "credit lists"},
    {473, "open stock loan contracts", kvxTradeEffect::Query, "margin repay form"},
    {474, "credit fund holdings", kvxTradeEffect::Query, "credit lists"},
    {475, "credit fund orders", kvxTradeEffect::Query, "credit lists"},
    {511, "margin assets", kvxTradeEffect::Query, "trade lists"},
    {537, "cancel new share", kvxTradeEffect::ChangesState, "trade lists"},
    {600, "pledge in", kvxTradeEffect::ChangesState, "pledge repo form"},
    {601, "pledge out", kvxTradeEffect::ChangesState, "pledge repo form"},
    {602, "repo buy", kvxTradeEffect::ChangesState, "pledge repo form"},
    {603, "repo sell", kvxTradeEffect::ChangesState, "pledge repo form"},
    {604, "pledge list", kvxTradeEffect::Query, "pledge repo form"},
    {605, "pledge history", kvxTradeEffect::Query, "pledge repo form"},
    {606, "repo due list", kvxTradeEffect::Query, "pledge repo form"},
    {607, "pledgeable bonds", kvxTradeEffect::Query, "pledge repo form"},
    {608, "pledged bonds", kvxTradeEffect::Query, "pledge repo form"},
    {631, "margin quota", kvxTradeEffect::Query, "trade lists"},
    {640, "cancel margin contract", kvxTradeEffect::ChangesState, "trade lists"},
    {651, "margin targets", kvxTradeEffect::Query, "trade lists"},
    {652, "margin collateral", kvxTradeEffect::Query, "trade lists"},
    {5001, "fund list", kvxTradeEffect::Query, "trade lists"},
    {5013, "fund subscriptions", kvxTradeEffect::Query, "trade lists"},
    {5014, "fund dividends", kvxTradeEffect::Query, "trade lists"},
    {5016, "fund companies", kvxTradeEffect::Query, "trade lists"},
    {5017, "fund history", kvxTradeEffect::Query, "trade lists"},
    {5018, "fund fills", kvxTradeEffect::Query, "trade lists"},
    {5061, "security info", kvxTradeEffect::Query, "stock, margin and transfer-system forms"},
    {5100, "HK maximum buy", kvxTradeEffect::Query, "HK form"},
    {5101, "HK maximum sell", kvxTradeEffect::Query, "HK form"},
    {5102, "HK order", kvxTradeEffect::ChangesState, "HK form"},
    {5106, "HK holdings", kvxTradeEffect::Query, "HK form, HK pages"},
    {5112, "HK security info", kvxTradeEffect::Query, "HK form"},
    {5124, "transfer-system quote", kvxTradeEffect::Query, "transfer-system forms"},
    {5402, "option info", kvxTradeEffect::Query, "option forms"},
    {5404, "option order", kvxTradeEffect::ChangesState, "option forms"},
    {5405, "option cancel", kvxTradeEffect::ChangesState, "trade lists"},
    {5406, "option usable", kvxTradeEffect::Query, "option forms"},
    {5410, "option positions", kvxTradeEffect::Query, "option lists"},
    {5411, "option holdings", kvxTradeEffect::Query, "option position view"},
    {5412, "option today's orders", kvxTradeEffect::Query, "option lists"},
    {5413, "option today's fills", kvxTradeEffect::Query, "option lists"},
    {5431, "option bank transfer", kvxTradeEffect::ChangesState, "bank transfer"},
    {5440, "option bank money", kvxTradeEffect::Query, "bank transfer"},
    {5456, "option exercisable", kvxTradeEffect::Query, "option position view"},
    {6796, "suitability data", kvxTradeEffect::Query, "suitability check"},
    {6797, "suitability match", kvxTradeEffect::Query, "suitability check"},
    {7006, "fund prices", kvxTradeEffect::Query, "trade lists"},
    {7017, "cancel fund order", kvxTradeEffect::ChangesState, "trade lists"},
    {7101, "credit rates", kvxTradeEffect::Query, "credit lists"},
    {7102, "credit due list", kvxTradeEffect::Query, "credit lists"},
    {7103, "credit extension", kvxTradeEffect::Query, "credit lists"},
    {7107, "credit reservations", kvxTradeEffect::Query, "credit lists"},
    {7113, "credit debts total", kvxTradeEffect::Query, "credit lists"},
    {10125, "new share list", kvxTradeEffect::Query, "trade lists"},
    {20106, "document", kvxTradeEffect::Query, "app pages (a document to open)"},
    {20270, "cancel option exercise", kvxTradeEffect::ChangesState, "trade lists"},
    {20411, "option quote list", kvxTradeEffect::Query, "option pages"},
    {25026, "load balancing", kvxTradeEffect::Query, "channel start-up"},
    {34101, "information column", kvxTradeEffect::Query, "information pages"},
    {34102, "information article", kvxTradeEffect::Query, "information pages"},
    {34110, "price alert", kvxTradeEffect::ChangesState, "price alert page"},
    {41048, "page configuration", kvxTradeEffect::Query, "app pages"},
    {41310, "order share", kvxTradeEffect::ChangesState, "stock order form"},
    {41323, "copy-trade registration", kvxTradeEffect::ChangesState, "start-up data"},
    {41335, "follow-trade K-line", kvxTradeEffect::Query, "follow-trade chart"},
    {48130, "login notice", kvxTradeEffect::Query, "trade login"},
};

// The entry of a number; nullptr for one the table lacks.
constexpr const kvxTradeFunction* kvxTradeFunctionOf(int64_t number) {
  // The parameter is wider than the stored number, so a large value is compared whole and not cut
  // down to 32 bits: 4294967406, which is 2^32 + 110, matches nothing instead of finding the stock
  // order. The scan does not rely on the rows being sorted.
  for (const kvxTradeFunction& f : kvxTradeFunctions)
    if (f.number == number) return &f;
  // An unknown number is an ordinary result, so callers must test the pointer before reading the
  // effect through it.
  return nullptr;
}

// Whether the table has the number, and whether it has it with that effect (for checks at
// compile time).
constexpr bool kvxTradeFunctionKnown(int64_t number) {
  // The same scan as in kvxTradeFunctionOf, true exactly where that one returns a row. The two
  // must go on agreeing, or a number could pass the compile-time check and then not be found at
  // run time.
  for (const kvxTradeFunction& f : kvxTradeFunctions)
    if (f.number == number) return true;
  return false;
}
// Answers two questions in one bool, so false does not mean the opposite effect. For 110,
// ChangesState gives true and Query gives false; for 999, which has no row, both give false. Use
// kvxTradeFunctionOf where unknown and mismatched numbers must be told apart.
constexpr bool kvxTradeFunctionIs(int64_t number, kvxTradeEffect effect) {
  for (const kvxTradeFunction& f : kvxTradeFunctions)
    if (f.number == number) return f.effect == effect;
  return false;
}

// The entry of a number written as text: digits only (no sign, space or other text).
inline const kvxTradeFunction* kvxTradeFunctionOfText(std::string_view text) {
  // Nine digits give at most 999999999, so the sum below cannot overflow. The limit counts
  // characters, leading zeros included: "000000110" still finds 110, but one more zero in front
  // gives nullptr.
  if (text.empty() || text.size() > 9) return nullptr;
  int64_t n = 0;
  for (char c : text) {
    // One wrong character rejects the whole text, so "110x" gives nullptr and not the row for 110.
    // Bytes of non-ASCII text fall outside this range whether char is signed or not.
    if (c < '0' || c > '9') return nullptr;
    // For "110" n goes 1, 11, 110.
    n = n * 10 + (c - '0');
  }
  // Well-formed text can still name an unknown number, and the caller gets the same nullptr as for
  // malformed text.
  return kvxTradeFunctionOf(n);
}

// The number as the channels take it (text). A number the table lacks does not compile.
template <int32_t N>
inline std::string kvxTradeFnText() {
  // Checked for each N the template is used with: 110 compiles, 109 stops the build. A new number
  // therefore needs its table row before a form can send it this way.
  static_assert(kvxTradeFunctionKnown(N), "a function number the table lacks");
  // Plain decimal without padding, so kvxTradeFunctionOfText reads the result back to the same
  // row.
  return std::to_string(N);
}
// The argument becomes a template argument, so it must be a compile-time constant; a number known
// only at run time cannot go through here. The inner parentheses keep a ">" in the argument from
// ending the template list early. kvxTradeFn(kvxFnStockOrder) gives "110".
#define kvxTradeFn(number) kvxTradeFnText<(number)>()
