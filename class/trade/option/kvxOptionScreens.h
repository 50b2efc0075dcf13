#pragma once
// The stock-option screens and pages the router and the options home make by name:
// "kvxOptionMainViewController", "kvxOptionJSDViewController", "kvxOptionTTypeViewController",
// "kvxOptionHQTableView", "kvxOptionHQMainView", "kvxOptionHQUserStockView", "kvxOptionSearchViewController", with the
// operations they are told by name.
void kvxRegisterOptionScreens();
