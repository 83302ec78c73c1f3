/*
 * Shows the form that starts a project, sends it, and moves on to the new project. Choices live in
 * state_; a tap changes state_ first and then redraws the part concerned, so widgets can be thrown
 * away and built again at any time. The name and client fields are the exception: they hold their
 * own text and are moved between the phone and wide layouts, not rebuilt. start() gathers both
 * into one request, and a refused request comes back as state_.error, which the render methods
 * spread over the fields.
 */
#include "screens/projects/start_project_screen.h"

#include "api/json_reader.h"
#include "api/models/project.h"
#include "core/api.h"
#include "core/container.h"
#include "data/project_writes.h"
#include "ui/kit/holder.h"
#include "ui/frames/wide_frame.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/cols.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/screen_style.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// An error takes the place of the help text, in the danger colour, so a note never shows both.
ZdText *startNote(const std::optional<QString> &error, const QString &help) {
    auto *t = new ZdText(error.value_or(help), error ? styles::caption(role(&ZdColors::danger)) : styles::caption());
    return t;
}

const QString kStepsTitle = QStringLiteral("Steps for this project");

} // namespace

StartProjectScreen::StartProjectScreen(Container &container, std::optional<QString> quotation, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Start a project");
              p.gap = 20;
              p.wideBody = contentHolder();
              p.leading =
                  new screen_style::IconButton(screen_style::Glyph::close, QStringLiteral("Close without saving"));
              return p;
          }(),
          parent),
      c_(container), quotation_(std::move(quotation)) {
    // Guards the callbacks that may run after the screen has gone; it turns null when the screen
    // is destroyed.
    QPointer<StartProjectScreen> self(this);
    connect(params().leading, &QAbstractButton::clicked, this, [self] {
        if (self) leave(self);
    });
    members_ = membersProvider(c_);
    templates_ = stepTemplateProvider(c_);
    // Without a quotation this reader stays null, so each use below tests it before asking for its
    // value.
    if (quotation_) quotationReader_ = quotationProvider(c_, *quotation_);

    name_ = new ZdField(QStringLiteral("Project name"), {});
    name_->setObjectName(QStringLiteral("startName"));
    client_ = new ZdField(QStringLiteral("Client"), {});
    client_->setObjectName(QStringLiteral("startClient"));
    quotationBox_ = contentHolder();
    peopleBox_ = contentHolder();
    poBox_ = contentHolder();

    // The key is set before the section is built, so the first drawing already has it. Listing it
    // as a second source lets a tap or an error redraw the steps while the templates stay the
    // same.
    stepsShown_.set(stepsShownKey());
    steps_ = loadedOver<QList<StepTemplate>>(
        templates_, [this](const QList<StepTemplate> &steps) { return stepsBody(steps); }, retryOf(templates_),
        {LoadedSource::value(QStringLiteral("choices"), stepsShown_)});

    phoneHolder_ = contentHolder();
    setChildren({phoneHolder_});
    wideHolder_ = contentHolder();
    // The cast relies on contentHolder() giving its widget a QVBoxLayout.
    static_cast<QVBoxLayout *>(params().wideBody->layout())->addWidget(new WidePage({wideHolder_}, 20, 1180));

    // The button needs a task in every case, so when the screen has gone it gets a coroutine that
    // ends at once.
    start_ = new ActionButton(QStringLiteral("Start the project"), [self]() -> QCoro::Task<void> {
        if (!self) return []() -> QCoro::Task<void> { co_return; }();
        return self->start();
    });
    start_->setObjectName(QStringLiteral("startProject"));

    // Signals are connected first, then everything is drawn once from what the readers already
    // hold, as a value that is there before the connection sends no signal. arrange() needs the
    // holders and steps_, and renderFoot() needs start_, so both come after those are made.
    follow();
    prefill();
    renderQuotation();
    renderPeople();
    renderPo();
    arrange();
    renderFoot();
}

StartProjectScreen::~StartProjectScreen() = default;

