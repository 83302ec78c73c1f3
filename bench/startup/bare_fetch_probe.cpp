// The floor for restoring a stored sign-in: the bare window of bare_probe.cpp that
// first sends the GETs of ZANDREL_PROBE_GETS through a bare QNetworkAccessManager,
// stage by stage (stages apart by a blank line, paths one a line, each stage sent
// together once the one before has answered), decodes each answer, and leaves
// after the first paint that follows the last answer.
#include "probe_report.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QVBoxLayout>
#include <functional>

int main(int argc, char **argv) {
    probe::clock().start();
    QApplication app(argc, argv);
    probe::mark("application");
    QWidget window;
    window.resize(1280, 800);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(QStringLiteral("Sign in"));
    layout->addWidget(label);

    const QString server = qEnvironmentVariable("ZANDREL_PROBE_SERVER");
    QList<QStringList> stages;
    for (const QString &stage : qEnvironmentVariable("ZANDREL_PROBE_GETS").split(QStringLiteral("\n\n")))
        if (const QStringList paths = stage.split(QLatin1Char('\n'), Qt::SkipEmptyParts); !paths.isEmpty())
            stages.append(paths);
    bool answered = false;
    QNetworkAccessManager network;
    const QByteArray bearer = "Bearer " + qgetenv("ZANDREL_PROBE_ACCESS");
    std::function<void(qsizetype)> send = [&](qsizetype stage) {
        if (stage >= stages.size()) {
            answered = true;
            label->setText(QStringLiteral("Home"));
            return;
        }
        auto waiting = std::make_shared<qsizetype>(stages[stage].size());
        for (const QString &path : stages[stage]) {
            QNetworkRequest request(QUrl(server + QStringLiteral("/api/v1") + path));
            request.setRawHeader("Authorization", bearer);
            QNetworkReply *reply = network.get(request);
            QObject::connect(reply, &QNetworkReply::finished, reply, [reply, waiting, stage, &send] {
                const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
                if (doc.isNull())
                    std::fprintf(stderr, "bare probe: no JSON from %s\n", qPrintable(reply->url().path()));
                reply->deleteLater();
                if (--*waiting == 0) send(stage + 1);
            });
        }
    };
    probe::PaintWatch watch([&](QWidget *w) { return answered && (w == &window || w->window() == &window); });
    window.show();
    probe::mark("shown");
    send(0);
    return app.exec();
}
