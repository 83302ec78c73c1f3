#pragma once
// A list of choices to pick one from, however long: it scrolls, every row
// keeps the kit row's height (one line of title, one of subtitle), and only
// the rows in view exist as widgets, so thousands of choices open at once.
#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>
#include <optional>

class ZdRow;

class ChoiceList : public QAbstractScrollArea {
    Q_OBJECT
public:
    struct Item {
        QString label;
        std::optional<QString> subtitle;
        QWidget *leading = nullptr; // the list takes it over
    };

    // `selected` (or -1) gets the tick and is scrolled into view.
    ChoiceList(QList<Item> items, int selected, std::function<void(int)> onPick, QWidget *parent = nullptr);
    ~ChoiceList() override;

    int count() const { return int(items_.size()); }
    // Where row i starts and how high it is, in list coordinates.
    int rowTop(int i) const { return tops_[i]; }
    int rowHeight(int i) const { return tops_[i + 1] - tops_[i]; }
    int contentHeight() const { return tops_.last(); }
    // The row's widget while it is in view, else null.
    ZdRow *rowWidget(int i) const { return rows_.value(i); }
    QList<ZdRow *> rowsInView() const;
    void scrollToRow(int i);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *) override;

private:
    void place();
    ZdRow *build(int i);
    void drop(int i);

    QList<Item> items_;
    QList<int> tops_;
    int selected_;
    std::function<void(int)> onPick_;
    QHash<int, ZdRow *> rows_;
    bool userScrolled_ = false;
    bool keeping_ = false;
};
