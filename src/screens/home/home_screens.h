#pragma once
class ScreenRegistry;
class Container;

// The home dashboard.
void registerHomeScreens(ScreenRegistry &registry, Container &container);
