#pragma once
// The demo market menu of function 20190: a tree over the simulator's markets (Shanghai,
// Shenzhen, the growth board, funds, sectors, the sector rankings of menu "4" with a
// sub-menu entry, Hong Kong, options, foreign exchange), one
// row per entry with the columns id, parent, name, type, market, sort order, two extra
// columns and the show flag. Parents come before their children. A request whose "Volume"
// is the menu's own volume gets no rows (the client's stored menu is current).
#include <string>
#include <vector>

namespace kvxsim {

struct Request;
struct Answer;

inline constexpr const char* kSimMenuVolume = "20261217";
inline constexpr const char* kSimMenuVersion = "1.00";

// The rows, columns joined by "|".
std::vector<std::string> marketMenuRows();
Answer marketMenuAnswer(const Request& req);
// The analytics switch (48137): "RESPONSEMSG" with {"results":{"isCollectData":"0"}}.
Answer analyticsSwitchAnswer(const Request& req);

}  // namespace kvxsim
