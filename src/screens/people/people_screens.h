#pragma once
// Registers the people screen for its route.
class Container;
class ScreenRegistry;

void registerPeopleScreens(ScreenRegistry &screens, Container &container);
