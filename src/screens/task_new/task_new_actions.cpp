/*
 * Turns the form's state into one request and sends it. save() first checks that project work has
 * both a project and a step, then builds the payload with body() and posts it as general or
 * project work. A failure is shown on the form or passed on to the caller; success ends in a toast
 * and leaving the screen.
 */
#include "screens/task_new/new_task_screen.h"

#include "core/api.h"
#include "core/container.h"
#include "data/task_writes.h"
#include "ui/kit/field.h"
#include "ui/kit/toast.h"
#include "ui/scaffold/leave.h"

#include <QPointer>

// The form's one write: the task it gives, and the body it sends.

QJsonObject NewTaskScreen::body() const {
    new_task::Draft d;
    // The fields are guarded pointers; while one is null its text counts as empty.
    d.title = title_ ? title_->text() : QString();
    d.details = details_ ? details_->text() : QString();
    d.people = picked_;
    d.due = due_;
    d.time = time_;
    d.urgent = urgent_;
    d.checklist = checklist_;
    d.general = general_;
    d.step = step_;
    d.quotation = quotation_;
    return new_task::body(d, me());
}

QCoro::Task<void> NewTaskScreen::save() {
    // The screen can be destroyed while the post is awaited, so after that members are reached
    // through self, once it is checked.
    QPointer<NewTaskScreen> self(this);
    error_.reset();
    renderErrors();
    if (!general_ && !project_) {
        error_ =
            ApiError(400, QStringLiteral("Choose the project."), {{"project", QStringLiteral("Choose the project.")}});
        renderErrors();
        co_return;
    }
    if (!general_ && !step_) {
        const QString text = QStringLiteral("Choose the step this task belongs to.");
        error_ = ApiError(400, text, {{"step_id", text}});
        renderErrors();
        co_return;
    }
    const QJsonObject payload = body();
    Doing ref = c_.doing();
    try {
        auto post = general_ ? task_writes::createGeneral(ref, c_.orgIdProvider().value(), payload, key_.headers())
                             : task_writes::createInProject(ref, *project_, payload, key_.headers());
        co_await std::move(post);
    } catch (const ApiError &e) {
        if (!self) throw;
        static const QStringList shown{"title", "project", "step_id", "assignee_id", "co_worker_ids", "due_date"};
        bool placed = false;
        for (const QString &key : shown) placed = placed || e.field(key).has_value();
        // A message no field of the form shows goes to the snack bar.
        if (!placed) throw;
        self->error_ = e;
        self->renderErrors();
        co_return;
    }
    if (!self) co_return;
    // Reached only on success, so a retry after an error still carries the old key.
    self->key_.renew();
    toast(self, QStringLiteral("Task given"));
    leave(self);
}
