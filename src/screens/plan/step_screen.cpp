/*
 * Shows one step and runs what can be done with it. Once the step is loaded, followProject() takes
 * the readers of the project it names, plus the materials when its rule waits for a list, and adds
 * them to the same view. Two paths draw from these: body() makes the content through the loaded
 * view, while refreshChrome() keeps the title, the menu and the footer and replaces them when
 * their shape strings differ. The step's actions are coroutines that work on a copy of the step
 * taken before their first wait, so a reload meanwhile does not change what they send.
 */
#include "screens/plan/step_screen.h"

#include "core/api.h"
#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "data/plan_writes.h"
#include "data/readers.h"
#include "screens/plan/plan_actions.h"
#include "screens/plan/plan_rules.h"
#include "screens/plan/plan_tab.h"
#include "ui/kit/action_button.h"
#include "ui/kit/attempt.h"
#include "ui/kit/card.h"
#include "ui/kit/icon.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/layout.h"
#include "ui/kit/link_text.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/marks.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"
#include "ui/kit/surface.h"
#include "ui/kit/text.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/rows/status.h"
#include "ui/scaffold/screen_scope.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QVBoxLayout>
#include <QPainter>
#include <QPainterPath>

namespace {

// The title: the project's name on one line, "Step <i> of <n>" small under it.
ScreenParams stepScreenParams(ZdText **titleName, ZdText **titlePlace) {
    // The two labels are handed out through pointers because the screen has to change their text
    // later, while the parameters go to the base class before the screen's own members exist.
    ScreenParams p;
    p.title = QStringLiteral("Step");
    auto *view = new QWidget;
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    // The stretches above and below centre the lines in the bar; while the place is hidden, the
    // name is centred alone.
    col->addStretch(1);
    auto *name = new ZdText(QStringLiteral("Step"), styles::sectionTitle());
    name->setObjectName(QStringLiteral("stepTitleName"));
    name->setWrap(false);
    // The project under the phone title: 13 px on a 17 px line, to fit the bar.
    auto *place = new ZdText({}, ts(role(&ZdColors::muted), 17, 13));
    place->setObjectName(QStringLiteral("stepTitlePlace"));
    place->setWrap(false);
    // Hidden until refreshChrome() has a position to show, so no empty second line pushes the name
    // up.
    place->hide();
    col->addWidget(name);
    col->addWidget(place);
    col->addStretch(1);
    p.titleView = view;
    p.search = false;
    p.gap = gap::section;
    *titleName = name;
    *titlePlace = place;
    return p;
}

// Null items are skipped, and the closing stretch keeps the others at the left at their own width.
QWidget *stepHBox(const QList<QWidget *> &items, int spacing) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    for (QWidget *i : items)
        if (i) row->addWidget(i, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return w;
}

// The hand-in note in a bordered box beside the person's mark.
class StepBubbleBox : public QWidget {
public:
    explicit StepBubbleBox(QWidget *content) {
        auto *lay = new QVBoxLayout(this);
        // As a tree row's padding, a little lower at the top.
        lay->setContentsMargins(14, 10, 14, 12);
        lay->addWidget(content);
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ZdColors &z = ZdContext::c(this);
        // The border is painted by the box itself; the layout's margins keep the content off it.
        paintSurface(p, rect(), 12, z.surface, z.line);
    }
};

// The approve button keeps "Send back" disabled while it runs, and the other way round.
QCoro::Task<void> approveStepAlone(Doing ref, PlanStep step, QPointer<QWidget> partner) {
    // The partner is a guarded pointer because the footer can be replaced while the request runs,
    // and the other button goes with it.
    if (partner) partner->setEnabled(false);
    auto act = stepAct(ref, step, QStringLiteral("approve"));
    try {
        co_await std::move(act);
    } catch (...) {
        // A failure has to enable the partner too, or "Send back" would stay dead after a failed
        // approval. The error is then thrown on to the button that started this.
        if (partner) partner->setEnabled(true);
        throw;
    }
    if (partner) partner->setEnabled(true);
}

QCoro::Task<void> sendBackAlone(QPointer<QWidget> context, Doing ref, PlanStep step, QPointer<QWidget> partner) {
    if (partner) partner->setEnabled(false);
    // If the screen has gone there is nowhere to ask, and the step is left as it is. A cancelled
    // question returns normally from sendStepBack(), so the partner is enabled again in that case
    // too.
    if (context) {
        auto send = sendStepBack(context, ref, step);
        co_await std::move(send);
    }
    if (partner) partner->setEnabled(true);
}

QCoro::Task<void> finishStepWith(Doing ref, PlanStep step, QVariantMap values) {
    // The whole map becomes the request's body, so the keys of the form's fields are the names
    // that get sent. The form in clientApproved() relies on this.
    auto act = stepAct(ref, step, QStringLiteral("finish"), QJsonObject::fromVariantMap(values));
    co_await std::move(act);
}

QCoro::Task<void> handStepIn(Doing ref, PlanStep step, QVariantMap values) {
    // Unlike finishStepWith(), this picks the note out by name, so another field added to the form
    // would not be sent until it is listed here.
    auto act = stepAct(ref, step, QStringLiteral("hand_in"),
                       QJsonObject{{QStringLiteral("note"), values.value(QStringLiteral("note")).toString()}});
    co_await std::move(act);
}

Ask stepFormField(const QString &key, const QString &label, const QVariant &initial, AskKind kind = AskKind::text) {
    Ask a;
    a.key = key;
    a.label = label;
    a.kind = kind;
    a.initial = initial;
    return a;
}

} // namespace

