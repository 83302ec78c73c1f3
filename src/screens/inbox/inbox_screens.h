#pragma once
// The route of the inbox.
class Container;
class ScreenRegistry;

// Registers the factory of /inbox.
void registerInboxScreens(ScreenRegistry &registry, Container &container);
