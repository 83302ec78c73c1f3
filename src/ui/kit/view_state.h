#pragma once
// What the user was doing in a widget tree that is about to be replaced: the
// scroll positions inside it and around it, the focused widget and any text
// being typed. Put back into the replacement wherever the same place exists
// (same object names and widget kinds from the top down), so a view built
// again from fresh data does not throw the user's place away. A widget that
// stands for a record (markRecord) is found again by that record's id wherever
// it now stands, never by its position, so a row inserted above or a row that
// moved to another group does not hand one record's text to another.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <optional>

class QScrollBar;
class QWidget;

class ViewState {
public:
    // Reads `root`'s subtree and the scroll areas that enclose it.
    static ViewState capture(QWidget *root);

    // Gives `root` (the replacement, already in place) the text, focus and
    // scroll positions; the scroll positions again one turn later, when the
    // new layout has settled.
    void restore(QWidget *root) const;

    bool hadFocus() const { return focus_.has_value(); }

    // Marks `widget` (a row, a card, a field) as the one of this record.
    static void markRecord(QWidget *widget, const QString &recordId);
    static QString recordOf(const QWidget *widget);

    // A widget's place below a root: per level its record, else its object
    // name (or class), and its index among siblings with that key.
    using Path = QList<QPair<QString, int>>;
    static Path pathOf(const QWidget *root, const QWidget *widget);
    static QWidget *find(QWidget *root, const Path &path);

private:
    struct Scroll {
        Path path;
        int horizontal = 0, vertical = 0;
    };
    struct Typed {
        Path path;
        QString text;
        int cursor = 0;
    };
    void restoreScrolls(QWidget *root) const;

    QList<Scroll> inner_;
    QList<QPair<QPointer<QScrollBar>, int>> outer_;
    QList<Typed> typed_;
    std::optional<Path> focus_;
};
