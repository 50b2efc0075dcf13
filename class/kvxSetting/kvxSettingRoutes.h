#pragma once
// The settings screens' rows of the router's table: the settings host (which chooses its
// view by the number: 5802, 5807, 5810, 5815, 5818, 10311-10313), the server address
// editor (5812) and the push-time window (10413). Each is made by class name, given the
// number, the parameters (a dictionary, or a parameter text) as its options, the bottom
// bar hidden, and pushed on the current navigation controller (an unregistered screen class
// makes nothing). Registered once, by the app's start (kvxScreenRoutes.h); again: nothing.
void kvxRegisterSettingScreenRoutes();
