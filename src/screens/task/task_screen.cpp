/*
 * Shows one task and keeps it current from two readers, one for the task and one for its notes. A
 * change of the task rebuilds the body through loaded_ and lets refreshChrome update the "More"
 * button and footer; a change of the notes only refills the list inside the standing body. The
 * note composer is made once and moved from body to body, so a half-written note survives a
 * redraw. Callbacks hold a QPointer to the screen, because a tap or an answer may arrive after it
 * has gone.
 */
#include "screens/task/task_screen.h"

#include "core/container.h"
#include "core/session_values.h"
#include "data/read_again.h"
#include "data/readers.h"
#include "screens/task/note_composer.h"
#include "screens/task/task_rules.h"
#include "screens/task/task_parts.h"
#include "ui/kit/action_button.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/text.h"
#include "ui/rows/status.h"
#include "ui/rows/task_widgets.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>

namespace {

ScreenParams taskScreenParams() {
    ScreenParams p;
    p.title = QStringLiteral("Task");
    p.search = false;
    p.gap = gap::section;
    return p;
}

// Row 2 of the footer: a waiting lamp and the text, centred.
QWidget *waitingLine(const QString &text) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, gap::group, 0, gap::group);
    row->setSpacing(gap::item);
    row->addStretch(1);
    row->addWidget(new StatusLamp(QStringLiteral("waiting"), 20), 0, Qt::AlignVCenter);
    auto *label = new ZdText(text, styles::body({}, 600));
    // Kept on one line so that the two stretches can centre the lamp and text as a pair.
    label->setWrap(false);
    label->setObjectName(QStringLiteral("footerWaiting"));
    row->addWidget(label, 0, Qt::AlignVCenter);
    row->addStretch(1);
    return w;
}

} // namespace

TaskScreen::TaskScreen(Container &container, QString id, QWidget *parent)
    : Screen(taskScreenParams(), parent), c_(container), id_(std::move(id)) {
    task_ = taskProvider(c_, id_);
    comments_ = taskCommentsProvider(c_, id_);
    // Made before loaded_, because body() uses the composer without a null check. It stays hidden
    // until a body takes it in.
    composer_ = new NoteComposer([this](QString text) { return sendComment(std::move(text)); }, this);
    composer_->hide();
    // The notes are not a source: they follow their reader in place (refreshNotes).
    loaded_ = loadedOver<TaskDetail>(task_, [this](const TaskDetail &t) { return body(t); }, retryOf(task_),
                                     {LoadedSource::value(QStringLiteral("me"), c_.myIdProvider())});
    setChildren({loaded_});
    connect(task_.get(), &ReaderBase::changed, this, &TaskScreen::refreshChrome);
    connect(comments_.get(), &ReaderBase::changed, this, &TaskScreen::refreshNotes);
    connect(&c_.myIdProvider(), &ObservableBase::changed, this, [this] {
        // The user's id is not part of the footer's shape, so the shape is cleared to force a
        // rebuild for the new user.
        footerShape_.clear();
        refreshChrome();
    });
    // The reader may already hold the task, in which case no change signal need follow; this puts
    // the footer up at once.
    refreshChrome();
}

TaskScreen::~TaskScreen() = default;

std::optional<TaskDetail> TaskScreen::task() const { return task_->value(); }

QString TaskScreen::me() const { return c_.myIdProvider().value(); }

QWidget *TaskScreen::body(const TaskDetail &task) {
    // The composer moves into the new body with its text and focus.
    const bool typing = composer_->editor()->hasFocus();
    const TaskNotions notions = taskNotions(task, me());
    QPointer<TaskScreen> self(this);
    TaskPartActions act;
    // The closure keeps its own copy of the task, so a tap acts on the task as it was drawn, even
    // if the reader has moved on since.
    act.toggle = [self, task](const ChecklistItem &item) {
        if (self) self->toggle(task, item);
    };
    act.open = [self](const StoredFile &file) {
        if (self) self->openFile(file);
    };
    act.addFile = [self, task](bool proof) {
        if (self) self->addFile(task, proof);
    };

    auto *col = new Col(gap::section);
    col->add(taskHead(task, notions));
    // One reading of the clock serves the notices and the facts, so they cannot disagree on what
    // is late.
    const QDateTime now = c_.now();
    for (QWidget *notice : taskNoticeBoxes(task, me(), now)) col->add(notice);
    col->add(taskFactsCard(task, me(), now));
    col->add(taskDescription(task));
    col->add(checklistSection(task, notions, act));
    col->add(photoSection(notions, act));
    col->add(fileSection(notions, act));

    auto *notes = new Col(gap::group);
    notes->setObjectName(QStringLiteral("notes"));
    auto *list = new Col(gap::group);
    // From here refreshNotes fills this list. As a QPointer, notesBox_ turns null by itself if the
    // body is deleted.
    notesBox_ = list;
    notes->add(list);
    notes->add(composer_);
    // Qt hides a widget when its parent changes, and the constructor hid this one as well, so it
    // has to be shown again.
    composer_->show();
    col->add(notes);
    // The notes may have arrived before this body existed, so the new list is filled now and not
    // at the next change.
    refreshNotes();
    // Focus can only return once the new body stands in the window.
    if (typing)
        QMetaObject::invokeMethod(
            composer_->editor(), [e = composer_->editor()] { e->setFocus(Qt::OtherFocusReason); },
            Qt::QueuedConnection);
    return col;
}