// Links each source to the parts drawn from it. New templates only refresh the foot here, because
// steps_ follows that reader itself. A change of form lays out the parts and the foot again.
void StartProjectScreen::follow() {
    connect(members_.get(), &ReaderBase::changed, this, [this] { renderPeople(); });
    connect(templates_.get(), &ReaderBase::changed, this, [this] { renderFoot(); });
    if (quotationReader_)
        connect(quotationReader_.get(), &ReaderBase::changed, this, [this] {
            prefill();
            renderQuotation();
        });
    connect(&c_.myIdProvider(), &ObservableBase::changed, this, [this] { renderPeople(); });
    connect(this, &Screen::formChanged, this, [this] {
        arrange();
        renderFoot();
    });
}

// Gives an empty list while the members are not loaded, so callers need no case of their own for
// that.
QList<Membership> StartProjectScreen::members() const { return members_->value().value_or(QList<Membership>{}); }

QString StartProjectScreen::me() const { return c_.myIdProvider().value(); }

// Once per form: later changes of the quotation leave the fields to the user.
void StartProjectScreen::prefill() {
    if (state_.prefilled || !quotationReader_ || !quotationReader_->value()) return;
    state_.prefilled = true;
    name_->setText(quotationReader_->value()->title);
    client_->setText(quotationReader_->value()->client);
}

void StartProjectScreen::renderQuotation() {
    if (!quotationReader_ || !quotationReader_->value()) {
        putInHolder(quotationBox_, nullptr, {}, WhenEmpty::hide);
        return;
    }
    const QuotationDetail &q = *quotationReader_->value();
    // Empty parts are skipped, so a quotation without a client shows its title alone, with no
    // dangling separator.
    QStringList about;
    for (const QString &part : {q.title, q.client})
        if (!part.isEmpty()) about << part;
    putInHolder(quotationBox_,
                new InfoBox(QStringLiteral("description"), "From quotation Q-" + QString::number(q.number),
                            about.join(QStringLiteral(" · ")), QStringLiteral("blue")),
                {}, WhenEmpty::hide);
}

// Phone: one column, the steps last. Wide: the form's fixed column beside the steps.
void StartProjectScreen::arrange() {
    const bool wide = form() != Form::phone;
    // wideLaidOut_ starts unset and so equals neither true nor false: the first call always lays
    // out, and later ones only when the form really changes.
    if (wideLaidOut_ == wide) return;
    wideLaidOut_ = wide;
    const QList<QWidget *> parts{quotationBox_, name_, client_, peopleBox_, poBox_};
    // The parts are taken out before the holders are emptied. A Qt parent deletes its children, so
    // parts left in the old column could go with it, along with the text typed so far.
    for (QWidget *w : parts) w->setParent(nullptr);
    steps_->setParent(nullptr);
    putInHolder(phoneHolder_, nullptr, {}, WhenEmpty::hide);
    putInHolder(wideHolder_, nullptr, {}, WhenEmpty::hide);
    if (wide) {
        auto *left = new Col(gap::section, parts);
        leftColumn_ = left;
        // The form and its steps stand 32 apart, more than a wide page's sections.
        putInHolder(
            wideHolder_,
            new Cols({ColSpec{{left}, 460, gap::section}, ColSpec{{steps_}, std::nullopt, gap::section}}, 32, 420), {},
            WhenEmpty::hide);
    } else {
        QList<QWidget *> all = parts;
        all << steps_;
        putInHolder(phoneHolder_, new Col(gap::section, all), {}, WhenEmpty::hide);
    }
    // Qt hides a widget when its parent changes, so each part must be shown again. The quotation
    // box stays hidden until there is a quotation to show.
    for (QWidget *w : parts) w->setVisible(w != quotationBox_ || (quotationReader_ && quotationReader_->value()));
    steps_->show();
    // The form is part of the steps key, so this has the section drawn for the new layout.
    renderSteps();
}

