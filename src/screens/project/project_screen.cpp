/*
 * Builds one project's screen around a single reader of the project's overview. Each change of
 * that reader lands in onOverview, which keeps a copy of the project and passes it to the title,
 * to the plan and purchase tabs and, through updateChrome, to the buttons around them. Strip taps,
 * swipes and links in the overview all go through selectTab, which keeps the tab index, both
 * strips and the pager or stack in step. The pages outlive the pager or stack that shows them:
 * placePages moves them across when the window changes form. The menu's work runs in coroutines,
 * which check that the screen still exists before they touch it again.
 */
#include "screens/project/project_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "data/project_writes.h"
#include "data/readers.h"
#include "screens/project/project_rules.h"
#include "screens/project/lists_screen.h"
#include "screens/project/money_screen.h"
#include "screens/project/project_overview.h"
#include "screens/project/project_purchase_tab.h"
#include "screens/project/project_tasks_tab.h"
#include "screens/project/project_actions.h"
#include "screens/plan/plan_tab.h"
#include "ui/kit/action_button.h"
#include "ui/kit/attempt.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/marks.h"
#include "ui/kit/notes.h"
#include "ui/kit/tabs.h"
#include "ui/kit/text.h"
#include "ui/kit/wide.h"
#include "ui/lists/swipe_pager.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/screen.h"
#include "ui/scaffold/screen_style.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// One tab's scrolling page; its padding follows the layout.
class TabPage : public QScrollArea {
public:
    explicit TabPage(QWidget *content) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        auto *holder = new QWidget;
        lay_ = new QVBoxLayout(holder);
        lay_->setSpacing(0);
        lay_->addWidget(content);
        // The stretch takes the spare height, so content shorter than the page stays at the top.
        lay_->addStretch(1);
        setWidget(holder);
        // This has to come after setWidget, which turns the background fill on for the widget it
        // takes.
        holder->setAutoFillBackground(false);
    }
    void setWide(bool wide) {
        // A tab page's own padding: wider than a section on wide pages, 28 under the last block.
        if (wide)
            lay_->setContentsMargins(32, 28, 32, 40);
        else
            lay_->setContentsMargins(gap::block, gap::section, gap::block, 28);
    }

private:
    QVBoxLayout *lay_;
};

// Every value but askToBuy reads "New task", none included, so callers test for none first.
QString createLabel(ProjectCreate what) {
    return what == ProjectCreate::askToBuy ? QStringLiteral("Ask to buy") : QStringLiteral("New task");
}

// The parameters are taken by value so that the coroutine's own frame holds them until the edit is
// over. The keys of the values become the field names of the JSON that is sent.
QCoro::Task<void> renameProject(Doing ref, QString id, QVariantMap values) {
    auto sent = project_writes::edit(ref, id, QJsonObject::fromVariantMap(values));
    co_await std::move(sent);
}

} // namespace

// ---------------------------------------------------------------- screen

ProjectScreen::Chrome ProjectScreen::makeChrome(int tab) {
    Chrome c;
    // The phone title: the name on one line, the client under it.
    c.titleView = new QWidget;
    c.titleName = new ZdText(QStringLiteral("Project"), styles::sectionTitle());
    c.titleName->setWrap(false);
    // The client under the phone title: 13 px on a 17 px line, to fit the bar.
    c.titleClient = new ZdText({}, ts(role(&ZdColors::muted), 17, 13));
    c.titleClient->setWrap(false);
    // Hidden until onOverview brings a client that is not empty; phoneSubtitle reads the same
    // flag.
    c.titleClient->hide();
    auto *titleCol = new QVBoxLayout(c.titleView);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->setSpacing(0);
    // Equal stretches above and below centre the name alone while the client is hidden, and the
    // pair once it shows.
    titleCol->addStretch(1);
    titleCol->addWidget(c.titleName);
    titleCol->addWidget(c.titleClient);
    titleCol->addStretch(1);

    // The strips pick through the screen once it stands.
    c.pick = std::make_shared<std::function<void(int, bool)>>();
    // The strips hold the callback weakly, so they do not keep it alive after the screen lets go
    // of it. It is also empty until the constructor fills it, hence the second test before each
    // call.
    std::weak_ptr<std::function<void(int, bool)>> pick = c.pick;
    c.phoneTabs = new TabRow(
        project_tab::labels(), tab,
        [pick](int i) {
            if (auto p = pick.lock(); p && *p) (*p)(i, true);
        },
        true);
    c.phoneTabs->setFixedHeight(44);
    c.wideTabs = new TabRow(
        project_tab::labels(), tab,
        [pick](int i) {
            if (auto p = pick.lock(); p && *p) (*p)(i, false);
        },
        false);
    c.band = new screen_style::Band([](const ZdColors &z) { return z.surface; }, false, true);
    c.band->setFixedHeight(53);
    c.bandRow = new QHBoxLayout(c.band);
    c.bandRow->setContentsMargins(0, 0, gap::block, 1); // 1: the band's bottom line
    c.bandRow->setSpacing(0);
    c.bandRow->addWidget(c.wideTabs, 1);

    c.body = new QWidget;
    auto *bodyLay = new QVBoxLayout(c.body);
    bodyLay->setContentsMargins(0, 0, 0, 0);
    return c;
}

