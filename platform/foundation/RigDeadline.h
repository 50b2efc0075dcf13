#pragma once
// A test rig's shorter deadline, from an environment variable: for the routes that check only
// that a silent server is told, not how long the app bears with it. The app's defaults stand
// whenever the variable is unset, and a rig never makes a wait longer, nor one where the app
// has none.
//
//   static const double rig = ns::rigSeconds("KVX_ANSWER_DEADLINE");  // read once
//   return ns::rigDeadline(rig, ownDeadline);
namespace ns {

// The seconds the variable `name` holds: 0 when it is unset or empty; 0 and a line on stderr
// naming it when it is no number of seconds (over 0, under an hour). Reads the environment
// at each call.
double rigSeconds(const char* name);

// The deadline kept: the rig's when it is set (over 0) and shorter than the app's own; the
// app's own otherwise, and always when the app has none (0 or less).
double rigDeadline(double rig, double own);

}  // namespace ns
