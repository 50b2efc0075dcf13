#pragma once
// The share row of the router's table: 10055 opens the share panel with the message's
// parameters (the router's check key dropped; none: the default address and the main title).
// Pages may ask for it (the brokerage's share card, 8821, sends its picture so). Registered once, by the app's start
// (kvxScreenRoutes.h) and by the tests that send them; again: nothing.
void kvxRegisterShareScreenRoutes();
