/*
 * Builds the form for a new task and redraws it from the screen's own fields. A tap or a prompt
 * changes a field such as picked_, due_ or project_ and then calls render(), which replaces the
 * contents of the slots and updates the errors and the save label. The text inputs are made once
 * and never rebuilt, so typing survives a redraw. arrange() moves the same seven blocks between
 * one column and two when the form factor changes. The steps reader follows the chosen project and
 * has to be bound again whenever that changes.
 */
#include "screens/task_new/new_task_screen.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/observable.h"
#include "core/format.h"
#include "data/readers.h"
#include "screens/project/project_rules.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/kit.h"
#include "ui/prompts/prompt_parts.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/status.h"
#include "ui/scaffold/screen_style.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The form's blocks stand 22 apart, between a section's gap and a wide page's.
constexpr int kFormGap = 22;

// A fixed place in the form whose content is swapped by fill(). The slot itself stays in the
// layout, so a redraw does not disturb the blocks around it.
QWidget *slot() {
    auto *w = new QWidget;
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    return w;
}

// Replaces what a slot holds; null content just empties it. The old widgets go through deleteLater
// because the redraw is often started by a tap on one of them: a tapped Face calls togglePerson,
// which renders and so replaces that very Face.
void fill(QWidget *s, QWidget *content) {
    if (!s) return;
    // The cast relies on the widget coming from slot(), which gives it a QVBoxLayout.
    auto *lay = static_cast<QVBoxLayout *>(s->layout());
    while (QLayoutItem *item = lay->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    if (content) lay->addWidget(content);
}

// A field heading with an optional muted second line.
QWidget *label(const QString &text, const std::optional<QString> &sub = std::nullopt) {
    auto *head = new ZdText(text, styles::label());
    if (!sub) return head;
    return new Col(gap::hair, {head, new ZdText(*sub, styles::caption())});
}

// A person to pick: the avatar in a ring, a check when picked, the label and the responsible tag.
class Face : public ZdTappable {
public:
    Face(const QString &name, const QString &id, const QString &text, bool picked, bool responsible,
         std::function<void()> onTap)
        : text_(text), picked_(picked), responsible_(responsible), avatar_(new Avatar(name, id, 50, this)) {
        setOnTap(std::move(onTap));
        setShapeRadius(12);
        // Wide enough for the 50 px avatar with 12 on each side. The responsible tag ends at 84 +
        // 16 = 100, so that face is 104 high instead of 88.
        setFixedSize(74, responsible ? 104 : 88);
        // The avatar covers most of the face; without this it would take the taps meant for the
        // Face.
        avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
        avatar_->setGeometry(12, 4, 50, 50);
        setSelectedState(picked);
        // The ring and the tag are only painted, so the same state is put into words for screen
        // readers.
        setAccessibleName(text + (picked ? QStringLiteral(", picked") : QString()) +
                          (responsible ? QStringLiteral(", responsible") : QString()));
    }

protected:
    void paintFace(QPainter &p) override {
        const ZdColors &z = zdc(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (picked_) {
            p.setPen(QPen(z.primary, 2));
            p.setBrush(Qt::NoBrush);
            // The avatar spans 12 to 62 across and 4 to 54 down, so this ring runs 2 px outside it
            // on each side.
            p.drawEllipse(QRectF(10, 2, 54, 54));
            p.setPen(QPen(z.surface, 2));
            p.setBrush(z.primary);
            const QRectF badge(46, 38, 18, 18);
            p.drawEllipse(badge);
            paintGlyph(p, badge.adjusted(2, 2, -2, -2), QStringLiteral("check"), 14, z.onPrimary);
        }
        const QFont f = styles::caption({}, picked_ ? 600 : 400).font();
        p.setFont(f);
        p.setPen(z.ink);
        // A long name is cut with an ellipsis to 70 px, which leaves 2 px free at either edge.
        p.drawText(QRectF(0, 60, width(), 20), Qt::AlignHCenter | Qt::AlignVCenter,
                   QFontMetrics(f).elidedText(text_, Qt::ElideRight, width() - 4));
        if (responsible_) {
            // 10/14: the tag must fit under a 74 px face.
            const QFont small = ts({}, 14, 10, 600).font();
            const QString tag = QStringLiteral("Responsible");
            // The tag is as wide as its text plus 5 on each side and is then centred: a text of 50
            // gives 60, starting at 7.
            const int w = QFontMetrics(small).horizontalAdvance(tag) + 10;
            const QRectF r((width() - w) / 2.0, 84, w, 16);
            p.setPen(Qt::NoPen);
            p.setBrush(z.lamp(QStringLiteral("working")).tint);
            p.drawRoundedRect(r, 8, 8);
            p.setFont(small);
            p.setPen(z.lamp(QStringLiteral("working")).text);
            p.drawText(r, Qt::AlignCenter, tag);
        }
    }

private:
    QString text_;
    bool picked_, responsible_;
    Avatar *avatar_;
};

// A bordered card whose header opens and closes it.
struct FoldCard {
    // The pointers are for later changes only: card goes into the form and contains the other two,
    // body is shown or hidden, and mark changes its icon.
    QWidget *card;
    QWidget *body;
    ZdIcon *mark;
};

// Keeps no open or closed state of its own. The header only calls onHeader; the screen flips its
// flag there, and renderChecklist then sets the body's visibility and the mark.
FoldCard foldCard(const QString &icon, const QString &title, QWidget *content, std::function<void()> onHeader) {
    auto *header = new ZdTappable;
    header->setShapeRadius(12);
    header->setAccessibleName(title);
    header->setOnTap(std::move(onHeader));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(gap::group, gap::group, gap::group, gap::group);
    row->setSpacing(gap::group);
    row->addWidget(new IconTile(icon, QStringLiteral("grey"), 40));
    auto *t = new ZdText(title, styles::rowTitle());
    t->setWrap(false);
    row->addWidget(t, 1);
    auto *mark = new ZdIcon(QStringLiteral("add"), 22, role(&ZdColors::muted));
    row->addWidget(mark);
    // No top margin, as the header's own padding already separates the two.
    content->setContentsMargins(gap::block, 0, gap::block, gap::block);
    auto *inner = new Col(0, {header, content});
    return {new ZdCard(inner, QMargins(0, 0, 0, 0)), content, mark};
}

class RemoveItem : public ZdTappable {
public:
    explicit RemoveItem(std::function<void()> onTap) {
        setOnTap(std::move(onTap));
        setToolTip(QStringLiteral("Remove"));
        setAccessibleName(QStringLiteral("Remove"));
        setShapeRadius(18);
        // Side 36 with radius 18 gives a round touch area, larger than the 18 px glyph inside it.
        setFixedSize(36, 36);
    }

protected:
    void paintFace(QPainter &p) override {
        paintGlyph(p, QRectF(rect()), QStringLiteral("close"), 18, zdc(this).muted);
    }
};

} // namespace

// ---- the screen --------------------------------------------------------------------

NewTaskScreen::NewTaskScreen(Container &container, std::optional<QString> project, std::optional<QString> step,
                             std::optional<QString> quotation, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("New task");
              p.gap = kFormGap;
              p.leading =
                  new screen_style::IconButton(screen_style::Glyph::close, QStringLiteral("Close without saving"));
              return p;
          }(),
          parent),
      c_(container), quotation_(std::move(quotation)), general_(quotation_.has_value()), project_(std::move(project)),
      step_(std::move(step)), today_(container.today()) {
    // A task that comes from a quotation starts as general work; otherwise the form starts as
    // project work, with the project and step that were handed in.
    QPointer<NewTaskScreen> self(this);
    connect(params().leading, &QAbstractButton::clicked, this, [self] {
        if (self) leave(self);
    });
    members_ = membersProvider(c_);
    projects_ = projectsProvider(c_, QStringLiteral("active"));
    // The project may have been handed in, so its steps are requested now and not only after a
    // choice.
    bindSteps();
    // The readers may answer in any order, or have answered already, so each change redraws the
    // whole form from what is known by then.
    const auto again = [this] { render(); };
    connect(members_.get(), &ReaderBase::changed, this, again);
    connect(projects_.get(), &ReaderBase::changed, this, again);
    connect(&c_.myIdProvider(), &ObservableBase::changed, this, again);

    title_ = new ZdField({}, {},
                         FieldOptions{.hint = QStringLiteral("For example: fit the guard mesh on the outfeed"),
                                      .lines = 4,
                                      .keyboard = KeyboardKind::multiline,
                                      .autofocus = true});
    title_->setObjectName(QStringLiteral("taskTitle"));
    // Drops the editor's own minimum height, so that it does not force the field taller. The
    // editor can be null, hence the test.
    if (title_->textEdit()) title_->textEdit()->setMinimumHeight(0);
    whatBox_ = new Col(gap::row, {label(QStringLiteral("What needs to be done?")), title_});

    kindSlot_ = slot();
    kindBox_ = new Col(gap::row, {label(QStringLiteral("Kind of work")), kindSlot_});

    projectSlot_ = slot();
    // The two error lines are made once, while the pickers around them are rebuilt; renderProject
    // moves them into each new tree.
    projectError_ = fieldErrorText();
    stepError_ = fieldErrorText();
    // The slot is itself the block, because for general work the whole project part disappears,
    // headings included.
    projectBox_ = projectSlot_;

    facesSlot_ = slot();
    whoError_ = fieldErrorText();
    whoBox_ = new Col(
        gap::row, {label(QStringLiteral("Who does it?"), QStringLiteral("Pick one or more. The first is responsible.")),
                   facesSlot_, whoError_});

    chipsSlot_ = slot();
    timeSlot_ = slot();
    dueError_ = fieldErrorText();
    whenBox_ = new Col(gap::row, {label(QStringLiteral("By when?")), chipsSlot_, timeSlot_, dueError_});

    itemsSlot_ = slot();
    item_ = new ZdField({}, {}, FieldOptions{.hint = QStringLiteral("Add an item"), .action = InputAction::done});
    item_->setObjectName(QStringLiteral("newItem"));
    // Pressing Enter in the field and tapping the add button both end in addItem().
    connect(item_, &ZdField::submitted, this, [this] { addItem(); });
    auto *addButton = new ZdButton(
        {},
        [self] {
            if (self) self->addItem();
        },
        Btn::grey, QStringLiteral("add"));
    addButton->setToolTip(QStringLiteral("Add item"));
    addButton->setAccessibleName(QStringLiteral("Add item"));
    auto *inputLine = new QWidget;
    auto *il = new QHBoxLayout(inputLine);
    il->setContentsMargins(0, 0, 0, 0);
    il->setSpacing(gap::item);
    il->addWidget(item_, 1);
    il->addWidget(addButton);
    const FoldCard list = foldCard(QStringLiteral("checklist"), QStringLiteral("Checklist (optional)"),
                                   new Col(gap::row, {itemsSlot_, inputLine}), [self] {
                                       if (self) self->setChecklistOpen(!self->checklistOpen_);
                                   });
    checklistBox_ = list.card;
    checklistBody_ = list.body;
    checklistMark_ = list.mark;

    details_ = new ZdField({}, {},
                           FieldOptions{.hint = QStringLiteral("Anything the person needs to know"),
                                        .lines = 6,
                                        .keyboard = KeyboardKind::multiline});
    details_->setObjectName(QStringLiteral("taskDetails"));
    // The switch already shows its new position, so only the field is stored and no redraw is
    // needed.
    auto *urgent = new SwitchRow(QStringLiteral("Urgent"), std::nullopt, false, [self](bool on) {
        if (self) self->urgent_ = on;
    });
    urgentRow_ = urgent;
    const FoldCard more = foldCard(QStringLiteral("notes"), QStringLiteral("More details (optional)"),
                                   new Col(gap::row, {details_, urgent}), [self] {
                                       if (self) self->setDetailsOpen(!self->detailsOpen_);
                                   });
    detailsBox_ = more.card;
    detailsBody_ = more.body;
    detailsMark_ = more.mark;

    auto *form = new QWidget;
    form_ = form;
    auto *lay = new QVBoxLayout(form);
    lay->setContentsMargins(0, 0, 0, 0);
    setChildren({form});

    save_ = new ActionButton(
        {},
        [self]() -> QCoro::Task<void> {
            // A button's action must return a task, so when the screen has gone an empty coroutine
            // that finishes at once stands in.
            if (!self) return []() -> QCoro::Task<void> { co_return; }();
            return self->save();
        },
        Btn::primary, QStringLiteral("send"));
    save_->setObjectName(QStringLiteral("saveTask"));
    setFooter(new FootBar({save_}));

    connect(this, &Screen::formChanged, this, [this] { arrange(); });
    // The blocks have no place in the form until this has run once. It ends in a render of its
    // own.
    arrange();
    render();
}