// Builds the manager, helper and checker fields anew from state_ and the member list. They are
// drawn together because a choice in one changes what the others may show: making someone manager
// takes that person out of the helper pills. The selection survives since it is held as ids.
void StartProjectScreen::renderPeople() {
    QPointer<StartProjectScreen> self(this);
    const QString myId = me();
    const QList<Membership> all = members();
    const auto field = [this](const char *key) {
        return state_.error ? state_.error->field(QLatin1String(key)) : std::nullopt;
    };

    QList<PillItem> managers;
    for (const Membership &m : all)
        if (m.user.id != myId) managers << PillItem{m.user.id, start_project::firstName(m.user.fullName)};
    // The user comes last, and from the id alone, so "Me" can be picked even before the members
    // have loaded.
    if (!myId.isEmpty()) managers << PillItem{myId, QStringLiteral("Me")};
    auto *managerPills = new Pills(QStringLiteral("Manager"), managers,
                                   state_.manager.isEmpty() ? QSet<QString>{} : QSet<QString>{state_.manager},
                                   [self](const QString &id) {
                                       if (self) self->tapManager(id);
                                   });
    managerNote_ = startNote(field("manager_id"), QStringLiteral("One person. Runs the project day to day."));

    QList<PillItem> helpers;
    // The manager is left out, so nobody can be tapped into both roles.
    for (const Membership &m : all)
        if (m.user.id != state_.manager)
            helpers << PillItem{m.user.id,
                                m.user.id == myId ? QStringLiteral("Me") : start_project::firstName(m.user.fullName)};
    auto *helperPills =
        new Pills(QStringLiteral("Helpers"), helpers, QSet<QString>(state_.helpers.begin(), state_.helpers.end()),
                  [self](const QString &id) {
                      if (self) self->tapHelper(id);
                  });
    helpersNote_ = startNote(field("helper_ids"), QStringLiteral("At least one. They stand in for the manager."));

    // An empty checker means the user. A checker who is not in the loaded members shows as a blank
    // name rather than wrongly as "Me (CEO)".
    QString checkerName = QStringLiteral("Me (CEO)");
    if (!state_.checker.isEmpty()) {
        checkerName.clear();
        for (const Membership &m : all)
            if (m.user.id == state_.checker) checkerName = m.user.fullName;
    }
    auto *checker = new PickerField(QStringLiteral("Checker"), checkerName, [self] {
        if (self) self->pickChecker();
    });
    checker->setObjectName(QStringLiteral("startChecker"));
    checkerField_ = checker;
    checkerNote_ =
        startNote(field("checker_id"),
                  QStringLiteral("Approves the check steps. Cannot be the manager or a helper of this project."));

    putInHolder(peopleBox_,
                new Col(gap::section, {new Col(gap::small, {managerPills, managerNote_}),
                                       new Col(gap::small, {helperPills, helpersNote_}),
                                       new Col(gap::small, {checker, checkerNote_})}),
                {}, WhenEmpty::hide);
}

void StartProjectScreen::renderPo() {
    QPointer<StartProjectScreen> self(this);
    auto *row = new SwitchRow(
        QStringLiteral("This project needs no PO"),
        QStringLiteral("Otherwise you are reminded every third working day until the client’s PO is entered"),
        state_.poNotNeeded, [self](bool on) {
            if (self) self->setPoNotNeeded(on);
        });
    putInHolder(poBox_, new ListCard({row}), {}, WhenEmpty::hide);
}

// What the steps section shows beside the standard steps: the layout, the
// ticked set and the steps' own error.
QString StartProjectScreen::stepsShownKey() const {
    const std::optional<QString> error = state_.error ? state_.error->field(QStringLiteral("steps")) : std::nullopt;
    // "(default)" keeps an untouched list apart from one with every step unticked, which joins to
    // an empty string. The three parts are joined with a control character because the ids already
    // use the comma: a wide form with a and b ticked and no error gives "wide", "a,b" and "".
    return QStringList{form() == Form::phone ? QStringLiteral("phone") : QStringLiteral("wide"),
                       state_.ticked ? state_.ticked->join(QLatin1Char(',')) : QStringLiteral("(default)"),
                       error.value_or(QString())}
        .join(QChar(0x1f));
}

void StartProjectScreen::renderSteps() { stepsShown_.set(stepsShownKey()); }

void StartProjectScreen::renderFoot() {
    // start() builds its body from the templates, so the button stays off until they are there.
    // This comes before the early return because it must follow each change of the templates, even
    // when the bar itself stays.
    start_->setEnabled(templates_->value().has_value());
    const bool wide = form() != Form::phone;
    if (wideFoot_ == wide) return;
    wideFoot_ = wide;
    // The button moves to the new bar, so a start that is running stays busy.
    start_->setParent(nullptr);
    setFooter(new FootBar({start_}, wide ? std::optional<QString>(QStringLiteral(
                                               "You can change the people and the plan after the project has started."))
                                         : std::nullopt));
}

