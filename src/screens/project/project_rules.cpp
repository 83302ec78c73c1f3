/*
 * Decides what the project screens say and offer, with no widgets and no requests: the functions
 * take models or plain words and return texts, menu entries, lamps and figures. The tabs and
 * prompts turn these into what is shown, and rely on the order of the returned lists. Statuses and
 * states are compared as words, and the lookups that turn one into a label have an answer for a
 * word they do not know. Two constant tables, one for purchase groups and one for line states, fix
 * both the labels and the order in which they appear.
 */
#include "screens/project/project_rules.h"

#include "api/json_reader.h"
#include "core/format.h"

#include <QHash>

// ---------------------------------------------------------------- the project screen

const QStringList &project_tab::words() {
    // A word's position is its tab's number, so this list, labels() and the tab constants must
    // keep the same order.
    static const QStringList w{QStringLiteral("overview"), QStringLiteral("plan"), QStringLiteral("tasks"),
                               QStringLiteral("purchase")};
    return w;
}

const QStringList &project_tab::labels() {
    static const QStringList l{QStringLiteral("Overview"), QStringLiteral("Plan"), QStringLiteral("Tasks"),
                               QStringLiteral("Purchase")};
    return l;
}

// Turns the word of a link into a tab number. "money" and "lists" have no tab of their own and
// open the purchase tab, number 3. An unknown word gives -1 from indexOf, which the lower bound
// turns into 0, the overview.
int project_tab::initial(const std::optional<QString> &word) {
    if (!word) return overview;
    QString w = *word;
    if (w == QLatin1String("money") || w == QLatin1String("lists")) w = QStringLiteral("purchase");
    return qBound(0, int(words().indexOf(w)), 3);
}

// A closed project offers nothing to create, whatever the tab, so that test comes first. The
// overview and the plan have no action here.
ProjectCreate phoneFootAction(const QString &status, int tab) {
    if (status == Project::closed) return ProjectCreate::none;
    if (tab == project_tab::tasks) return ProjectCreate::newTask;
    if (tab == project_tab::purchase) return ProjectCreate::askToBuy;
    return ProjectCreate::none;
}

// Differs from phoneFootAction in one place: the overview also offers a new task.
ProjectCreate wideNewButton(const QString &status, int tab) {
    if (status == Project::closed) return ProjectCreate::none;
    if (tab == project_tab::purchase) return ProjectCreate::askToBuy;
    if (tab == project_tab::overview || tab == project_tab::tasks) return ProjectCreate::newTask;
    return ProjectCreate::none;
}

