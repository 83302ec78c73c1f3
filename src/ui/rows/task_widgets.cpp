/*
 * Turns task records into what a screen shows of them: a due text, a status lamp, ordered groups
 * and the rows painted from these. A TaskRow prepares its texts once as pieces, and geometryAt
 * places them for a given width; height, painting and the placement reports read that same
 * geometry. TaskGroups sorts tasks into titled sections whose cards ask a maker for rows, and its
 * update takes over rows that would look the same, so fresh data need not rebuild the list. The
 * coroutines at the end send an action on a task, one of them after asking for a reason.
 */
#include "ui/rows/task_widgets.h"
#include "ui/kit/view_state.h"
#include "ui/router/router_table.h"

#include "core/format.h"
#include "data/task_writes.h"
#include "ui/kit/attempt.h"
#include "ui/kit/card.h"
#include "ui/kit/icon.h"
#include "ui/kit/layout.h"
#include "ui/kit/marks.h"
#include "ui/kit/notes.h"
#include "ui/kit/text.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/fonts.h"
#include "ui/scaffold/theme_apply.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QSet>
#include <algorithm>
#include <limits>

namespace {
// Submitted, held and finished tasks are not open, so the "Late" group and the "Sent back for
// changes" line pass them by even when they are overdue or were returned before.
bool isOpenStatus(const QString &s) { return s == TaskCard::todo || s == TaskCard::inProgress; }

QWidget *chevron() { return new ZdIcon(QStringLiteral("chevron_right"), 22, role(&ZdColors::inkSoft)); }
} // namespace

// ---- logic -------------------------------------------------------------

std::optional<QString> dueText(const TaskCard &task, const QDateTime &now) {
    // A task with only a time of day has no due text. Past this check at least one of the two
    // dates is set, which is what lets the lambdas below read dueDate whenever dueAt is missing.
    if (!task.dueAt && !task.dueDate) return std::nullopt;
    // dueAt wins for the date; the time of day always comes from dueTime.
    const auto near = [&] { return task.dueAt ? fmt::nearDay(*task.dueAt, now) : fmt::nearDay(*task.dueDate, now); };
    const auto days = [&] {
        return task.dueAt ? fmt::daysFromToday(*task.dueAt, now) : fmt::daysFromToday(*task.dueDate, now);
    };
    const auto day = [&] { return task.dueAt ? fmt::day(*task.dueAt, now) : fmt::day(*task.dueDate, now); };
    // Overdue is decided by the task's own flag, not by comparing dates here, and it drops the
    // time of day. The day is lowered because it follows other words.
    if (task.isOverdue) return QStringLiteral("Was due ") + near().toLower();
    const QString t = task.dueTime ? fmt::timeOfDay(*task.dueTime) : QString();
    const int n = days();
    // With T as the time's text, a task due today reads just T, one due tomorrow reads "Tomorrow,
    // T", and one without a time reads only the day. A past date not flagged overdue has a
    // negative n and falls through to the plain day.
    if (n == 0) return t.isEmpty() ? QStringLiteral("Today") : t;
    const QString d = n == 1 ? QStringLiteral("Tomorrow") : day();
    return t.isEmpty() ? d : d + QStringLiteral(", ") + t;
}

Lamp taskLamp(const TaskCard &task, const std::optional<QString> &me) {
    // Without a user the lamp cannot be "for me". Callers holding an empty id should pass nullopt,
    // as TaskRow does, since an empty string here would be compared like a real id.
    const bool forMe = me.has_value() && *me == task.createdBy.id;
    return taskLampOf(task.status, {.forMe = forMe, .late = task.isOverdue});
}

bool isForMyCheck(const TaskDetail &task) {
    // A detail carries its allowed actions, so the check is by the right to approve, while
    // taskLamp goes by who created the task. The two can differ for the same task.
    return task.status == TaskCard::submitted && task.allowedActions.contains(QStringLiteral("approve"));
}

Lamp taskDetailLamp(const TaskDetail &task) {
    return taskLampOf(task.status, {.forMe = isForMyCheck(task), .late = task.isOverdue});
}

bool isGeneral(const TaskCard &task) { return !task.step.has_value(); }

