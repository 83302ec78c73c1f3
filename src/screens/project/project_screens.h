#pragma once
// Registers the project's screens for their routes: the project
// ("/project/:id"), its lists and its money.
class Container;
class ScreenRegistry;

void registerProjectScreens(ScreenRegistry &screens, Container &container);
