// What answers far longer than a page cost the real screens: 5,000 tasks, a chat
// page of 5,000 messages, a purchase request of 5,000 lines and a material list
// of 5,000 lines, each answered by the stand-in in place of the real one and
// shown in a phone-sized window offscreen; beside each, in the same run, a floor:
// the same answer fetched with a bare QNetworkAccessManager, decoded with
// QJsonDocument and shown as a QListView over a string list model of the same
// rows, handed over in one batch.
// For each side: the time from the request to the first paint of a row (the
// request and its transfer are the same for both), and the longest turn of the
// event loop from the request until half a second after that paint. Then the
// process's Pss with the four screens open. And 100 tasks with 100 KB titles
// beside 100 tasks with 20-character titles.
// The same on a wide window, where the material list and the company's members
// (5,000 of them) are tables.
// Then, with the purchase lines shown, a jump of their scroll area to the end:
// the longest turn and the time until the last row is painted; the same for
// the wide material table.
// Then the company's open tasks ("Everyone") in a 1280 x 800 window with every
// text of every record 100,000 characters long (titles, names, reasons, the
// description, notes, history), beside the same screen with short texts: the
// list's first paint, a task opened in the pane beside it, and two resizes
// (to 900 x 640 and back), each until the window is drawn.
// Goals: longest turn at most 50 ms (also for the jumps and the long texts); the last row of a jump
// painted within 1 s; first paint at most 3x the floor's; Pss at most 150 MB; 100 KB titles at most 3x the short ones;
// a resize drawn within 100 ms.
// Medians over --runs runs.
//   bench_large [--runs N] [--only NAME]
#include "../support/event_loop.h"
#include "../support/pss.h"
#include "core/api.h"
#include "core/container.h"
#include "core/memory_policy.h"
#include "core/observable.h"
#include "core/prefs.h"
#include "core/token_store.h"
#include "data/reader.h"
#include "screens/buying/purchase_screen.h"
#include "screens/chat/chat_pane.h"
#include "screens/people/people_screen.h"
#include "screens/project/lists_screen.h"
#include "screens/task/task_list_screen.h"
#include "../support/standin_thread.h"
#include "ui/kit/card.h"
#include "ui/kit/plain_text_guard.h"
#include "ui/kit/row.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/rows/task_widgets.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/presentations.h"
#include "ui/scaffold/theme_apply.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <tuple>