ScreenParams ProjectScreen::paramsOf(const Chrome &chrome) {
    ScreenParams params;
    params.titleView = chrome.titleView;
    params.wideTitle = QStringLiteral("Project");
    params.search = true;
    // One body serves both layouts; placePages changes what stands inside it.
    params.body = chrome.body;
    params.wideBody = chrome.body;
    params.band = chrome.band;
    params.barBottom = chrome.phoneTabs;
    return params;
}

ProjectScreen::ProjectScreen(Container &container, const QString &id, const std::optional<QString> &tab,
                             QWidget *parent)
    : ProjectScreen(container, id, project_tab::initial(tab), makeChrome(project_tab::initial(tab)), parent) {}

// The base class is built first, from pointers that paramsOf only reads, so the chrome can still
// be used in the constructor's body. The chrome's body and band row are not kept as members and
// are reached through the parameter here.
ProjectScreen::ProjectScreen(Container &container, const QString &id, int tab, Chrome chrome, QWidget *parent)
    : Screen(paramsOf(chrome), parent), container_(container), id_(id), tab_(tab), pick_(chrome.pick),
      titleView_(chrome.titleView), titleName_(chrome.titleName), titleClient_(chrome.titleClient),
      phoneTabs_(chrome.phoneTabs), wideTabs_(chrome.wideTabs), band_(chrome.band) {
    overview_ = projectOverviewProvider(container_, id_);

    // The strips' callback can be filled only now that there is a screen to point to.
    QPointer<ProjectScreen> self(this);
    *pick_ = [self](int i, bool animated) {
        if (self) self->selectTab(i, animated);
    };
    bandMore_ = new IconAction(QStringLiteral("more_vert"), QStringLiteral("More"), [self] {
        if (self) self->openMenu();
    });
    // Shown by updateChrome once the project is known, since the menu needs its status and name.
    bandMore_->hide();
    chrome.bandRow->addWidget(bandMore_, 0, Qt::AlignVCenter);

    // The tabs are built once, on the first data (which a reader held by
    // another screen may have already), and then follow the overview in
    // place, so their scroll positions and choices stay.
    loaded_ = loadedOver<ProjectOverview>(
        overview_, [self](const ProjectOverview &) -> QWidget * { return self ? self->buildTabs() : new QWidget; },
        retryOf(overview_));
    // The updater has nothing to do itself, because onOverview hands the new project to the tabs;
    // its true keeps the tabs that stand.
    loaded_->setUpdater([](QWidget *) { return true; });
    chrome.body->layout()->addWidget(loaded_);

    connect(overview_.get(), &ReaderBase::changed, this, &ProjectScreen::onOverview);
    connect(this, &Screen::formChanged, this, [this] {
        placePages();
        updateChrome();
    });
    // Called once by hand: a value the reader already holds would otherwise not reach the title
    // and the buttons before its next change.
    onOverview();
}

ProjectScreen::~ProjectScreen() = default;

QString ProjectScreen::phoneTitle() const { return titleName_->text(); }
// isHidden tells whether the label itself was hidden, so the answer is right even while the whole
// screen is not on display.
QString ProjectScreen::phoneSubtitle() const { return titleClient_->isHidden() ? QString() : titleClient_->text(); }