QCoro::Task<void> sendStepBack(QWidget *context, Doing ref, PlanStep step) {
    // The question stays open as long as the person likes, and the widget it was asked from may be
    // gone when the answer comes.
    QPointer<QWidget> alive(context);
    // The name goes on the button, as in "Send back to Asha"; a step with nobody recorded as
    // handing it in says "the team".
    const QString person = step.handedInBy ? fmt::firstName(step.handedInBy->fullName) : QStringLiteral("the team");
    auto ask = askText(context, QStringLiteral("Send back for changes"), QStringLiteral("What needs to change?"),
                       QStringLiteral("Send back to ") + person);
    const std::optional<QString> answer = co_await std::move(ask);
    // No answer means the question was cancelled. Without a living widget there is nothing for
    // attempt() to work from, so nothing is sent then either.
    if (!answer || !alive) co_return;
    const QJsonObject body{{QStringLiteral("reason"), *answer}};
    auto run = attempt(
        alive, [ref, step, body] { return stepAct(ref, step, QStringLiteral("return"), body); },
        QStringLiteral("Sent back"));
    co_await std::move(run);
}

// Passes an empty StepTitle to the constructor below, which needs somewhere to receive the two
// labels before its members are set.
StepScreen::StepScreen(Container &container, QString id, QWidget *parent)
    : StepScreen(container, std::move(id), StepTitle{}, parent) {}

// The order matters: the base class is initialised first, and making its parameters fills
// title.name and title.place. The members that copy those pointers come after it.
StepScreen::StepScreen(Container &container, QString id, StepTitle title, QWidget *parent)
    : Screen(stepScreenParams(&title.name, &title.place), parent), c_(container), id_(std::move(id)),
      titleName_(title.name), titlePlace_(title.place) {
    step_ = stepProvider(c_, id_);
    // The project's readers come once the step names its project (followProject).
    loaded_ = loadedOver<PlanStep>(
        step_, [this](const PlanStep &step) { return body(step); }, retryOf(step_));
    // followProject() goes first, so that refreshChrome() reads the readers of the project the
    // step names now and not of the one before.
    connect(step_.get(), &ReaderBase::changed, this, [this] {
        followProject();
        refreshChrome();
    });
    setChildren({loaded_});
    // The step may be there already, with no change to signal, so both are called once by hand.
    // loaded_ has to exist by then, since followProject() adds readers to it.
    followProject();
    refreshChrome();
}

StepScreen::~StepScreen() = default;

std::optional<PlanStep> StepScreen::step() const { return step_->value(); }

