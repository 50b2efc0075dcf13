/*
 * Calls one register function per group of option screens and pages, starting with the web views,
 * so that they can be made by name afterwards; it has to run before the first such lookup.
 */
#include "kvxOptionScreens.h"

#include "kvxOptionHQMainView.h"
#include "kvxOptionHQTableView.h"
#include "kvxOptionJSDViewController.h"
#include "kvxOptionMainViewController.h"
#include "kvxOptionOpenView.h"
#include "kvxOptionPositionView.h"
#include "kvxOptionQuickTradeView.h"
#include "kvxOptionSearchView.h"
#include "kvxOptionTTypeTitle.h"
#include "kvxWebView.h"

void kvxRegisterOptionScreens() {
  // The home's trade and query pages are web views.
  kvxRegisterWebViews();
  kvxRegisterOptionBoard();
  kvxRegisterOptionUnderlyingScreens();
  kvxRegisterOptionQuotePages();
  kvxRegisterOptionHome();
  kvxRegisterOptionRiskPage();
  kvxRegisterOptionOrderForms();
  kvxRegisterOptionPositionForms();
  kvxRegisterOptionQuickTrade();
  kvxRegisterOptionDayLists();
}