namespace {

constexpr int kRows = 5000;
const QSize kWindow(390, 844);
const QSize kWideWindow(1400, 900);

struct Setup {
    StandinThread *server = nullptr;
    Container *container = nullptr;
    QString org, access;
};
Setup setup;

QJsonValue get(const QString &path) { return QCoro::waitFor(setup.container->apiProvider().get(path)); }

// Notes the first paint of a row inside the window.
class FirstPaint : public QObject {
public:
    FirstPaint(QWidget *window, std::function<bool(QObject *)> isRow) : window_(window), isRow_(std::move(isRow)) {
        qApp->installEventFilter(this);
        clock_.start();
    }
    ~FirstPaint() override { qApp->removeEventFilter(this); }
    double ms() const { return ms_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (ms_ < 0 && e->type() == QEvent::Paint && o->isWidgetType() &&
            window_->isAncestorOf(static_cast<QWidget *>(o)) && isRow_(o))
            ms_ = double(clock_.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    QWidget *window_;
    std::function<bool(QObject *)> isRow_;
    QElapsedTimer clock_;
    double ms_ = -1;
};

struct Outcome {
    double firstPaintMs = -1, stallMs = 0;
};

// A row of a card of more than a page of rows.
bool inLongCard(QObject *o) {
    if (!qobject_cast<ZdRow *>(o)) return false;
    for (QObject *p = o->parent(); p; p = p->parent())
        if (auto *card = qobject_cast<ListCard *>(p)) return card->rowCount() > 1000;
    return false;
}

// A row of a table of more than a page of rows.
bool inLongTable(QObject *o) {
    for (QObject *p = o->parent(); p; p = p->parent())
        if (auto *table = qobject_cast<ZdTable *>(p))
            return o->parent() && o->parent()->parent() == table->card() && table->rowCount() > 1000;
    return false;
}

struct Shown {
    std::unique_ptr<QWidget> window;
    Outcome outcome;
};

// Shows what `make` builds in a window of `size` and times it.
Shown measure(const std::function<QWidget *()> &make, const std::function<bool(QObject *)> &isRow,
              QSize size = kWindow) {
    Shown s;
    s.window = std::make_unique<QWidget>();
    presentations::setDurationScale(s.window.get(), 0);
    auto *lay = new QVBoxLayout(s.window.get());
    lay->setContentsMargins(0, 0, 0, 0);
    s.window->resize(size);
    StallMeter meter;
    meter.start();
    FirstPaint paint(s.window.get(), isRow);
    lay->addWidget(make());
    s.window->show();
    if (!spinUntil([&] { return paint.ms() >= 0; }, std::chrono::seconds(60))) fprintf(stderr, "no row was painted\n");
    spinFor(500);
    s.outcome = {paint.ms(), meter.stop()};
    return s;
}

// The floor: the same answer through a bare request into a QListView, built as a
// fast list is built: the decoded rows handed to the model in one batch, and
// uniform item sizes, since every row is one line of text.
Shown floorOf(const QString &path, const std::function<QJsonArray(const QJsonDocument &)> &rowsOf,
              const QString &textKey, QSize size) {
    QNetworkAccessManager net;
    QListView *view = nullptr;
    auto *model = new QStringListModel;
    const auto make = [&]() -> QWidget * {
        view = new QListView;
        view->setUniformItemSizes(true);
        model->setParent(view);
        view->setModel(model);
        QNetworkRequest request(setup.server->baseUrl().resolved(QUrl(QStringLiteral("/api/v1") + path)));
        request.setRawHeader("Authorization", "Bearer " + setup.access.toUtf8());
        QNetworkReply *reply = net.get(request);
        QObject::connect(reply, &QNetworkReply::finished, view, [reply, model, rowsOf, textKey] {
            reply->deleteLater();
            const QJsonDocument doc = QJsonDocument::fromJson(reply->readAll());
            const QJsonArray rows = rowsOf(doc);
            QStringList texts;
            texts.reserve(rows.size());
            for (const QJsonValue &v : rows) texts << v.toObject().value(textKey).toString();
            model->setStringList(texts);
        });
        return view;
    };
    Shown s = measure(
        make, [&](QObject *o) { return view && o == view->viewport() && model->rowCount() > 0; }, size);
    return s;
}

// ---- the answers -------------------------------------------------------------

QByteArray compact(const QJsonValue &v) {
    return v.isArray() ? QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact)
                       : QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
}

// `count` copies of the demo's items, each with a fresh id and its number in the text.
QJsonArray enlarge(const QJsonArray &demo, int count, const QString &textKey, const QString &longText = {}) {
    QJsonArray out;
    for (int i = 0; i < count; ++i) {
        QJsonObject item = demo.at(i % demo.size()).toObject();
        item.insert("id", QStringLiteral("bench-%1-%2").arg(textKey).arg(i));
        item.insert(textKey, longText.isEmpty() ? item.value(textKey).toString() + QStringLiteral(" (%1)").arg(i + 1)
                                                : longText + QString::number(i));
        out.append(item);
    }
    return out;
}

void serve(const QString &path, const QByteArray &body) {
    setup.server->run([&](StandinServer &s) { s.faults().answerLate("GET", path, 0, 200, body, 1000000); });
}

struct Scenario {
    QString name;
    QString path; // what both sides ask for
    std::function<QWidget *()> screen;
    std::function<bool(QObject *)> isRow;
    std::function<QJsonArray(const QJsonDocument &)> rowsOf;
    QString textKey;
    QSize size = kWindow;
};

QJsonArray resultsOf(const QJsonDocument &d) { return d.object().value("results").toArray(); }

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The scroll area around `content` jumped to its end, as the End key or the
// scroll bar dragged to the bottom does: the longest turn and the time until
// `isLast` is painted.
Outcome jumpToEnd(QWidget *window, QWidget *content, const std::function<bool(QObject *)> &isLast,
                  const std::function<QString()> &state) {
    QAbstractScrollArea *area = nullptr;
    for (QWidget *w = content ? content->parentWidget() : nullptr; w && !area; w = w->parentWidget())
        area = qobject_cast<QAbstractScrollArea *>(w);
    if (!area) {
        fprintf(stderr, "no long list in a scroll area\n");
        return {};
    }
    StallMeter meter;
    meter.start();
    FirstPaint paint(window, isLast);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    if (!spinUntil([&] { return paint.ms() >= 0; }, std::chrono::seconds(60)))
        fprintf(stderr, "the last row was not painted: %s, at %d of %d\n", qPrintable(state()),
                area->verticalScrollBar()->value(), area->verticalScrollBar()->maximum());
    return {paint.ms(), meter.stop()};
}

// The long card's end: its last row (the total).
Outcome jumpToCardEnd(QWidget *window) {
    ListCard *card = nullptr;
    for (ListCard *c : window->findChildren<ListCard *>())
        if (c->rowCount() > 1000) card = c;
    const auto isLast = [card](QObject *o) {
        auto *row = qobject_cast<ZdRow *>(o);
        return row && card->isAncestorOf(row) &&
               (row->text() == QStringLiteral("Total") || row->text() == QStringLiteral("Bill amount"));
    };
    return jumpToEnd(window, card, isLast, [card] {
        return QStringLiteral("%1 of %2 rows made").arg(card->madeCount()).arg(card->rowCount());
    });
}

// The long table's end: its last row.
Outcome jumpToTableEnd(QWidget *window) {
    ZdTable *table = nullptr;
    for (ZdTable *t : window->findChildren<ZdTable *>())
        if (t->rowCount() > 1000) table = t;
    const auto isLast = [table](QObject *o) {
        return o->isWidgetType() && table->rowWidget(table->rowCount() - 1) == o;
    };
    return jumpToEnd(window, table, isLast, [table] {
        return QStringLiteral("%1 of %2 rows made").arg(table->madeCount()).arg(table->rowCount());
    });
}

// ---- long texts through a resize ---------------------------------------------

const QSize kFullWindow(1280, 800), kNarrowerWindow(900, 640);
void settleAway();

// Every text a server writes into these records, made `text` long; the rest
// (ids, states, days) stays as it was, so the records still read.
QJsonValue lengthen(const QJsonValue &v, const QString &text) {
    static const QSet<QString> texts = {"title",  "name",  "full_name",      "description",   "hold_reason",
                                        "note",   "body",  "decline_reason", "return_reason", "text",
                                        "reason", "label", "file_name",      "original_name"};
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue &e : v.toArray()) out.append(lengthen(e, text));
        return out;
    }
    if (!v.isObject()) return v;
    QJsonObject o = v.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it->isString() && texts.contains(it.key()))
            *it = text;
        else if (it->isObject() || it->isArray())
            *it = lengthen(*it, text);
    }
    return o;
}

