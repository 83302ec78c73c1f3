#pragma once
// The rows of a purchase request: the buying lists' row with its four-stop
// progress bar and what comes next, and the shorter row inside a project.
#include "api/models/purchase.h"
#include "core/clock.h"
#include "ui/kit/tappable.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

class ZdText;

// What comes next for a request; `ceoName` is the owner's first name or "the CEO".
QString purchaseNext(const PurchaseCard &purchase, const QString &ceoName, const QString &me,
                     const QDateTime &now = appNow());

// The four stops (asked, approved, ordered, received) as a progress bar.
class StopsBar : public QWidget {
    Q_OBJECT
public:
    explicit StopsBar(const QString &status, QWidget *parent = nullptr);
    // The lamp key whose strong colour draws each stop; empty for a stop still ahead.
    static QList<QString> stopsOf(const QString &status);
    QList<QString> stops() const { return stops_; }
    // The four segments within the current width.
    QList<QRectF> segmentRects() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QList<QString> stops_;
};

class PurchaseRow : public ZdTappable {
    Q_OBJECT
public:
    PurchaseRow(const PurchaseCard &purchase, const QString &ceoName, RowEnv env = {}, QWidget *parent = nullptr);
    const Lamp &lamp() const { return lamp_; }
    KindChip *kindChip() const { return kind_; }
    ZdText *place() const { return place_; }
    ZdText *next() const { return next_; }
    ZdText *amount() const { return amount_; }
    StopsBar *stopsBar() const { return stops_; }
    bool selected() const { return selectedState(); }

protected:
    void paintFace(QPainter &p) override;

private:
    Lamp lamp_;
    KindChip *kind_ = nullptr;
    ZdText *place_ = nullptr;
    ZdText *next_ = nullptr;
    ZdText *amount_ = nullptr;
    StopsBar *stops_ = nullptr;
};

class ProjectPurchaseRow : public ZdTappable {
    Q_OBJECT
public:
    explicit ProjectPurchaseRow(const PurchaseCard &purchase, RowEnv env = {}, QWidget *parent = nullptr);
    // "Expected <day>" for an ordered request with a day, else the day it was asked.
    static QString whenText(const PurchaseCard &purchase, const QDateTime &now = appNow());
    const Lamp &lamp() const { return lamp_; }
    ZdText *when() const { return when_; }
    ZdText *amount() const { return amount_; }

private:
    Lamp lamp_;
    ZdText *when_ = nullptr;
    ZdText *amount_ = nullptr;
};