NewTaskScreen::~NewTaskScreen() = default;

QString NewTaskScreen::me() const { return c_.myIdProvider().value(); }

// Points steps_ at the reader of the chosen project. It may be called at any time: it returns
// early when the project is the same and its reader exists, or when there is still no project.
void NewTaskScreen::bindSteps() {
    const QString id = project_.value_or(QString());
    if (id == boundSteps_ && (steps_ || id.isEmpty())) return;
    boundSteps_ = id;
    // The old reader may live on elsewhere; without the disconnect its later answers would keep
    // redrawing this form.
    if (steps_) disconnect(steps_.get(), nullptr, this, nullptr);
    steps_ = id.isEmpty() ? nullptr : stepsProvider(c_, id);
    if (steps_) connect(steps_.get(), &ReaderBase::changed, this, [this] { render(); });
}

// Two columns in the dialog, one scrolling list elsewhere.
void NewTaskScreen::arrange() {
    if (!form_) return;
    const bool two = form() == Form::dialog;
    // arranged_ is needed for the first call, when twoColumns_ may already equal the wanted layout
    // although nothing has been placed yet.
    if (arranged_ && two == twoColumns_) return;
    arranged_ = true;
    twoColumns_ = two;
    auto *lay = static_cast<QVBoxLayout *>(form_->layout());
    const QList<QWidget *> blocks{whatBox_, kindBox_, projectBox_, whoBox_, whenBox_, checklistBox_, detailsBox_};
    // The blocks are taken out first, because deleting the old columns would delete any block
    // still inside them.
    for (QWidget *b : blocks) b->setParent(nullptr);
    while (QLayoutItem *item = lay->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    if (two) {
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        // 28 between the dialog's two columns: wider than the blocks' gap, so they read as two.
        h->setSpacing(28);
        // What the task is goes to the left; who does it, by when and the optional parts go to the
        // right. Both columns are aligned to the top, so the shorter one is not stretched.
        h->addWidget(new Col(kFormGap, {whatBox_, kindBox_, projectBox_}), 1, Qt::AlignTop);
        h->addWidget(new Col(kFormGap, {whoBox_, whenBox_, checklistBox_, detailsBox_}), 1, Qt::AlignTop);
        lay->addWidget(row);
    } else {
        lay->addWidget(new Col(kFormGap, blocks));
    }
    // Qt hid the blocks when they lost their parent. This also shows the project block, so the
    // render() that follows has to hide it again for general work.
    for (QWidget *b : blocks) b->show();
    render();
}

// Redraws from the fields alone and is therefore safe to repeat. A setter that changes what is
// shown only has to store its value and call this.
void NewTaskScreen::render() {
    renderKind();
    renderProject();
    renderWho();
    renderWhen();
    renderChecklist();
    renderErrors();
    if (save_) save_->setLabel(saveLabel());
}

// The result points into the reader's list, so use it at once and do not keep it across a change.
// It is null while the list loads and also when the project is not among the active ones.
const Project *NewTaskScreen::chosenProject() const {
    if (!project_ || !projects_->value()) return nullptr;
    for (const Project &p : *projects_->value())
        if (p.id == *project_) return &p;
    return nullptr;
}

// Searches all steps and not just the offered ones, so a step that was handed in shows its name
// even if it no longer takes new tasks. The pointer is as short-lived as that of chosenProject().
const PlanStep *NewTaskScreen::chosenStep() const {
    if (!step_ || !steps_ || !steps_->value()) return nullptr;
    for (const PlanStep &s : *steps_->value())
        if (s.id == *step_) return &s;
    return nullptr;
}

// Empty while the steps load as well as when none qualifies; renderProject disables the picker in
// both cases.
QList<PlanStep> NewTaskScreen::offeredSteps() const {
    QList<PlanStep> out;
    if (!steps_ || !steps_->value()) return out;
    // Only a step at work or not started yet takes a new task.
    for (const PlanStep &s : *steps_->value())
        if (s.state == QLatin1String("in_progress") || s.state == QLatin1String("not_started")) out << s;
    return out;
}

// The user comes first as "Me" and is skipped among the members, so nobody appears twice. Before
// the members have loaded, the list is "Me" alone.
QList<QPair<QString, QString>> NewTaskScreen::people() const {
    QList<QPair<QString, QString>> out{{me(), QStringLiteral("Me")}};
    for (const Membership &m : members_->value().value_or(QList<Membership>{}))
        if (m.user.id != me())
            out.append({m.user.id, m.user.fullName.trimmed().section(' ', 0, 0, QString::SectionSkipEmpty)});
    return out;
}

// An id that is not among the loaded members gives an empty name, which callers have to expect
// while the list loads.
QString NewTaskScreen::nameOf(const QString &id) const {
    if (id == me()) return QStringLiteral("Me");
    for (const Membership &m : members_->value().value_or(QList<Membership>{}))
        if (m.user.id == id) return fmt::firstName(m.user.fullName);
    return {};
}

QString NewTaskScreen::saveLabel() const {
    return new_task::saveLabel(picked_, me(), [this](const QString &id) { return nameOf(id); });
}

void NewTaskScreen::renderKind() {
    QPointer<NewTaskScreen> self(this);
    auto *tiles = new QWidget;
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::row);
    row->addWidget(new ChoiceTile(
                       QStringLiteral("folder"), QStringLiteral("Project work"), !general_,
                       [self] {
                           if (self) self->setGeneral(false);
                       },
                       ChoiceTile::Look::Inline),
                   1);
    row->addWidget(new ChoiceTile(
                       QStringLiteral("work"), QStringLiteral("General work"), general_,
                       [self] {
                           if (self) self->setGeneral(true);
                       },
                       ChoiceTile::Look::Inline),
                   1);
    fill(kindSlot_, tiles);
}

