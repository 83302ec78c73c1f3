#pragma once
// Snack bars: one at a time per window, in the window's overlay host.
#include <QString>
#include <QTimer>
#include <QWidget>

class QWidget;

class OverlayHost;

// Sends the showing snack bar away and shows one with the text alone.
// Nothing happens without a widget (no host above it).
void toast(QWidget *context, const QString &text);
// The same in a window's host, for an outcome whose asking widget has gone.
void toastIn(OverlayHost *host, const QString &text);

// A bar at the foot of a screen (a form's foot bar, a chat's composer, the
// phone's tabs): a snack bar that would cover it stands above it instead.
void markSnackFloor(QWidget *floor);

class SnackBar : public QWidget {
    Q_OBJECT
public:
    explicit SnackBar(const QString &text, QWidget *parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

    // The snack bar showing in the widget's window, if any.
    static SnackBar *current(const QWidget *context);
    // How long a snack bar stays (4 s; tests shorten it).
    static void setDuration(int ms);
    static int duration();

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    QTimer timer_;
};
