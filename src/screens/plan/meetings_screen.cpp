/*
 * Shows a project's meeting notes as cards and lets the viewer add or change them through one
 * form. The constructor opens a reader for the meetings and one for the project, and copies the
 * project's closed state into closed_, which is a second source of the Loaded list. A press on a
 * card or on the add button leads to openNotes. That fills the form from meetingNotesAsks and, on
 * save, passes the values through meetingNotesBody to sendMeetingNotes.
 */
#include "screens/plan/meetings_screen.h"

#include "core/api.h"
#include "core/create_key.h"
#include "core/container.h"
#include "core/format.h"
#include "data/plan_writes.h"
#include "data/readers.h"
#include "ui/kit/button.h"
#include "ui/kit/card.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/notes.h"
#include "ui/kit/text.h"
#include "ui/prompts/sheets.h"

#include <QHBoxLayout>

namespace {

QWidget *meetingDayLine(const Meeting &m) {
    auto *line = new QWidget;
    auto *lay = new QHBoxLayout(line);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(gap::group);
    auto *day = new ZdText(fmt::day(m.heldOn), styles::body({}, 600));
    lay->addWidget(day, 1);
    auto *by = new Muted(QStringLiteral("noted by ") + fmt::firstName(m.createdBy.fullName));
    by->setWrap(false);
    lay->addWidget(by, 0, Qt::AlignRight | Qt::AlignVCenter);
    return line;
}

// Blank attendees, points or decisions add no widget, so a meeting with none of them is a single
// line.
QWidget *meetingCardBody(const Meeting &m) {
    auto *col = new Col(gap::item);
    col->add(meetingDayLine(m));
    if (!m.attendees.isEmpty()) col->add(new Muted(QStringLiteral("With ") + m.attendees));
    if (!m.points.isEmpty()) col->add(new ZdText(m.points, ts()));
    if (!m.decisions.isEmpty()) col->add(new NoteBox(QStringLiteral("Decided: ") + m.decisions));
    return col;
}

// The parameters are taken by value because the coroutine frame then owns them while the call is
// suspended. As references, the body and headers would dangle once the submit lambda returned,
// since they are temporaries there.
QCoro::Task<void> sendMeetingNotes(Doing ref, QString projectId, std::optional<QString> meetingId, QJsonObject body,
                                   Api::Headers headers) {
    if (meetingId) {
        auto call = plan_writes::changeMeeting(ref, projectId, *meetingId, body);
        co_await std::move(call);
    } else {
        // Only new notes carry the headers of the create key; a change is addressed by the
        // meeting's own id.
        auto call = plan_writes::addMeeting(ref, projectId, body, headers);
        co_await std::move(call);
    }
}

} // namespace

// The keys given here are the ones meetingNotesBody reads back and sends, so a renamed key has to
// change in both.
QList<Ask> meetingNotesAsks(const std::optional<Meeting> &meeting, const QDate &today) {
    auto ask = [](const char *key, const char *label, QVariant initial, int lines, bool optional) {
        Ask a;
        a.key = QLatin1String(key);
        a.label = QLatin1String(label);
        a.initial = std::move(initial);
        a.lines = lines;
        if (optional) a.hint = QStringLiteral("Optional");
        return a;
    };
    // A meeting whose heldOn is not a valid date starts from today, just as new notes do.
    Ask day =
        ask("held_on", "Day of the meeting", meeting && meeting->heldOn.isValid() ? meeting->heldOn : today, 1, false);
    day.kind = AskKind::day;
    return {day, ask("attendees", "Who was there", meeting ? meeting->attendees : QString(), 1, true),
            ask("points", "What was said", meeting ? meeting->points : QString(), 4, false),
            ask("decisions", "What was decided", meeting ? meeting->decisions : QString(), 2, true)};
}

QJsonObject meetingNotesBody(const QVariantMap &values) {
    QJsonObject body;
    // The form gives null for a day taken away; the server names what is missing.
    const QString day = values.value(QStringLiteral("held_on")).toString();
    body.insert(QStringLiteral("held_on"), day.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(day));
    // A key missing from the map reads as an empty text, so all three are present in the body and
    // a cleared field goes as "" rather than being left out.
    for (const char *key : {"attendees", "points", "decisions"})
        body.insert(QLatin1String(key), values.value(QLatin1String(key)).toString().trimmed());
    return body;
}

