#pragma once
class Container;
class ScreenRegistry;

// The project list, the start form and the standard steps.
void registerProjectsScreens(ScreenRegistry &screens, Container &container);
