#pragma once
// The gate's look of a Screen (ScreenParams::gate: the sign-in, account,
// password and status screens): a centred card on wide windows, a plain page
// with an app bar when titled on phone-sized ones, or a page that the
// screen's own body fills. Screen builds it and moves the same column of
// children (and the same scroll area) into each, so typed text survives a resize.
#include <QString>

class QAbstractButton;
class QScrollArea;
class QWidget;

struct GatePage {
    QWidget *chrome = nullptr;
    QWidget *appBar = nullptr; // the phone page's bar, when titled
    QWidget *title = nullptr;
    QAbstractButton *back = nullptr;
};

// `column` holds the children; `scroll` is the area the page scrolls in, whose
// widget is replaced (the one it held goes).
GatePage gatePage(bool wide, const QString &title, bool withBack, QWidget *column, QScrollArea *scroll);

// A page in the page colour that `body` fills.
QWidget *gateFill(QWidget *body);
