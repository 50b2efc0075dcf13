#pragma once
// The web pages' rows of the router's table (kvxRouterTable.h): 3606/10322 the finance
// centre, 3701/10419 the price alert, 3702 simulated trading, 5805/10315 the version page,
// 5806/10317 the disclaimer, 5813 the contact page, 8805 a page rebuilt from its link,
// 8809 the page's title, 10048/10061 a content page, 10060 a native page, 10062 a page with
// the position, 10081 the page's keyboard, 10316/10320/10321/10327/10420 the online service
// pages (the page each row's "page" setting names); in the application hook's part the
// account-opening pages' functions: 8801 the loading animation, 8810 the account-opening
// page, 10020 a text message, 10050 the video witness (else a photo), 10051 a photo for the
// page. The page screens are made by class name. Registered once, by the app's start
// (kvxScreenRoutes.h) and by this folder's tests; again: nothing.
void kvxRegisterPageScreenRoutes();