void NewTaskScreen::renderProject() {
    if (!projectSlot_) return;
    // Both error lines are detached before fill() throws the old pickers away, or they would be
    // deleted along with them.
    projectError_->setParent(nullptr);
    stepError_->setParent(nullptr);
    // Only the display is cleared. project_ and step_ keep their values, so switching back to
    // project work brings the earlier choice back.
    if (general_) {
        fill(projectSlot_, nullptr);
        projectSlot_->hide();
        return;
    }
    QPointer<NewTaskScreen> self(this);
    const Project *p = chosenProject();
    PickerField::Options po;
    po.icon = QStringLiteral("folder");
    po.hint = !p;
    if (p && !p->client.isEmpty()) po.note = p->client;
    auto *projectPicker = new PickerField(
        {}, p ? p->name : QStringLiteral("Choose a project"),
        [self] {
            if (self) self->chooseProject();
        },
        po);
    projectPicker->setObjectName(QStringLiteral("projectPicker"));
    QList<QWidget *> parts{new Col(gap::row, {label(QStringLiteral("Project")), projectPicker, projectError_.data()})};
    // Tests the id and not the project found: with an id that was handed in, the step picker
    // appears even while the project list is loading.
    if (project_) {
        const PlanStep *s = chosenStep();
        PickerField::Options so;
        so.icon = QStringLiteral("format_list_bulleted");
        so.hint = !s;
        if (s) so.note = trackWord(s->track);
        const bool offers = !offeredSteps().isEmpty();
        auto *stepPicker = new PickerField(
            {}, s ? s->name : QStringLiteral("Choose a step"),
            [self] {
                // The offer is checked again at the moment of the tap, so an empty list of steps
                // is never opened.
                if (self && !self->offeredSteps().isEmpty()) self->chooseStep();
            },
            so);
        stepPicker->setObjectName(QStringLiteral("stepPicker"));
        stepPicker->setEnabled(offers);
        parts << new Col(gap::row, {label(QStringLiteral("Step")), stepPicker, stepError_.data()});
    }
    fill(projectSlot_, new Col(kFormGap, parts));
    projectSlot_->show();
}