void StepScreen::followProject() {
    const auto &value = step_->value();
    // Without a step there is no project to follow. The readers already held stay as they are.
    if (!value) return;
    // Asked with no materials at all, just to learn whether the rule has a list; body() asks again
    // with the real lines.
    const bool lists = stepListSummary(value->rule, {}).has_value();
    // A reload that names the same project and has the same need for a list stops here, so the
    // usual change of a step leaves the readers and their connections alone.
    if (value->project == projectId_ && bool(materials_) == lists) return;
    projectId_ = value->project;
    // The old readers are disconnected before the handles are replaced. They may live on through
    // other holders and would go on calling this screen, and when just the need for a list
    // changed, the same reader could come back and be connected twice. On the first run the
    // handles are empty, hence the check.
    for (ReaderBase *r : {static_cast<ReaderBase *>(project_.get()), static_cast<ReaderBase *>(steps_.get()),
                          static_cast<ReaderBase *>(materials_.get())})
        if (r) disconnect(r, nullptr, this, nullptr);
    project_ = projectProvider(c_, projectId_);
    steps_ = stepsProvider(c_, projectId_);
    materials_ = lists ? materialsProvider(c_, projectId_) : ReaderHandle<QList<MaterialLine>>();
    connect(project_.get(), &ReaderBase::changed, this, &StepScreen::refreshChrome);
    connect(steps_.get(), &ReaderBase::changed, this, &StepScreen::refreshChrome);
    if (materials_) connect(materials_.get(), &ReaderBase::changed, this, &StepScreen::refreshChrome);
    // The body follows the readers of the project the step names now.
    loaded_->watchReader(QStringLiteral("project"), project_);
    loaded_->watchReader(QStringLiteral("steps"), steps_);
    // An empty handle is passed on as well when no list is needed, so that the view is not left
    // with the materials it followed before.
    loaded_->watchReader(QStringLiteral("materials"), materials_);
}

