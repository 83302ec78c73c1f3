#pragma once
// The More branch: the user's row, shortcuts to their expenses and numbers,
// this device's look and updates, signing out, and the owner's company tools.
#include "api/models/chat.h"
#include "api/models/quotation.h"
#include "data/readers.h"
#include "ui/scaffold/screen.h"

class Container;
class ThemeModeController;

class MoreScreen : public Screen {
    Q_OBJECT
public:
    MoreScreen(Container &container, ThemeModeController &theme, QWidget *parent = nullptr);

private:
    void redraw();
    QWidget *item(const QString &title, const QString &subtitle, const QString &icon, const QString &route, int count);
    QWidget *tile(const QString &title, const QString &subtitle, const QString &icon, const QString &route);
    void open(const QString &route);

    Container &c_;
    ThemeModeController &theme_;
    ReaderHandle<Badges> badges_;
    ReaderHandle<ExpenseSummary> summary_;
};
