#pragma once
// A margin-less column whose one piece of content a screen swaps as its
// readers change (a loading look, then the list, then an error).
#include <QWidget>

QWidget *contentHolder(int spacing = 0);

enum class WhenEmpty { stay, hide };
// Puts `content` in place of what the holder shows; the old content goes.
// With WhenEmpty::hide the holder is hidden while it holds nothing.
void putInHolder(QWidget *holder, QWidget *content, Qt::Alignment align = {}, WhenEmpty empty = WhenEmpty::stay);
