/*
 * Shows one quotation as a scrolling body with header actions and a foot bar, drawn from two
 * readers: the quotation and its tasks. The body is rebuilt through loaded_, which also watches
 * the tasks, the user's id and the owner flag. The header and foot bar follow the quotation alone,
 * through refreshChrome, and are compared by reader version. Callbacks hold a QPointer to the
 * screen and check it before use, because a click can arrive when the screen is gone. The
 * quotation reader must exist before the tasks are bound and loaded_ is made.
 */
#include "screens/quotations/quotation_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "screens/quotations/quotation_parts.h"
#include "screens/quotations/quotation_rules.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/kit.h"
#include "ui/lists/split_view.h"
#include "ui/kit/loaded_reader.h"
#include "ui/router/router_table.h"
#include "ui/rows/quotation_line.h"
#include "ui/rows/task_widgets.h"

#include <QHBoxLayout>

namespace {

QWidget *quotationHead(const QuotationDetail &q, const QDateTime &now) {
    auto *col = new Col(gap::item);
    QList<QWidget *> chips{quotationChip(q.status)};
    // The first revision gets no chip of its own; the chip starts at "Revision 2".
    if (q.revision > 1) chips << new ZdChip("Revision " + QString::number(q.revision), QStringLiteral("grey"));
    chips << new Mono(quotationNumber(q.number));
    col->add(new ChipRow(chips));
    auto *title = new ZdText(q.title, styles::pageTitle());
    title->setMaxLines(kRecordTitleLines);
    col->add(title);
    col->add(new Muted(q.client + " · " + quotationLine(q, now)));
    return col;
}

// Returns null when there is nothing to warn about, and body() passes that null straight on to the
// column.
QWidget *lateBox(const QuotationDetail &q) {
    if (!q.isLate) return nullptr;
    // The status is tested before the day, so a late quotation that has been sent asks for a
    // follow-up even if it also has a day to prepare by.
    if (q.status == QLatin1String("sent"))
        return new InfoBox(QStringLiteral("schedule"), QStringLiteral("Follow up today"),
                           QStringLiteral("Sent 3 working days ago."), QStringLiteral("amber"));
    if (q.prepareBy)
        return new InfoBox(QStringLiteral("schedule"), "It was due " + fmt::nearDay(*q.prepareBy), {},
                           QStringLiteral("amber"));
    return nullptr;
}

// Not a lambda: the frame keeps its own copies while the button may go.
QCoro::Task<void> postMove(QPointer<QuotationScreen> self, QString action) {
    // The screen can close between building the button and pressing it. After the await nothing
    // uses the screen, so it may also go during the request.
    if (!self) co_return;
    auto t = self->post(action, QJsonObject{});
    co_await std::move(t);
}

} // namespace

QuotationScreen::QuotationScreen(Container &container, QString id, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Quotation");
              p.gap = gap::section;
              return p;
          }(),
          parent),
      c_(container), id_(std::move(id)) {
    quotation_ = quotationProvider(c_, id_);
    // Must run before loaded_ is made, which takes tasks_ as one of its sources.
    bindTasks();
    // The body stands on the quotation and its tasks, which follow the chosen company.
    loaded_ = loadedOver<QuotationDetail>(quotation_, [this](const QuotationDetail &q) { return body(q); },
                                          retryOf(quotation_),
                                          {LoadedSource::reader(QStringLiteral("tasks"), tasks_),
                                           LoadedSource::value(QStringLiteral("me"), c_.myIdProvider()),
                                           LoadedSource::value(QStringLiteral("owner"), c_.isOwnerProvider())});
    // A new company means a new tasks reader. It is handed over under the same name, "tasks";
    // otherwise loaded_ would go on watching the old reader while body() reads the new one.
    connect(&c_.orgIdProvider(), &ObservableBase::changed, this, [this] {
        bindTasks();
        loaded_->watchReader(QStringLiteral("tasks"), tasks_);
    });
    setChildren({loaded_});
    // The header and foot bar lie outside loaded_, so they need their own connection to the
    // reader.
    connect(quotation_.get(), &ReaderBase::changed, this, [this] { refreshChrome(); });
    // The reader may already hold the quotation, in which case no change signal would come to draw
    // the actions.
    refreshChrome();
}

QuotationScreen::~QuotationScreen() = default;

