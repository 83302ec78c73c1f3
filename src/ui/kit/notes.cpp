/*
 * Builds three static message widgets from layouts of icons and texts, all filled in their
 * constructors. EmptyNote paints nothing itself, while the two boxes draw a rounded surface behind
 * their children. Colours are passed as functions of the theme or looked up during painting, not
 * stored as fixed values.
 */
#include "ui/kit/notes.h"

#include "ui/kit/icon.h"
#include "ui/kit/surface.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

EmptyNote::EmptyNote(const QString &text, const QString &icon, QWidget *parent) : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(12, 28, 12, 28);
    col->setSpacing(0);
    if (!icon.isEmpty()) {
        col->addWidget(new ZdIcon(icon, 32, role(&ZdColors::muted), this), 0, Qt::AlignHCenter);
        col->addSpacing(10);
    }
    auto *label = new ZdText(text, ts(role(&ZdColors::muted), 22, 15), this);
    label->setAlignment(Qt::AlignHCenter);
    col->addWidget(label);
    // Takes the spare height, so the icon and text stay at the top of a tall area.
    col->addStretch(1);
    setAccessibleName(text);
}

InfoBox::InfoBox(const QString &icon, const QString &title, const QString &text, const QString &tone, QWidget *parent)
    : QWidget(parent), tone_(tone) {
    // Captures the tone by value, so the function does not depend on the constructor's argument
    // staying alive.
    auto toneText = [tone](const ZdColors &z) { return z.tone(tone).text; };
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(10);
    auto *iconBox = new QVBoxLayout;
    iconBox->setContentsMargins(0, 1, 0, 0);
    iconBox->addWidget(new ZdIcon(icon, 20, toneText, this));
    // Keeps the icon beside the title when the text wraps and the row grows; without it the icon
    // would move towards the middle.
    iconBox->addStretch(1);
    row->addLayout(iconBox);
    auto *col = new QVBoxLayout;
    col->setSpacing(0);
    col->addWidget(new ZdText(title, ts(toneText, 22, 15, 600), this));
    // An empty text adds neither the label nor the gap above it.
    if (!text.isEmpty()) {
        col->addSpacing(2);
        col->addWidget(new ZdText(text, ts({}, 20, 14), this));
    }
    row->addLayout(col, 1);
}

void InfoBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintSurface(p, rect(), 12, ZdContext::c(this).tone(tone_).face);
}

NoteBox::NoteBox(const QString &text, QWidget *parent) : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->addWidget(new ZdText(text, ts({}, 20, 14), this));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void NoteBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = ZdContext::c(this);
    paintSurface(p, rect(), 8, z.surfaceSoft, z.line);
}
