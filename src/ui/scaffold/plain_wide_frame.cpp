/*
 * Assembles a wide page from ready-made parts, top to bottom: a bar with titles, actions and
 * create button, then the optional band, the body and the optional footer. The parts are moved
 * into the new frame, not copied, and each is shown again because Qt hides a widget when its
 * parent changes. The frame is returned without a parent, for the caller to place.
 */
#include "ui/scaffold/plain_wide_frame.h"

#include "ui/scaffold/screen_style.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

using screen_style::Band;
using screen_style::ElideLabel;

namespace {

QColor muted(const ZdColors &c) { return c.muted; }
QColor ink(const ZdColors &c) { return c.ink; }

ElideLabel *titleLabel(const QString &text, qreal size, int weight, std::function<QColor(const ZdColors &)> role) {
    auto *l = new ElideLabel(text);
    l->setFont(screen_style::font(size, weight));
    l->setRole(std::move(role));
    return l;
}

} // namespace

QWidget *plainWideFrame(const WideFrameParts &parts, QWidget *) {
    auto *frame = new Band([](const ZdColors &c) { return c.page; }, false, false);
    auto *col = new QVBoxLayout(frame);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *top = new Band([](const ZdColors &c) { return c.surface; }, false, true);
    top->setObjectName("topBar");
    top->setFixedHeight(64);
    auto *row = new QHBoxLayout(top);
    row->setContentsMargins(24, 0, 16, 1);
    row->setSpacing(8);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // This stretch and the one after the subtitle centre the titles vertically, whether there is
    // one line or two.
    titles->addStretch(1);
    // A ready title widget wins over the title text.
    if (parts.titleView) {
        titles->addWidget(parts.titleView);
        parts.titleView->show();
    } else {
        titles->addWidget(titleLabel(parts.title, 18, 600, ink));
    }
    if (!parts.subtitle.isEmpty()) {
        titles->addWidget(titleLabel(parts.subtitle, 13, 400, muted));
    }
    titles->addStretch(1);
    row->addLayout(titles, 1);
    for (QWidget *a : parts.actions) {
        row->addWidget(a);
        a->show();
    }
    if (parts.newButton) {
        parts.newButton->hide(); // the top bar's button stands in for the floating one
        auto *b = new QPushButton(parts.newButton->label());
        b->setObjectName("topButton");
        b->setFont(screen_style::font(14, 600));
        NewButton *nb = parts.newButton;
        // The floating button may be destroyed while this one still stands, so the click goes
        // through a guarded pointer. The callback is looked up at click time, not copied here.
        QPointer<NewButton> guard(nb);
        QObject::connect(b, &QPushButton::clicked, b, [guard] {
            if (guard && guard->onPressed()) guard->onPressed()();
        });
        row->addWidget(b);
    }
    col->addWidget(top);
    if (parts.band) {
        col->addWidget(parts.band);
        parts.band->show();
    }
    // The body takes all the height the other parts leave. Unlike the band and the footer it must
    // be given: it is used without a null check.
    col->addWidget(parts.body, 1);
    parts.body->show();
    if (parts.footer) {
        col->addWidget(parts.footer);
        parts.footer->show();
    }
    return frame;
}
