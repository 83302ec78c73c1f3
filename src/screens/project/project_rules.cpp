#include "screens/project/project_rules.h"

const QStringList &project_tab::words() {
    static const QStringList w{QStringLiteral("overview"), QStringLiteral("plan"), QStringLiteral("tasks"),
                               QStringLiteral("purchase")};
    return w;
}

const QStringList &project_tab::labels() {
    static const QStringList l{QStringLiteral("Overview"), QStringLiteral("Plan"), QStringLiteral("Tasks"),
                               QStringLiteral("Purchase")};
    return l;
}

int project_tab::initial(const std::optional<QString> &word) {
    if (!word) return overview;
    QString w = *word;
    if (w == QLatin1String("money") || w == QLatin1String("lists")) w = QStringLiteral("purchase");
    return qBound(0, int(words().indexOf(w)), 3);
}

ProjectCreate phoneFootAction(const QString &status, int tab) {
    if (status == Project::closed) return ProjectCreate::none;
    if (tab == project_tab::tasks) return ProjectCreate::newTask;
    if (tab == project_tab::purchase) return ProjectCreate::askToBuy;
    return ProjectCreate::none;
}

ProjectCreate wideNewButton(const QString &status, int tab) {
    if (status == Project::closed) return ProjectCreate::none;
    if (tab == project_tab::purchase) return ProjectCreate::askToBuy;
    if (tab == project_tab::overview || tab == project_tab::tasks) return ProjectCreate::newTask;
    return ProjectCreate::none;
}

QList<MenuEntry> projectMenu(const QString &status, bool isOwner) {
    QList<MenuEntry> out{
        {QStringLiteral("meetings"), QStringLiteral("Meeting notes"), QStringLiteral("notes")},
        {QStringLiteral("lists"), QStringLiteral("Material and component lists"), QStringLiteral("format_list_bulleted")},
        {QStringLiteral("history"), QStringLiteral("History of the plan"), QStringLiteral("history")},
    };
    if (!isOwner) return out;
    const bool closed = status == Project::closed;
    if (!closed) {
        out.append({QStringLiteral("people"), QStringLiteral("Change manager, helpers, checker"), QStringLiteral("group")});
        out.append({QStringLiteral("rename"), QStringLiteral("Change name or client"), QStringLiteral("edit")});
    }
    if (status == QLatin1String("active"))
        out.append({QStringLiteral("pause"), QStringLiteral("Put the project on hold"), QStringLiteral("pause")});
    if (status == QLatin1String("on_hold"))
        out.append({QStringLiteral("run"), QStringLiteral("Continue the project"), QStringLiteral("play_arrow")});
    if (closed)
        out.append({QStringLiteral("reopen"), QStringLiteral("Open the project again"), QStringLiteral("replay")});
    return out;
}

QList<UserBrief> helperChoices(const QList<Membership> &members, const QString &manager, const QString &checker) {
    QList<UserBrief> out;
    for (const Membership &m : members)
        if (m.user.id != manager && (checker.isEmpty() || m.user.id != checker)) out.append(m.user);
    return out;
}
