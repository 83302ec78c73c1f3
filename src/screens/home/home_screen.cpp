/*
 * Builds the first screen and its bar from the container's readers and observables. When a reader,
 * the filter, the user or the wide flag changes, loaded_ runs body again, and body makes new
 * widgets from the values of that moment. The filter switch only writes the shared value, and the
 * rows and buttons navigate, so no control edits the built widgets. placeChrome works beside this
 * and keeps the title, day and bar buttons in step with the form. The reader of everyone's tasks
 * has to be bound before loaded_ hears of a new filter, which makes the order of connections in
 * the constructor matter.
 */
#include "screens/home/home_screen.h"

#include "core/change_keys.h"
#include "core/container.h"
#include "core/observable.h"
#include "core/format.h"
#include "core/prefs.h"
#include "core/session.h"
#include "data/readers.h"
#include "data/task_list_paths.h"
#include "screens/home/home_rules.h"
#include "screens/home/home_parts.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/cols.h"
#include "ui/lists/split_view.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/status.h"
#include "ui/scaffold/screen_scope.h"

#include <QHBoxLayout>
#include <QPainter>

// ---- the filter -------------------------------------------------------------------

const StateKey<QString> kHomeWhose{"home.whose", QStringLiteral("mine"), true, "home_whose", home::whoseOf};

// ---- the company title ----------------------------------------------------------------

OrgTitle::OrgTitle(Container &container, QWidget *parent) : ZdTappable(parent), c_(container) {
    setShapeRadius(8);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, gap::hair, gap::small, gap::hair);
    row->setSpacing(gap::row);
    row->addWidget(new AppMark(32));
    name_ = new ZdText({}, styles::sectionTitle());
    name_->setWrap(false);
    row->addWidget(name_, 1);
    expand_ = new ZdIcon(QStringLiteral("expand_more"), 20, role(&ZdColors::muted));
    row->addWidget(expand_);
    QPointer<OrgTitle> self(this);
    // Whether a choice exists is asked at the tap, since the list of companies can change after
    // the title was built.
    setOnTap([self] {
        if (self && self->switches()) self->choose();
    });
    connect(&c_.sessionProvider(), &SessionProvider::stateChanged, this, [this] { render(); });
    render();
}

// Read back from the label, so it is the text on screen, including the fallback shown without a
// chosen company.
QString OrgTitle::name() const { return name_->text(); }

// With one company the arrow is hidden, the cursor stays plain and a tap does nothing; with two
// all three turn on.
bool OrgTitle::switches() const { return c_.sessionProvider().state().orgs.size() >= 2; }

