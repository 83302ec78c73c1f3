/*
 * Changes who runs a project in one chain of coroutines: the members are loaded, a form asks for
 * manager and checker, and its submit callback opens the helpers sheet and sends a single edit.
 * The list loaded first feeds both the form's choices and the sheet's, so the sheet needs no
 * second load. The context widget is held through a QPointer, since it may be destroyed while a
 * prompt or the load is pending.
 */
#include "screens/project/project_actions.h"

#include "core/container.h"
#include "core/format.h"
#include "data/project_writes.h"
#include "data/readers.h"
#include "screens/project/project_rules.h"
#include "ui/kit/attempt.h"
#include "ui/prompts/sheets.h"

#include <QJsonArray>
#include <QPointer>
#include <memory>

namespace {

// The members travel through a shared list because the caller gets only a bool from attempt; this
// coroutine's own copy of the pointer keeps the list alive until the load ends.
QCoro::Task<void> loadInto(Container *c, std::shared_ptr<QList<Membership>> out) {
    auto load = loadMembers(*c);
    *out = co_await std::move(load);
}

// The helpers sheet over the open people form, then the save. Dismissing the
// sheet ends the form too, with nothing sent.
QCoro::Task<void> pickHelpersAndSave(QPointer<QWidget> context, Container *c, Project project,
                                     QList<Membership> members, QVariantMap values) {
    const QString manager = values.value(QStringLiteral("manager_id")).toString();
    const QString checker = values.value(QStringLiteral("checker_id")).toString();
    QList<Choice<QString>> choices;
    for (const UserBrief &u : helperChoices(members, manager, checker))
        choices.append({u.id, u.fullName, std::nullopt, nullptr});
    QList<QString> ticked;
    // A current helper starts ticked only if still offered: with helpers A and B, and B just
    // chosen as manager, helperChoices leaves B out and only A is ticked.
    for (const UserBrief &h : project.helpers)
        for (const auto &choice : choices)
            if (choice.value == h.id) ticked.append(h.id);
    if (!context) co_return;
    auto ask =
        pickMany<QString>(context, QStringLiteral("Save"), choices, ticked, QStringLiteral("Helpers (at least one)"));
    const std::optional<QList<QString>> picked = co_await std::move(ask);
    if (!picked || !context) co_return;
    QJsonObject body{{QStringLiteral("manager_id"), manager},
                     {QStringLiteral("helper_ids"), QJsonArray::fromStringList(*picked)}};
    // Without a checker the key stays out of the body rather than carrying an empty id.
    if (!checker.isEmpty()) body.insert(QStringLiteral("checker_id"), checker);
    auto save = project_writes::edit(c->doing(), project.id, body);
    co_await std::move(save);
}

} // namespace

QCoro::Task<void> changePeople(QWidget *context, Container &container, Project project) {
    QPointer<QWidget> guard(context);
    Container *c = &container;
    auto members = std::make_shared<QList<Membership>>();
    // The lambda is not a coroutine itself: it passes its captures as parameters, which the
    // coroutine frame copies, so they outlive the lambda.
    auto loading = attempt(context, [c, members] { return loadInto(c, members); });
    const bool loaded = co_await std::move(loading);
    if (!loaded || !guard) co_return;

    QList<QPair<QString, QString>> people;
    for (const Membership &m : *members) people.append({m.user.id, fmt::firstName(m.user.fullName)});
    Ask manager;
    manager.key = QStringLiteral("manager_id");
    manager.label = QStringLiteral("Manager");
    manager.kind = AskKind::choice;
    manager.initial = project.manager.id;
    manager.choices = people;
    Ask checker;
    checker.key = QStringLiteral("checker_id");
    checker.label = QStringLiteral("Checker");
    checker.kind = AskKind::choice;
    if (project.checker) checker.initial = project.checker->id;
    checker.choices = people;

    const QList<Membership> all = *members;
    AskSubmit submit = [guard, c, project, all](QVariantMap values) {
        return pickHelpersAndSave(guard, c, project, all, std::move(values));
    };
    auto form = askForm(guard, QStringLiteral("Next: helpers"), {manager, checker}, submit,
                        QStringLiteral("People on ") + project.name,
                        QStringLiteral("The checker cannot be the manager or a helper of the same project."));
    co_await std::move(form);
}