// Spreads state_.error over the fields by their server names. With no error each lookup gives
// nothing, so the same call also clears old marks; start() uses it that way before it sends.
void StartProjectScreen::renderErrors() {
    const auto field = [this](const char *key) {
        return state_.error ? state_.error->field(QLatin1String(key)) : std::nullopt;
    };
    name_->setError(field("name"));
    client_->setError(field("client"));
    renderPeople();
    renderSteps();
}

// Takes both lists because the ticks are worked out from all the templates, while a column shows
// only its own track.
QWidget *StartProjectScreen::stepRows(const QList<StepTemplate> &all, const QList<StepTemplate> &shown,
                                      bool withTrack) {
    QPointer<StartProjectScreen> self(this);
    QList<QWidget *> rows;
    for (const StepTemplate &s : shown) {
        // The tap keeps the id only, and tapStep() looks the step up in the list loaded at that
        // moment. A "close" step gets an empty tap, as it cannot be unticked.
        const QString id = s.id;
        std::function<void()> tap;
        if (s.kind != QLatin1String("close"))
            tap = [self, id] {
                if (self) self->tapStep(id);
            };
        const QString tags = start_project::stepTags(s, withTrack);
        rows << new TickRow(s.name, tags.isEmpty() ? std::nullopt : std::optional<QString>(tags),
                            state_.shownTicked(s, all), tap);
    }
    return new ListCard(rows);
}

// Draws the steps for the current form: on a phone one list with the track among the tags, on a
// wide page a count above two columns, with Software and Together sharing the second.
QWidget *StartProjectScreen::stepsBody(const QList<StepTemplate> &steps) {
    const std::optional<QString> error = state_.error ? state_.error->field(QStringLiteral("steps")) : std::nullopt;
    ZdText *errorText = nullptr;
    if (error) {
        errorText = fieldErrorText();
        showFieldError(errorText, error);
    }
    if (form() == Form::phone)
        return new Col(gap::row, {new SectionTitle(kStepsTitle), stepRows(steps, steps, true), errorText});

    // Counts the ticks as shown, not the stored ids, so a "close" step is always included. With a
    // on by default, b off and a "close" step, it reads "2 of 3 standard steps ticked".
    int ticked = 0;
    for (const StepTemplate &s : steps) ticked += state_.shownTicked(s, steps) ? 1 : 0;
    auto *head = new QWidget;
    auto *row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::group);
    row->addWidget(new SectionTitle(kStepsTitle), 0, Qt::AlignVCenter);
    auto *count = new ZdText(QStringLiteral("%1 of %2 standard steps ticked").arg(ticked).arg(steps.size()),
                             styles::bodySmall(role(&ZdColors::muted)));
    count->setObjectName(QStringLiteral("stepsCount"));
    row->addWidget(count, 1, Qt::AlignVCenter);

    // A track without steps gives null instead of a title over an empty card.
    const auto group = [&](const QString &title, const char *track) -> QWidget * {
        QList<StepTemplate> of;
        for (const StepTemplate &s : steps)
            if (s.track == QLatin1String(track)) of << s;
        if (of.isEmpty()) return nullptr;
        return new Col(gap::row, {new SectionTitle(title), stepRows(steps, of, false)});
    };
    auto *cols =
        new Cols({ColSpec{{group(QStringLiteral("Hardware"), "hardware")}, std::nullopt, gap::block},
                  ColSpec{{group(QStringLiteral("Software"), "software"), group(QStringLiteral("Together"), "common")},
                          std::nullopt,
                          gap::block}},
                 20, 240);
    return new Col(gap::group, {head, cols, errorText});
}

// ---- choices ------------------------------------------------------------------

void StartProjectScreen::tapManager(const QString &id) {
    // All the people fields are redrawn, since the new manager may have just stopped being a
    // helper or the checker.
    state_.tapManager(id);
    renderPeople();
}

void StartProjectScreen::tapHelper(const QString &id) {
    state_.tapHelper(id);
    renderPeople();
}

// Without a loaded list there are no defaults to start from, so the tap is ignored. An id that is
// not in the list changes no tick.
void StartProjectScreen::tapStep(const QString &id) {
    if (!templates_->value()) return;
    for (const StepTemplate &s : *templates_->value())
        if (s.id == id) state_.tapStep(s, *templates_->value());
    renderSteps();
}

