#pragma once
// The routes of the task screens.
class Container;
class ScreenRegistry;

// Registers the factories of /task/:id and /tasks.
void registerTaskScreens(ScreenRegistry &registry, Container &container);