QWidget *StepScreen::body(const PlanStep &step) {
    QPointer<StepScreen> self(this);
    const bool check = isCheckStep(step);
    // The view can ask for a body before followProject() has run, so the handle may be empty as
    // well as the value in it. What needs the project is left out until it comes.
    const std::optional<Project> project = project_ ? project_->value() : std::nullopt;
    auto *col = new Col(gap::section);

    // Head.
    auto *head = new Col(gap::item);
    head->add(stepHBox(
        {new StatusLamp(stepLamp(step).key, 16, check),
         new ZdText((check ? QStringLiteral("Check step · ") : QStringLiteral("Step · ")) + trackLabel(step.track),
                    styles::caption())},
        8));
    // The step's name heads its page: a record title's size on a looser 34 px line for long names.
    auto *name = new ZdText(step.name, ts({}, 34, 26, 600));
    name->setObjectName(QStringLiteral("stepName"));
    head->add(name);
    QList<QWidget *> chips{new StatusChip(stepHeadLamp(step), true)};
    // The project's name joins the chips once it is loaded; until then the status stands alone.
    if (project)
        chips << stepHBox({new ZdIcon(QStringLiteral("folder_open"), 18, role(&ZdColors::muted)),
                           new ZdText(project->name, styles::bodySmall(role(&ZdColors::muted)))},
                          6);
    head->add(wrapLine(chips, gap::group, gap::small));
    col->add(head);

    // Sent back, blockers.
    if (!step.returnReason.isEmpty() && step.state == PlanStep::inProgress) {
        auto *box = new InfoBox(QStringLiteral("undo"), QStringLiteral("Sent back for changes"),
                                QStringLiteral("“") + step.returnReason + QStringLiteral("”"), QStringLiteral("amber"));
        box->setObjectName(QStringLiteral("sentBack"));
        col->add(box);
    }
    if (step.state == PlanStep::inProgress && !step.blockers.isEmpty()) {
        auto *box = new InfoBox(QStringLiteral("error_outline"), QStringLiteral("Before it can be done"),
                                step.blockers.join(QLatin1Char(' ')), QStringLiteral("amber"));
        box->setObjectName(QStringLiteral("blockers"));
        col->add(box);
    }

    // Hand-in and its check.
    if (step.handedInBy && (step.state == PlanStep::waitingCheck || step.checkedAt)) {
        const QString who = fmt::firstName(step.handedInBy->fullName);
        auto *section = new Col(gap::row);
        section->setObjectName(QStringLiteral("handIn"));
        section->add(new GroupTitle(who + QStringLiteral(" handed it in")));
        auto *texts = new Col(gap::tight);
        QString line = who;
        if (step.handedInAt) line += QStringLiteral(" · ") + fmt::dayAndTime(*step.handedInAt);
        texts->add(new ZdText(line, styles::caption(role(&ZdColors::muted), 600)));
        if (!step.note.isEmpty()) texts->add(new ZdText(step.note, styles::body()));
        auto *bubble = new QWidget;
        auto *h = new QHBoxLayout(bubble);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(gap::row);
        h->addWidget(Avatar::of(*step.handedInBy, 32), 0, Qt::AlignTop);
        h->addWidget(new StepBubbleBox(texts), 1);
        section->add(bubble);
        // The approval needs both the person and the day, as both are printed; with a day alone,
        // the hand-in shows without it.
        if (step.checkedBy && step.checkedAt)
            section->add(new InfoBox(QStringLiteral("check_circle"),
                                     QStringLiteral("Approved by ") + fmt::firstName(step.checkedBy->fullName),
                                     fmt::day(*step.checkedAt), QStringLiteral("green")));
        col->add(section);
    }

    // The client's approval.
    if (step.kind == QLatin1String("client") && step.clientApprovedOn) {
        auto *box = new InfoBox(QStringLiteral("check_circle"),
                                QStringLiteral("The client approved on ") + fmt::day(*step.clientApprovedOn), step.note,
                                QStringLiteral("green"));
        box->setObjectName(QStringLiteral("clientApproved"));
        col->add(box);
    }

    // Files.
    if (!step.attachments.isEmpty() || step.state != PlanStep::finished) {
        auto *section = new Col(gap::row);
        section->setObjectName(QStringLiteral("files"));
        QWidget *link = nullptr;
        // A step left out keeps its files in view but takes no new ones.
        if (step.state != PlanStep::finished && step.state != PlanStep::leftOut) {
            link = new LinkText(QStringLiteral("+ Add a file"), [self] {
                if (self) self->addFile();
            });
            link->setObjectName(QStringLiteral("addFile"));
        }
        // An empty list gives the heading no number, where a plain count would print a 0.
        const int n = int(step.attachments.size());
        section->add(new GroupTitle(check ? QStringLiteral("Look at these") : QStringLiteral("Files"),
                                    n > 0 ? std::optional<int>(n) : std::nullopt, link));
        if (n > 0) {
            QList<QWidget *> rows;
            for (const StepAttachment &a : step.attachments) {
                // Copied for the tap handler, which outlives this call and the step it was given.
                const StoredFile file = a.file;
                RowOptions o;
                o.subtitle =
                    (file.isImage ? QStringLiteral("Photo · ") : QStringLiteral("File · ")) + fmt::fileSize(file.size);
                o.leading = new IconTile(file.isImage ? QStringLiteral("image") : QStringLiteral("description"),
                                         QStringLiteral("grey"), 40);
                o.trailing = new ZdIcon(QStringLiteral("download"), 22, role(&ZdColors::muted));
                o.onTap = [self, file] {
                    if (self) self->openFile(file);
                };
                rows << new ZdRow(file.name, o);
            }
            section->add(new ListCard(rows));
        }
        col->add(section);
    }

    // The list the step waits for.
    if (const auto summary = stepListSummary(step.rule, materials_ && materials_->value() ? *materials_->value()
                                                                                          : QList<MaterialLine>())) {
        // The section does not wait for the materials: until they are loaded the summary is made
        // from an empty list, and the text is corrected by the build that follows.
        auto *section = new Col(gap::row);
        section->setObjectName(QStringLiteral("lists"));
        section->add(new GroupTitle(summary->title));
        auto *row = new ZdTappable;
        row->setAccessibleName(summary->title);
        auto *h = new QHBoxLayout(row);
        // A row's padding, as the plan tree's rows have it.
        h->setContentsMargins(14, 12, 10, 12);
        h->setSpacing(gap::group);
        h->addWidget(new IconTile(QStringLiteral("format_list_bulleted"), QStringLiteral("grey"), 40), 0,
                     Qt::AlignVCenter);
        auto *texts = new Col(gap::tight);
        texts->add(new ZdText(fmt::count(summary->lines, QStringLiteral("item")), styles::body({}, 500)));
        QList<QWidget *> facts;
        // Compared as a whole amount of paise and not as text, so "0.00" counts as nothing. A sum
        // that cannot be read counts as 0 too, and the price is left out in both cases.
        if (fmt::toPaise(summary->sum).value_or(0) > 0)
            facts << stepHBox({new ZdIcon(QStringLiteral("currency_rupee"), 16, role(&ZdColors::muted)),
                               new ZdText(QStringLiteral("About ") + fmt::money(summary->sum), styles::caption())},
                              4);
        // With 3 of 8 lines asked for it reads "3 of 8 asked to buy"; with none, a sentence takes
        // the place of "0 of 8".
        const QString asked = summary->asked == 0
                                  ? QStringLiteral("Nothing asked to buy yet")
                                  : QStringLiteral("%1 of %2 asked to buy").arg(summary->asked).arg(summary->lines);
        facts << stepHBox({new ZdIcon(QStringLiteral("shopping_cart"), 16, role(&ZdColors::muted)),
                           new ZdText(asked, styles::caption())},
                          4);
        texts->add(wrapLine(facts, gap::group, gap::hair));
        h->addWidget(texts, 1);
        h->addWidget(new ZdIcon(QStringLiteral("chevron_right"), 22, role(&ZdColors::muted)), 0, Qt::AlignVCenter);
        const QString path = routes::pathWith(QStringLiteral("/project/"), step.project, QStringLiteral("/lists"));
        row->setOnTap([self, path] {
            if (!self) return;
            // The navigation is found at the moment of the tap, and without one the tap does
            // nothing.
            if (Navigation *nav = Navigation::of(self)) nav->push(path);
        });
        section->add(new ListCard({row}));
        col->add(section);
    }

    // Tasks.
    if (step.kind == QLatin1String("work") && project) {
        auto *section = new Col(gap::row);
        section->setObjectName(QStringLiteral("tasks"));
        section->add(new GroupTitle(QStringLiteral("Tasks"),
                                    step.taskTotal != 0 ? std::optional<int>(step.taskTotal) : std::nullopt));
        // The last argument leaves out the link to the step, since this is already its page.
        section->add(new ZdCard(new StepTasks(c_, *project, step, false), QMargins(12, 6, 12, 10)));
        col->add(section);
    }
    return col;
}

