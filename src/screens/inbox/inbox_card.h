#pragma once
// The wide frame's inbox: the inbox panel in a card at the window's top right,
// over a clear barrier (the page is not dimmed) that closes it, as Escape does. Opening a
// notification closes the card first, then goes to the route only while the
// page that opened the card is still shown.
#include "ui/kit/layout.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class Container;
class InboxPanel;
class QAbstractButton;
class QPropertyAnimation;

class InboxCard : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    static constexpr int cardWidth = 420;
    static constexpr int fadeMs = 120;
    // The margins around the card: left, top, right, bottom.
    // 60 at the top: clear of the wide top bar and its bell.
    static QMargins margins() { return {gap::block, 60, gap::wide, gap::wide}; }

    // Opens the card over the context's window; none when one is open there.
    // `go` receives the route of an opened notification.
    static InboxCard *open(QWidget *context, Container &container, std::function<void(const QString &)> go);
    // The open card of the widget's window, if any.
    static InboxCard *current(QWidget *widget);

    InboxPanel *panel() const { return panel_; }
    QWidget *card() const { return card_; }
    QAbstractButton *barrier() const { return barrier_; }
    QRect cardRect() const;

    // Fades out; the layer is gone once closed() is emitted.
    void close();
    bool closing() const { return closing_; }

    qreal progress() const { return progress_; }
    void setProgress(qreal p);

signals:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    void showEvent(QShowEvent *) override;
    void keyPressEvent(QKeyEvent *) override;

private:
    InboxCard(Container &container, QPointer<QWidget> context, std::function<void(const QString &)> go);
    void placeCard();
    void finish();

    QPointer<QWidget> context_;
    QPointer<QWidget> focusBefore_;
    std::function<void(const QString &)> go_;
    QAbstractButton *barrier_ = nullptr;
    QWidget *card_ = nullptr;
    InboxPanel *panel_ = nullptr;
    QPointer<QPropertyAnimation> anim_;
    qreal progress_ = 1;
    bool closing_ = false;
};

// What the wide frame's bell runs: opens the card; an opened notification's
// route is pushed through `push` while the context is still shown.
void showInboxCard(QWidget *context, Container &container, std::function<void(const QString &)> push);
