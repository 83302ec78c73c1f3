#pragma once
class Container;
class ScreenRegistry;

// The quotation list and one quotation.
void registerQuotationScreens(ScreenRegistry &registry, Container &container);