QList<TaskGroup> groupTasks(const QList<TaskCard> &tasks, const QString &me) {
    using Test = std::function<bool(const TaskCard &)>;
    const QList<QPair<QString, Test>> table = {
        {"Waiting for your check",
         // Without a signed-in user nothing is theirs to check.
         [&](const TaskCard &t) { return t.status == TaskCard::submitted && !me.isEmpty() && t.createdBy.id == me; }},
        {"Late", [](const TaskCard &t) { return isOpenStatus(t.status) && t.isOverdue; }},
        {"Working", [](const TaskCard &t) { return t.status == TaskCard::inProgress; }},
        {"Not started", [](const TaskCard &t) { return t.status == TaskCard::todo; }},
        {"On hold", [](const TaskCard &t) { return t.status == TaskCard::onHold; }},
        {"Finished, waiting for check", [](const TaskCard &t) { return t.status == TaskCard::submitted; }},
        {"Done", [](const TaskCard &t) { return t.status == TaskCard::done; }},
    };
    QList<TaskCard> rest = tasks;
    QList<TaskGroup> out;
    for (const auto &[title, test] : table) {
        QList<TaskCard> taken, kept;
        // Taken tasks leave the rest before the next test runs. That is why the later tests can be
        // broad: "Working" need not exclude the late ones itself.
        for (const TaskCard &t : rest) (test(t) ? taken : kept).append(t);
        rest = kept;
        if (!taken.isEmpty()) out.append({title, taken});
    }
    return out;
}

// ---- Fact --------------------------------------------------------------