QWidget *ProjectScreen::buildTabs() {
    QPointer<ProjectScreen> self(this);
    overviewTab_ = new ProjectOverviewTab(
        container_, id_,
        [self](int i) {
            // A link inside the overview slides on phones too.
            if (self) self->selectTab(i, true);
        },
        [self] {
            if (self) self->changePeopleNow();
        });
    // The plan tab wants a project at once; an empty one serves if the reader has no value, until
    // setProject replaces it.
    const auto &first = overview_->value();
    planTab_ = new PlanTab(container_, first ? first->project : Project{});
    QWidget *plan = planTab_;
    tasksTab_ = new ProjectTasksTab(container_, id_);
    purchaseTab_ = new ProjectPurchaseTab(container_, id_);
    // The list holds plain pointers, and its order must match the project_tab numbers, because the
    // pager and the stack are driven by those same indexes.
    pages_.clear();
    for (QWidget *content : QList<QWidget *>{overviewTab_, plan, tasksTab_, purchaseTab_})
        pages_ << new TabPage(content);
    tabs_ = new QWidget;
    auto *lay = new QVBoxLayout(tabs_);
    lay->setContentsMargins(0, 0, 0, 0);
    // The overview's value reaches the plan and purchase tabs in onOverview, right after.
    tasksTab_->setActive(tab_ == project_tab::tasks);
    // Told here as well as in selectTab, which skips tabs that do not exist yet.
    planTab_->setActive(tab_ == project_tab::plan);
    // Needs tabs_ and its layout in place, as placePages returns at once without tabs_.
    placePages();
    return tabs_;
}

// Phone: the four pages in the pager; wide: the selected one in a stack.
void ProjectScreen::placePages() {
    if (!tabs_) return;
    const bool wide = form() == Screen::Form::widePage;
    // Nothing moves while the form is the same and a container stands. On the first call there is
    // neither pager nor stack, so one is built even though wide_ already reads false on a phone.
    if (wide == wide_ && (pager_ || stack_)) return;
    wide_ = wide;
    // The pages leave their container before it is deleted. Qt destroys children with their
    // parent, so pages_ would otherwise be left with dead pointers, and scroll positions would go
    // with the pages.
    for (QScrollArea *p : std::as_const(pages_)) {
        p->hide();
        p->setParent(nullptr);
        static_cast<TabPage *>(p)->setWide(wide);
    }
    // Both are guarded pointers that turn null on deletion, so after this function just one of
    // them is set; selectTab relies on that to know which to move.
    delete pager_;
    delete stack_;
    QList<QWidget *> pages(pages_.begin(), pages_.end());
    if (wide) {
        stack_ = new QStackedWidget;
        for (QWidget *p : pages) stack_->addWidget(p);
        stack_->setCurrentIndex(tab_);
        tabs_->layout()->addWidget(stack_);
    } else {
        pager_ = new SwipePager(pages);
        // Placed without a slide, so a change of form keeps the selected tab.
        pager_->setCurrent(tab_, false);
        QPointer<ProjectScreen> self(this);
        connect(pager_, &SwipePager::swiped, this, [self](int i) {
            if (self) self->selectTab(i, false);
        });
        tabs_->layout()->addWidget(pager_);
    }
}

void ProjectScreen::selectTab(int index, bool animated) {
    // Out of range indexes are pulled to the nearest tab: 7 becomes 3 and -1 becomes 0.
    index = qBound(0, index, 3);
    // Compared before tab_ is overwritten; choosing the current tab again leaves the chrome alone.
    const bool moved = index != tab_;
    tab_ = index;
    phoneTabs_->setSelected(index);
    wideTabs_->setSelected(index);
    // The pager is moved only when it stands elsewhere, so a swipe that has already reached the
    // page is not answered with a second move.
    if (pager_ && pager_->current() != index) pager_->setCurrent(index, animated);
    if (stack_) stack_->setCurrentIndex(index);
    if (tasksTab_) tasksTab_->setActive(index == project_tab::tasks);
    if (planTab_) planTab_->setActive(index == project_tab::plan);
    if (moved) updateChrome();
}

