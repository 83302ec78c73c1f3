#pragma once
class Container;
class ScreenRegistry;

// The expense list, the form for a new expense and the owner's pay-back screen.
void registerExpenseScreens(ScreenRegistry &screens, Container &container);