// The notes show whatever the notes reader holds: nothing while it loads or
// after it failed, with no spinner or error of their own.
void TaskScreen::refreshNotes() {
    if (!notesBox_) return;
    auto *list = static_cast<Col *>(notesBox_.data());
    // takeAt hands over the layout item but not its widget, so both are disposed of. deleteLater
    // lets a bubble finish an event it is still handling.
    while (QLayoutItem *item = list->layout()->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    const auto &notes = comments_->value();
    if (!notes || notes->isEmpty()) {
        list->hide();
        return;
    }
    list->add(new GroupTitle(QStringLiteral("Notes")));
    const QDateTime now = c_.now();
    for (const Comment &note : *notes) list->add(noteBubble(note, now));
    list->show();
}

// "More" and the footer stand only while there is a task to act on.
void TaskScreen::refreshChrome() {
    const auto &value = task_->value();
    if (!value) {
        // The flag makes the teardown run once. Clearing the shape matters: otherwise a task that
        // comes back unchanged would match the old shape and get no footer.
        if (chromeShown_) {
            chromeShown_ = false;
            footerShape_.clear();
            more_ = nullptr;
            setActions({});
            setFooter(nullptr);
        }
        return;
    }
    if (!chromeShown_) {
        chromeShown_ = true;
        QPointer<TaskScreen> self(this);
        more_ = new IconAction(QStringLiteral("more_vert"), QStringLiteral("More"), [self] {
            if (self) self->openMenu();
        });
        setActions({more_});
    }
    const TaskFooter f = taskFooter(*value, me());
    // Rebuilt only when what it offers changes, so a busy button stays busy.
    QStringList shape{QString::number(f.row), value->id, value->project.id, f.note.value_or(QString()), f.waiting};
    for (const FooterButton &b : f.buttons)
        shape << b.label << b.done.value_or(QString()) << QString::number(b.enabled);
    // The names belong to the shape because button texts and the decline sheet quote them; a
    // rename must rebuild the footer.
    shape << value->assignee.fullName << value->createdBy.fullName;
    // The separator is a control character that does not turn up in normal text, so "ab" + "c" and
    // "a" + "bc" stay different shapes.
    const QString joined = shape.join(QChar(0x1f));
    if (joined == footerShape_) return;
    footerShape_ = joined;
    setFooter(footerFor(*value));
}

QWidget *TaskScreen::footerFor(const TaskDetail &task) {
    const TaskFooter f = taskFooter(task, me());
    if (f.row == 8) return nullptr;
    if (f.row == 2) return new FootBar({waitingLine(f.waiting)});
    QPointer<TaskScreen> self(this);
    const Doing doing = c_.doing();
    QList<QWidget *> buttons;
    for (const FooterButton &b : f.buttons) {
        if (b.does == FooterDo::act) {
            Action run;
            // Holds copies and no pointer to the screen, so the write does not depend on the
            // screen still being there. A disabled button keeps an empty Action.
            if (b.enabled) run = [doing, task, action = b.action] { return taskAct(doing, task, action); };
            auto *button = new ActionButton(b.label, run, b.look, b.icon, b.done);
            button->setSettle(settleOf(b.action));
            button->setObjectName(QStringLiteral("footer:") + b.action);
            buttons << button;
        } else {
            // These buttons only open a sheet; the write follows from there, so they need neither
            // a busy state nor a settle check.
            auto start = [self, task, b] {
                if (!self) return;
                if (b.does == FooterDo::sendBack)
                    self->sendBack(task);
                else
                    self->reason(task, b.action);
            };
            auto *button = new ZdButton(b.label, start, b.look, b.icon);
            button->setObjectName(QStringLiteral("footer:") + b.action);
            buttons << button;
        }
    }
    return new FootBar(buttons, f.note);
}