// Everyone gets the first three entries, and an owner gets more by status. An active project adds
// "people", "rename" and "pause"; one on hold has "run" in place of "pause"; a closed one adds
// only "reopen".
QList<MenuEntry> projectMenu(const QString &status, bool isOwner) {
    QList<MenuEntry> out{
        {QStringLiteral("meetings"), QStringLiteral("Meeting notes"), QStringLiteral("notes")},
        {QStringLiteral("lists"), QStringLiteral("Material and component lists"),
         QStringLiteral("format_list_bulleted")},
        {QStringLiteral("history"), QStringLiteral("History of the plan"), QStringLiteral("history")},
    };
    if (!isOwner) return out;
    const bool closed = status == Project::closed;
    if (!closed) {
        out.append(
            {QStringLiteral("people"), QStringLiteral("Change manager, helpers, checker"), QStringLiteral("group")});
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

// Leaves out the manager and the checker, since neither may also be a helper, and keeps the
// members' order. An empty checker means none was chosen, and then only the manager is left out.
QList<UserBrief> helperChoices(const QList<Membership> &members, const QString &manager, const QString &checker) {
    QList<UserBrief> out;
    for (const Membership &m : members)
        if (m.user.id != manager && (checker.isEmpty() || m.user.id != checker)) out.append(m.user);
    return out;
}

// ---------------------------------------------------------------- the overview tab

QList<PlanStep> workingNow(const QList<PlanStep> &steps) {
    // Two passes put the steps waiting for a check before those in progress, each set in the order
    // given: A in progress and B waiting come out as B, A. A step has one state, so it cannot
    // appear twice. Check steps in progress, and steps whose work has not started, are left out.
    QList<PlanStep> out;
    for (const PlanStep &s : steps)
        if (s.state == PlanStep::waitingCheck) out.append(s);
    for (const PlanStep &s : steps)
        if (s.state == PlanStep::inProgress && s.workStarted && s.kind != QLatin1String("check")) out.append(s);
    return out;
}

// A track that is neither hardware nor software, an unknown word included, reads as shared work.
QString trackWord(const QString &track) {
    if (track == QLatin1String("hardware")) return QStringLiteral("Hardware");
    if (track == QLatin1String("software")) return QStringLiteral("Software");
    return QStringLiteral("Together");
}

Lamp stepRowLamp(const PlanStep &step) {
    // Only a waiting step gets its own wording here; the other states take the common lamp, which
    // also depends on whether work has started.
    if (step.state == PlanStep::waitingCheck) return {QStringLiteral("waiting"), QStringLiteral("Waiting for check")};
    return stepLampOf(step.state, step.workStarted);
}

// Adds up both lists: 5 material lines with 2 open and 3 component lines with 1 open give a count
// of 8 and "3 not asked to buy".
QString listsLine(const BothLists &lists) {
    const int lines = lists.material.lines + lists.component.lines;
    const int open = lists.material.notRequested + lists.component.notRequested;
    return fmt::count(lines, QStringLiteral("line")) + QStringLiteral(" · ") + QString::number(open) +
           QStringLiteral(" not asked to buy");
}

// ---------------------------------------------------------------- the tasks tab

// ---------------------------------------------------------------- the purchases tab

QList<ProjectPurchaseGroup> projectPurchaseGroups(const QList<PurchaseCard> &requests) {
    using namespace purchase_status;
    // The rows stand in the order the groups are shown. ProjectPurchaseTab reads the keys to
    // choose a column, so a new or renamed key must be handled there too. No status stands in two
    // rows, so a request is counted in one total at most.
    const struct {
        const char *key, *label;
        QStringList statuses;
    } table[] = {
        {"waiting", "Asked", {requested, returned, approved}},
        {"working", "Ordered", {ordered}},
        {"done", "Received", {received}},
        {"cancelled", "Cancelled", {cancelled, rejected}},
    };
    QList<ProjectPurchaseGroup> out;
    for (const auto &row : table) {
        ProjectPurchaseGroup g{{QString::fromLatin1(row.key), QString::fromLatin1(row.label)}, {}, {}};
        QStringList costs;
        for (const PurchaseCard &r : requests)
            if (row.statuses.contains(r.status)) {
                g.requests.append(r);
                costs.append(r.cost);
            }
        // A group without requests is dropped, so callers need not test for empty groups.
        if (g.requests.isEmpty()) continue;
        g.total = fmt::money(fmt::sumAmounts(costs));
        out.append(g);
    }
    return out;
}

QList<MoneyFigure> moneyFigures(const FinanceDetail &f) {
    // Text that cannot be read as an amount counts as zero, so one bad field does not stop the
    // other figures.
    auto paise = [](const QString &text) { return fmt::toPaise(text).value_or(0); };
    // Money ordered but not yet paid counts as spent. In paise, a PO of 100000 with 30000 spent
    // and 20000 committed shows 50000 spent and 50000 left; Left goes below zero once these two
    // exceed the PO.
    const qint64 spent = paise(f.spent) + paise(f.committed);
    return {
        {QStringLiteral("Order value"),
         f.poState == QLatin1String("not_needed") ? QStringLiteral("No PO") : fmt::money(f.poValue)},
        {QStringLiteral("Spent on purchases"), fmt::moneyFromPaise(spent)},
        {QStringLiteral("Received from client"), fmt::money(f.received)},
        {QStringLiteral("Left"), fmt::moneyFromPaise(paise(f.poValue) - spent)},
    };
}

// ---------------------------------------------------------------- the lists

namespace {

struct LineStateRow {
    const char *state, *label, *tone;
};
// lineState looks a label up here and linesSummary walks the rows from top to bottom, so moving a
// row changes the order of the summary.
const LineStateRow kLineStates[] = {
    {"not_requested", "Not requested", "red"}, {"requested", "Asked", "amber"},
    {"approved", "Approved", "blue"},          {"ordered", "Ordered", "blue"},
    {"received", "Received", "green"},         {"in_stock", "In stock", "grey"},
};

} // namespace

QString lineQuantity(const MaterialLine &line) {
    // An unreadable quantity is shown as 0. The trim takes off the space left at the end when the
    // line has no unit.
    const QString q = fmt::quantity(fmt::toPaise(line.quantity) ? line.quantity : QStringLiteral("0"));
    return (q + QLatin1Char(' ') + line.unit).trimmed();
}

// A missing, unreadable or zero estimate gives no text at all, so a caller can tell "no estimate"
// from an amount.
std::optional<QString> lineEstimate(const MaterialLine &line) {
    if (!line.estimatedCost || !fmt::toPaise(*line.estimatedCost) || fmt::isZero(*line.estimatedCost))
        return std::nullopt;
    return fmt::money(*line.estimatedCost);
}

LineState lineState(const QString &state) {
    for (const LineStateRow &r : kLineStates)
        if (state == QLatin1String(r.state)) return {QString::fromLatin1(r.label), QString::fromLatin1(r.tone)};
    // An unknown state is shown as its own word in grey, so the line still has a label.
    return {state, QStringLiteral("grey")};
}

// States with no lines are skipped: three lines not requested and one received give "3 not
// requested · 1 received". No lines give an empty text.
QString linesSummary(const QList<MaterialLine> &lines) {
    QStringList parts;
    for (const LineStateRow &r : kLineStates) {
        int n = 0;
        for (const MaterialLine &l : lines)
            if (l.state == QLatin1String(r.state)) ++n;
        if (n > 0) parts << QString::number(n) + QLatin1Char(' ') + QString::fromLatin1(r.label).toLower();
    }
    return parts.join(QStringLiteral(" · "));
}

QString purchaseWord(const QString &status) {
    static const QHash<QString, QString> words{
        {QStringLiteral("requested"), QStringLiteral("Waiting for the CEO")},
        {QStringLiteral("returned"), QStringLiteral("Sent back")},
        {QStringLiteral("approved"), QStringLiteral("To order")},
        {QStringLiteral("ordered"), QStringLiteral("Ordered")},
        {QStringLiteral("received"), QStringLiteral("Received")},
        {QStringLiteral("rejected"), QStringLiteral("Rejected")},
        {QStringLiteral("cancelled"), QStringLiteral("Cancelled")},
    };
    // An unknown status gives an empty string, which coveringLink takes as "show the number
    // alone".
    return words.value(status);
}

// Joins the number and the status word: request 12 with status "requested" becomes "P-12 · waiting
// for the CEO". A line without a purchase gives an empty text, because both parts are then empty.
QString coveringLink(const MaterialLine &line) {
    QString text = coveringNumber(line);
    QString word = purchaseWord(line.purchase ? jsonText(*line.purchase, QLatin1StringView("status")) : QString());
    if (word.isEmpty()) return text;
    // Lower case, but a role word in capitals keeps them ("the CEO").
    QStringList words = word.split(QLatin1Char(' '));
    // A word of two or more characters that equals its own upper case is kept; a single capital
    // letter would pass that test too, so the length is checked first.
    for (QString &w : words)
        if (w.size() < 2 || w != w.toUpper()) w = w.toLower();
    return text + QStringLiteral(" · ") + words.join(QLatin1Char(' '));
}

QString coveringNumber(const MaterialLine &line) {
    if (!line.purchase) return {};
    return QStringLiteral("P-") + jsonText(*line.purchase, QLatin1StringView("number"));
}

QString coveringId(const MaterialLine &line) {
    return line.purchase ? jsonText(*line.purchase, QLatin1StringView("id")) : QString();
}

bool isTickable(const MaterialLine &line, bool projectClosed) {
    // linesToAsk makes the same test of the state, so a line that can be ticked is also one that
    // can be asked for.
    return !projectClosed && line.state == MaterialLine::notRequested;
}

QList<LineMenuEntry> lineMenu(const MaterialLine &line) {
    // A line covered by a purchase request can only lead to that request; the entries that change
    // or remove it are for lines without one.
    if (line.purchase)
        return {{QStringLiteral("purchase"), QStringLiteral("Open purchase request ") + coveringNumber(line),
                 QStringLiteral("receipt_long")}};
    QList<LineMenuEntry> out;
    if (line.inStock)
        out.append({QStringLiteral("unstock"), QStringLiteral("Not in stock, it must be bought"),
                    QStringLiteral("remove_shopping_cart")});
    else
        out.append({QStringLiteral("stock"), QStringLiteral("We have it in stock"), QStringLiteral("inventory_2")});
    out.append({QStringLiteral("edit"), QStringLiteral("Change the line"), QStringLiteral("edit")});
    out.append({QStringLiteral("remove"), QStringLiteral("Remove the line"), QStringLiteral("delete_outline")});
    return out;
}

// Reduces the ticked ids to those that can still be asked for, in the order they were ticked. With
// a, b, a picked and b ordered meanwhile, only a is left.
QStringList linesToAsk(const QStringList &picked, const QList<MaterialLine> &lines) {
    QStringList out;
    for (const QString &id : picked) {
        if (out.contains(id)) continue;
        for (const MaterialLine &l : lines)
            if (l.id == id && l.state == MaterialLine::notRequested) out.append(id);
    }
    return out;
}

// ---------------------------------------------------------------- the money

QString paymentWhen(const Payment &p, const QDateTime &now) {
    // Being received decides first, so the due date of a payment that has come in is not shown.
    // Either case has a wording for a missing date.
    if (p.isReceived)
        return p.receivedOn ? QStringLiteral("Received ") + fmt::day(*p.receivedOn, now) : QStringLiteral("Received");
    return p.dueDate ? QStringLiteral("Expected by ") + fmt::day(*p.dueDate, now) : QStringLiteral("Not received yet");
}

PoChip poChip(const QString &state) {
    if (state == QLatin1String("received"))
        return {QStringLiteral("Received"), QStringLiteral("green"), QStringLiteral("check")};
    if (state == QLatin1String("not_needed"))
        return {QStringLiteral("Not needed"), QStringLiteral("grey"), QStringLiteral("remove")};
    // Any other state, an unknown one included, counts as not received, so the chip warns rather
    // than stays silent.
    return {QStringLiteral("Not received"), QStringLiteral("red"), QStringLiteral("warning_amber")};
}

// Reads the sign from the text without turning it into a number: " -120.00" is a loss, "120.00"
// and an empty text are not.
bool marginIsLoss(const QString &margin) { return margin.trimmed().startsWith(QLatin1Char('-')); }