void ProjectScreen::onOverview() {
    const auto &value = overview_->value();
    // Without a value the last known project stays, and with it the title and the menu. The tabs
    // may not be built yet at this point, so each is tested before it is told.
    if (value) {
        project_ = value->project;
        titleName_->setText(project_->name);
        titleClient_->setText(project_->client);
        titleClient_->setVisible(!project_->client.isEmpty());
        if (purchaseTab_) purchaseTab_->setProject(value->project);
        if (planTab_) planTab_->setProject(value->project);
    }
    updateChrome();
}

void ProjectScreen::updateChrome() {
    const bool loaded = project_.has_value();
    const QString status = loaded ? project_->status : QString();
    const bool wide = form() == Screen::Form::widePage;
    // The foot button belongs to phones and the top button to wide pages, so at least one of the
    // two is none.
    const ProjectCreate foot = loaded && !wide ? phoneFootAction(status, tab_) : ProjectCreate::none;
    const ProjectCreate top = loaded && wide ? wideNewButton(status, tab_) : ProjectCreate::none;
    QString subtitle;
    if (loaded) {
        QStringList parts;
        // An empty client adds no part, so the subtitle then starts with the manager and has no
        // stray dot.
        if (!project_->client.isEmpty()) parts << project_->client;
        parts << fmt::firstName(project_->manager.fullName) + QStringLiteral(" is the manager");
        subtitle = parts.join(QStringLiteral(" · "));
    }
    const QString wideTitle = loaded ? project_->name : QStringLiteral("Project");
    bandMore_->setVisible(loaded);

    // Only what changed is handed over: each change rebuilds the chrome.
    const QString key = QStringList{QString::number(int(form())),
                                    QString::number(loaded),
                                    QString::number(int(foot)),
                                    QString::number(int(top)),
                                    wideTitle,
                                    subtitle}
                            .join(QChar(0x1f));
    // The first call gets past this, since a key with its separators is never empty. The tab is
    // not part of the key: two tabs that offer the same buttons share one chrome, and moving
    // between them rebuilds nothing. Whatever else the chrome comes to show must join the key, or
    // its changes will not appear.
    if (key == chromeKey_) return;
    chromeKey_ = key;

    QPointer<ProjectScreen> self(this);
    QList<QWidget *> actions;
    // Wide pages have their More button on the band, so only phones get one among the actions.
    if (loaded && !wide) {
        actions << new IconAction(QStringLiteral("chat_bubble_outline"), QStringLiteral("Chat"), [self] {
            if (self) self->openChat();
        });
        actions << new IconAction(QStringLiteral("more_vert"), QStringLiteral("More"), [self] {
            if (self) self->openMenu();
        });
    }
    // On wide pages the chat button stands only where there is no button for creating something.
    if (loaded && wide && top == ProjectCreate::none) {
        actions << new ZdButton(
            QStringLiteral("Open chat"),
            [self] {
                if (self) self->openChat();
            },
            Btn::grey, QStringLiteral("chat_bubble_outline"));
    }
    setWideTitle(wideTitle);
    setSubtitle(subtitle);
    setActions(actions);
    // The choice is captured by value, so the button opens what its label said when it was made.
    setNewButton(top == ProjectCreate::none ? nullptr : new NewButton(createLabel(top), [self, top] {
        if (self) self->openCreate(top);
    }));
    if (foot == ProjectCreate::none) {
        setFooter(nullptr);
    } else {
        auto *button = new ZdButton(
            createLabel(foot),
            [self, foot] {
                if (self) self->openCreate(foot);
            },
            Btn::primary, QStringLiteral("add"));
        setFooter(new FootBar({button}));
    }
}

void ProjectScreen::open(const QString &path) {
    // Does nothing when the screen stands in no navigation.
    if (Navigation *nav = Navigation::of(this)) nav->push(path);
}

void ProjectScreen::openCreate(ProjectCreate what) {
    const QString query = routes::pathWith(QStringLiteral("?project="), id_);
    open((what == ProjectCreate::askToBuy ? QStringLiteral("/buy") : QStringLiteral("/task/new")) + query);
}

void ProjectScreen::openChat() {
    // The project must be loaded, because its name goes into the chat's path as the title.
    if (!project_) return;
    open(routes::pathWith(QStringLiteral("/chat/"), id_) + routes::pathWith(QStringLiteral("?title="), project_->name));
}