void NewTaskScreen::renderWho() {
    QPointer<NewTaskScreen> self(this);
    auto *strip = new QWidget;
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::tight);
    const QList<Membership> members = members_->value().value_or(QList<Membership>{});
    for (const auto &[id, text] : people()) {
        // The avatar is given the full name where the member is known, while the caption stays
        // short: the user's own face reads "Me" but carries the real name.
        QString name = text;
        for (const Membership &m : members)
            if (m.user.id == id) name = m.user.fullName;
        const bool picked = picked_.contains(id);
        // With one person there is nothing to tell apart, so the tag appears from two on. For
        // picked_ = [b, a] it goes to b, the first one picked, whatever the order on screen.
        const bool responsible = picked && picked_.size() >= 2 && picked_.first() == id;
        auto *face = new Face(name, id, text, picked, responsible, [self, id] {
            if (self) self->togglePerson(id);
        });
        face->setObjectName("face:" + id);
        row->addWidget(face, 0, Qt::AlignTop);
    }
    row->addStretch(1);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(strip);
    // The strip is 88 high, or 104 once someone carries the tag, so the height is worked out at
    // each redraw: 100 or 116 with the extra 12.
    scroll->setFixedHeight(strip->sizeHint().height() + 12);
    scroll->viewport()->setAutoFillBackground(false);
    strip->setAutoFillBackground(false);
    // Keep the sideways place across redraws.
    const int keep = facesScroll_ ? facesScroll_->horizontalScrollBar()->value() : 0;
    // The old position has been read by now, so the pointer can move on to the new scroll area
    // before fill() discards the old one.
    facesScroll_ = scroll;
    fill(facesSlot_, scroll);
    scroll->horizontalScrollBar()->setValue(keep);
}

