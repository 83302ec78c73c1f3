#pragma once
// Registers the More branch and the profile and settings page.
class Container;
class ScreenRegistry;
class ThemeModeController;

void registerMoreScreens(ScreenRegistry &screens, Container &container, ThemeModeController &theme);
