#pragma once
// The kit gallery's page: every component, in one theme.
#include <QImage>
#include <QString>

class QWidget;

// A page showing every kit component in the light or dark theme.
QWidget *buildGalleryPage(bool dark, QWidget *parent = nullptr);
// Renders one theme's page at the given width to an image.
QImage renderGallery(bool dark, int width = 640);
// Writes gallery-light.png and gallery-dark.png into the folder; true when both were written.
bool saveGallery(const QString &folder, int width = 640);