void StepScreen::refreshChrome() {
    // Runs on a change of the step or of a reader taken in followProject(), so most calls find
    // nothing new. The two shape strings let those calls pass without touching a widget.
    const auto &value = step_->value();
    const std::optional<Project> project = project_ ? project_->value() : std::nullopt;
    // Title: the project's name, with the step's place under it.
    QString title = QStringLiteral("Step"), sub;
    // The title is the project's name once both are loaded and plain "Step" before that. The place
    // also needs the list of steps, as a position cannot be told from one step alone.
    if (value && project) {
        title = project->name;
        if (steps_ && steps_->value()) sub = stepPosition(*steps_->value(), *value);
    }
    const QString titleShape = title + QChar(0x1f) + sub;
    if (titleShape != titleShape_) {
        titleShape_ = titleShape;
        setTitle(title);
        titleName_->setText(title);
        titlePlace_->setText(sub);
        titlePlace_->setVisible(!sub.isEmpty());
    }
    if (!value) {
        // No step yet (or it never loaded): no footer, no menu.
        if (!footerShape_.isEmpty()) {
            footerShape_.clear();
            menu_ = nullptr;
            setActions({});
            setFooter(nullptr);
        }
        return;
    }
    const StepFooter f = stepFooter(*value);
    const bool menu = !stepMenu(*value).isEmpty();
    // Rebuilt only when what it offers changes, so a busy button stays busy.
    const QString shape = QStringList{QString::number(int(f.kind)), f.note, QString::number(menu), value->id,
                                      value->handedInBy ? value->handedInBy->fullName : QString()}
                              .join(QChar(0x1f));
    // While the shape is the same, the footer keeps the copy of the step it was built with. That
    // is why the name of who handed it in is part of the shape: the question for sending back
    // takes the name from that copy.
    if (shape == footerShape_) return;
    footerShape_ = shape;
    QPointer<StepScreen> self(this);
    if (menu) {
        menu_ = new IconAction(QStringLiteral("more_vert"), QStringLiteral("Change this step"), [self] {
            // The entries are not fixed here; openMenu() works them out again from the step as it
            // is when tapped.
            if (self) self->openMenu();
        });
        menu_->setObjectName(QStringLiteral("stepMenu"));
        setActions({menu_});
    } else {
        menu_ = nullptr;
        setActions({});
    }
    // A step that offers nothing gives null here, which takes the earlier footer away.
    setFooter(footerFor(*value));
}