MeetingsScreen::MeetingsScreen(Container &container, QString projectId, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Meeting notes");
              p.gap = 12;
              return p;
          }(),
          parent),
      c_(container), projectId_(std::move(projectId)) {
    meetings_ = meetingsProvider(c_, projectId_);
    project_ = projectProvider(c_, projectId_);
    // The cards stand on the meetings and on whether the project is closed.
    closed_.set(projectClosed());
    loaded_ = loadedOver<QList<Meeting>>(meetings_, [this](const QList<Meeting> &meetings) { return body(meetings); },
                                         retryOf(meetings_), {LoadedSource::value(QStringLiteral("closed"), closed_)});
    setChildren({loaded_});
    // With this as the context, Qt drops the connection when the screen is destroyed, so the
    // lambda cannot run on a dead object.
    connect(project_.get(), &ReaderBase::changed, this, [this] {
        closed_.set(projectClosed());
        refreshChrome();
    });
    refreshChrome();
}

bool MeetingsScreen::projectClosed() const {
    const auto &p = project_->value();
    return p && p->status == Project::closed;
}

// The title follows the project; the foot bar is made again only when the
// closed state changes, so a running form keeps its button.
void MeetingsScreen::refreshChrome() {
    const auto &p = project_->value();
    setTitle(p ? QStringLiteral("Meeting notes · ") + p->name : QStringLiteral("Meeting notes"));
    const bool closed = projectClosed();
    // footerFor_ starts without a value, which equals neither true nor false, so the first call
    // from the constructor gets past this and settles the foot bar.
    if (footerFor_ == closed) return;
    footerFor_ = closed;
    if (closed) {
        // Cleared by hand so that addButton gives null at once, whenever the old bar itself is
        // deleted.
        add_ = nullptr;
        setFooter(nullptr);
        return;
    }
    QPointer<MeetingsScreen> self(this);
    // The callback goes through a QPointer, so a press after the screen is gone does nothing. The
    // returned task is dropped, which does not stop it: a QCoro task starts at once and runs on
    // without its handle.
    add_ = new ZdButton(
        QStringLiteral("Add meeting notes"),
        [self] {
            if (self) self->openNotes(std::nullopt);
        },
        Btn::primary, QStringLiteral("add"));
    setFooter(new FootBar({add_.data()}));
}

QWidget *MeetingsScreen::body(const QList<Meeting> &meetings) {
    if (meetings.isEmpty()) return new EmptyNote(QStringLiteral("No meeting notes yet."), QStringLiteral("notes"));
    // Whether a card can be changed is the server's word, but a closed project is only read.
    const bool closed = projectClosed();
    QPointer<MeetingsScreen> self(this);
    auto *col = new Col(gap::group);
    for (const Meeting &m : meetings) {
        std::function<void()> tap;
        // Notes that cannot be changed keep an empty tap. The lambda copies the meeting, since m
        // refers into a list that the card may outlive.
        if (m.canEdit && !closed)
            tap = [self, m] {
                if (self) self->openNotes(m);
            };
        col->add(new ZdCard(meetingCardBody(m), ZdCard::defaultPadding(), std::move(tap)));
    }
    return col;
}

// The meeting is taken by value because this frame lives on while the form is open, and the card
// that started it may be rebuilt meanwhile.
QCoro::Task<void> MeetingsScreen::openNotes(std::optional<Meeting> meeting) {
    // One form at a time: a second press while it stands does nothing.
    if (formOpen_) co_return;
    // Set before the first suspension, so a second press while the form stands already finds it.
    formOpen_ = true;
    QPointer<MeetingsScreen> self(this);
    Doing ref = c_.doing();
    const QString projectId = projectId_;
    std::optional<QString> meetingId;
    if (meeting) meetingId = meeting->id;
    // New notes go once per opened form, however often a lost answer is sent again.
    const CreateKey key;
    // The callback holds copies and not this, so a save does not depend on the screen still being
    // there. An empty meetingId is what makes it an addition rather than a change.
    auto submit = [ref, projectId, meetingId, key](QVariantMap values) {
        return sendMeetingNotes(ref, projectId, meetingId, meetingNotesBody(values), key.headers());
    };
    const QString title = meeting ? QStringLiteral("Change the notes") : QStringLiteral("Meeting notes");
    auto form = askForm(this, QStringLiteral("Save"), meetingNotesAsks(meeting, c_.today()), submit, title);
    co_await std::move(form);
    // The screen may have been destroyed during the wait, so from here its members are reached
    // only through self.
    if (self) self->formOpen_ = false;
}
