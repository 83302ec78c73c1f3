#pragma once
// The connection-lost strip: it appears once the live connection has been
// down for a while (the container's view settings, 4 s) without a change,
// and goes as soon as it is back. Each strip on screen keeps its own count,
// so a page opened while the connection is already down shows its strip
// that long after it appeared.
#include <QPointer>
#include <QTimer>
#include <QWidget>

class Container;
class ZdText;

class LiveStrip : public QWidget {
    Q_OBJECT
public:
    explicit LiveStrip(Container &container, QWidget *parent = nullptr);

    bool shown() const { return shown_; }
    // Whether the strip is counting down to showing itself.
    bool counting() const { return timer_.isActive(); }
    ZdText *message() const { return text_; }
    static QString messageText();

signals:
    void shownChanged(bool shown);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Follows the container's live feed, which follows the current connection.
    void listen();
    void changed();
    void setShown(bool shown);
    bool connectionUp() const;

    Container &container_;
    QMetaObject::Connection flagLink_;
    bool connected_ = false;
    QTimer timer_;
    bool shown_ = false;
    bool listening_ = false;
    ZdText *text_ = nullptr;
};