Fact::Fact(const QString &icon, const QString &text, ColorFn color, QWidget *avatar, QWidget *parent)
    : QWidget(parent), icon_(avatar ? QString() : icon), color_(std::move(color)) {
    // An avatar takes the place of the icon: when both are given only the avatar is laid out, and
    // icon_ is left empty to match what is seen.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // Only the local copy gets the default colour. color_ stays empty when none was given, so
    // colorIn has to apply the same inkSoft fallback; change both together.
    const ColorFn c = color_ ? color_ : role(&ZdColors::inkSoft);
    if (avatar) {
        row->addWidget(avatar, 0, Qt::AlignVCenter);
        row->addSpacing(avatarGap);
    } else if (!icon.isEmpty()) {
        row->addWidget(new Glyph(icon, iconSize, c), 0, Qt::AlignVCenter);
        row->addSpacing(iconGap);
    }
    text_ = new ZdText(text, textStyle(c));
    text_->setMaxLines(maxLines);
    // The text wraps, so its height depends on its width. The flag is set on the text and again on
    // the whole fact below, so that an outer layout asks for the height at the width it gives.
    QSizePolicy tp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    tp.setHeightForWidth(true);
    text_->setSizePolicy(tp);
    row->addWidget(text_, 1, Qt::AlignVCenter);
    // Maximum makes the size hint the upper limit: a fact can shrink and wrap but does not stretch
    // to fill a line.
    QSizePolicy sp(QSizePolicy::Maximum, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

QString Fact::text() const { return text_->text(); }

QColor Fact::colorIn(const ZdColors &z) const { return color_ ? color_(z) : z.inkSoft; }

// ---- WaitRow -----------------------------------------------------------

namespace {
// A circle in a lamp's tint holding an icon in the lamp's text colour.
class TintCircle : public QWidget {
public:
    TintCircle(const QString &icon, const QString &key) : icon_(icon), key_(key) { setFixedSize(44, 44); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colours are looked up at each painting and not stored, so a repaint is enough to
        // follow a change of theme.
        const LampColors c = zdc(this).lamp(key_);
        p.setPen(Qt::NoPen);
        p.setBrush(c.tint);
        p.drawEllipse(QRectF(rect()));
        paintGlyph(p, QRectF(rect()), icon_, 22, c.text);
    }

private:
    QString icon_, key_;
};
} // namespace

// "amber" is accepted as another name for the "waiting" lamp; other keys pass through unchanged
// and must be lamp keys, as the circle looks its colours up by them.
WaitRow::WaitRow(const QString &icon, const QString &title, const QString &subtitle, std::function<void()> onTap,
                 const QString &colorKey, QWidget *parent)
    : ZdTappable(parent), lampKey_(colorKey == "amber" ? QStringLiteral("waiting") : colorKey) {
    setShapeRadius(0);
    setAccessibleName(title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 10, 14);
    row->setSpacing(0);
    row->addWidget(new TintCircle(icon, lampKey_), 0, Qt::AlignVCenter);
    row->addSpacing(14);
    auto *col = new Col(3);
    auto *titleText = new ZdText(title, ts({}, 22, 16, 600));
    titleText->setMaxLines(2);
    col->add(titleText);
    // An empty subtitle adds no widget, so the column gets no second line and no gap of 3 under
    // the title.
    if (!subtitle.isEmpty()) {
        auto *sub = new ZdText(subtitle, ts(role(&ZdColors::inkSoft), 20, 14));
        sub->setMaxLines(2);
        col->add(sub);
    }
    // The column alone has a stretch factor, so it takes the spare width and pushes the chevron to
    // the right edge.
    row->addWidget(col, 1, Qt::AlignVCenter);
    row->addWidget(chevron(), 0, Qt::AlignVCenter);
    // A button's own policy is fixed in height, which keeps a wrapping title at one line.
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    setOnTap(std::move(onTap));
}

// ---- TaskRow -----------------------------------------------------------

namespace {
// The row's measures: margins, the lamp and the chevron with their gaps, the
// gaps of the column and of its facts line.
constexpr int kLeft = 14, kTop = 14, kRight = 10, kBottom = 14;
constexpr int kLamp = 40, kLampGap = 14, kChevronGap = 6, kChevron = 22;
constexpr int kColumnGap = 5, kFactsHGap = 10, kFactsVGap = 4;
// A title stops at three lines, the last elided: rows of a list stay rows.
constexpr int kTitleLines = 3;
constexpr int kColumnLeft = kLeft + kLamp + kLampGap;
// The width taken by everything but the column: 14 + 40 + 14 = 68 on the left, then 6 + 22 + 10 on
// the right, 106 in all. A row 360 wide leaves its column 254.
constexpr int kAround = kColumnLeft + kChevronGap + kChevron + kRight;
const QString kChevronIcon = QStringLiteral("chevron_right");
} // namespace

// A piece of the column below the title, measured as its widget form would be.
struct TaskRow::Piece {
    // The kind decides both measuring and painting. Word and Chip keep one height at any width;
    // the other three wrap, and IconFact and Person also have a mark before their text.
    enum Kind { Word, Chip, Text, IconFact, Person };
    Kind kind = Text;
    ShapedText text; // all but the chip
    QString label; // the chip's
    QString icon; // the chip's and an icon fact's
    QString personName, personId;

    static Piece make(Kind kind, ShapedText text, const QString &label = {}, const QString &icon = {},
                      const QString &personName = {}, const QString &personId = {}) {
        Piece p;
        p.kind = kind;
        p.text = std::move(text);
        p.label = label;
        p.icon = icon;
        p.personName = personName;
        p.personId = personId;
        return p;
    }
    // Every text below the title repeats over a list: their shapes are shared.
    static Piece makeWord(const Lamp &lamp) {
        return make(Word, ShapedText::repeated(lamp.label, StatusWord::styleOf(lamp), 0, false));
    }
    static Piece makeChip(const QString &label, const QString &icon) { return make(Chip, {}, label, icon); }
    // A name beside the facts: cut after as many lines as a fact's.
    static Piece makeText(const QString &text, ColorFn color) {
        return make(Text, ShapedText::repeated(text, ts(std::move(color), 20, 14), Fact::maxLines));
    }
    static Piece makeFact(const QString &icon, const QString &text, ColorFn color = {}) {
        return make(IconFact, factText(text, std::move(color)), {}, icon);
    }
    static Piece makePerson(const QString &text, const UserBrief &who) {
        return make(Person, factText(text, {}), {}, {}, who.fullName, who.id);
    }
    static ShapedText factText(const QString &text, ColorFn color) {
        return ShapedText::repeated(text, Fact::textStyle(color ? std::move(color) : role(&ZdColors::inkSoft)),
                                    Fact::maxLines);
    }

    QString shown() const { return kind == Chip ? label : text.text(); }
    // The mark is the drawn square and sets the least height; lead() adds the gap after it and is
    // where the text starts. Both are 0 for kinds without a mark, so the same formulas serve them
    // all.
    int mark() const { return kind == IconFact ? Fact::iconSize : kind == Person ? Fact::avatarSize : 0; }
    int lead() const {
        return kind == IconFact ? Fact::iconSize + Fact::iconGap
               : kind == Person ? Fact::avatarSize + Fact::avatarGap
                                : 0;
    }
    bool heightFollowsWidth() const { return kind != Word && kind != Chip; }
    QSize hint() const {
        if (kind == Chip) return {KindChip::widthOf(label), KindChip::fixedHeight};
        const QSize t = text.sizeHint();
        return {lead() + t.width(), qMax(mark(), t.height())};
    }
    QSize minimum() const {
        if (kind == Chip) return {KindChip::minimumWidth(), KindChip::fixedHeight};
        const QSize t = text.minimumSizeHint();
        return {lead() + t.width(), qMax(mark(), t.height())};
    }
    // The text's width within the piece's: a fact's text never gets less than its minimum.
    int textWidth(int width) const { return lead() ? qMax(width - lead(), text.minimumSizeHint().width()) : width; }
    int heightAt(int width) const {
        if (!heightFollowsWidth()) return hint().height();
        return qMax(mark(), text.heightAt(textWidth(width)));
    }
    // The text is centred on the piece's height, so one line sits level with a taller mark. The
    // height is measured at the same width that heightAt used, or text and rectangle would
    // disagree.
    QRect textRect(const QRect &r) const {
        const int w = textWidth(r.width());
        const int h = text.heightAt(w);
        return {r.x() + lead(), r.y() + (r.height() - h) / 2, w, h};
    }

    void paint(QPainter &p, const QRect &r, const ZdColors &z) const {
        const QColor color = text.style().colorIn(z);
        // A chip, a word and a plain text fill the whole rectangle and return at once. The two
        // marked kinds break out instead, to share the text painting after the switch.
        switch (kind) {
        case Chip: KindChip::paintAt(p, r, label, icon, z); return;
        case Word:
        case Text: text.paint(p, r, color); return;
        case IconFact: {
            p.save();
            // The row turns antialiasing off before it paints its pieces, so the glyph turns it on
            // for itself; save and restore keep that from reaching the text and the pieces after
            // it.
            p.setRenderHint(QPainter::Antialiasing);
            paintGlyph(p, QRectF(r.x(), r.y() + (r.height() - mark()) / 2, mark(), mark()), icon, mark(), color);
            p.restore();
            break;
        }
        case Person:
            Avatar::paintAt(p, QRectF(r.x(), r.y() + (r.height() - mark()) / 2, mark(), mark()), personName, personId);
            break;
        }
        text.paint(p, textRect(r), color);
    }
};

// Where everything goes at one width.
struct TaskRow::Geometry {
    // Width and font generation together are the key of a kept geometry: new fonts change the
    // text's measures even when the width is the same.
    int width = -1;
    int generation = -1;
    int height = 0;
    QRect lamp, title, chevron;
    // One rectangle for each entry of pieces_, at the same index.
    std::vector<QRect> pieces;
};

// Builds the pieces in the order they are shown, and nothing is measured for a width yet. The
// content is fixed from here on: a changed task needs a new row, and face_ records what this one
// was built from so that TaskGroups can tell.
TaskRow::TaskRow(const TaskCard &task, bool showAssignee, bool showProject, bool showGiver, RowEnv env, QWidget *parent)
    : ZdTappable(parent), taskId_(task.id), face_(faceOf(task, showAssignee, showProject, showGiver, env.me)) {
    const QString &me = env.me;
    ViewState::markRecord(this, QStringLiteral("task:") + task.id);
    // An empty id becomes nullopt, so a task whose creator id is also empty is not taken for mine.
    lamp_ = taskLamp(task, me.isEmpty() ? std::nullopt : std::optional<QString>(me));
    const std::optional<QString> due = dueText(task);
    const bool open = isOpenStatus(task.status);
    const QString path = routes::pathWith(QStringLiteral("/task/"), task.id);

    std::optional<UserBrief> person;
    // At most one person is shown. The assignee goes before the giver, and the giver is left out
    // when that is the user.
    if (showAssignee)
        person = task.assignee;
    else if (showGiver && task.createdBy.id != me)
        person = task.createdBy;

    setShapeRadius(0);
    setAccessibleName(task.title);
    title_ = std::make_unique<ShapedText>(task.title, ts({}, 22, 16, 500), kTitleLines);

    pieces_.push_back(Piece::makeWord(lamp_));
    pieces_.push_back(isGeneral(task) ? Piece::makeChip("General work", "work_outline")
                                      : Piece::makeChip("Project work", "folder_open"));
    if (showProject && !isGeneral(task))
        pieces_.push_back(Piece::makeText(task.project.name, role(&ZdColors::inkSoft)));
    // A finished task shows no due text, even if it has a date or is still flagged overdue.
    if (due && task.status != TaskCard::done)
        pieces_.push_back(
            Piece::makeFact("calendar_today", *due, task.isOverdue ? role(&ZdColors::danger) : ColorFn{}));
    if (person)
        pieces_.push_back(Piece::makePerson(
            person->id == me && !me.isEmpty() ? QStringLiteral("You") : fmt::firstName(person->fullName), *person));
    // Marks the split in pieces_: those before it flow together on the facts line, those added
    // after it get a line of their own. A new piece must be pushed on the right side of this line.
    lineCount_ = int(pieces_.size());

    if (open && task.revisionCount > 0)
        pieces_.push_back(Piece::makeFact("undo", "Sent back for changes", role(&ZdColors::warn)));
    if (task.status == TaskCard::onHold && !task.holdReason.isEmpty())
        pieces_.push_back(Piece::makeFact("hourglass_empty", task.holdReason));
    // For the task's creator this line would only name themselves; their lamp is already the "for
    // me" one.
    if (task.status == TaskCard::submitted && task.createdBy.id != me)
        pieces_.push_back(Piece::makeFact("person_outline", fmt::firstName(task.createdBy.fullName) + " checks it"));
    if (task.isDeclined)
        pieces_.push_back(Piece::makeFact(
            "do_not_disturb_on", fmt::firstName(task.assignee.fullName) + " cannot do this", role(&ZdColors::warn)));

    // A screen reader hears the title as the row's name and the rest as its
    // description, each text as far as the row shows it.
    QStringList spoken;
    // The chip has no shaped text to read from and is left out of the spoken description.
    for (const Piece &piece : pieces_)
        if (piece.kind != Piece::Chip) spoken << piece.text.shownText();
    setAccessibleDescription(spoken.join(QStringLiteral(", ")));

    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);

    setSelectedState(env.openHere(path));
    // The handler holds its own copies of env and path, as the constructor's are gone by the time
    // of a tap.
    setOnTap([env, path] { env.openPath(path); });
}

// Defined here because Geometry is complete only in this file, and the unique_ptr that holds it
// needs the complete type to delete it.
TaskRow::~TaskRow() = default;

// Lays out the row for a width and keeps the result. The reference points into a reused slot, so
// read it before asking for other widths: enough of those calls overwrite it.
const TaskRow::Geometry &TaskRow::geometryAt(int width) const {
    // Layouts ask for the same few widths over and over: the last ones are kept.
    const int generation = fontsGeneration();
    for (const auto &g : geometry_)
        if (g && g->width == width && g->generation == generation) return *g;
    auto &slot = geometry_[nextGeometry_];
    // Slots are reused in turn, so the one filled longest ago is overwritten next.
    nextGeometry_ = (nextGeometry_ + 1) % int(std::size(geometry_));
    if (!slot) slot = std::make_unique<Geometry>();
    Geometry &g = *slot;
    g.width = width;
    g.generation = generation;
    g.pieces.assign(pieces_.size(), QRect());

    // The column takes all the width the lamp and the chevron leave, whatever
    // its lines; never less than its least.
    const int column = qMax(minimumSizeHint().width() - kAround, width - kAround);
    const int left = kColumnLeft;
    int y = kTop;
    g.title = QRect(left, y, column, title_->heightAt(column));
    y += g.title.height() + kColumnGap;

    // The facts flow left to right, onto a new line when the width runs out,
    // each centred on its line; one wider than a line gets the line's width.
    const int room = qMax(1, column);
    std::vector<int> line;
    int lineWidth = 0, lineHeight = 0;
    // Places a finished line. It waits for the whole line because centring needs the height of its
    // tallest piece. It leaves y at the line's bottom; the gap between lines is added by the
    // caller, so none follows the last line.
    const auto flush = [&] {
        int x = left;
        for (int i : line) {
            QRect &r = g.pieces[i];
            r.moveTo(x, y + (lineHeight - r.height()) / 2);
            x += r.width() + kFactsHGap;
        }
        y += lineHeight;
        line.clear();
        lineWidth = 0;
        lineHeight = 0;
    };
    for (int i = 0; i < lineCount_; ++i) {
        const Piece &piece = pieces_[i];
        const QSize hint = piece.hint();
        // With room for 254 and pieces of 100, 90 and 60, the first two take 100 + 10 + 90 = 200;
        // the third would make 270, so it starts a new line. The check for an empty line lets a
        // piece wider than the room be placed at all.
        if (!line.empty() && lineWidth + kFactsHGap + hint.width() > room) {
            flush();
            y += kFactsVGap;
        }
        const int w = qMin(hint.width(), room);
        const int h = piece.heightFollowsWidth() ? piece.heightAt(w) : hint.height();
        lineWidth = line.empty() ? w : lineWidth + kFactsHGap + w;
        lineHeight = qMax(lineHeight, h);
        // Only the size is known yet; flush moves the rectangle to its place.
        g.pieces[i] = QRect(0, 0, w, h);
        line.push_back(i);
    }
    if (!line.empty()) flush();

    // The extra lines start at the column's left, as wide as their content; their height is taken at the column's width.
    for (int i = lineCount_; i < int(pieces_.size()); ++i) {
        const Piece &piece = pieces_[i];
        y += kColumnGap;
        g.pieces[i] = QRect(left, y, qMin(piece.hint().width(), column), piece.heightAt(column));
        y += g.pieces[i].height();
    }

    // The row is as tall as the tallest of lamp, column and chevron. For a column of 71 the height
    // is 14 + 71 + 14 = 99 and the lamp's top is 14 + (71 - 40) / 2 = 29. The column itself starts
    // at the top margin and is not centred.
    const int content = std::max({kLamp, y - kTop, kChevron});
    g.height = kTop + content + kBottom;
    g.lamp = QRect(kLeft, kTop + (content - kLamp) / 2, kLamp, kLamp);
    g.chevron = QRect(left + column + kChevronGap, kTop + (content - kChevron) / 2, kChevron, kChevron);
    return g;
}

// The wished width holds the title's hint, all the facts on one line and the widest extra line,
// but is not below the minimum.
QSize TaskRow::sizeHint() const {
    const QSize title = title_->sizeHint();
    int width = title.width(), height = title.height() + kColumnGap;
    int lineWidth = 0, lineHeight = 0;
    for (int i = 0; i < lineCount_; ++i) {
        const QSize hint = pieces_[i].hint();
        lineWidth += (i ? kFactsHGap : 0) + hint.width();
        lineHeight = qMax(lineHeight, hint.height());
    }
    width = qMax(width, lineWidth);
    height += lineHeight;
    for (int i = lineCount_; i < int(pieces_.size()); ++i) {
        const QSize hint = pieces_[i].hint();
        width = qMax(width, hint.width());
        height += kColumnGap + hint.height();
    }
    // As a layout's: the height is the one for the hinted width.
    width = kAround + qMax(minimumSizeHint().width() - kAround, width);
    return {width, heightForWidth(width)};
}

// The facts can wrap to one per line, so the least width is that of the widest single piece, not
// their sum. geometryAt calls this method, so it must not ask for heightForWidth or sizeHint, or
// the calls would go round without end.
QSize TaskRow::minimumSizeHint() const {
    const QSize title = title_->minimumSizeHint();
    int width = title.width(), height = title.height() + kColumnGap;
    QSize line;
    // Takes the larger of each dimension on its own: pieces of 60 by 20 and 48 by 26 give 60 by
    // 26.
    for (int i = 0; i < lineCount_; ++i) line = line.expandedTo(pieces_[i].minimum());
    width = qMax(width, line.width());
    height += line.height();
    for (int i = lineCount_; i < int(pieces_.size()); ++i) {
        const QSize least = pieces_[i].minimum();
        width = qMax(width, least.width());
        height += kColumnGap + least.height();
    }
    return {kAround + width, kTop + std::max({kLamp, height, kChevron}) + kBottom};
}

int TaskRow::heightForWidth(int width) const { return geometryAt(width).height; }

// Reports pieces where they stand at the widget's present width. The range must lie within
// pieces_; it is not checked here.
QList<TaskRow::Placed> TaskRow::placed(int first, int count) const {
    const Geometry &g = geometryAt(width());
    QList<Placed> out;
    for (int i = first; i < first + count; ++i)
        out.append({pieces_[i].shown(), g.pieces[i], pieces_[i].minimum().width()});
    return out;
}

QList<TaskRow::Placed> TaskRow::factsLine() const { return placed(0, lineCount_); }

QList<TaskRow::Placed> TaskRow::factLines() const { return placed(lineCount_, int(pieces_.size()) - lineCount_); }

QStringList TaskRow::iconNames() const {
    QStringList out{StatusLamp::iconNameOf(lamp_.key, false)};
    for (const Piece &piece : pieces_) out << piece.icon;
    out << kChevronIcon;
    // Pieces without an icon, and a lamp that has none, gave empty names; they are dropped, so
    // positions in this list do not match those in pieces_.
    out.removeAll(QString());
    return out;
}

void TaskRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    // The order is back to front: the selected face fills the whole row, so the states must come
    // after it and the lamp, texts and chevron after both, or they would be covered.
    paintFace(p);
    paintStates(p, z.ink);
    const Geometry &g = geometryAt(width());
    StatusLamp::paintAt(p, QRectF(g.lamp), lamp_.key, false, z.lamp(lamp_.key).strong);
    p.setRenderHint(QPainter::Antialiasing, false);
    title_->paint(p, g.title, title_->style().colorIn(z));
    for (size_t i = 0; i < pieces_.size(); ++i) pieces_[i].paint(p, g.pieces[i], z);
    paintIcon(p, QRectF(g.chevron), kChevronIcon, kChevron, z.inkSoft);
}

