#pragma once
// Registers the buying screens for their routes: the Buying list, one request
// and the ask-to-buy form.
class Container;
class ScreenRegistry;

void registerBuyingScreens(ScreenRegistry &screens, Container &container);
