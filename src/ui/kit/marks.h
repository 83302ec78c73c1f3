#pragma once
// Small marks: the tinted icon square, the coloured dot, the person mark, the
// brand mark, and the reader of "#RRGGBB" colours.
#include "ui/kit/text_style.h"

#include <QWidget>

#include "api/models/people.h"

// "#1E3A5F" or "1E3A5F" (every "#" removed, then exactly six hex digits) as an
// opaque colour; anything else gives the fallback.
QColor hexColor(const QString &text, const QColor &fallback);

class QPainter;

class IconTile : public QWidget {
    Q_OBJECT
public:
    IconTile(const QString &icon, const QString &tone = QStringLiteral("grey"), qreal size = 40,
             QWidget *parent = nullptr);
    qreal cornerRadius() const { return size_ >= 40 ? 20 : 10; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString icon_, tone_;
    qreal size_;
};

class Dot : public QWidget {
    Q_OBJECT
public:
    explicit Dot(ColorFn color, qreal diameter = 10, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    ColorFn color_;
    qreal diameter_;
};

class Avatar : public QWidget {
    Q_OBJECT
public:
    Avatar(const QString &name, const QString &id, qreal size = 32, QWidget *parent = nullptr);
    static Avatar *of(const UserBrief &user, qreal size = 32, QWidget *parent = nullptr) {
        return new Avatar(user.fullName, user.id, size, parent);
    }

    // The shown letters and the circle's colour.
    QString letters() const;
    QColor color() const;
    static const QList<QColor> &colors();
    static QString lettersOf(const QString &name, qreal size);
    static QColor colorOf(const QString &name, const QString &id);
    // Draws an avatar into a square (for widgets that paint their parts).
    static void paintAt(QPainter &p, const QRectF &square, const QString &name, const QString &id);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString name_, id_;
    qreal size_;
};

class AppMark : public QWidget {
    Q_OBJECT
public:
    explicit AppMark(qreal size = 40, QWidget *parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    qreal size_;
};