void NewTaskScreen::renderWhen() {
    QPointer<NewTaskScreen> self(this);
    const auto chip = [&](const QString &key, const QString &text) {
        auto *p = new Pill(text, choice_ == key, Pill::Look::pill, [self, key] {
            if (self) self->tapWhen(key);
        });
        p->setPillHeight(48);
        p->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        p->setObjectName("when:" + key);
        return p;
    };
    // The date stands on the chip only if it was picked there. After "Tomorrow", due_ is set too,
    // but this chip still reads "Pick a date".
    const QString pickText =
        choice_ == QLatin1String("pick") && due_ ? fmt::day(*due_, c_.now()) : QStringLiteral("Pick a date");
    auto *grid = new QWidget;
    auto *col = new QVBoxLayout(grid);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(gap::item);
    for (const auto &pair : {std::pair{chip("today", "Today"), chip("tomorrow", "Tomorrow")},
                             std::pair{chip("week", "This week"), chip("pick", pickText)}}) {
        auto *r = new QHBoxLayout;
        r->setSpacing(gap::item);
        r->addWidget(pair.first, 1);
        r->addWidget(pair.second, 1);
        col->addLayout(r);
    }
    fill(chipsSlot_, grid);
    // A time means nothing without a day, so the link disappears with the date. time_ itself is
    // kept and shows again with the next date.
    if (!due_) {
        fill(timeSlot_, nullptr);
        timeSlot_->hide();
        return;
    }
    auto *link = new LinkText(time_ ? "At " + fmt::clock(*time_) : QStringLiteral("+ Add a time"), [self] {
        if (self) self->pickTime();
    });
    link->setObjectName(QStringLiteral("timeLink"));
    fill(timeSlot_, link);
    timeSlot_->show();
}

