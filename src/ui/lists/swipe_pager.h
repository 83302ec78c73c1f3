#pragma once
// Pages side by side, one filling the view at a time. A sideways drag (mouse
// or touch) anywhere on a page moves them with the pointer and settles on the
// nearest page; a drag that starts upright is left to the page's own scrolling.
// Moving in code slides with an animation or jumps.
#include <QList>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

class SwipePager : public QWidget {
    Q_OBJECT
public:
    explicit SwipePager(QList<QWidget *> pages, QWidget *parent = nullptr);
    ~SwipePager() override;

    int current() const { return current_; }
    int count() const { return int(pages_.size()); }
    QWidget *page(int index) const { return pages_.value(index); }
    void setCurrent(int index, bool animated);
    // The fractional page at the left edge (for tests and painting).
    qreal position() const { return pos_; }
    bool dragging() const { return dragging_; }

    static constexpr int dragStart = 12; // px sideways before a drag counts
    static constexpr int animationMs = 260;

signals:
    // When the user settled on another page (not for setCurrent).
    void swiped(int index);

protected:
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    void settle(int index);
    void animateTo(qreal target);
    bool inside(QObject *watched) const;

    QList<QPointer<QWidget>> pages_;
    int current_ = 0;
    qreal pos_ = 0;
    QVariantAnimation *anim_ = nullptr;
    bool pressed_ = false;
    bool dragging_ = false;
    bool upright_ = false;
    QPointF pressAt_;
    qreal pressPos_ = 0;
};
