#pragma once
// The current theme index: 0 the dark theme, 1 the white theme (2 counts as white). The
// application object sets it at start-up and when the user switches theme; every theme
// lookup reads it at the moment of the call.
// Main thread only, where the theme switch and the screens that follow it run.
//
//   kvxChangeTheme(1);  // the white theme; "KVXNotifi_ChangeTheme" goes out
//   view->setBackgroundColor(kvxThemeIsWhite() ? cg::Color::white() : cg::Color::black());
#include <cstdint>

// Posted (object nil) after the theme index changed; screens re-colour themselves.
inline constexpr const char* KVXNotifi_ChangeTheme = "KVXNotifi_ChangeTheme";

int32_t kvxCurrentThemeIndex();
void kvxSetCurrentThemeIndex(int32_t index);
// Sets the index and posts "KVXNotifi_ChangeTheme".
void kvxChangeTheme(int32_t index);
// True when the index selects the white theme (1 or 2).
bool kvxThemeIsWhite();