struct TextRun {
    Outcome floor, list, open, narrower, back;
};

// When something in the window was last painted since start(): the window is
// drawn once nothing more comes.
class LastPaint : public QObject {
public:
    explicit LastPaint(QWidget *window) : window_(window) { qApp->installEventFilter(this); }
    ~LastPaint() override { qApp->removeEventFilter(this); }
    void start() {
        ms_ = -1;
        clock_.start();
    }
    double ms() const { return ms_; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && o->isWidgetType() &&
            (o == window_ || window_->isAncestorOf(static_cast<QWidget *>(o))))
            ms_ = double(clock_.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    QWidget *window_;
    QElapsedTimer clock_;
    double ms_ = -1;
};

// The window resized, as a user drags its corner to that size: the longest turn,
// and when it was last drawn.
Outcome resizeTo(QWidget *window, QSize size) {
    LastPaint paint(window);
    StallMeter meter;
    meter.start();
    paint.start();
    window->resize(size);
    spinFor(600);
    return {paint.ms(), meter.stop()};
}

struct TextAnswers {
    QString listPath, taskPath;
    QJsonObject list, task;
    QJsonValue comments, events;
};

void serveTexts(const TextAnswers &a, const QString &text) {
    setup.server->run([](StandinServer &s) { s.faults().clear(); });
    const auto made = [&](const QJsonValue &v) { return compact(text.isEmpty() ? v : lengthen(v, text)); };
    // The task's parts first: the task's own rule would take their paths too.
    serve(a.taskPath + "comments/", made(a.comments));
    serve(a.taskPath + "events/", made(a.events));
    serve(a.taskPath, made(a.task));
    serve(a.listPath, made(a.list));
}

TextRun longTexts(Container &c, const TextAnswers &a, const QString &text) {
    serveTexts(a, text);
    // "Everyone" lists the chosen company's tasks.
    c.orgIdProvider().set(setup.org);
    TextRun run;
    // The floor: the same answer fetched bare and shown as a list of its titles.
    run.floor = floorOf(a.listPath, resultsOf, "title", kFullWindow).outcome;
    settleAway();
    TaskListScreen *screen = nullptr;
    Shown shown = measure(
        [&] {
            screen = new TaskListScreen(c, std::nullopt, std::nullopt);
            screen->setView(QStringLiteral("all"));
            return screen;
        },
        [](QObject *o) { return qobject_cast<TaskRow *>(o) != nullptr; }, kFullWindow);
    run.list = shown.outcome;
    QWidget *window = shown.window.get();
    // The row of the task whose detail, notes and history are served.
    TaskRow *row = nullptr;
    for (TaskRow *r : window->findChildren<TaskRow *>())
        if (!row || r->taskId() == a.taskPath.section(u'/', 2, 2)) row = r;
    if (!row) {
        fprintf(stderr, "the long texts' list shows no task\n");
        return run;
    }
    {
        StallMeter meter;
        meter.start();
        FirstPaint paint(window, [](QObject *o) { return o->objectName() == QStringLiteral("taskTitle"); });
        openPath(row, QStringLiteral("/task/") + row->taskId());
        if (!spinUntil([&] { return paint.ms() >= 0; }, std::chrono::seconds(60)))
            fprintf(stderr, "the open task's title was not painted (%s, task %s)\n",
                    screen->split() ? "beside the list" : "no pane", qPrintable(screen->openTask().value_or("none")));
        spinFor(500);
        run.open = {paint.ms(), meter.stop()};
    }
    run.narrower = resizeTo(window, kNarrowerWindow);
    run.back = resizeTo(window, kFullWindow);
    shown.window.reset();
    return run;
}

void settleAway() {
    spinFor(100);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    spinFor(50);
}

} // namespace