void NewTaskScreen::renderChecklist() {
    QPointer<NewTaskScreen> self(this);
    QList<QWidget *> lines;
    for (int i = 0; i < checklist_.size(); ++i) {
        auto *line = new QWidget;
        auto *h = new QHBoxLayout(line);
        h->setContentsMargins(0, 0, 0, 0);
        h->setSpacing(gap::row);
        h->addWidget(new ZdIcon(QStringLiteral("check_box_outline_blank"), 20, role(&ZdColors::muted)));
        h->addWidget(new ZdText(checklist_.at(i)), 1);
        // The index is fixed when the line is built. That holds because adding or removing an item
        // redraws all lines, and removeItem() checks the range as well.
        h->addWidget(new RemoveItem([self, i] {
            if (self) self->removeItem(i);
        }));
        lines << line;
    }
    fill(itemsSlot_, lines.isEmpty() ? nullptr : new Col(gap::small, lines));
    // An empty slot is hidden so that it leaves no gap above the input line.
    itemsSlot_->setVisible(!lines.isEmpty());
    // A checklist with items stays open whatever checklistOpen_ says, so entered items are never
    // folded out of sight.
    const bool open = checklistOpen_ || !checklist_.isEmpty();
    checklistBody_->setVisible(open);
    static_cast<ZdIcon *>(checklistMark_.data())->setName(open ? "expand_less" : "add");
    // The details card follows its flag alone; text typed there does not keep it open.
    detailsBody_->setVisible(detailsOpen_);
    static_cast<ZdIcon *>(detailsMark_.data())->setName(detailsOpen_ ? "expand_less" : "add");
}