QWidget *StepScreen::footerFor(const PlanStep &step) {
    const StepFooter f = stepFooter(step);
    QPointer<StepScreen> self(this);
    // The handlers get copies of this and of the step, so a running action does not depend on this
    // call or on the reader's value staying the same.
    const Doing doing = c_.doing();
    switch (f.kind) {
    case StepFooterKind::none: return nullptr;
    case StepFooterKind::approve: {
        // Both buttons are made without an action first, because each action needs a pointer to
        // the other button.
        auto *approve = new ActionButton(QStringLiteral("Approve this step"), {}, Btn::primary, QStringLiteral("check"),
                                         QStringLiteral("Approved"));
        auto *back = new ActionButton(QStringLiteral("Send back for changes"), {}, Btn::grey, QStringLiteral("undo"));
        approve->setObjectName(QStringLiteral("footer:approve"));
        back->setObjectName(QStringLiteral("footer:return"));
        QPointer<QWidget> approveP(approve), backP(back);
        // Approving needs no question and so holds no pointer to the screen. Sending back opens
        // one, and so passes the screen along as a guarded pointer.
        approve->setAsyncAction([doing, step, backP] { return approveStepAlone(doing, step, backP); });
        back->setAsyncAction([self, doing, step, approveP] {
            return sendBackAlone(QPointer<QWidget>(self.data()), doing, step, approveP);
        });
        return new FootBar({approve, back});
    }
    case StepFooterKind::handIn: {
        auto *b = new ActionButton(QStringLiteral("Hand in for checking"), [self]() -> QCoro::Task<void> {
            // The handler is a plain function that returns a task, so its captures do not have to
            // live until the task ends. If the screen has gone, it returns a task that finishes at
            // once, since the button expects one.
            if (self) return self->handIn();
            return []() -> QCoro::Task<void> { co_return; }();
        });
        b->setObjectName(QStringLiteral("footer:hand_in"));
        return new FootBar({b});
    }
    case StepFooterKind::blocked: {
        // The button has no action here; the note from stepFooter() beside it says what holds the
        // step up.
        auto *b = new ZdButton(QStringLiteral("Mark step as done"), {}, Btn::primary, QStringLiteral("check"));
        b->setObjectName(QStringLiteral("footer:finish"));
        return new FootBar({b}, f.note);
    }
    case StepFooterKind::client: {
        // This case, closing and the plain finish all end in the action "finish", and so share an
        // object name. They differ in what comes first: a form here, a yes or no for closing, and
        // nothing for the plain one.
        auto *b = new ActionButton(
            QStringLiteral("The client approved"),
            [self]() -> QCoro::Task<void> {
                if (self) return self->clientApproved();
                return []() -> QCoro::Task<void> { co_return; }();
            },
            Btn::primary, QStringLiteral("check"));
        b->setObjectName(QStringLiteral("footer:finish"));
        return new FootBar({b});
    }
    case StepFooterKind::close: {
        auto *b = new ActionButton(
            QStringLiteral("Close the project"),
            [self]() -> QCoro::Task<void> {
                if (self) return self->closeProject();
                return []() -> QCoro::Task<void> { co_return; }();
            },
            Btn::primary, QStringLiteral("lock"));
        b->setObjectName(QStringLiteral("footer:finish"));
        return new FootBar({b});
    }
    case StepFooterKind::finish: {
        // Nothing is asked first, so the handler calls stepAct() directly and does not need the
        // screen.
        auto *b = new ActionButton(
            QStringLiteral("Mark step as done"),
            [doing, step] { return stepAct(doing, step, QStringLiteral("finish")); }, Btn::primary,
            QStringLiteral("check"), QStringLiteral("Step done"));
        b->setObjectName(QStringLiteral("footer:finish"));
        return new FootBar({b});
    }
    }
    // Reached just for a value outside the listed kinds, as each case above returns.
    return nullptr;
}

