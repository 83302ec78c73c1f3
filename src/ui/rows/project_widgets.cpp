/*
 * Builds the tappable card that stands for one project in a list. projectStatusLine reduces the
 * project's counts to one status or none, and the card shows that as a chip, with a note beside it
 * when there is something to name. The step counts feed a coloured bar and a sentence that paints
 * itself, because its first part has another weight and colour than the rest. The texts and child
 * widgets are settled in the constructors, so changed project data calls for a new card.
 */
#include "ui/rows/project_widgets.h"
#include "ui/kit/view_state.h"
#include "ui/router/router_table.h"

#include "core/format.h"
#include "ui/scaffold/fonts.h"
#include "ui/kit/icon.h"
#include "ui/kit/layout.h"
#include "ui/kit/text.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <cmath>

// ---- status line -------------------------------------------------------

std::optional<ProjectStatus> projectStatusLine(const Project &p, const QString &me, bool isOwner) {
    const QString names = p.workingSteps.join(QStringLiteral(", "));
    const QString waiting = p.waitingSteps.join(QStringLiteral(", "));
    // Without a checker the owner checks.
    const bool mine = p.stepsWaiting >= 1 && (p.checker ? (!me.isEmpty() && p.checker->id == me) : isOwner);
    // The order of these tests is the priority. A closed project with two late tasks reads
    // "Closed", and an open one with late tasks shows only the lateness, even when a step also
    // waits for this user's check.
    if (p.status == Project::closed) return ProjectStatus{{"done", "Closed"}, {}};
    if (p.taskOverdue >= 1) return ProjectStatus{{"late", fmt::count(p.taskOverdue, "task") + " late"}, names};
    // The verb follows the number of waiting steps: one gives "Wiring waits for your check", two
    // give "Wiring, Paint wait for your check".
    if (mine)
        return ProjectStatus{{"waiting", "Your check"},
                             waiting + (p.waitingSteps.size() == 1 ? " waits" : " wait") + " for your check"};
    if (p.stepsWaiting >= 1) return ProjectStatus{{"waiting", "Waiting for check"}, waiting};
    if (p.stepsWorking >= 1) return ProjectStatus{{"working", "Working"}, names};
    if (p.stepsDone != 0) return std::nullopt;
    // A project without any steps ends here too, as all its counts are zero.
    return ProjectStatus{{"todo", "Not started"}, {}};
}

// ---- StepsLine ---------------------------------------------------------

namespace {
constexpr qreal stepsSize = 14, stepsHeight = 20;

// Lays the text out at a width; returns the height.
qreal layOut(QTextLayout &layout, qreal width) {
    // QTextLayout takes its lines only between beginLayout and endLayout. createLine returns an
    // invalid line once the text is used up, which ends the loop.
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y + (stepsHeight - line.height()) / 2));
        y += stepsHeight;
    }
    layout.endLayout();
    return y;
}
} // namespace

QString StepsLine::textOf(int done, int total, int working, int waiting) {
    QString s = QString::number(done) + " of " + QString::number(total) + " steps done";
    if (working > 0) s += QStringLiteral(" · ") + QString::number(working) + " working";
    if (waiting > 0) s += QStringLiteral(" · ") + QString::number(waiting) + " waiting for check";
    return s;
}

// lead_ is the length of the "3 of 8" part, here 6. It must match the start of what textOf builds,
// so a change to that wording has to be made in both places.
StepsLine::StepsLine(int done, int total, int working, int waiting, QWidget *parent)
    : QWidget(parent), lead_(int((QString::number(done) + " of " + QString::number(total)).size())),
      text_(textOf(done, total, working, waiting)) {
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setAccessibleName(text_);
}

// Measured wholly in the heavier weight of the leading part; the extra pixel is spare room.
QSize StepsLine::sizeHint() const {
    const QFontMetricsF fm(zdFont(stepsSize, 600));
    return {int(std::ceil(fm.horizontalAdvance(text_))) + 1, int(stepsHeight)};
}

