#pragma once
// The component lists of the demo indexes and sectors, functions 20191 and 20192, in the
// list-answer form of the rankings (SimRanking.h). "StockCode" names what to list:
//   market codes joined by ","   ("1101", "1201,1206", "120B" the ChiNext board, "1105,1205")
//                                the demo instruments of those kinds;
//   a sector's code ("BK0475")   the sector's own row first, then its member shares;
//   "恒指成份", "国企股", "红筹股"  the Hong Kong shares;
//   "新三板_转让类型_做市"         the shares counted one by one.
// At most "MaxCount" rows (20 when it is missing or not a number), from "StartPos" (from 1).
// Anything else: an empty list. Thread-safe (reads the demo market only).
#include "SimServer.h"

namespace kvxsim {

Answer indexComponentsAnswer(const Request& req);

}  // namespace kvxsim
