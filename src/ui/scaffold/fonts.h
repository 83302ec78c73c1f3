#pragma once
// The app's fonts: IBM Plex Sans / Mono and the Material Icons glyph font,
// embedded as resources under :/fonts/ and registered once at start. The icon
// font is embedded under a family of its own (iconFamily()), so that a system
// copy of Material Icons never stands in for it.
#include <QFont>
#include <QString>
#include <QStringList>

// Registers the embedded fonts; true when every file loaded (the start-up
// check). Safe to call more than once.
bool loadFonts();

// Counts changes of the font database (a font registered later changes what a
// text measures): measurements kept by widgets are good while it stays the same.
int fontsGeneration();

// "IBM Plex Sans", "Segoe UI", "Roboto", "sans-serif".
const QStringList &sansFamilies();
// "IBM Plex Mono", "Consolas", "Roboto Mono", "monospace".
const QStringList &monoFamilies();

// The app font at a pixel size and weight (100..900).
QFont zdFont(qreal pixelSize, int weight = 400);
QFont zdMonoFont(qreal pixelSize, int weight = 500);
// The family the embedded icon font registers.
QString iconFamily();
// The Material Icons font at a pixel size.
QFont iconFont(qreal pixelSize);

// The glyph of a Material icon by its ligature name ("chevron_right"); the
// names the kit and the frame use are listed in fonts.cpp. An unknown name
// gives an empty text.
QString iconGlyph(const QString &name);
// Every icon name iconGlyph knows.
QStringList iconNames();
