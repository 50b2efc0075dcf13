#pragma once
// The numbers of the technical indicators. A chart pane, the indicator settings, the help
// texts and the stored choice of the sub-chart name an indicator by its number, so these are
// what the panes compare and store. 1919 (EXPMA) has settings but no calculation; 1922 (MIKE)
// and 1923 (the fund index) only a title. Constants only; any thread; the defaults that go
// with each number are in kvxTechDefaults.h.
//
//   pane->setKLineZhibiao(kvxTechIdKDJ);
//   if (kvxTechParamSetUsable(kvxTechIdKDJ, *set)) ...
inline constexpr int kvxTechIdPriceMA = 1900;  // the price pane's moving averages
inline constexpr int kvxTechIdVOL = 1901;      // volume and its averages
inline constexpr int kvxTechIdMACD = 1902;
inline constexpr int kvxTechIdDMI = 1903;
inline constexpr int kvxTechIdDMA = 1904;
inline constexpr int kvxTechIdTRIX = 1905;
inline constexpr int kvxTechIdBRAR = 1906;
inline constexpr int kvxTechIdVR = 1907;
inline constexpr int kvxTechIdOBV = 1908;
inline constexpr int kvxTechIdASI = 1909;
inline constexpr int kvxTechIdEMV = 1910;
inline constexpr int kvxTechIdWVAD = 1911;
inline constexpr int kvxTechIdRSI = 1912;
inline constexpr int kvxTechIdWR = 1913;
inline constexpr int kvxTechIdKDJ = 1914;
inline constexpr int kvxTechIdCCI = 1915;
inline constexpr int kvxTechIdROC = 1916;
inline constexpr int kvxTechIdBOLL = 1917;
inline constexpr int kvxTechIdBIAS = 1918;
inline constexpr int kvxTechIdEXPMA = 1919;
inline constexpr int kvxTechIdCR = 1920;
inline constexpr int kvxTechIdSAR = 1921;
inline constexpr int kvxTechIdDDX = 1925;  // big-order panes of the newer chart only
inline constexpr int kvxTechIdDDY = 1926;