// With no minimum width a narrow card can squeeze the line, which then wraps and asks for more
// height.
QSize StepsLine::minimumSizeHint() const { return {0, int(stepsHeight)}; }

// The width is raised to at least 1, so a zero or negative width never reaches the text layout.
int StepsLine::heightForWidth(int width) const {
    QTextLayout layout(text_, zdFont(stepsSize));
    return int(std::ceil(layOut(layout, qMax(1, width))));
}

void StepsLine::paintEvent(QPaintEvent *) {
    const ZdColors &z = zdc(this);
    QTextLayout layout(text_, zdFont(stepsSize));
    QTextCharFormat lead;
    lead.setFont(zdFont(stepsSize, 600));
    lead.setForeground(z.ink);
    QTextCharFormat rest;
    rest.setForeground(z.inkSoft);
    // The two ranges meet at lead_ and cover the whole text: for "3 of 8 steps done" they are 0 to
    // 6 and 6 to 17. They must be set before the lines are laid out, because the heavier font
    // changes where lines break.
    layout.setFormats({{0, lead_, lead}, {lead_, int(text_.size()) - lead_, rest}});
    layOut(layout, width());
    QPainter p(this);
    p.setPen(z.inkSoft);
    layout.draw(&p, QPointF(0, 0));
}

// ---- ProjectCard -------------------------------------------------------

ProjectCard::ProjectCard(const Project &project, RowEnv env, QWidget *parent)
    : ZdTappable(parent), status_(projectStatusLine(project, env.me, env.isOwner)) {
    const QString path = routes::pathWith(QStringLiteral("/project/"), project.id);
    ViewState::markRecord(this, QStringLiteral("project:") + project.id);
    setShapeRadius(0);
    setAccessibleName(project.name);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 16, 12, 16);
    row->setSpacing(0);
    auto *col = new Col(8);
    auto *name = new ZdText(project.name, ts({}, 23, 17, 600));
    name->setMaxLines(kNameLines);
    col->add(name);
    if (!project.client.isEmpty()) col->add(new Fact("place", project.client));
    col->add(new LampBar(project.stepsTotal, project.stepsDone, project.stepsWorking, project.stepsWaiting, 6));
    steps_ = new StepsLine(project.stepsDone, project.stepsTotal, project.stepsWorking, project.stepsWaiting);
    col->add(steps_);
    if (status_) {
        chip_ = new StatusChip(status_->lamp);
        // Without a note the chip itself is the status line. With one, both go into a wrapping
        // line, so statusLine_ is then their container and no longer the same widget as chip_.
        if (status_->note.isEmpty()) {
            statusLine_ = chip_;
        } else {
            note_ = new ZdText(status_->note, ts(role(&ZdColors::inkSoft), 20, 14));
            note_->setMaxLines(kNameLines); // it names a step
            QSizePolicy np(QSizePolicy::Preferred, QSizePolicy::Preferred);
            np.setHeightForWidth(true);
            note_->setSizePolicy(np);
            statusLine_ = wrapLine({chip_, note_}, 10, 4);
        }
        col->add(statusLine_);
    }
    // The reminder is for the owner alone and ends when the project is closed, even if the order
    // is still marked as waiting.
    if (env.isOwner && project.poState == "waiting" && project.status != Project::closed) {
        poFact_ = new Fact("error_outline", QStringLiteral("Client’s PO not received yet"), role(&ZdColors::danger));
        col->add(poFact_);
    }
    row->addWidget(col, 1);
    row->addSpacing(8);
    row->addWidget(new ZdIcon(QStringLiteral("chevron_right"), 22, role(&ZdColors::inkSoft)), 0, Qt::AlignVCenter);

    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The path is copied into the handler, since the project reference need not outlive the
    // constructor.
    setOnTap([env, path] { env.openPath(path); });
}
