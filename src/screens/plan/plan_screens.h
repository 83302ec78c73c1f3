#pragma once
// Registers the plan's screens for their routes ("/step/:id").
class Container;
class ScreenRegistry;

void registerPlanScreens(ScreenRegistry &screens, Container &container);