// The quotation's tasks are listed under the chosen company, so they follow it.
void QuotationScreen::bindTasks() { tasks_ = quotationTasksProvider(c_, id_); }

// Runs again for each redraw and builds new widgets from q. What a callback needs later is copied
// into it, since q is only a reference for the length of this call.
QWidget *QuotationScreen::body(const QuotationDetail &q) {
    QPointer<QuotationScreen> self(this);
    auto *col = new Col(gap::section);
    col->add(quotationHead(q, c_.now()));
    col->add(lateBox(q));

    if (q.project) {
        const ProjectRef project = *q.project;
        const QString path = routes::pathWith(QStringLiteral("/project/"), project.id);
        auto *dot = new Dot([project](const ZdColors &z) { return hexColor(project.color, z.accent); }, 10);
        col->add(new ListCard(
            {new ZdRow(project.name, RowOptions{.subtitle = QStringLiteral("The project started from this quotation"),
                                                .leading = dot,
                                                .onTap =
                                                    [self, path] {
                                                        // Both the screen and its navigation are checked, so
                                                        // a tap without either does nothing.
                                                        if (auto *nav = self ? Navigation::of(self) : nullptr)
                                                            nav->push(path);
                                                    },
                                                .titleWeight = 500})}));
    }

    if (!q.requirementNotes.isEmpty())
        col->add(new Col(gap::row, {new SectionTitle(QStringLiteral("What the client wants")),
                                    new ZdCard(new ZdText(q.requirementNotes, ts()))}));

    // The PDFs, newest first.
    LinkText *uploadLink = nullptr;
    // Uploading has no action name of its own here: it is offered when the server allows at least
    // one action and the quotation is not rejected.
    if (!q.allowedActions.isEmpty() && q.status != QLatin1String("rejected"))
        uploadLink =
            new LinkText(q.files.isEmpty() ? QStringLiteral("Upload") : QStringLiteral("Upload a new one"), [self] {
                if (self) self->upload();
            });
    auto *pdfs = new Col(gap::row, {new SectionTitle(QStringLiteral("Quotation PDF"), uploadLink)});
    if (q.files.isEmpty()) {
        pdfs->add(new Muted(QStringLiteral("No PDF uploaded yet.")));
    } else {
        QList<QWidget *> rows;
        Container *cp = &c_;
        // The list is walked backwards, which relies on the files being stored oldest first:
        // revisions 1, 2, 3 are shown as 3, 2, 1.
        for (auto it = q.files.crbegin(); it != q.files.crend(); ++it) {
            // Copied, because the tap handler below outlives the loop and the quotation it reads
            // from.
            const StoredFile file = it->file;
            auto *open = new ZdText(QStringLiteral("Open"), styles::bodySmall(role(&ZdColors::accent), 600));
            open->setWrap(false);
            rows << new ZdRow(
                file.name,
                RowOptions{.subtitle = "Revision " + QString::number(it->revision) + " · " + fmt::day(it->createdAt) +
                                       " · " + fmt::fileSize(file.size),
                           .leading = new IconTile(QStringLiteral("picture_as_pdf"), QStringLiteral("grey"), 36),
                           .trailing = open,
                           .onTap = [self, cp, file] {
                               if (!self) return;
                               attempt(self, [cp, file] { return openStoredFile(*cp, file); });
                           }});
        }
        pdfs->add(new ListCard(rows));
    }
    col->add(pdfs);

    // The work done for it.
    const QList<TaskCard> tasks = tasks_->value().value_or(QList<TaskCard>{});
    LinkText *addTask = nullptr;
    if (q.status != QLatin1String("rejected")) {
        const QString path = routes::pathWith(QStringLiteral("/task/new?quotation="), q.id);
        addTask = new LinkText(QStringLiteral("Add a task"), [self, path] {
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(path);
        });
    }
    auto *work =
        new Col(gap::row, {new SectionTitle("Work for this quotation · " + QString::number(tasks.size()), addTask)});
    if (!tasks.isEmpty()) {
        // The rows get the user's id and the owner flag as plain values. A change of either
        // reaches them only because loaded_ watches both and builds the body again.
        RowEnv env{c_.myIdProvider().value(),
                   c_.isOwnerProvider().value(),
                   [self](const QString &path) {
                       if (self) openPath(self, path);
                   },
                   {}};
        QList<QWidget *> rows;
        for (const TaskCard &t : tasks) rows << new TaskRow(t, true, false, false, env);
        work->add(new ListCard(rows));
    }
    col->add(work);
    return col;
}

