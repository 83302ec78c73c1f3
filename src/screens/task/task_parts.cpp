/*
 * Builds the widgets of the task screen from a task record and the values worked out by
 * taskNotions. Each builder makes its part anew from its arguments and keeps no link to the
 * record: callbacks copy the item, the file or the action they need. Some parts return null when
 * there is nothing to show, so the caller has to test them before adding them. TaskPartActions
 * decides what can be pressed, as a missing function leaves its row or tile without a tap.
 * PhotoTile and ChecklistBar paint themselves and take their theme colours at each paint.
 */
#include "screens/task/task_parts.h"

#include "core/fixed_colors.h"
#include "core/format.h"
#include "ui/kit/card.h"
#include "ui/kit/chip.h"
#include "ui/kit/dashed_box.h"
#include "ui/kit/icon.h"
#include "ui/kit/metrics.h"
#include "ui/kit/layout.h"
#include "ui/kit/link_text.h"
#include "ui/kit/marks.h"
#include "ui/kit/notes.h"
#include "ui/kit/row.h"
#include "ui/kit/text.h"
#include "ui/kit/tick.h"
#include "ui/rows/status.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// "Responsible": the small tinted tag beside the assignee.
class ResponsibleTag : public QWidget {
public:
    // Fixed both ways, so a layout cannot stretch the tag beyond its text.
    ResponsibleTag() { setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed); }
    QSize sizeHint() const override {
        const QFontMetrics fm(styles::tag().font());
        // The extra 16 leaves 8 on each side of the centred text. The font must be the one used in
        // paintEvent, or the text would no longer fit the measured width.
        return {fm.horizontalAdvance(text()) + 16, 20};
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The colours are asked for at each paint and not stored, so a repaint is enough after a
        // change of theme.
        const ZdColors &z = zdc(this);
        const ToneColors tone = z.tone(QStringLiteral("blue"));
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(path, tone.face);
        p.setPen(tone.text);
        p.setFont(styles::tag().font());
        p.drawText(rect(), Qt::AlignCenter, text());
    }

private:
    static QString text() { return QStringLiteral("Responsible"); }
};

// One person of the facts: a 26 px avatar and "You" or the first name.
QWidget *person(const UserBrief &user, const QString &me, bool responsible) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::small);
    row->addWidget(Avatar::of(user, 26));
    // 15/21: a name held to the 26 px avatar's height beside it.
    auto *name = new ZdText(personName(user, me), ts({}, 21, 15, 500));
    // The name stays on one line, and the fixed size policy below keeps the person at its natural
    // width, so avatar, name and tag stay together as one piece.
    name->setWrap(false);
    row->addWidget(name);
    if (responsible) row->addWidget(new ResponsibleTag, 0, Qt::AlignVCenter);
    w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return w;
}

// One line of the card of facts: icon, a 96 px label and the value.
QWidget *fact(const TaskFact &f, const QString &me) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::row);
    row->addWidget(new ZdIcon(f.icon, 20, role(&ZdColors::muted)), 0, Qt::AlignTop);
    // 14/22: the label keeps the value's line height, so both lines stand level.
    auto *label = new ZdText(f.label, ts(role(&ZdColors::muted), 22, 14));
    label->setFixedWidth(96);
    row->addWidget(label, 0, Qt::AlignTop);
    // A fact shows either its people or its text. When people are given, the value is ignored.
    if (f.people.isEmpty()) {
        // A late fact only changes colour; without it an empty colour function is passed, which
        // leaves the choice to the body style.
        auto *value = new ZdText(f.value, styles::body(f.late ? role(&ZdColors::danger) : ColorFn{}, 500));
        value->setMaxLines(kNameLines);
        // The stretch gives the value all the width that the icon and the 96 px label leave over.
        row->addWidget(value, 1);
    } else {
        QList<QWidget *> people;
        for (const TaskFactPerson &p : f.people) people << person(p.user, me, p.responsible);
        row->addWidget(wrapLine(people, gap::group, gap::small), 1);
    }
    // Built from the visible label, as in "fact:Who", so a new wording of the label also changes
    // the name by which the widget is found.
    w->setObjectName(QStringLiteral("fact:") + f.label);
    return w;
}