// Collects what the row's look depends on apart from the title, which looksLike compares itself.
// Anything new that the row shows must be added here too, or update would keep a row with old
// content.
QStringList TaskRow::faceOf(const TaskCard &task, bool showAssignee, bool showProject, bool showGiver,
                            const QString &me) {
    // The yes-or-no parts are packed as bits of one number: an overdue task with a step, in a list
    // showing assignees, gives 1 + 8 + 16 = 25. Of the revision count only "above 0" matters, as
    // the row does not show the number.
    return {
        task.status,
        QString::number(int(task.isOverdue) | int(task.isDeclined) << 1 | int(task.revisionCount > 0) << 2 |
                        int(task.step.has_value()) << 3 | int(showAssignee) << 4 | int(showProject) << 5 |
                        int(showGiver) << 6),
        task.project.name,
        // The due text as it reads now: a row built yesterday may say another day.
        dueText(task).value_or(QString()),
        task.holdReason,
        task.assignee.id,
        task.assignee.fullName,
        task.createdBy.id,
        task.createdBy.fullName,
        me,
    };
}

// The face must come from faceOf with the same flags and user the row was built with, since lists
// are compared entry by entry.
bool TaskRow::looksLike(const TaskCard &task, const QStringList &face) const {
    return title_->text() == task.title && face_ == face;
}

