#pragma once
class Container;
class ScreenRegistry;

// The Chat branch's list of rooms and the one-room screen.
void registerChatScreens(ScreenRegistry &registry, Container &container);
