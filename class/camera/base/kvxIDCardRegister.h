#pragma once
// Registers the ID-card capture screens by name for the account-opening container:
// "CardViewController" (automatic scan), "CameraController" (still shot) and
// "ISIDReaderResultViewController", with the setters "setPositivePic:" (text) and
// "setWebView:" (a web view) the container calls before it pushes one.
void kvxRegisterIDCardScreens();