void NewTaskScreen::renderErrors() {
    // Gives nothing when there is no error or none for that key, and that empty result is what
    // removes an old message from its field.
    const auto field = [this](const char *key) { return error_ ? error_->field(QLatin1String(key)) : std::nullopt; };
    if (title_) title_->setError(field("title"));
    showFieldError(projectError_, field("project"));
    showFieldError(stepError_, field("step_id"));
    // Assignee and co-workers are picked in one strip, so they share one error line; the
    // assignee's message wins if both have one.
    showFieldError(whoError_, field("assignee_id") ? field("assignee_id") : field("co_worker_ids"));
    showFieldError(dueError_, field("due_date"));
}

// ---- changes ---------------------------------------------------------------------------

void NewTaskScreen::setGeneral(bool general) {
    general_ = general;
    render();
}

void NewTaskScreen::chooseProjectId(const QString &id) {
    project_ = id;
    // A step belongs to one project, so the old choice is dropped before the new project's steps
    // are bound.
    step_.reset();
    bindSteps();
    render();
}

void NewTaskScreen::chooseStepId(const QString &id) {
    step_ = id;
    render();
}

void NewTaskScreen::togglePerson(const QString &id) {
    // removeOne returns false if the id was absent, and then it is added at the end. The order
    // matters, as the first is responsible: from [a, b], tapping a leaves [b], and tapping it
    // again gives [b, a].
    if (!picked_.removeOne(id)) picked_ << id;
    render();
}

