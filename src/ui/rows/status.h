#pragma once
// The status vocabulary: a lamp (a palette lamp key plus the words of the
// status) and the marks drawn from it, with the other small marks that many
// screens share (kind chip, counts, group heading, segmented switcher).
#include "ui/kit/tappable.h"
#include "ui/kit/text.h"
#include "ui/kit/text_style.h"

#include <QLayout>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QWidget>

class QPainter;
#include <functional>
#include <optional>

QString lampIcon(const QString &key);

struct Lamp {
    QString key;
    QString label;
    QString icon() const { return lampIcon(key); }
    bool operator==(const Lamp &) const = default;
};

struct TaskLampOptions {
    bool forMe = false;
    bool late = false;
};
struct StepLampOptions {
    bool checked = false;
};

Lamp taskLampOf(const QString &status, TaskLampOptions options = {});
Lamp purchaseLampOf(const QString &status);
Lamp stepLampOf(const QString &state, bool started, StepLampOptions options = {});

// Draws a Material icon by name; names the kit's table lacks are drawn through
// the icon font's ligatures, so every standard icon name works.
void paintGlyph(QPainter &p, const QRectF &rect, const QString &name, qreal size, const QColor &color);

// An icon widget over paintGlyph.
class Glyph : public QWidget {
    Q_OBJECT
public:
    Glyph(const QString &name, qreal size, ColorFn color = {}, QWidget *parent = nullptr);
    QString name() const { return name_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString name_;
    qreal size_;
    ColorFn color_;
};

// A widget holding a FlowLayout of the given items (absent ones skipped);
// its height follows its width.
QWidget *wrapLine(const QList<QWidget *> &items, int hGap, int vGap);

class StatusLamp : public QWidget {
    Q_OBJECT
public:
    explicit StatusLamp(const QString &key, qreal size = 12, bool square = false, QWidget *parent = nullptr);
    QString key() const { return key_; }
    bool square() const { return square_; }
    bool outlined() const;
    // The icon inside, empty when none (a round outlined lamp).
    QString iconName() const;
    static QString iconNameOf(const QString &key, bool square);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Draws a lamp into a square box in its strong colour (for widgets that paint their parts).
    static void paintAt(QPainter &p, const QRectF &box, const QString &key, bool square, const QColor &strong);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString key_;
    qreal size_;
    bool square_;
};

class StatusWord : public ZdText {
    Q_OBJECT
public:
    explicit StatusWord(const Lamp &lamp, qreal size = 14, QWidget *parent = nullptr);
    const Lamp &lamp() const { return lamp_; }
    // The word's text style (it does not wrap).
    static Ts styleOf(const Lamp &lamp, qreal size = 14);

private:
    Lamp lamp_;
};

class StatusChip : public QWidget {
    Q_OBJECT
public:
    explicit StatusChip(const Lamp &lamp, bool big = false, QWidget *parent = nullptr);
    const Lamp &lamp() const { return lamp_; }
    bool big() const { return big_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Lamp lamp_;
    bool big_;
};

class KindChip : public QWidget {
    Q_OBJECT
public:
    KindChip(const QString &label, const QString &icon, QWidget *parent = nullptr);
    QString label() const { return label_; }
    QString icon() const { return icon_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    static constexpr int fixedHeight = 26;
    static int widthOf(const QString &label);
    static int minimumWidth();
    // Draws a chip into a rect (for widgets that paint their parts).
    static void paintAt(QPainter &p, const QRect &rect, const QString &label, const QString &icon, const ZdColors &z);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString label_, icon_;
};

// The red count pill of tabs and menus: capped at "99+".
class CountBadge : public QWidget {
    Q_OBJECT
public:
    explicit CountBadge(int count, QWidget *parent = nullptr);
    QString text() const { return text_; }
    static QString textOf(int count);
    // Draws a badge into another widget's painting (one that must stay a
    // single element for screen readers), in `themeFrom`'s colours.
    static void paintAt(QPainter &p, const QRect &rect, const QString &text, const QWidget *themeFrom);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
};

// The dark count pill beside group titles: always the full count.
class CountDot : public QWidget {
    Q_OBJECT
public:
    explicit CountDot(int count, QWidget *parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
};

class GroupTitle : public QWidget {
    Q_OBJECT
public:
    explicit GroupTitle(const QString &title, std::optional<int> count = std::nullopt, QWidget *trailing = nullptr,
                        QWidget *parent = nullptr);
    ZdText *titleText() const { return title_; }
    CountDot *countDot() const { return dot_; }

private:
    ZdText *title_;
    CountDot *dot_ = nullptr;
};

// The share of a project's steps by state.
class LampBar : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString key; // a lamp key, or empty for the rest (fill)
        int count = 0;
        bool operator==(const Segment &) const = default;
    };
    LampBar(int total, int done, int working, int waiting, qreal height = 6, QWidget *parent = nullptr);
    // The present segments, left to right; empty when the total is 0 or less.
    static QList<Segment> segmentsOf(int total, int done, int working, int waiting);
    QList<Segment> segments() const { return segments_; }
    // Segment rectangles within a width (2 px gaps between neighbours).
    QList<QRectF> segmentRects(qreal width) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<Segment> segments_;
    qreal height_;
};

// A segmented choice between a few values. It keeps no state: the owner builds
// it again with the new selected value.
class Switcher : public QWidget {
    Q_OBJECT
public:
    using Items = QList<QPair<QVariant, QString>>;
    Switcher(Items items, QVariant selected, std::function<void(const QVariant &)> onPick, QWidget *parent = nullptr);
    QList<ZdTappable *> segments() const { return segments_; }
    // The index of the selected segment, -1 when the value matches no item.
    int selectedIndex() const { return selectedIndex_; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<ZdTappable *> segments_;
    int selectedIndex_ = -1;
};

// Typed convenience over Switcher for value types QVariant can hold.
template <typename T>
Switcher *makeSwitcher(const QList<QPair<T, QString>> &items, const T &selected, std::function<void(const T &)> onPick,
                       QWidget *parent = nullptr) {
    Switcher::Items list;
    for (const auto &[value, label] : items) list.append({QVariant::fromValue(value), label});
    return new Switcher(
        list, QVariant::fromValue(selected),
        [onPick](const QVariant &v) {
            if (onPick) onPick(v.value<T>());
        },
        parent);
}