void ProjectScreen::changePeopleNow() {
    if (!project_ || peopleBusy_) return;
    // Set before the coroutine starts and cleared when it ends, so a second tap cannot open the
    // same dialog over the first.
    peopleBusy_ = true;
    QPointer<ProjectScreen> self(this);
    // Everything comes in as parameters and not as captures: the lambda object is gone when this
    // function returns, while the coroutine may still be waiting, and only parameters are copied
    // into its frame.
    auto run = [](QPointer<ProjectScreen> self, Container *c, Project project) -> QCoro::Task<void> {
        auto asked = changePeople(self, *c, project);
        co_await std::move(asked);
        if (self) self->peopleBusy_ = false;
    };
    // The returned task is dropped on purpose; a QCoro task starts at once and runs on without it.
    run(self, &container_, *project_);
}

QCoro::Task<void> ProjectScreen::openMenu() {
    if (!project_ || menuBusy_) co_return;
    menuBusy_ = true;
    QPointer<ProjectScreen> self(this);
    QList<Choice<QString>> choices;
    // The owner flag and the status are read as the menu opens, so the entries match the project
    // as last loaded.
    for (const MenuEntry &e : projectMenu(project_->status, container_.isOwnerProvider().value()))
        choices.append({e.value, e.label, std::nullopt, new IconTile(e.icon, QStringLiteral("grey"), 36)});
    auto asked = pickOne<QString>(this, choices, project_->name);
    const std::optional<QString> value = co_await std::move(asked);
    // The screen may have been closed while the menu was up; its members must not be touched
    // before this test.
    if (!self) co_return;
    // Cleared before the entry runs, so the menu can be opened again while a long entry is still
    // at work.
    menuBusy_ = false;
    if (!value) co_return;
    auto run = runMenuEntry(*value);
    co_await std::move(run);
}

QCoro::Task<void> ProjectScreen::runMenuEntry(QString value) {
    if (!project_) co_return;
    QPointer<ProjectScreen> self(this);
    // Copies made before the first wait, so the writes below need nothing from the screen, which
    // may be gone by then.
    const QString id = id_;
    const Project project = *project_;
    Doing ref = container_.doing();
    if (value == QLatin1String("meetings") || value == QLatin1String("lists") || value == QLatin1String("history")) {
        // These three menu words are also the last part of the path: "lists" on project 42 opens
        // "/project/42/lists".
        open(routes::pathWith(QStringLiteral("/project/"), id, QLatin1Char('/') + value));
    } else if (value == QLatin1String("people")) {
        changePeopleNow();
    } else if (value == QLatin1String("rename")) {
        Ask name;
        // This key and the one for the client are what renameProject sends as field names, so they
        // must stay as the server knows them.
        name.key = QStringLiteral("name");
        name.label = QStringLiteral("Project name");
        name.initial = project.name;
        Ask client;
        client.key = QStringLiteral("client");
        client.label = QStringLiteral("Client");
        client.initial = project.client;
        AskSubmit submit = [ref, id](QVariantMap values) { return renameProject(ref, id, std::move(values)); };
        auto form = askForm(this, QStringLiteral("Save"), {name, client}, submit, QStringLiteral("Name and client"));
        co_await std::move(form);
    } else if (value == QLatin1String("pause") || value == QLatin1String("run")) {
        // Both words share one edit of the status: "pause" sends "on_hold", "run" sends "active".
        const bool hold = value == QLatin1String("pause");
        const QJsonObject body{{QStringLiteral("status"), hold ? QStringLiteral("on_hold") : QStringLiteral("active")}};
        auto done = attempt(
            this, [ref, id, body] { return project_writes::edit(ref, id, body); },
            hold ? QStringLiteral("The project is on hold") : QStringLiteral("The project is running again"));
        co_await std::move(done);
    } else if (value == QLatin1String("reopen")) {
        auto asked = askText(this, QStringLiteral("Open again"), QStringLiteral("Why?"),
                             QStringLiteral("Open the project again"));
        const std::optional<QString> reason = co_await std::move(asked);
        // A dismissed question leaves the project closed, and a screen that went meanwhile must
        // not be passed to attempt.
        if (!reason || !self) co_return;
        const QString text = *reason;
        auto done = attempt(
            this, [ref, id, text] { return project_writes::reopen(ref, id, text); },
            QStringLiteral("The project is open again"));
        co_await std::move(done);
    }
}