// ---------------------------------------------------------------- actions

QCoro::Task<void> StepScreen::handIn() {
    const auto &value = step_->value();
    if (!value) co_return;
    // value refers into the reader, which may load again while the form is open. The copy keeps
    // the hand-in on the step that was on screen when it was tapped.
    const PlanStep step = *value;
    const Doing doing = c_.doing();
    Ask note = stepFormField(QStringLiteral("note"), QStringLiteral("Note for the checker"), QString());
    note.hint = QStringLiteral("What is attached, what to look at");
    note.lines = 3;
    // The callback holds copies and not the screen, so sending the form does not rely on the
    // screen still being there.
    AskSubmit submit = [doing, step](QVariantMap values) { return handStepIn(doing, step, std::move(values)); };
    auto form = askForm(this, QStringLiteral("Hand in"), {note}, submit, QStringLiteral("Hand in for checking"));
    co_await std::move(form);
}

QCoro::Task<void> StepScreen::clientApproved() {
    const auto &value = step_->value();
    if (!value) co_return;
    const PlanStep step = *value;
    const Doing doing = c_.doing();
    // The day starts at the container's today, so an approval from the same day needs no typing.
    // The key is sent as it stands, because finishStepWith() turns the values straight into the
    // request.
    Ask day = stepFormField(QStringLiteral("client_approved_on"), QStringLiteral("Day the client approved"), c_.today(),
                            AskKind::day);
    Ask note = stepFormField(QStringLiteral("note"), QStringLiteral("Note"), QString());
    note.hint = QStringLiteral("Who signed");
    const QList<Ask> asks{day, note};
    AskSubmit submit = [doing, step](QVariantMap values) { return finishStepWith(doing, step, std::move(values)); };
    auto form = askForm(this, QStringLiteral("Mark step as done"), asks, submit, QStringLiteral("Client validation"));
    co_await std::move(form);
}

QCoro::Task<void> StepScreen::closeProject() {
    QPointer<StepScreen> self(this);
    const auto &value = step_->value();
    if (!value) co_return;
    const PlanStep step = *value;
    // Closing has no form that could be cancelled, so this question is what stands between a tap
    // and the closed project.
    auto ask = confirm(this, QStringLiteral("Close the project"), QStringLiteral("Close the project?"));
    const bool yes = co_await std::move(ask);
    // The screen is checked before c_ is read below: c_ is a member, and the screen may have been
    // left while the question was open.
    if (!yes || !self) co_return;
    const Doing doing = c_.doing();
    auto run = attempt(
        self, [doing, step] { return stepAct(doing, step, QStringLiteral("finish")); },
        QStringLiteral("The project is closed"));
    co_await std::move(run);
}

