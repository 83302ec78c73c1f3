/*
 * Draws one list of step templates in two layouts and runs the sheets that add, change and remove
 * a step. The reader steps_ feeds both phoneBody() and wideBody(), which build their lines with
 * row(). A tap on a line opens openMenu(), which then awaits change() or remove(). Each write
 * takes the organisation id and its other inputs by value before it waits, so the request does not
 * lean on the screen still being there.
 */
#include "screens/projects/standard_steps_screen.h"

#include "core/create_key.h"
#include "core/container.h"
#include "data/project_writes.h"
#include "screens/projects/projects_rules.h"
#include "ui/frames/wide_frame.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/cols.h"
#include "ui/prompts/sheets.h"

#include <QJsonObject>
#include <QVBoxLayout>

namespace {

// Turns the form's answers into the request body, key for key, so the Ask keys in add() and
// change() are also the JSON field names. Only the name is altered: "  Wiring " is sent as
// "Wiring". The contains() check keeps a form without a name from gaining an empty one.
QJsonObject stepFormBody(const QVariantMap &values) {
    QJsonObject body = QJsonObject::fromVariantMap(values);
    if (body.contains(QStringLiteral("name")))
        body.insert(QStringLiteral("name"), values.value(QStringLiteral("name")).toString().trimmed());
    return body;
}

// Shared by add() and change(), so both forms put the same question in the same words.
const QString kStepName = QStringLiteral("Name of the step");
const QString kStepChecked = QStringLiteral("The checker must approve it");
const QString kStepTicked = QStringLiteral("Ticked when a project starts");

} // namespace

StandardStepsScreen::StandardStepsScreen(Container &container, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Standard steps");
              p.gap = 20;
              p.wideBody = new QWidget;
              return p;
          }(),
          parent),
      c_(container) {
    // Callbacks hold this guarded pointer, which turns null when the screen is destroyed, so a
    // late call does nothing instead of touching freed memory.
    QPointer<StandardStepsScreen> self(this);
    steps_ = stepTemplateProvider(c_);
    // Both layouts share the one reader, so a retry from either of them invalidates the list for
    // both.
    const auto retry = [self] {
        if (self) self->steps_->invalidate();
    };
    phone_ = loadedOver<QList<StepTemplate>>(
        steps_, [self](const QList<StepTemplate> &s) -> QWidget * { return self ? self->phoneBody(s) : nullptr; },
        retry);
    wide_ = loadedOver<QList<StepTemplate>>(
        steps_, [self](const QList<StepTemplate> &s) -> QWidget * { return self ? self->wideBody(s) : nullptr; },
        retry);

    // Both bodies are built here whatever the form is: the phone list becomes the screen's child,
    // and the wide one goes into the wideBody widget made in the parameters.
    setChildren({phone_});

    auto *wideLay = new QVBoxLayout(params().wideBody);
    wideLay->setContentsMargins(0, 0, 0, 0);
    wideLay->addWidget(new WidePage({wide_}, 20));
    // The phone has its button in the foot bar; the wide top bar carries the create button.
    // Each change builds the chrome again and calls this anew: only what is missing is made.
    const auto chrome = [self] {
        if (!self) return;
        const auto add = [self] {
            if (self) self->add();
        };
        // Each branch first takes away the other form's control, then adds its own if it is
        // absent. Going from phone to wide drops the foot bar and sets the top button; a second
        // call in the same form changes nothing.
        if (self->form() != Form::phone) {
            if (self->params().footer) self->setFooter(nullptr);
            if (!self->params().newButton) self->setNewButton(new NewButton(QStringLiteral("Add a step"), add));
        } else {
            if (self->params().newButton) self->setNewButton(nullptr);
            if (!self->params().footer) {
                auto *addButton = new ZdButton(QStringLiteral("Add a step"), add, Btn::outline, QStringLiteral("add"));
                addButton->setObjectName(QStringLiteral("addStep"));
                self->setFooter(new FootBar({addButton}));
            }
        }
    };
    connect(this, &Screen::formChanged, this, chrome);
    // The signal reports later changes of form only, so the first chrome is set by hand.
    chrome();
}

StandardStepsScreen::~StandardStepsScreen() = default;

// Builds one numbered line, for example "3. Wiring". The tap keeps a copy of the step, so the menu
// opens for the step as it was drawn even if the list has been fetched again since.
QWidget *StandardStepsScreen::row(const StepTemplate &step, int position, bool phone) {
    QPointer<StandardStepsScreen> self(this);
    const QString subtitle = start_project::templateSubtitle(step, phone);
    RowOptions o;
    if (!subtitle.isEmpty()) o.subtitle = subtitle;
    if (!step.defaultOn) o.trailing = new ZdChip(QStringLiteral("Off by default"), QStringLiteral("grey"));
    o.chevron = true;
    o.onTap = [self, step] {
        if (self) self->openMenu(step);
    };
    return new ZdRow(QStringLiteral("%1. %2").arg(position).arg(step.name), o);
}

QWidget *StandardStepsScreen::phoneBody(const QList<StepTemplate> &steps) {
    QList<QWidget *> rows;
    for (int i = 0; i < steps.size(); ++i) rows << row(steps[i], i + 1, true);
    if (rows.isEmpty()) return new EmptyNote(QStringLiteral("No standard steps yet."));
    return new ListCard(rows);
}