void NewTaskScreen::tapWhen(const QString &key) {
    if (key == QLatin1String("pick")) {
        // The screen is passed as a parameter and not captured: the lambda object is gone once
        // this statement ends, while a coroutine's parameters live on in its own frame across the
        // wait.
        [](QPointer<NewTaskScreen> s) -> QCoro::Task<void> {
            auto pick = pickDay(s, s->due_.value_or(s->today_), s->today_);
            const std::optional<QDate> day = co_await std::move(pick);
            // Closing the picker without a day leaves the earlier choice and date untouched, and
            // the screen may have gone during the wait.
            if (!day || !s) co_return;
            s->choice_ = QStringLiteral("pick");
            s->due_ = *day;
            s->render();
        }(QPointer<NewTaskScreen>(this));
        return;
    }
    // A second tap on the chosen chip takes the date away again. "Pick a date" never gets here, so
    // tapping it again opens the picker with the current date.
    if (choice_ == key) {
        choice_.clear();
        due_.reset();
    } else {
        choice_ = key;
        // Any key other than the first two counts as "week", so a new chip would need its own case
        // here.
        due_ = key == QLatin1String("today")      ? today_
               : key == QLatin1String("tomorrow") ? new_task::tomorrow(today_)
                                                  : new_task::thisWeek(today_);
    }
    render();
}

void NewTaskScreen::setTime(const QTime &time) {
    time_ = time;
    render();
}

void NewTaskScreen::addItem() {
    // Spaces around the text are dropped, and a blank entry adds nothing.
    const QString text = item_ ? item_->text().trimmed() : QString();
    if (text.isEmpty()) return;
    checklist_ << text;
    item_->setText({});
    render();
    // The cursor returns to the field so that several items can be typed in a row, also after a
    // tap on the button.
    item_->setFocus();
}

void NewTaskScreen::removeItem(int index) {
    if (index < 0 || index >= checklist_.size()) return;
    checklist_.removeAt(index);
    render();
}

void NewTaskScreen::setChecklistOpen(bool open) {
    checklistOpen_ = open;
    render();
}

void NewTaskScreen::setDetailsOpen(bool open) {
    detailsOpen_ = open;
    render();
}

void NewTaskScreen::setUrgent(bool urgent) {
    urgent_ = urgent;
    // Sets the switch directly, since render() does not touch it; this keeps the row and urgent_
    // the same when the value comes from code.
    if (auto *row = qobject_cast<SwitchRow *>(urgentRow_.data())) row->setValue(urgent);
}

// ---- prompts -------------------------------------------------------------------------------

QCoro::Task<void> NewTaskScreen::chooseProject() {
    // Taken before the wait, because the screen can be closed while the sheet is open and `this`
    // may not be used after that.
    QPointer<NewTaskScreen> self(this);
    QList<Choice<QString>> choices;
    for (const Project &p : projects_->value().value_or(QList<Project>{}))
        choices << Choice<QString>{p.id, p.name, p.client.isEmpty() ? std::nullopt : std::optional<QString>(p.client)};
    auto pick = pickOne<QString>(this, choices, QStringLiteral("Which project?"), project_);
    const std::optional<QString> id = co_await std::move(pick);
    // No id means the sheet was closed without a choice, and the form stays as it was. Choosing a
    // project also clears the step, through chooseProjectId().
    if (id && self) self->chooseProjectId(*id);
}

QCoro::Task<void> NewTaskScreen::chooseStep() {
    QPointer<NewTaskScreen> self(this);
    QList<Choice<QString>> choices;
    // Lists only the steps that take new tasks, each with its track's word as the second line.
    for (const PlanStep &s : offeredSteps()) choices << Choice<QString>{s.id, s.name, trackWord(s.track)};
    auto pick = pickOne<QString>(this, choices, QStringLiteral("Which step?"), step_);
    const std::optional<QString> id = co_await std::move(pick);
    if (id && self) self->chooseStepId(*id);
}

QCoro::Task<void> NewTaskScreen::pickTime() {
    QPointer<NewTaskScreen> self(this);
    // The leading :: calls the free prompt function; without it the name would mean this method.
    // The clock opens at the time already set, or at 17:30.
    auto picked = ::pickTime(this, time_.value_or(QTime(17, 30)));
    const std::optional<QTime> time = co_await std::move(picked);
    // Cancelling keeps the earlier time, if there was one.
    if (!time || !self) co_return;
    self->setTime(*time);
}
