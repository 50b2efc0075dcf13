#pragma once
// Registers the dragon-tiger screens by class name (kvxSelector.h), for the module's host
// screen and the page router (10000, the home grid's dragon-tiger item), which reach them
// only that way:
//   "ZRLWinnersHomeController"  "shareVCWithZRLDelegate:UserID:" [host, user id text]
//   "WinnersDetailsController"  "shareVCWithZRLDelegate:" [host]; "setStockName:",
//                               "setStockWinCode:", "setDateStr:" (texts)
//   "ZRLBusinessHallVController" "shareVCWithZRLDelegate:" [host]; "setBusinessName:" (text),
//                               "setBsckVC:" (the WinnersDetailsController it came from)
//   "ZRLSynergyBusinessVController" "shareVCWithZRLDelegate:" [host]; "setBusinessName:",
//                               "setShowName:" (texts)
//   "TSalesController", "ActiveController" "shareVCWithZRLDelegate:" [host]
// The host argument is a value of ZRLWinnersDelegateValue (null for none). Idempotent.
//
//   ZRLWinnersRegisterScreens();
//   KVXUIBaseVCMsg::OnMsg(10000, ns::Value(), ns::Value());
void ZRLWinnersRegisterScreens();