// For the short text at the end of a section's title line, such as "3 of 5 done", which must not
// break.
QWidget *rightText(const QString &text, ColorFn color, int weight) {
    auto *t = new ZdText(text, styles::bodySmall(std::move(color), weight));
    t->setWrap(false);
    return t;
}

} // namespace

QWidget *taskHead(const TaskDetail &task, const TaskNotions &notions) {
    QList<QWidget *> chips;
    // The lamp depends on more than the status: a task waiting for this user's check and an
    // overdue one are passed on as such.
    chips << new StatusChip(taskLampOf(task.status, {.forMe = notions.forMyCheck, .late = task.isOverdue}), true);
    // A step is what makes a task project work, the same test that taskFacts uses for its project
    // lines.
    chips << (task.step ? new KindChip(QStringLiteral("Project work"), QStringLiteral("folder"))
                        : new KindChip(QStringLiteral("General work"), QStringLiteral("work")));
    // Only the two highest levels get a chip, and "high" reads as "Urgent". Any other priority
    // adds nothing, so most of the row stays quiet.
    if (task.priority == QLatin1String("critical") || task.priority == QLatin1String("high"))
        chips << new StatusChip(Lamp{QStringLiteral("late"), task.priority == QLatin1String("critical")
                                                                 ? QStringLiteral("Critical")
                                                                 : QStringLiteral("Urgent")});
    auto *title = new ZdText(task.title, styles::recordTitle());
    // A long title is held to a few lines so that it cannot push the rest of the task down without
    // limit.
    title->setMaxLines(kRecordTitleLines);
    title->setObjectName(QStringLiteral("taskTitle"));
    return new Col(gap::group, {wrapLine(chips, gap::item, gap::item), title});
}

QList<QWidget *> taskNoticeBoxes(const TaskDetail &task, const QString &me, const QDateTime &now) {
    QList<QWidget *> out;
    // InfoBox takes the tone last while TaskNotice holds it second. All four are strings, so a
    // mix-up would still compile.
    for (const TaskNotice &n : taskNotices(task, me, now)) out << new InfoBox(n.icon, n.title, n.text, n.tone);
    return out;
}

QWidget *taskFactsCard(const TaskDetail &task, const QString &me, const QDateTime &now) {
    // 14 between facts: wider than a row's gap, so lines of people stay apart.
    auto *col = new Col(14);
    for (const TaskFact &f : taskFacts(task, me, now)) col->add(fact(f, me));
    auto *card = new ZdCard(col);
    card->setObjectName(QStringLiteral("taskFacts"));
    return card;
}

QWidget *taskDescription(const TaskDetail &task) {
    // Null instead of an empty text, so the caller can leave out the gap around it as well.
    if (task.description.isEmpty()) return nullptr;
    // 15/24: the description reads as running text, with more air than the body.
    auto *text = new ZdText(task.description, ts({}, 24, 15));
    text->setObjectName(QStringLiteral("taskDescription"));
    return text;
}