QStringList TaskRow::texts() const {
    QStringList out{title_->text()};
    for (const Piece &piece : pieces_)
        if (piece.kind != Piece::Chip) out << piece.text.text();
    return out;
}

void TaskRow::paintFace(QPainter &p) {
    if (!selectedState()) return;
    const ZdColors &z = zdc(this);
    p.fillRect(rect(), z.surfaceSoft);
    p.setPen(QPen(z.ink, 2));
    p.setBrush(Qt::NoBrush);
    // The pen is 2 wide and straddles its line, so the rectangle is drawn 1 inside the edge;
    // otherwise the outer half of the outline would be cut off.
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

// ---- TaskGroups --------------------------------------------------------

TaskGroups::TaskGroups(const QList<TaskCard> &tasks, const QString &me, bool showAssignee, bool showProject,
                       const std::optional<QString> &emptyText, RowEnv env, QWidget *parent)
    : QWidget(parent), groups_(groupTasks(tasks, me)), me_(me), showAssignee_(showAssignee), showProject_(showProject),
      env_(std::move(env)) {
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    // With no groups there is only the note and no column, which is how update knows that it
    // cannot work in place.
    if (groups_.isEmpty()) {
        box->addWidget(new EmptyNote(emptyText.value_or(QStringLiteral("No open tasks.")), "task_alt"));
        return;
    }
    // The rows must see the same user as the grouping, whatever env came with.
    env_.me = me;
    col_ = new Col(22);
    for (const auto &[title, list] : groups_) {
        const Section section = makeSection(title, makerOf(list, nullptr));
        sections_.append({title, section});
        col_->add(section.box);
    }
    box->addWidget(col_);
}

// Reaches the rows already made as well as those to come, so it does not matter that cards make
// rows late. Rows taken over by an update are not passed again, as they keep their wiring.
void TaskGroups::setOnNewRow(std::function<void(TaskRow *)> wire) {
    onNewRow_ = std::move(wire);
    if (onNewRow_)
        for (TaskRow *row : std::as_const(rows_)) onNewRow_(row);
}

// Each new row is entered in rows_ by its task id, where the next update looks for it, and in
// newRows_, which starts empty at each update.
TaskRow *TaskGroups::makeRow(const TaskCard &task) {
    auto *row = new TaskRow(task, showAssignee_, showProject_, false, env_);
    rows_.insert(task.id, row);
    newRows_ << row;
    if (onNewRow_) onNewRow_(row);
    return row;
}

// Rows are made as the card wants them; while an update runs, a row whose task
// still looks the same is taken over from `reuse` instead.
RowMaker TaskGroups::makerOf(const QList<TaskCard> &list, std::shared_ptr<Reuse> reuse) {
    // The maker owns a copy of the list, as it can run long after the caller's is gone, but it
    // holds a bare pointer to this widget and must not outlive it.
    return {int(list.size()), [this, list, reuse](int i) -> QWidget * {
                const TaskCard &t = list[i];
                if (reuse) {
                    // Taking removes the entry, so a row is handed out once at most. One that no
                    // longer looks right is not marked as kept and is let go at the end of update.
                    TaskRow *row = reuse->old.take(t.id);
                    if (row && row->looksLike(t, TaskRow::faceOf(t, showAssignee_, showProject_, false, me_))) {
                        reuse->kept.insert(row);
                        rows_.insert(t.id, row);
                        return row;
                    }
                }
                return makeRow(t);
            }};
}

TaskGroups::Section TaskGroups::makeSection(const QString &title, RowMaker rows) {
    Section s;
    // The count is read before rows is moved into the card.
    s.count = rows.count;
    s.title = new GroupTitle(title, s.count);
    s.card = new ListCard(std::move(rows));
    s.box = new Col(10, {s.title, s.card});
    return s;
}

namespace {
// Takes a widget out of the view now and deletes it after the current event.
void letGo(QWidget *w) {
    // Qt passes the focus of a hidden widget on to the next one, which would make it jump along
    // the list; clearing it first prevents that.
    if (QWidget *f = QApplication::focusWidget(); f && (f == w || w->isAncestorOf(f))) f->clearFocus();
    w->hide();
    w->setParent(nullptr);
    // The deletion waits for the event loop, because the update may have been started from a
    // handler of this very widget.
    w->deleteLater();
}
} // namespace

// Brings the list up to new tasks in place. False means nothing was touched and the owner has to
// build a new TaskGroups: the old one shows only the empty note, the user changed, or no groups
// are left.
bool TaskGroups::update(const QList<TaskCard> &tasks, const QString &me) {
    if (!col_ || me != me_) return false;
    const QList<TaskGroup> groups = groupTasks(tasks, me);
    if (groups.isEmpty()) return false;
    newRows_.clear();
    // Must be listed before any card gets its new maker. Rows made during the update are not in
    // kept, so if they were in this list they would be let go as well.
    const QList<TaskRow *> before = findChildren<TaskRow *>();
    auto reuse = std::make_shared<Reuse>();
    // Leaves rows_ empty; the makers fill it again with rows taken over and rows newly made.
    reuse->old.swap(rows_);
    QList<QPair<QString, Section>> next;
    for (const auto &[title, list] : groups) {
        // A section is recognised by its title, so its card and box stay when the group is still
        // there.
        auto it = std::find_if(sections_.begin(), sections_.end(), [&](const auto &s) { return s.first == title; });
        if (it == sections_.end()) {
            next.append({title, makeSection(title, makerOf(list, reuse))});
            continue;
        }
        Section s = it->second;
        // Matched sections are removed as they are found, so what remains in sections_ after the
        // loop are the groups that have disappeared.
        sections_.erase(it);
        s.card->setRows(makerOf(list, reuse));
        if (s.count != list.size()) {
            auto *count = new GroupTitle(title, int(list.size()));
            // The title takes its count only when built, so a new one goes in its place.
            // replaceWidget hands back the old layout item, which is ours to delete; the old title
            // widget is let go separately.
            delete s.box->layout()->replaceWidget(s.title, count);
            letGo(s.title);
            s.title = count;
            s.count = int(list.size());
        }
        next.append({title, s});
    }
    // The cards' makers share this object and may run again later. It is copied and emptied here
    // so that they cannot find a row that is about to be deleted.
    const QSet<TaskRow *> kept = reuse->kept;
    // Rows made from now on are new: the old ones not taken over go below.
    reuse->old.clear();
    reuse->kept.clear();
    // Rows not kept go once the cards let them go, so a new row takes an old
    // one's place without the rest moving.
    for (TaskRow *row : before)
        if (!kept.contains(row)) letGo(row);
    for (const auto &[title, s] : std::as_const(sections_)) letGo(s.box);
    sections_ = next;

    auto *lay = static_cast<QVBoxLayout *>(col_->layout());
    // If the same boxes already stand in the right order the layout is left alone. When "Late"
    // empties, its box has left the layout with its parent, so the others still match; a new group
    // is not in the layout yet and forces the refill.
    bool inOrder = lay->count() == sections_.size();
    for (int i = 0; inOrder && i < sections_.size(); ++i) inOrder = lay->itemAt(i)->widget() == sections_[i].second.box;
    if (!inOrder) {
        while (QLayoutItem *item = lay->takeAt(0)) delete item;
        // Taking the items out deleted only the layout's entries, not the boxes, so the old
        // sections go back in with their widgets intact.
        for (const auto &[title, s] : std::as_const(sections_)) lay->addWidget(s.box);
    }
    if (col_->isVisible())
        for (const auto &[title, s] : std::as_const(sections_)) {
            // A widget put into a parent that is already visible does not appear at once by
            // itself, so new boxes and replaced titles are shown here.
            s.box->show();
            s.title->show();
        }
    groups_ = groups;
    return true;
}

// ---- actions -----------------------------------------------------------

QCoro::Task<void> taskAct(Doing ref, TaskDetail task, QString action, std::optional<QVariantMap> body) {
    // The arguments come by value and live in the coroutine's own frame, so they hold even if the
    // caller's are gone before the answer arrives.
    auto sent = task_writes::act(ref, std::move(task), std::move(action), std::move(body));
    co_await std::move(sent);
}

QCoro::Task<void> sendTaskBack(QWidget *context, Doing ref, TaskDetail task, Settle settle) {
    // The question can stay open for long and the screen may close meanwhile; the guarded pointer
    // turns null then, where a bare one would dangle.
    QPointer<QWidget> alive(context);
    const QString name = fmt::firstName(task.assignee.fullName);
    AskTextOptions options;
    options.hint = QStringLiteral("For example: the photo does not show the HMI");
    options.quick = {"The photo is not clear", "A checklist item is not really done", "Wrong file attached"};
    auto ask = askText(context, "Send back for changes", "What needs to change?", "Send back to " + name, options);
    const std::optional<QString> answer = co_await std::move(ask);
    // No answer means the question was dismissed. In that case, or when the widget is gone,
    // nothing is sent and settle is not handed on.
    if (!answer || !alive) co_return;
    const QString reason = *answer;
    auto run = attempt(
        alive,
        [ref, task, reason]() {
            // The typed or picked reason travels in the body of the "return" action under the key
            // "reason".
            return taskAct(ref, task, QStringLiteral("return"), QVariantMap{{"reason", reason}});
        },
        QStringLiteral("Sent back to ") + name, std::move(settle));
    co_await std::move(run);
}