// The header actions and the foot bar stand once the quotation is loaded and
// change only with it, so a busy button stays busy.
void QuotationScreen::refreshChrome() {
    const auto &q = quotation_->value();
    // The same version means the widgets already match the quotation, so they are left alone.
    // Version 0 is excluded because chromeVersion_ also starts at 0, and the first call would
    // otherwise draw nothing.
    if (quotation_->version() == chromeVersion_ && chromeVersion_ != 0) return;
    chromeVersion_ = quotation_->version();
    // Without a quotation the allowed actions are unknown, so both places are emptied.
    if (!q) {
        actions_.clear();
        setActions({});
        setFooter(nullptr);
        return;
    }
    QPointer<QuotationScreen> self(this);
    // The old pointers are dropped first, so headerActions() lists only the buttons of this round.
    actions_.clear();
    if (q->allowedActions.contains(QStringLiteral("edit")))
        actions_ << new IconAction(QStringLiteral("edit"), QStringLiteral("Change"), [self] {
            if (self) self->edit();
        });
    if (q->allowedActions.contains(QStringLiteral("delete")))
        actions_ << new IconAction(QStringLiteral("delete"), QStringLiteral("Delete"), [self] {
            if (self) self->remove();
        });
    setActions(actions_);
    // May be null when no button applies; setFooter then gets null, as it does before loading.
    footer_ = footer(*q);
    setFooter(footer_);
}

// quotationFooter decides which rows appear, and this only builds them, in the order of the checks
// below. The moves without a prompt go through postMove, while the pair opens askRework or
// askReject first.
QWidget *QuotationScreen::footer(const QuotationDetail &q) {
    const QuotationFooter f = quotationFooter(q.allowedActions, q.status);
    if (f.empty()) return nullptr;
    QPointer<QuotationScreen> self(this);
    QList<QWidget *> rows;
    if (f.start) {
        const QString path = routes::pathWith(QStringLiteral("/project/start?quotation="), q.id);
        rows << new ZdButton(
            QStringLiteral("Start the project"),
            [self, path] {
                if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(path);
            },
            Btn::primary);
    }
    // Binds an action name into a callback that starts postMove, so the coroutine owns its copies
    // and does not lean on the lambda that started it.
    auto poster = [self](QString action) { return [self, action] { return postMove(self, action); }; };
    // Gives a button the check that tells, after a lost answer, whether its move was done. The
    // action must be the one the button posts, or the check would look for the wrong status.
    auto settled = [this](ActionButton *button, const QString &action) {
        button->setSettle(settleOf(action));
        return button;
    };
    if (f.send)
        rows << settled(new ActionButton(f.sendLabel, poster("send"), Btn::primary, QStringLiteral("send"),
                                         QStringLiteral("Marked as sent")),
                        QStringLiteral("send"));
    if (f.approve)
        rows << settled(new ActionButton(QStringLiteral("Client approved"), poster("approve"), Btn::primary,
                                         QStringLiteral("check"), QStringLiteral("Approved")),
                        QStringLiteral("approve"));
    // The pair is always built whole, so a decision that is not allowed stays visible but
    // disabled.
    if (f.decisions) {
        // A button without an action is disabled.
        std::function<void()> onRework, onReject;
        if (f.reworkEnabled)
            onRework = [self] {
                if (self) self->askRework();
            };
        if (f.rejectEnabled)
            onReject = [self] {
                if (self) self->askReject();
            };
        auto *rework = new ZdButton(QStringLiteral("Client wants changes"), onRework, Btn::grey);
        auto *reject = new ZdButton(QStringLiteral("Client rejected"), onReject, Btn::grey);
        rows << new Two(rework, reject);
    }
    if (f.reopen)
        rows << settled(new ActionButton(QStringLiteral("Open it again"), poster("reopen"), Btn::outline),
                        QStringLiteral("reopen"));
    return new FootBar(rows, f.note);
}

QList<ZdButton *> QuotationScreen::footButtons() const {
    QList<ZdButton *> out;
    if (!footer_) return out;
    // The search goes through all levels below the foot bar, so the two buttons nested in the pair
    // are found as well.
    for (ZdButton *b : footer_->findChildren<ZdButton *>()) out << b;
    return out;
}
