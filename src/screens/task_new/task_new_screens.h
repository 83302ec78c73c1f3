#pragma once
// The route of the new-task form.
class Container;
class ScreenRegistry;

// Registers the factory of /task/new.
void registerNewTaskScreens(ScreenRegistry &registry, Container &container);
