#pragma once
// The account layer's side of the channels. The channel layer (kvxSocket) sits below this
// one and asks it, through hooks, for the current trade login and session token of the
// trade head, and hands it the refreshed token of every accepted answer for the token
// table (kvxUserData).
//
// The token table installs the hooks during static initialisation, so every program that
// keeps tokens has them; installing again is harmless.
//
// The hooks may be called from any thread the channels use: the login registry and the
// token table each keep their own lock.
//
//   kvxUserinfoInstallCommHooks();  // harmless again; static initialisation already did it
void kvxUserinfoInstallCommHooks();
