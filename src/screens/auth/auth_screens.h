#pragma once
// The gate screens' routes: the ones the session status shows by itself.
#include "screens/auth/gate_services.h"

class ScreenRegistry;

// Registers the factories of /starting, /offline, /signin, /join, /reset and /waiting.
void registerAuthScreens(ScreenRegistry &registry, GateServices services);
