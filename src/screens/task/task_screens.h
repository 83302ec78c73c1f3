#pragma once
// The routes of the task screens.
class Container;
class ScreenRegistry;

// Registers the factory of /task/:id.
void registerTaskScreens(ScreenRegistry &registry, Container &container);
