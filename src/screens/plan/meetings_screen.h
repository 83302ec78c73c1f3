#pragma once
// The minutes of a project's meetings: one card per meeting, new notes from
// the foot bar and a change of the notes the server lets the viewer edit. A
// closed project's notes are only read. A slide-over or a phone page.
#include "api/models/project.h"
#include "core/observable.h"
#include "data/reader.h"
#include "ui/kit/button.h"
#include "ui/prompts/ask_form.h"
#include "ui/scaffold/screen.h"

#include <QCoroTask>
#include <QDate>
#include <QJsonObject>
#include <QPointer>
#include <optional>

class Container;
class Loaded;

// The notes form's fields, filled from the meeting or, for new notes, with today.
QList<Ask> meetingNotesAsks(const std::optional<Meeting> &meeting, const QDate &today);
// What the form sends: every text as the form trimmed it, the day as an ISO day.
QJsonObject meetingNotesBody(const QVariantMap &values);

class MeetingsScreen : public Screen {
    Q_OBJECT
public:
    MeetingsScreen(Container &container, QString projectId, QWidget *parent = nullptr);

    QString projectId() const { return projectId_; }
    Loaded *loaded() const { return loaded_; }
    // Closed once the project is known to be; while it loads it is not.
    bool projectClosed() const;
    // "Add meeting notes", absent for a closed project.
    ZdButton *addButton() const { return add_; }

    // The notes form for new notes (no meeting) or for a change of one meeting;
    // completes when the form is closed.
    QCoro::Task<void> openNotes(std::optional<Meeting> meeting);

private:
    QWidget *body(const QList<Meeting> &meetings);
    void refreshChrome();

    Container &c_;
    QString projectId_;
    ReaderHandle<QList<Meeting>> meetings_;
    ReaderHandle<Project> project_;
    // Whether the project is closed: what the cards take from it.
    Observable<bool> closed_{false};
    Loaded *loaded_ = nullptr;
    QPointer<ZdButton> add_;
    bool formOpen_ = false;
    std::optional<bool> footerFor_; // the closed state the footer was made for
};
