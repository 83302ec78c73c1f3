// The floor for start-up: a bare Qt Widgets window with one label, leaving after
// its first paint.
#include "probe_report.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>

int main(int argc, char **argv) {
    probe::clock().start();
    QApplication app(argc, argv);
    probe::mark("application");
    QWidget window;
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Sign in")));
    probe::PaintWatch watch([&](QWidget *w) { return w == &window || w->window() == &window; });
    window.show();
    probe::mark("shown");
    return app.exec();
}
