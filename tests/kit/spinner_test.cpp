// A waiting button turns its spinner by redrawing only the spinner's square,
// once per tick of the spinner's timer, and the timer runs at the display's
// frame rate at most.
#include "kit_fixture.h"
#include "test_support.h"
#include "ui/kit/kit.h"

#include <QPaintEvent>
#include <QVBoxLayout>

namespace {

using Spinning = KitTest;

// Every paint of the window while it runs: the widget and the painted area in window coordinates.
class PaintLog : public QObject {
public:
    explicit PaintLog(QWidget *window) : window_(window) {}
    struct Paint {
        QWidget *widget;
        QRect area;
    };
    QList<Paint> paints;
    int of(const QWidget *w) const {
        return int(std::count_if(paints.begin(), paints.end(), [w](const Paint &p) { return p.widget == w; }));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        auto *w = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && w && w->window() == window_) {
            const QRect r = static_cast<QPaintEvent *>(event)->region().boundingRect();
            paints.append({w, QRect(w->mapTo(window_, r.topLeft()), r.size())});
        }
        return false;
    }

private:
    QWidget *window_;
};

TEST_F(Spinning, ABusyButtonRedrawsOnlyItsSpinnerOncePerFrame) {
    QWidget window;
    window.resize(1280, 800);
    auto *lay = new QVBoxLayout(&window);
    lay->addWidget(new ZdText(QStringLiteral("Sign in")));
    auto *button = new ZdButton(QStringLiteral("Sign in"), [] {});
    lay->addWidget(button);
    lay->addStretch(1);
    window.show();
    button->setBusy(true);
    auto *spinner = button->findChild<Spinner *>();
    ASSERT_NE(spinner, nullptr);
    // Past the button's own fade to its busy colours.
    ASSERT_TRUE(testing_support::waitUntil([&] { return spinner->isVisible() && spinner->frames() > 20; }));
    EXPECT_GE(spinner->frameInterval(), 1000 / 60) << "never faster than the display";

    PaintLog log(&window);
    qApp->installEventFilter(&log);
    const int from = spinner->frames();
    ASSERT_TRUE(testing_support::waitUntil([&] { return spinner->frames() >= from + 10; }));
    const int frames = spinner->frames() - from;
    qApp->removeEventFilter(&log);

    const QRect spot(spinner->mapTo(&window, QPoint(0, 0)), spinner->size());
    for (const PaintLog::Paint &p : log.paints)
        EXPECT_TRUE(spot.contains(p.area)) << p.widget->metaObject()->className() << " painted beyond the spinner";
    EXPECT_LE(log.of(spinner), frames + 1);
    EXPECT_LE(log.of(button), frames + 1) << "the button is painted once per frame at most";
    EXPECT_GE(log.of(spinner), 1);

    // Not waiting any more: no frames at all.
    button->setBusy(false);
    EXPECT_FALSE(spinner->isVisible());
    const int stopped = spinner->frames();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(spinner->frames(), stopped);
}

} // namespace
