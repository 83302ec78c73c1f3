#pragma once
// Snack bars: one at a time per window, in the window's overlay host.
#include <QString>
#include <QTimer>
#include <QWidget>
#include <chrono>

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
    // How long a snack bar stays where its window says nothing else.
    static constexpr std::chrono::milliseconds kStays{4000};
    // It goes by itself after `stays`.
    explicit SnackBar(const QString &text, std::chrono::milliseconds stays = kStays, QWidget *parent = nullptr);
    QString text() const { return text_; }
    QSize sizeHint() const override;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

    // The snack bar showing in the widget's window, if any.
    static SnackBar *current(const QWidget *context);
    // How long a snack bar stays in the window (4 s unless set; the app sets its
    // view settings', a test may keep them longer).
    static void setDuration(QWidget *window, std::chrono::milliseconds stays);
    static std::chrono::milliseconds duration(const QWidget *widget);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString text_;
    QTimer timer_;
};
