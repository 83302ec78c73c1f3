#pragma once
// A section heading at 18/24 weight 600, with an optional link at its end.
#include <QWidget>

class LinkText;

class SectionTitle : public QWidget {
    Q_OBJECT
public:
    explicit SectionTitle(const QString &title, LinkText *link = nullptr, QWidget *parent = nullptr);
};