QWidget *checklistSection(const TaskDetail &task, const TaskNotions &notions, const TaskPartActions &act) {
    if (task.checklist.isEmpty()) return nullptr;
    // Goes by the totals of the record, not by the rows below. The test for at least 1 keeps 0 of
    // 0 from counting as complete.
    const bool complete = task.checklistTotal >= 1 && task.checklistTotal == task.checklistDone;
    auto *count = rightText(QStringLiteral("%1 of %2 done").arg(task.checklistDone).arg(task.checklistTotal),
                            role(complete ? &ZdColors::ok : &ZdColors::muted), 600);
    count->setObjectName(QStringLiteral("checklistCount"));
    // The cast comes before the division: 3 of 5 gives 0.6, where whole numbers would give 0. A
    // total of 0 is caught first, as it cannot be divided by.
    const qreal fraction = task.checklistTotal > 0 ? qreal(task.checklistDone) / task.checklistTotal : 0;
    QList<QWidget *> rows;
    for (const ChecklistItem &item : task.checklist) {
        // Stays empty when the work is not live or no toggle was given; the row then only shows
        // its state. The lambda copies the item, because the loop's reference ends long before a
        // tap.
        std::function<void()> tap;
        // A row whose change is under way keeps its tap and its focus (a
        // disabled row would hand the keys to the next line); the toggle
        // itself drops a second press.
        if (notions.workLive && act.toggle) tap = [toggle = act.toggle, item] { toggle(item); };
        auto *row = new TickRow(item.text, std::nullopt, item.isDone, tap);
        // The item's id tells apart rows that have the same text.
        row->setObjectName(QStringLiteral("item:") + item.id);
        rows << row;
    }
    auto *section = new Col(gap::row, {new GroupTitle(QStringLiteral("Checklist"), std::nullopt, count),
                                       new ChecklistBar(fraction, complete), new ListCard(rows)});
    section->setObjectName(QStringLiteral("checklist"));
    return section;
}

QWidget *photoSection(const TaskNotions &notions, const TaskPartActions &act) {
    // Without photos the section still appears while work is live, because it then has the tile
    // for adding one.
    if (notions.photos.isEmpty() && !notions.workLive) return nullptr;
    QList<QWidget *> tiles;
    for (const TaskAttachment &a : notions.photos) {
        std::function<void()> tap;
        // The function and the file are copied into the tap, since the arguments of this builder
        // are gone by the time it runs.
        if (act.open) tap = [open = act.open, file = a.file] { open(file); };
        tiles << new PhotoTile(a.file, tap);
    }
    // The add tile comes after the photos and needs both live work and a function to call.
    if (notions.workLive && act.addFile) {
        auto *add = new ZdTappable;
        add->setObjectName(QStringLiteral("addPhoto"));
        add->setAccessibleName(QStringLiteral("Add photo"));
        // True asks for a photo; the link in the files section calls the same function with false.
        add->setOnTap([addFile = act.addFile] { addFile(true); });
        auto *col = new QVBoxLayout(add);
        col->setContentsMargins(gap::item, gap::block, gap::item, gap::group);
        col->setSpacing(gap::tight);
        col->addWidget(new ZdIcon(QStringLiteral("photo_camera"), 26, role(&ZdColors::muted)), 0, Qt::AlignHCenter);
        auto *label = new ZdText(QStringLiteral("Add photo"), styles::bodySmall(role(&ZdColors::muted), 600));
        label->setAlignment(Qt::AlignHCenter);
        col->addWidget(label);
        auto *box = new DashedBox(add);
        // The same size as a PhotoTile, so the add tile lines up with the pictures in the row.
        box->setFixedSize(metric::photo);
        tiles << box;
    }
    auto *optional = rightText(QStringLiteral("Optional"), role(&ZdColors::muted), 400);
    auto *section = new Col(gap::row, {new GroupTitle(QStringLiteral("Photos"), std::nullopt, optional),
                                       wrapLine(tiles, gap::row, gap::row)});
    section->setObjectName(QStringLiteral("photos"));
    return section;
}

// Unlike the checklist and the photos, this section is returned in every case: with no files it is
// just the title and the link.
QWidget *fileSection(const TaskNotions &notions, const TaskPartActions &act) {
    // The link is shown even without an addFile function, so the test is made when it is pressed.
    // Calling an empty std::function would throw.
    auto *link = new LinkText(QStringLiteral("+ Add a file"), [addFile = act.addFile] {
        if (addFile) addFile(false);
    });
    link->setObjectName(QStringLiteral("addFile"));
    auto *section = new Col(gap::row, {new GroupTitle(QStringLiteral("Files"), std::nullopt, link)});
    // The card is added only when it has rows, so no empty frame appears under the title.
    if (!notions.files.isEmpty()) {
        QList<QWidget *> rows;
        for (const TaskAttachment &a : notions.files) {
            RowOptions o;
            o.subtitle =
                fmt::firstName(a.file.uploadedBy.fullName) + QStringLiteral(" \u00B7 ") + fmt::fileSize(a.file.size);
            o.leading = new IconTile(QStringLiteral("insert_drive_file"), QStringLiteral("grey"), 40);
            o.trailing = new ZdIcon(QStringLiteral("file_download"), 22, role(&ZdColors::muted));
            // Without an open function the row keeps its download icon but gets no tap.
            if (act.open) o.onTap = [open = act.open, file = a.file] { open(file); };
            rows << new ZdRow(a.file.name, o);
        }
        section->add(new ListCard(rows));
    }
    section->setObjectName(QStringLiteral("files"));
    return section;
}

