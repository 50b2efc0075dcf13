#pragma once
// The process-wide number of the current skin (0 the default skin). The theme set-up and
// the theme switch set it; the page store serves files under "/skin/" from "/skin%02d/"
// formed with it while it is above 0. Any thread may read it.
//
//   kvxSetCurrentSkinNumber(2);  // "/skin/a.css" is served from "/skin02/a.css"
//   bool skinned = kvxCurrentSkinNumber() > 0;
#include <cstdint>

int32_t kvxCurrentSkinNumber();
void kvxSetCurrentSkinNumber(int32_t number);
