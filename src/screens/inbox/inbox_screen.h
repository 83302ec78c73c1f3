#pragma once
// The inbox as the /inbox route: a page on phones, a slide-over on wide
// windows (the wide frame's bell shows InboxPanel, inbox_parts.h).
#include "ui/scaffold/screen.h"

class Container;
class InboxRows;

class InboxScreen : public Screen {
    Q_OBJECT
public:
    explicit InboxScreen(Container &container, QWidget *parent = nullptr);
    InboxRows *rows() const { return rows_; }

private:
    InboxRows *rows_ = nullptr;
};
