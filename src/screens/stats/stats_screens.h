#pragma once
// Registers the numbers screens and the money of all projects for their routes.
class Container;
class ScreenRegistry;

void registerStatsScreens(ScreenRegistry &screens, Container &container);
