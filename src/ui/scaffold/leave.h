#pragma once
class QWidget;

// Closes the screen that `widget` belongs to, in whatever presentation it stands.
void leave(const QWidget *widget);
