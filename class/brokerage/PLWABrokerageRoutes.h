#pragma once
// The brokerage's rows of the router's table: 8821 draws the share card (PLWAGraphicsView,
// made by name) of the content it is given and sends its picture on as 10055's payload (the
// share panel's row). Pages may ask for it. Registered once, by the app's start
// (kvxScreenRoutes.h) and by the tests that send it; again: nothing.
void kvxRegisterBrokerageScreenRoutes();