QCoro::Task<void> StepScreen::addFile() {
    QPointer<StepScreen> self(this);
    const auto &value = step_->value();
    if (!value) co_return;
    const PlanStep step = *value;
    // There are two waits here, picking and sending, and the screen can go during either, so it is
    // checked after both. A cancelled pick ends here with nothing sent.
    auto pick = pickFile(c_);
    const std::optional<UploadFile> file = co_await std::move(pick);
    if (!file || !self) co_return;
    const Doing doing = c_.doing();
    const UploadFile chosen = *file;
    // The headers are tied to the path of the chosen file and taken before the sending starts, so
    // the callback holds them by value.
    const Api::Headers headers = fileKey_.headersFor(chosen.path);
    auto run = attempt(
        self, [doing, step, chosen, headers] { return plan_writes::addStepFile(doing, step, chosen, headers); },
        QStringLiteral("File added"));
    const bool sent = co_await std::move(run);
    // The key is renewed after a successful send and not before. After a failure it stays, so that
    // trying the same file again can count as the same upload.
    if (sent && self) self->fileKey_.renew();
}

QCoro::Task<void> StepScreen::openFile(StoredFile file) {
    // The callback gets a pointer to the container and not to this screen, so opening the file
    // does not depend on the screen staying. No success text is passed, as the opened file speaks
    // for itself.
    Container *c = &c_;
    auto run = attempt(this, [c, file] { return openStoredFile(*c, file); });
    co_await std::move(run);
}

QCoro::Task<void> StepScreen::openMenu() {
    QPointer<StepScreen> self(this);
    const auto &value = step_->value();
    if (!value) co_return;
    const PlanStep step = *value;
    QList<Choice<QString>> choices;
    for (const StepMenuEntry &e : stepMenu(step))
        choices.append({e.action, e.label, std::nullopt, new IconTile(e.icon, e.tone, 36)});
    // The step can change between the drawing of the menu button and the tap, and then have
    // nothing to offer; an empty sheet is not opened.
    if (choices.isEmpty()) co_return;
    auto pick = pickOne<QString>(this, choices, step.name);
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || !self) co_return;
    const Doing doing = c_.doing();
    const QString v = *picked;
    // The picked value is the action of a stepMenu() entry, and one not named below does nothing.
    // Leaving out and bringing back are sent at once, as one undoes the other, while renaming and
    // removing ask first.
    if (v == QLatin1String("rename")) {
        auto t = rename(step);
        co_await std::move(t);
    } else if (v == QLatin1String("leave_out")) {
        auto t = attempt(
            self, [doing, step] { return stepAct(doing, step, QStringLiteral("leave_out")); },
            QStringLiteral("Left out"));
        co_await std::move(t);
    } else if (v == QLatin1String("bring_back")) {
        auto t = attempt(
            self, [doing, step] { return stepAct(doing, step, QStringLiteral("bring_back")); },
            QStringLiteral("Back in the plan"));
        co_await std::move(t);
    } else if (v == QLatin1String("remove")) {
        auto t = remove(step);
        co_await std::move(t);
    }
}

QCoro::Task<void> StepScreen::rename(PlanStep step) {
    const Doing doing = c_.doing();
    // The field starts with the present name, so a small correction does not mean typing it all
    // again.
    Ask name = stepFormField(QStringLiteral("name"), QStringLiteral("Name"), step.name);
    AskSubmit submit = [doing, step](QVariantMap values) {
        return plan_writes::renameStep(doing, step, values.value(QStringLiteral("name")).toString());
    };
    auto form = askForm(this, QStringLiteral("Save"), {name}, submit, QStringLiteral("Rename the step"));
    co_await std::move(form);
}

QCoro::Task<void> StepScreen::remove(PlanStep step) {
    QPointer<StepScreen> self(this);
    ConfirmOptions options;
    options.danger = true;
    auto ask = confirm(this, QStringLiteral("Remove"), QStringLiteral("Remove this step?"), options);
    const bool yes = co_await std::move(ask);
    // A refusal and a closed screen both end here, before anything is sent; c_ is read after this
    // check for that reason.
    if (!yes || !self) co_return;
    const Doing doing = c_.doing();
    auto run = attempt(self, [doing, step] { return plan_writes::removeStep(doing, step); });
    const bool ok = co_await std::move(run);
    // A failed removal leaves the screen open on the step. After a successful one, the signal goes
    // out before the screen is left.
    if (ok && self) {
        emit self->removed(self->id_);
        // A receiver of the signal may already have closed or deleted this screen, so it is
        // checked once more.
        if (self) leave(self);
    }
}