// Three columns of at least 230 with 16 between: side by side from 722 px, else stacked.
QWidget *StandardStepsScreen::wideBody(const QList<StepTemplate> &steps) {
    QList<ColSpec> columns;
    for (const auto &[title, track] :
         {std::pair{"Hardware", "hardware"}, std::pair{"Software", "software"}, std::pair{"Together", "common"}}) {
        QList<QWidget *> rows;
        // The number is the step's place in the whole list, not in its column. With the tracks
        // hardware, common, hardware, the Hardware column shows 1 and 3, so a step has the same
        // number here as on a phone.
        for (int i = 0; i < steps.size(); ++i)
            if (steps[i].track == QLatin1String(track)) rows << row(steps[i], i + 1, false);
        ColSpec trackColumn;
        trackColumn.gap = 10;
        // A track without steps still adds its column, but with no title over an empty card.
        if (!rows.isEmpty()) trackColumn.children = {new SectionTitle(QString::fromLatin1(title)), new ListCard(rows)};
        columns << trackColumn;
    }
    return new Cols(columns, gap::block, 230);
}

// Asks for a new step and sends it. Untouched, the form gives a step in the common track that
// needs no check and is ticked at the start. The name has no initial value.
QCoro::Task<void> StandardStepsScreen::add() {
    const QList<Ask> asks{
        Ask{.key = "name", .label = kStepName},
        Ask{.key = "track",
            .label = "Where",
            .kind = AskKind::choice,
            .initial = QStringLiteral("common"),
            .choices = {{"hardware", "Hardware"}, {"software", "Software"}, {"common", "Together"}}},
        Ask{.key = "needs_check", .label = kStepChecked, .kind = AskKind::toggle, .initial = false},
        Ask{.key = "default_on", .label = kStepTicked, .kind = AskKind::toggle, .initial = true},
    };
    // The organisation is read once, when the form opens, so every send from this form goes to the
    // same one.
    Doing ref = c_.doing();
    const QString orgId = c_.orgIdProvider().value();
    // One standard step per opened form, however often a lost answer is sent again.
    const CreateKey key;
    auto submit = [ref, orgId, key](QVariantMap v) {
        return project_writes::addStepTemplate(ref, orgId, stepFormBody(v), key.headers());
    };
    auto form = askForm(this, QStringLiteral("Add the step"), asks, submit, QStringLiteral("Add a standard step"));
    co_await std::move(form);
}

// The step is taken by value because the coroutine goes on after its caller has returned; a
// reference into the list could dangle once the menu has been waited for.
QCoro::Task<void> StandardStepsScreen::openMenu(StepTemplate step) {
    QPointer<StandardStepsScreen> self(this);
    QList<Choice<QString>> choices{{QStringLiteral("change"), QStringLiteral("Rename, or change how it starts"),
                                    std::nullopt, new IconTile(QStringLiteral("edit"), QStringLiteral("grey"), 40)}};
    // Steps of the kinds "close" and "client" can be changed but not removed, so their menu has a
    // single entry.
    if (step.kind != QLatin1String("close") && step.kind != QLatin1String("client"))
        choices << Choice<QString>{QStringLiteral("remove"), QStringLiteral("Remove from the standard steps"),
                                   std::nullopt, new IconTile(QStringLiteral("delete"), QStringLiteral("red"), 40)};
    auto pick = pickOne<QString>(this, choices, step.name);
    const std::optional<QString> chosen = co_await std::move(pick);
    // Nothing is chosen when the menu is dismissed, and the screen may have gone while it was
    // open. Both must be checked before self is used again.
    if (!chosen || !self) co_return;
    if (*chosen == QLatin1String("change")) {
        auto run = self->change(step);
        co_await std::move(run);
    } else {
        auto run = self->remove(step);
        co_await std::move(run);
    }
}

// The questions depend on the kind: a "close" step is asked for its name only, a "client" step for
// its name and whether it starts ticked, and other kinds for the check as well. The track is not
// asked here.
QCoro::Task<void> StandardStepsScreen::change(StepTemplate step) {
    QList<Ask> asks{Ask{.key = "name", .label = kStepName, .initial = step.name}};
    const bool close = step.kind == QLatin1String("close");
    if (!close && step.kind != QLatin1String("client"))
        asks << Ask{.key = "needs_check", .label = kStepChecked, .kind = AskKind::toggle, .initial = step.needsCheck};
    if (!close)
        asks << Ask{.key = "default_on", .label = kStepTicked, .kind = AskKind::toggle, .initial = step.defaultOn};
    Doing ref = c_.doing();
    const QString orgId = c_.orgIdProvider().value();
    const QString id = step.id;
    auto submit = [ref, orgId, id](QVariantMap v) {
        return project_writes::changeStepTemplate(ref, orgId, id, stepFormBody(v));
    };
    auto form = askForm(this, QStringLiteral("Save"), asks, submit, QStringLiteral("Change the step"));
    co_await std::move(form);
}

// Copies the id out of the step first, so the call handed to attempt() needs neither the step nor
// the screen.
QCoro::Task<void> StandardStepsScreen::remove(StepTemplate step) {
    Doing ref = c_.doing();
    const QString orgId = c_.orgIdProvider().value();
    const QString id = step.id;
    auto run = attempt(
        this, [ref, orgId, id]() { return project_writes::removeStepTemplate(ref, orgId, id); },
        QStringLiteral("Removed"));
    co_await std::move(run);
}