QWidget *noteBubble(const Comment &note, const QDateTime &now) {
    auto *w = new QWidget;
    auto *row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::row);
    // Held to the top, so the avatar stays beside the first lines when the note is long.
    row->addWidget(Avatar::of(note.author, 30), 0, Qt::AlignTop);
    auto *head =
        new ZdText(fmt::firstName(note.author.fullName) + QStringLiteral(" \u00B7 ") + fmt::ago(note.createdAt, now),
                   styles::caption(role(&ZdColors::muted), 600));
    auto *body = new ZdText(note.body, styles::body());
    auto *card = new ZdCard(new Col(gap::tight, {head, body}), QMargins(gap::group, gap::row, gap::group, gap::group));
    row->addWidget(card, 1);
    w->setObjectName(QStringLiteral("note"));
    return w;
}

// ---- PhotoTile ------------------------------------------------------------

PhotoTile::PhotoTile(const StoredFile &file, std::function<void()> onTap, QWidget *parent)
    : ZdTappable(parent), name_(file.name) {
    // The face has room for only part of a long name, so the full name is also given as the
    // tooltip and to screen readers.
    setFixedSize(metric::photo);
    setAccessibleName(file.name);
    setToolTip(file.name);
    setOnTap(std::move(onTap));
}

void PhotoTile::paintFace(QPainter &p) {
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    p.fillPath(path, z.isDark ? z.outline : z.inkSoft);
    QColor icon = fixedColors::onStrong();
    icon.setAlpha(200);
    // The icon is placed in the area above the lowest 20 px, which keeps it clear of the name.
    paintIcon(p, QRectF(0, 0, width(), height() - 20), QStringLiteral("image"), 30, icon);
    const QFont font = styles::tag({}, 500).font();
    p.setFont(font);
    p.setPen(fixedColors::onStrong());
    // Leaves 10 px on each side and 6 px below: a tile 100 wide has 80 for the name. The name is
    // cut with an ellipsis to this same width, measured in the font it is drawn with.
    const QRect textRect(10, height() - 24, width() - 20, 18);
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(font).elidedText(name_, Qt::ElideRight, textRect.width()));
}

// ---- ChecklistBar ---------------------------------------------------------

ChecklistBar::ChecklistBar(qreal fraction, bool complete, QWidget *parent)
    : QWidget(parent), fraction_(qBound<qreal>(0, fraction, 1)), complete_(complete) {
    // A height of 6 goes with the corner radius of 3 in paintEvent, which gives the bar fully
    // round ends. The fraction was already held between 0 and 1, so the fill cannot run past the
    // track.
    setFixedHeight(6);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ChecklistBar::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ZdColors &z = zdc(this);
    QPainterPath track;
    track.addRoundedRect(QRectF(rect()), 3, 3);
    p.fillPath(track, z.line);
    // With nothing done only the track is drawn.
    if (fraction_ <= 0) return;
    QPainterPath fill;
    // At 0.6 a bar 200 wide is filled to 120. The fill is drawn over the track from the left edge.
    fill.addRoundedRect(QRectF(0, 0, width() * fraction_, height()), 3, 3);
    // The colour follows complete_, not the fraction, so bar and count change to their finished
    // look by the same test in checklistSection.
    p.fillPath(fill, z.lamp(complete_ ? QStringLiteral("done") : QStringLiteral("working")).strong);
}