// Runs once at the end of construction and again on each session change, so name, arrow and cursor
// come from the same state.
void OrgTitle::render() {
    const auto &org = c_.sessionProvider().state().org;
    name_->setText(org ? org->name : QStringLiteral("Zandrel"));
    setAccessibleName(name_->text());
    expand_->setVisible(switches());
    setCursor(switches() ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

// The session state is held by reference, so it is read only before the wait; the choices carry
// their own ids and names across it.
QCoro::Task<void> OrgTitle::choose() {
    QPointer<OrgTitle> self(this);
    const SessionState &s = c_.sessionProvider().state();
    QList<Choice<QString>> choices;
    for (const Organisation &o : s.orgs)
        choices << Choice<QString>{o.id, o.name,
                                   o.myRole == Organisation::ownerRole
                                       ? std::optional<QString>(QStringLiteral("You are the CEO"))
                                       : std::nullopt};
    const std::optional<QString> current = s.org ? std::optional<QString>(s.org->id) : std::nullopt;
    auto pick = pickOne<QString>(this, choices, QStringLiteral("Which company?"), current);
    // Comes back empty when nothing was picked. The title may also have been destroyed while the
    // choice was open, hence the check of self before the container is used.
    const std::optional<QString> id = co_await std::move(pick);
    if (!id || !self) co_return;
    self->c_.sessionController().chooseOrg(*id);
}

// ---- the phone actions -------------------------------------------------------------------

namespace {

// The count lives here as a plain number and is painted over the glyph; setCount keeps the tooltip
// and the accessible name in step with it, because a painted number is not readable to a screen
// reader.
class BellButton : public ZdTappable {
public:
    explicit BellButton(std::function<void()> onTap) {
        setOnTap(std::move(onTap));
        setShapeRadius(20);
        setFixedSize(44, 40);
        // Gives the button its tooltip and accessible name before a first count arrives.
        setCount(0);
    }
    void setCount(int n) {
        count_ = n;
        const QString tip = n > 0 ? QStringLiteral("Inbox, %1 unread").arg(n) : QStringLiteral("Inbox");
        setToolTip(tip);
        setAccessibleName(tip);
        update();
    }

protected:
    void paintFace(QPainter &p) override {
        const QRectF icon(10, 8, 24, 24);
        paintGlyph(p, icon, QStringLiteral("notifications_none"), 24, zdc(this).ink);
        if (count_ <= 0) return;
        const QString text = CountBadge::textOf(count_);
        // The badge is at least 16 wide and grows to the left, its right edge fixed at 40 of the
        // button's 44. A text 5 wide gives 16 and starts at 34 + 6 - 16 = 24; a text 20 wide gives
        // 28 and starts at 12.
        const int w = qMax(16, QFontMetrics(font()).horizontalAdvance(text) + 8);
        CountBadge::paintAt(p, QRect(int(icon.right()) + 6 - w, int(icon.top()) - 4, w, 16), text, this);
    }

private:
    int count_ = 0;
};

// A round button around a ready-made avatar, which the layout takes as its child. With the avatar
// of 34 and margins of 3 the side is 40, so the radius of 20 makes a circle.
class AvatarButton : public ZdTappable {
public:
    AvatarButton(QWidget *avatar, std::function<void()> onTap) {
        setOnTap(std::move(onTap));
        setShapeRadius(20);
        setToolTip(QStringLiteral("Your profile and settings"));
        setAccessibleName(QStringLiteral("Your profile and settings"));
        auto *l = new QHBoxLayout(this);
        // The ring of the round button around the avatar.
        l->setContentsMargins(3, 3, 3, 3);
        // Otherwise the avatar would receive the press in place of the button around it.
        avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(avatar);
    }
};

} // namespace

// The two widgets are made without a parent and handed to the caller to place. The context is held
// weakly and serves only to find the navigation when a button is tapped.
QList<QWidget *> homeActions(Container &container, QWidget *context) {
    QPointer<QWidget> ctx(context);
    // Makes one tap handler per path. The navigation is looked up at the tap, and without a
    // context or a navigation the tap does nothing.
    const auto push = [ctx](const QString &path) {
        return [ctx, path] {
            if (Navigation *nav = ctx ? Navigation::of(ctx) : nullptr) nav->push(path);
        };
    };
    auto *bell = new BellButton(push(QStringLiteral("/inbox")));
    bell->setObjectName(QStringLiteral("inboxButton"));
    auto badges = badgesProvider(container);
    // The reader is held weakly because this function is stored in a connection of that same
    // reader; a strong pointer would make the reader keep itself alive. No reader or no value
    // counts as 0.
    const auto show = [b = QPointer<BellButton>(bell), weak = std::weak_ptr<Reader<Badges>>(badges)] {
        auto r = weak.lock();
        if (b) b->setCount(r && r->value() ? r->value()->notifications : 0);
    };
    QObject::connect(badges.get(), &ReaderBase::changed, bell, show);
    // The button keeps the reader alive while it stands.
    bell->setProperty("zdHolds", QVariant::fromValue(std::make_shared<ReaderHandle<Badges>>(badges)));
    // The signal tells of later changes only, so a value already read has to be shown by hand.
    show();
    const auto &me = container.meProvider().value();
    auto *avatar = new AvatarButton(new Avatar(me ? me->fullName : QStringLiteral("?"), me ? me->id : QString(), 34),
                                    push(QStringLiteral("/profile")));
    avatar->setObjectName(QStringLiteral("profileButton"));
    return {bell, avatar};
}

// ---- the dashboard ----------------------------------------------------------------------------

namespace {
// The failure of a reader that has nothing to show.
std::exception_ptr failedRead(const ReaderBase *reader) {
    // A reader that failed while refreshing but still has an older value gives null, so the
    // sections go on showing that value. A missing reader gives null too.
    return reader && !reader->hasValue() ? reader->error() : nullptr;
}
} // namespace

HomeScreen::HomeScreen(Container &container, QWidget *parent)
    : Screen(
          [&container] {
              ScreenParams p;
              p.titleView = new OrgTitle(container);
              p.search = true;
              p.gap = gap::wide;
              // The owner's columns stand side by side only across the whole page.
              p.wideListWidth = QWIDGETSIZE_MAX;
              Container *c = &container;
              // Announces a change of all keys and awaits nothing itself. The container is
              // captured as a pointer, as this function outlives the constructor's parameter.
              p.onRefresh = [c]() -> QCoro::Task<void> {
                  c->doing().changed({keys::all()});
                  co_return;
              };
              return p;
          }(),
          parent),
      c_(container), whose_(sharedState(container, kHomeWhose)) {
    // The owner's readers are taken for other roles as well, but body looks at them only for the
    // owner. That way a change of role needs no new binding, just another run of body.
    work_ = myWorkProvider(c_);
    badges_ = badgesProvider(c_);
    projects_ = projectsProvider(c_, QStringLiteral("active"));
    purchases_ = purchasesToApproveProvider(c_);
    expenses_ = expenseSummaryProvider(c_);
    overview_ = overviewProvider(c_);
    bindEveryone();
    // Before the view hears of the filter, so that each view built has the list of its filter.
    connect(whose_.get(), &ObservableBase::changed, this, [this] {
        bindEveryone();
        placeChrome();
    });

    // The named sources are what can bring on a new run of body besides the work itself. A value
    // that body reads and that can change has to be listed here, or the page would keep the old
    // one. The name "everyone" is also the key by which bindEveryone swaps that reader later; the
    // reader is null here while the filter is "mine".
    loaded_ = loadedOver<MyWork>(work_, [this](const MyWork &w) { return body(w); }, retryOf(work_),
                                 {LoadedSource::reader(QStringLiteral("badges"), badges_),
                                  LoadedSource::reader(QStringLiteral("projects"), projects_),
                                  LoadedSource::reader(QStringLiteral("purchases"), purchases_),
                                  LoadedSource::reader(QStringLiteral("expenses"), expenses_),
                                  LoadedSource::reader(QStringLiteral("overview"), overview_),
                                  LoadedSource::reader(QStringLiteral("everyone"), everyone_),
                                  LoadedSource::value(QStringLiteral("whose"), *whose_),
                                  LoadedSource::value(QStringLiteral("owner"), c_.isOwnerProvider()),
                                  LoadedSource::value(QStringLiteral("me"), c_.meProvider()),
                                  LoadedSource::value(QStringLiteral("myId"), c_.myIdProvider()),
                                  LoadedSource::value(QStringLiteral("wide"), wide_)});
    setChildren({loaded_});

    // Everyone's list follows the company; the chrome the greeting.
    connect(&c_.meProvider(), &ObservableBase::changed, this, [this] { placeChrome(); });
    connect(&c_.orgIdProvider(), &ObservableBase::changed, this, [this] { bindEveryone(); });
    connect(this, &Screen::formChanged, this, [this] { placeChrome(); });
    followWide(this, [this] { wide_.set(isWideWindow(this)); });
    // The connections above react to later changes only, so the first title and buttons are set
    // here.
    placeChrome();
}

HomeScreen::~HomeScreen() = default;

// Everyone's list is read only while the filter shows it.
void HomeScreen::bindEveryone() {
    const bool all = whose_->value() == QLatin1String("all");
    const QString path = all ? task_lists::orgOpen(c_.orgIdProvider().value()) : QString();
    // The path stands for the binding: the same path keeps the reader, a new company gives a new
    // path, and "mine" gives an empty one, which lets the reader go. At the start with "mine" both
    // are empty and nothing is done.
    if (path == everyonePath_) return;
    everyonePath_ = path;
    everyone_ = path.isEmpty() ? nullptr : taskListProvider(c_, path);
    // The first call comes from the constructor before loaded_ exists; the reader then reaches it
    // through the list of sources.
    if (loaded_) loaded_->watchReader(QStringLiteral("everyone"), everyone_);
}

// Called when the user, the filter or the form changes. It sets only what differs from the current
// parameters, because each setting rebuilds the screen.
void HomeScreen::placeChrome() {
    const QDateTime now = c_.now();
    const auto &me = c_.meProvider().value();
    const QString line = home::greeting(now.time()) + ", " + (me ? me->firstName : QString());
    // Changing the chrome rebuilds the screen, which tells of its form again.
    if (placing_) return;
    // Held over the whole update, so a form signal raised by one of the setters returns at once
    // instead of starting a second update inside this one. The form is read after the titles are
    // set.
    placing_ = true;
    if (params().wideTitle != line) setWideTitle(line);
    if (params().subtitle != fmt::longDay(now.date())) setSubtitle(fmt::longDay(now.date()));
    const bool phone = form() == Form::phone;
    // The buttons change only when the form crosses between phone and the others. chromeSet_ is
    // needed for the first run: chromePhone_ starts as false, so a first run on a wide form would
    // otherwise look finished and place no button.
    if (chromeSet_ && phone == chromePhone_) {
        placing_ = false;
        return;
    }
    chromeSet_ = true;
    chromePhone_ = phone;
    if (phone) {
        if (params().newButton) setNewButton(nullptr);
        if (params().actions.isEmpty()) setActions(homeActions(c_, this));
    } else {
        if (!params().actions.isEmpty()) setActions({});
        if (!params().newButton) {
            QPointer<HomeScreen> self(this);
            setNewButton(new NewButton(QStringLiteral("New task"), [self] {
                if (Navigation *nav = self ? Navigation::of(self) : nullptr) nav->push(QStringLiteral("/task/new"));
            }));
        }
    }
    placing_ = false;
}

// Builds the whole page anew on each run and keeps no pointer to the widgets. Sections that do not
// apply stay null: "Waiting for you" and the projects without the owner role, "Tasks you gave"
// with it. The handlers capture a guarded pointer, since they can be called after the screen is
// gone.
QWidget *HomeScreen::body(const MyWork &work) {
    QPointer<HomeScreen> self(this);
    const bool wide = wide_.value();
    const QDateTime now = c_.now();
    const bool owner = c_.isOwnerProvider().value();
    const QString whose = whose_->value();
    RowEnv env{c_.myIdProvider().value(),
               owner,
               [self](const QString &path) {
                   if (self) openPath(self, path);
               },
               {}};

    QWidget *waiting = nullptr;
    if (owner) {
        // A reader without a value leaves its field empty, so the section can already stand on the
        // work alone while the others load.
        home::WaitInputs in;
        in.me = env.me;
        in.projects = projects_->value();
        in.purchases = purchases_->value();
        in.expenses = expenses_->value();
        in.badges = badges_->value();
        waiting = home::waitSection(QStringLiteral("Waiting for you"), home::waitingForYou(work, in), true, env, this);
        // What waits also comes from these readers: one that failed is said, not left out.
        std::exception_ptr failed;
        // Weak, so that the retry handler in an old note does not keep a reader alive.
        QList<std::weak_ptr<ReaderBase>> again;
        for (const std::shared_ptr<ReaderBase> &r :
             std::initializer_list<std::shared_ptr<ReaderBase>>{projects_, purchases_, expenses_, badges_})
            if (std::exception_ptr e = failedRead(r.get())) {
                // One message is shown for several failures, but the retry covers them all. If
                // purchases and badges both failed, the note carries the error of the purchases
                // and the retry invalidates both readers.
                if (!failed) failed = e;
                again << r;
            }
        if (failed) {
            // The note takes the section's title only when no section was built, so the title
            // never stands twice.
            QWidget *note =
                home::failedSection(waiting ? QString() : QStringLiteral("Waiting for you"), failed, [again] {
                    for (const auto &weak : again)
                        if (auto r = weak.lock()) r->invalidate();
                });
            waiting = waiting ? new Col(gap::row, {waiting, note}) : note;
        }
    }
    // The switch only stores the choice. The shared value then signals, bindEveryone changes the
    // reader, and loaded_ builds the page with the new filter.
    auto *switcher =
        makeSwitcher<QString>({{"mine", "My tasks"}, {"all", "Everyone"}}, whose, [self](const QString &v) {
            if (self) self->whose_->set(v);
        });
    switcher->setObjectName(QStringLiteral("whoseSwitcher"));
    QWidget *tasks = nullptr;
    // Without a reader for everyone's tasks the page falls back to the user's own, even when the
    // filter says "all".
    if (whose == QLatin1String("all") && everyone_) {
        const QString me = env.me;
        // This list has a loader of its own inside the page, so its waiting, failure and retry
        // concern this section and the rest of the page stays.
        auto *list = loadedOver<QList<TaskCard>>(
            everyone_,
            [me, env](const QList<TaskCard> &l) -> QWidget * {
                return new TaskGroups(l, me, true, true, QStringLiteral("No open tasks."), env);
            },
            retryOf(everyone_));
        list->setObjectName(QStringLiteral("everyonesTasks"));
        tasks = list;
    } else {
        tasks = home::myTasks(work, now, owner, wide, env, this);
    }
    QWidget *gave =
        owner ? nullptr
              : home::waitSection(QStringLiteral("Tasks you gave"), home::tasksYouGave(work), false, env, this);
    QWidget *projectList = owner && projects_->value() ? home::projects(*projects_->value(), env, this) : nullptr;
    // Applies only when there is no value, so a failed refresh leaves the projects already read in
    // place.
    if (owner && failedRead(projects_.get()))
        projectList = home::failedSection(QStringLiteral("Projects"), projects_->error(), retryOf(projects_));

    // One column, with the greeting, the day and the "New task" button inside the page. The wide
    // layout below leaves these three out.
    if (!wide) {
        const auto &me = c_.meProvider().value();
        auto *dateRow = new QWidget;
        auto *dr = new QHBoxLayout(dateRow);
        dr->setContentsMargins(0, 0, 0, 0);
        dr->setSpacing(gap::small);
        dr->addWidget(new ZdIcon(QStringLiteral("calendar_today"), 16, role(&ZdColors::muted)));
        // 15/21: the day line sits one pixel tighter than the body under the greeting.
        dr->addWidget(new ZdText(fmt::longDay(now.date()), ts(role(&ZdColors::muted), 21, 15)), 1);
        // The greeting is a record title set bolder.
        Ts greeting = styles::recordTitle();
        greeting.weight = 700;
        auto *greet = new ZdText(home::greeting(now.time()) + ", " + (me ? me->firstName : QString()), greeting);
        greet->setObjectName(QStringLiteral("greeting"));
        auto *header = new Col(gap::tight, {greet, dateRow});
        auto *newTask = new ZdButton(
            QStringLiteral("New task"),
            [self] {
                if (Navigation *nav = self ? Navigation::of(self) : nullptr) nav->push(QStringLiteral("/task/new"));
            },
            Btn::grey, QStringLiteral("add"));
        return new Col(gap::wide, {header, waiting, switcher, tasks, gave, projectList, newTask});
    }

    auto *heading = new QWidget;
    auto *hr = new QHBoxLayout(heading);
    hr->setContentsMargins(0, 0, 0, 0);
    hr->addWidget(
        new ZdText(whose == QLatin1String("all") ? QStringLiteral("Everyone’s tasks") : QStringLiteral("My tasks"),
                   // 20/28: a pane title given the switcher's height beside it.
                   ts({}, 28, 20, 600)),
        1);
    // The heading takes the remaining width through its stretch of 1, so the switch needs a fixed
    // one.
    switcher->setFixedWidth(280);
    hr->addWidget(switcher);
    // The first column has no width set, while the owner's second one is given 464. Other roles
    // get the first column alone.
    QList<ColSpec> cols{{{waiting, heading, tasks, gave}, std::nullopt, gap::wide}};
    if (owner) {
        QWidget *team = overview_->value() ? home::teamToday(*overview_->value(), this) : nullptr;
        if (failedRead(overview_.get()))
            team = home::failedSection(QStringLiteral("Team today"), overview_->error(), retryOf(overview_));
        cols.append({{projectList, team}, 464, gap::wide});
    }
    return new Cols(cols, gap::wide, 420);
}
