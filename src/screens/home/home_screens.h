#pragma once
class ScreenRegistry;
class Container;

// The home dashboard and the new-task form.
void registerHomeScreens(ScreenRegistry &registry, Container &container);