// Stores the choice before drawing, because renderPo() reads the switch position from state_.
void StartProjectScreen::setPoNotNeeded(bool on) {
    state_.poNotNeeded = on;
    renderPo();
}

// Lets the user pick who approves the check steps, then redraws the people fields. Dismissing the
// sheet keeps the earlier choice.
QCoro::Task<void> StartProjectScreen::pickChecker() {
    QPointer<StartProjectScreen> self(this);
    const QString myId = me();
    QList<Choice<QString>> choices;
    for (const Membership &m : members()) {
        // The manager and the helpers are not offered, which keeps the rule stated under the
        // field.
        if (m.user.id == state_.manager || state_.helpers.contains(m.user.id)) continue;
        choices << Choice<QString>{m.user.id, m.user.id == myId ? QStringLiteral("Me (CEO)") : m.user.fullName,
                                   std::nullopt, new Avatar(m.user.fullName, m.user.id, 32)};
    }
    // An empty checker stands for the user, so the user's own entry is marked as the current one.
    const QString current = state_.checker.isEmpty() ? myId : state_.checker;
    auto pick = pickOne<QString>(this, choices, QStringLiteral("Who checks?"), current);
    const std::optional<QString> id = co_await std::move(pick);
    if (!id || !self) co_return;
    // The user's id is read again after the wait, because picking oneself must be stored as empty
    // by the id that holds now.
    self->state_.pickChecker(*id, self->me());
    self->renderPeople();
}

// ---- starting -------------------------------------------------------------------

namespace {

// The new project's id from any successful answer: a Project, else an object with an id.
QString startedProjectId(const QJsonValue &answer) {
    if (!answer.isObject()) return {};
    try {
        return Project::fromJson(answer.toObject()).id;
    } catch (const ReadError &) {
        // An answer that cannot be read as a whole project may still name its id. With {"id":
        // "p7"} this gives "p7"; an id that is missing or not a string gives an empty string,
        // which start() handles as started but unknown.
        const QJsonValue id = answer.toObject().value(QStringLiteral("id"));
        return id.isString() ? id.toString() : QString();
    }
}

} // namespace

// Sends the form and moves on. The order matters: old errors are cleared, the request is fixed,
// then the answer is awaited, and the key is renewed only after success.
QCoro::Task<void> StartProjectScreen::start() {
    QPointer<StartProjectScreen> self(this);
    if (!templates_->value()) co_return;
    state_.error.reset();
    renderErrors();
    // Body and headers are taken before the wait, so edits made while the request runs do not
    // change what is sent.
    const QJsonObject body = state_.body(name_->text(), client_->text(), *templates_->value());
    const Api::Headers headers = key_.headers();
    Doing ref = c_.doing();
    QJsonValue answer;
    try {
        auto post = quotation_ ? project_writes::startFromQuotation(ref, *quotation_, body, headers)
                               : project_writes::start(ref, c_.orgIdProvider().value(), body, headers);
        answer = co_await std::move(post);
    } catch (const ApiError &e) {
        // Errors are shown only if the screen is still there, but the exception goes on to the
        // caller either way. The key is not renewed on this path, so another try goes out under
        // the same one.
        if (self) {
            self->state_.error = e;
            self->renderErrors();
        }
        throw;
    }
    if (!self) co_return;
    // The project exists now, so a further start from this form would be a new request and needs a
    // new key.
    self->key_.renew();
    const QString id = startedProjectId(answer);
    Navigation *nav = Navigation::of(self);
    if (!nav) co_return;
    const quint64 route = nav->routeOf(self);
    // If the user has left the form while the answer was on its way, its route is off the stack
    // and the page now shown must not be replaced.
    if (route != 0 && !nav->isOnStack(route)) co_return;
    QString next;
    if (!id.isEmpty()) {
        next = routes::pathWith(QStringLiteral("/project/"), id, QStringLiteral("?tab=plan"));
    } else {
        // Without an id there is no project page to open, so a toast reports the success and the
        // user lands on the quotation, or on the project list if there was none.
        toast(self, QStringLiteral("The project was started."));
        next = quotation_ ? routes::pathWith(QStringLiteral("/quotation/"), *quotation_) : QStringLiteral("/projects");
    }
    // The form's route is replaced, not covered, so going back does not lead to a form that has
    // already been sent.
    nav->replace(route, next);
}