int main(int argc, char **argv) {
    setMemoryPolicy(); // as the client's own main()
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int runs = 3;
    QString only; // one scenario by name, for a profiler
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--runs") runs = std::max(1, atoi(argv[i + 1]));
        if (QByteArray(argv[i]) == "--only") only = QString::fromUtf8(argv[i + 1]);
    }
    loadFonts();
    installPlainTextGuard();
    applyZdTheme(false);

    QTemporaryDir dir;
    StandinOptions options;
    options.dataDir = dir.path();
    options.passwordCost = PasswordCost::lowest();
    // The server is another process in life: here a thread of its own, so that
    // what it costs to write 5,000 rows is not counted as the client's.
    StandinThread standin(options);
    QString error;
    if (!standin.start(&error)) {
        fprintf(stderr, "stand-in did not start: %s\n", qPrintable(error));
        return 1;
    }
    const auto [owner, orgId, tokens] = standin.run([](StandinServer &s) {
        seedDemo(s, "bench-password-1");
        Database &db = s.db();
        const QString user = db.scalar("SELECT id FROM users WHERE email = 'owner@demo.zandrel.test'").toString();
        const QString org =
            db.scalar("SELECT org_id FROM memberships WHERE user_id = ? AND role = 'owner'", {user}).toString();
        s.faults().setRecording(false);
        return std::tuple<QString, QString, TokenPair>(user, org, s.signIn(user));
    });
    auto prefs = std::make_shared<MemoryPrefs>();
    prefs->set("server", standin.baseUrl().toString());
    Container container(ContainerDeps{prefs, std::make_shared<MemoryTokenStore>()});
    QCoro::waitFor(container.apiProvider().setTokens(tokens.access, tokens.refresh));
    Observable<QString> org;
    org.set(orgId);
    ReaderRegistry::of(container).setOrgId(&org);
    setup = {&standin, &container, orgId, tokens.access};

    // The demo's own records, made long.
    const QString orgPath = "/orgs/" + orgId;
    const QJsonArray demoTasks = get(orgPath + "/tasks/?page_size=100").toObject().value("results").toArray();
    const QJsonArray demoMessages = get(orgPath + "/chat/messages/").toObject().value("results").toArray();
    QString purchaseId, projectId;
    QJsonObject purchase;
    for (const QJsonValue &p : get(orgPath + "/purchases/?page_size=100").toObject().value("results").toArray()) {
        const QJsonObject detail = get("/purchases/" + p.toObject().value("id").toString() + "/").toObject();
        if (!detail.value("lines").toArray().isEmpty()) {
            purchase = detail;
            purchaseId = detail.value("id").toString();
            break;
        }
    }
    QJsonArray demoMaterials;
    for (const QJsonValue &p : get(orgPath + "/projects/?page_size=100").toObject().value("results").toArray()) {
        const QString id = p.toObject().value("id").toString();
        const QJsonArray lines = get("/projects/" + id + "/materials/").toArray();
        QJsonArray ofKind;
        for (const QJsonValue &l : lines)
            if (l.toObject().value("kind").toString() == "material") ofKind.append(l);
        if (!ofKind.isEmpty()) {
            demoMaterials = ofKind;
            projectId = id;
            break;
        }
    }
    if (demoTasks.isEmpty() || demoMessages.isEmpty() || purchaseId.isEmpty() || projectId.isEmpty()) {
        fprintf(stderr, "the demo company lacks tasks, messages, a purchase with lines or a material list\n");
        return 1;
    }

    const QString tasksPath = "/projects/bench-large/tasks/";
    serve(tasksPath, compact(QJsonObject{{"count", kRows}, {"results", enlarge(demoTasks, kRows, "title")}}));
    const QString chatPath = orgPath + "/chat/messages/";
    serve(chatPath, compact(QJsonObject{{"results", enlarge(demoMessages, kRows, "body")}, {"has_more", false}}));
    const QString purchasePath = "/purchases/" + purchaseId + "/";
    // Its history first: the rule for the request itself would take that path too.
    serve(purchasePath + "events/", compact(get(purchasePath + "events/")));
    purchase.insert("lines", enlarge(purchase.value("lines").toArray(), kRows, "item"));
    serve(purchasePath, compact(purchase));
    const QString materialsPath = "/projects/" + projectId + "/materials/";
    serve(materialsPath, compact(enlarge(demoMaterials, kRows, "item")));
    // Members: each with an id and a person of its own.
    QJsonArray members;
    const QJsonArray demoMembers = get(orgPath + "/members/").toArray();
    for (int i = 0; i < kRows; ++i) {
        QJsonObject m = demoMembers.at(i % demoMembers.size()).toObject();
        QJsonObject user = m.value("user").toObject();
        m.insert("id", QStringLiteral("bench-member-%1").arg(i));
        user.insert("id", QStringLiteral("bench-user-%1").arg(i));
        user.insert("full_name", user.value("full_name").toString() + QStringLiteral(" (%1)").arg(i + 1));
        m.insert("user", user);
        members.append(m);
    }
    const QString membersPath = orgPath + "/members/";
    serve(membersPath, compact(members));
    // The company's open tasks, with one task's detail, notes and history.
    TextAnswers textAnswers;
    textAnswers.listPath = orgPath + "/tasks/";
    textAnswers.list = QJsonObject{{"count", demoTasks.size()}, {"results", demoTasks}};
    const QString firstTask = demoTasks.first().toObject().value("id").toString();
    textAnswers.taskPath = "/tasks/" + firstTask + "/";
    textAnswers.task = get(textAnswers.taskPath).toObject();
    textAnswers.comments = get(textAnswers.taskPath + "comments/");
    textAnswers.events = get(textAnswers.taskPath + "events/");
    const QString longPath = "/projects/bench-long-titles/tasks/", shortPath = "/projects/bench-short-titles/tasks/";
    serve(longPath, compact(QJsonObject{{"results", enlarge(demoTasks, 100, "title", QString(100 * 1024, 'w'))}}));
    serve(shortPath,
          compact(QJsonObject{{"results", enlarge(demoTasks, 100, "title", QStringLiteral("A short task title "))}}));

    Container &c = container;
    const auto isTaskRow = [](QObject *o) { return qobject_cast<TaskRow *>(o) != nullptr; };
    std::vector<Scenario> scenarios = {
        {"tasks", tasksPath, [&] { return new TaskListScreen(c, QStringLiteral("Bench"), tasksPath); }, isTaskRow,
         resultsOf, "title"},
        {"messages", chatPath, [&] { return new ChatPane(c, QStringLiteral("org"), QStringLiteral("Company"), 300); },
         [](QObject *o) { return o->inherits("MessageItem"); }, resultsOf, "body"},
        {"purchase lines", purchasePath, [&] { return new PurchaseScreen(c, purchaseId); }, inLongCard,
         [](const QJsonDocument &d) { return d.object().value("lines").toArray(); }, "item"},
        {"material lines", materialsPath, [&] { return new ProjectListsScreen(c, projectId); }, inLongCard,
         [](const QJsonDocument &d) { return d.array(); }, "item"},
        {"materials, wide", materialsPath, [&] { return new ProjectListsScreen(c, projectId); }, inLongTable,
         [](const QJsonDocument &d) { return d.array(); }, "item", kWideWindow},
        {"members, wide", membersPath, [&] { return new PeopleScreen(c); }, inLongTable,
         [](const QJsonDocument &d) { return d.array(); }, "id", kWideWindow},
    };

    if (!only.isEmpty()) std::erase_if(scenarios, [&](const Scenario &s) { return s.name != only; });

    std::map<QString, std::vector<double>> paint, stall, floorPaint, floorStall;
    std::vector<double> longPaint, shortPaint, endPaint, endStall, tableEndPaint, tableEndStall;
    qint64 pss = 0;
    // Before any screen: the process with the stand-in, its store and the answers it holds.
    settleAway();
    const qint64 pssBefore = pssKb();
    for (int run = 0; run < runs; ++run) {
        for (const Scenario &s : scenarios) {
            Shown f = floorOf(s.path, s.rowsOf, s.textKey, s.size);
            floorPaint[s.name].push_back(f.outcome.firstPaintMs);
            floorStall[s.name].push_back(f.outcome.stallMs);
            f.window.reset();
            settleAway();
        }
        // The four phone screens stay open together for the Pss; the wide ones are
        // the same answers again and are shown after it.
        std::vector<Shown> open;
        for (const Scenario &s : scenarios) {
            if (s.size != kWindow) continue;
            open.push_back(measure(s.screen, s.isRow, s.size));
            paint[s.name].push_back(open.back().outcome.firstPaintMs);
            stall[s.name].push_back(open.back().outcome.stallMs);
        }
        settleAway();
        pss = std::max(pss, pssKb());
        open.clear();
        settleAway();
        for (const Scenario &s : scenarios) {
            if (s.size == kWindow) continue;
            Shown shown = measure(s.screen, s.isRow, s.size);
            paint[s.name].push_back(shown.outcome.firstPaintMs);
            stall[s.name].push_back(shown.outcome.stallMs);
            shown.window.reset();
            settleAway();
        }
        for (const bool isLong : {true, false}) {
            Shown t =
                measure([&] { return new TaskListScreen(c, QStringLiteral("Bench"), isLong ? longPath : shortPath); },
                        isTaskRow);
            (isLong ? longPaint : shortPaint).push_back(t.outcome.firstPaintMs);
            t.window.reset();
            settleAway();
        }
    }

    // After the runs above, so that the rows it makes weigh in no Pss.
    for (int run = 0; run < runs; ++run)
        for (const Scenario &s : scenarios)
            if (s.name == QStringLiteral("purchase lines")) {
                Shown shown = measure(s.screen, s.isRow);
                const Outcome end = jumpToCardEnd(shown.window.get());
                endPaint.push_back(end.firstPaintMs);
                endStall.push_back(end.stallMs);
                shown.window.reset();
                settleAway();
            } else if (s.name == QStringLiteral("materials, wide")) {
                Shown shown = measure(s.screen, s.isRow, s.size);
                const Outcome end = jumpToTableEnd(shown.window.get());
                tableEndPaint.push_back(end.firstPaintMs);
                tableEndStall.push_back(end.stallMs);
                shown.window.reset();
                settleAway();
            }

    // Last: it answers the company's task paths in place of the stand-in's rules above.
    const QString longText = QStringLiteral("a long text of words ").repeated(100000 / 21).leftJustified(100000, u'w');
    std::map<QString, std::vector<double>> textFigures;
    const bool textsWanted = only.isEmpty() || only == QStringLiteral("long texts");
    for (int run = 0; textsWanted && run < runs; ++run)
        for (const bool isLong : {true, false}) {
            const TextRun r = longTexts(c, textAnswers, isLong ? longText : QString());
            const QString side = isLong ? "long " : "short ";
            for (const auto &[name, o] : {std::pair{"floor", r.floor},
                                          {"list", r.list},
                                          {"open", r.open},
                                          {"narrower", r.narrower},
                                          {"back", r.back}}) {
                textFigures[side + name + " paint"].push_back(o.firstPaintMs);
                textFigures[side + name + " turn"].push_back(o.stallMs);
            }
            settleAway();
        }

    bool met = true;
    printf("%-16s %12s %12s %8s %12s %12s\n", "answer", "first paint", "floor", "ratio", "longest turn", "floor turn");
    for (const Scenario &s : scenarios) {
        const double p = median(paint[s.name]), fp = median(floorPaint[s.name]);
        const double st = median(stall[s.name]), fst = median(floorStall[s.name]);
        const double r = fp > 0 ? p / fp : 0;
        met = met && st <= 50 && r <= 3 && p >= 0;
        printf("%-16s %9.1f ms %9.1f ms %8.2f %9.1f ms %9.1f ms\n", qPrintable(s.name), p, fp, r, st, fst);
    }
    printf("first paint / floor: goal at most 3; longest turn: goal at most 50 ms\n");
    printf("Pss with the four screens open: %.1f MB (goal at most 150 MB); %.1f MB of it before any screen\n",
           double(pss) / 1024.0, double(pssBefore) / 1024.0);
    if (!endPaint.empty()) {
        const double ep = median(endPaint), est = median(endStall);
        met = met && ep >= 0 && ep <= 1000 && est <= 50;
        printf("purchase lines, jump to the end: last row painted after %.1f ms (goal at most 1000 ms), longest turn "
               "%.1f ms "
               "(goal at most 50 ms)\n",
               ep, est);
    }
    if (!tableEndPaint.empty()) {
        const double ep = median(tableEndPaint), est = median(tableEndStall);
        met = met && ep >= 0 && ep <= 1000 && est <= 50;
        printf("materials, wide, jump to the end: last row painted after %.1f ms (goal at most 1000 ms), longest turn "
               "%.1f ms "
               "(goal at most 50 ms)\n",
               ep, est);
    }
    const double lp = median(longPaint), sp = median(shortPaint);
    const double lr = sp > 0 ? lp / sp : 0;
    printf("100 rows of 100 KB titles / of short titles, first paint: %.1f / %.1f ms = %.2f (goal at most 3)\n", lp, sp,
           lr);
    met = met && pss <= 150 * 1024 && lr <= 3;
    if (textsWanted) {
        printf("Everyone's tasks at 1280 x 800, every text 100 KB / short:\n");
        printf("%-28s %12s %12s %12s %12s\n", "", "drawn (long)", "(short)", "longest turn", "(short)");
        for (const auto &[name, what] : {std::pair{"list, first row", "list"},
                                         {"a task opened in the pane", "open"},
                                         {"resized to 900 x 640", "narrower"},
                                         {"resized back", "back"}}) {
            const QString w = QString::fromLatin1(what);
            const double lpaint = median(textFigures["long " + w + " paint"]),
                         spaint = median(textFigures["short " + w + " paint"]);
            const double lturn = median(textFigures["long " + w + " turn"]),
                         sturn = median(textFigures["short " + w + " turn"]);
            printf("%-28s %9.1f ms %9.1f ms %9.1f ms %9.1f ms\n", name, lpaint, spaint, lturn, sturn);
            met = met && lturn <= 50 && lpaint >= 0;
            if (w == QLatin1String("narrower") || w == QLatin1String("back")) met = met && lpaint <= 100;
        }
        printf(
            "the same answer fetched bare into a QListView: first paint %.1f / %.1f ms, longest turn %.1f / %.1f ms\n",
            median(textFigures["long floor paint"]), median(textFigures["short floor paint"]),
            median(textFigures["long floor turn"]), median(textFigures["short floor turn"]));
        printf("long texts: goal longest turn at most 50 ms, a resize drawn within 100 ms\n");
    }
    printf("goals %s\n", met ? "met" : "NOT met");
    return 0;
}
