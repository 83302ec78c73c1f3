#include "screens/project/project_screen.h"

#include "core/container.h"
#include "core/format.h"
#include "data/readers.h"
#include "screens/project/change_people.h"
#include "screens/project/lists_screen.h"
#include "screens/project/money_screen.h"
#include "screens/project/project_overview.h"
#include "screens/project/project_purchase_tab.h"
#include "screens/project/project_tasks_tab.h"
#include "screens/project/project_writes.h"
#include "screens/plan/plan_tab.h"
#include "ui/kit/action_button.h"
#include "ui/kit/attempt.h"
#include "ui/kit/icon_action.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded.h"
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

// ---------------------------------------------------------------- rules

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
        lay_->addStretch(1);
        setWidget(holder);
        holder->setAutoFillBackground(false);
    }
    void setWide(bool wide) {
        if (wide) lay_->setContentsMargins(32, 28, 32, 40);
        else lay_->setContentsMargins(16, 20, 16, 28);
    }

private:
    QVBoxLayout *lay_;
};

QString createLabel(ProjectCreate what) {
    return what == ProjectCreate::askToBuy ? QStringLiteral("Ask to buy") : QStringLiteral("New task");
}

QCoro::Task<void> renameProject(Doing ref, QString id, QVariantMap values) {
    auto sent = changeProject(ref, id, QJsonObject::fromVariantMap(values));
    co_await std::move(sent);
}

} // namespace

// ---------------------------------------------------------------- screen

ProjectScreen::ProjectScreen(Container &container, const QString &id, const std::optional<QString> &tab,
                             QWidget *parent)
    : QWidget(parent), container_(container), id_(id), tab_(project_tab::initial(tab)) {
    overview_ = projectOverviewProvider(container_, id_);

    // The phone title: the name on one line, the client under it.
    titleView_ = new QWidget;
    titleName_ = new ZdText(QStringLiteral("Project"), ts({}, 24, 18, 600));
    titleName_->setWrap(false);
    titleClient_ = new ZdText({}, ts(role(&ZdColors::muted), 17, 13));
    titleClient_->setWrap(false);
    titleClient_->hide();
    auto *titleCol = new QVBoxLayout(titleView_);
    titleCol->setContentsMargins(0, 0, 0, 0);
    titleCol->setSpacing(0);
    titleCol->addStretch(1);
    titleCol->addWidget(titleName_);
    titleCol->addWidget(titleClient_);
    titleCol->addStretch(1);

    QPointer<ProjectScreen> self(this);
    auto pick = [self](int i) {
        if (self) self->selectTab(i, true);
    };
    phoneTabs_ = new TabRow(project_tab::labels(), tab_, pick, true);
    phoneTabs_->setFixedHeight(44);
    wideTabs_ = new TabRow(project_tab::labels(), tab_, [self](int i) {
        if (self) self->selectTab(i, false);
    }, false);
    band_ = new screen_style::Band([](const ZdColors &c) { return c.surface; }, false, true);
    band_->setFixedHeight(53);
    auto *bandRow = new QHBoxLayout(band_);
    bandRow->setContentsMargins(0, 0, 16, 1);
    bandRow->setSpacing(0);
    bandRow->addWidget(wideTabs_, 1);
    bandMore_ = new IconAction(QStringLiteral("more_vert"), QStringLiteral("More"), [self] {
        if (self) self->openMenu();
    });
    bandMore_->hide();
    bandRow->addWidget(bandMore_, 0, Qt::AlignVCenter);

    ReaderHandle<ProjectOverview> reader = overview_;
    auto *body = new QWidget;
    auto *bodyLay = new QVBoxLayout(body);
    bodyLay->setContentsMargins(0, 0, 0, 0);

    ScreenParams params;
    params.titleView = titleView_;
    params.wideTitle = QStringLiteral("Project");
    params.search = true;
    params.body = body;
    params.wideBody = body;
    params.band = band_;
    params.barBottom = phoneTabs_;
    screen_ = new Screen(std::move(params));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(screen_);

    // The tabs are built once, on the first data (which a reader held by
    // another screen may have already), and then follow the overview in
    // place, so their scroll positions and choices stay.
    loaded_ = new Loaded(
        [reader] { return LoadedState{reader->hasValue(), reader->error(), reader->running(), 1}; },
        [self]() -> QWidget * { return self ? self->buildTabs() : new QWidget; },
        [reader] { reader->invalidate(); });
    connect(overview_.get(), &ReaderBase::changed, loaded_, &Loaded::refresh);
    bodyLay->addWidget(loaded_);

    connect(overview_.get(), &ReaderBase::changed, this, &ProjectScreen::onOverview);
    connect(screen_, &Screen::formChanged, this, [this] {
        placePages();
        updateChrome();
    });
    onOverview();
}

ProjectScreen::~ProjectScreen() = default;

QString ProjectScreen::phoneTitle() const { return titleName_->text(); }
QString ProjectScreen::phoneSubtitle() const { return titleClient_->isHidden() ? QString() : titleClient_->text(); }

QWidget *ProjectScreen::buildTabs() {
    QPointer<ProjectScreen> self(this);
    overviewTab_ = new ProjectOverviewTab(
        container_, id_, [self](int i) {
            // A link inside the overview slides on phones too.
            if (self) self->selectTab(i, true);
        },
        [self] {
            if (self) self->changePeopleNow();
        });
    const auto &first = overview_->value();
    planTab_ = new PlanTab(container_, first ? first->project : Project{});
    QWidget *plan = planTab_;
    tasksTab_ = new ProjectTasksTab(container_, id_);
    purchaseTab_ = new ProjectPurchaseTab(container_, id_);
    pages_.clear();
    for (QWidget *content : QList<QWidget *>{overviewTab_, plan, tasksTab_, purchaseTab_}) pages_ << new TabPage(content);
    tabs_ = new QWidget;
    auto *lay = new QVBoxLayout(tabs_);
    lay->setContentsMargins(0, 0, 0, 0);
    // The overview's value reaches them in onOverview, right after.
    tasksTab_->setActive(tab_ == project_tab::tasks);
    placePages();
    return tabs_;
}

// Phone: the four pages in the pager; wide: the selected one in a stack.
void ProjectScreen::placePages() {
    if (!tabs_) return;
    const bool wide = screen_->form() == Screen::Form::widePage;
    if (wide == wide_ && (pager_ || stack_)) return;
    wide_ = wide;
    for (QScrollArea *p : std::as_const(pages_)) {
        p->hide();
        p->setParent(nullptr);
        static_cast<TabPage *>(p)->setWide(wide);
    }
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
        pager_->setCurrent(tab_, false);
        QPointer<ProjectScreen> self(this);
        connect(pager_, &SwipePager::swiped, this, [self](int i) {
            if (self) self->selectTab(i, false);
        });
        tabs_->layout()->addWidget(pager_);
    }
}

void ProjectScreen::selectTab(int index, bool animated) {
    index = qBound(0, index, 3);
    const bool moved = index != tab_;
    tab_ = index;
    phoneTabs_->setSelected(index);
    wideTabs_->setSelected(index);
    if (pager_ && pager_->current() != index) pager_->setCurrent(index, animated);
    if (stack_) stack_->setCurrentIndex(index);
    if (tasksTab_) tasksTab_->setActive(index == project_tab::tasks);
    if (moved) updateChrome();
}

void ProjectScreen::onOverview() {
    const auto &value = overview_->value();
    if (value) {
        project_ = value->project;
        titleName_->setText(project_->name);
        titleClient_->setText(project_->client);
        titleClient_->setVisible(!project_->client.isEmpty());
        if (overviewTab_) overviewTab_->setOverview(*value);
        if (purchaseTab_) purchaseTab_->setProject(value->project);
        if (planTab_) planTab_->setProject(value->project);
    }
    updateChrome();
}

void ProjectScreen::updateChrome() {
    const bool loaded = project_.has_value();
    const QString status = loaded ? project_->status : QString();
    const bool wide = screen_->form() == Screen::Form::widePage;
    const ProjectCreate foot = loaded && !wide ? phoneFootAction(status, tab_) : ProjectCreate::none;
    const ProjectCreate top = loaded && wide ? wideNewButton(status, tab_) : ProjectCreate::none;
    QString subtitle;
    if (loaded) {
        QStringList parts;
        if (!project_->client.isEmpty()) parts << project_->client;
        parts << fmt::firstName(project_->manager.fullName) + QStringLiteral(" is the manager");
        subtitle = parts.join(QStringLiteral(" · "));
    }
    const QString wideTitle = loaded ? project_->name : QStringLiteral("Project");
    bandMore_->setVisible(loaded);

    // Only what changed is handed over: each change rebuilds the chrome.
    const QString key = QStringList{QString::number(int(screen_->form())), QString::number(loaded),
                                    QString::number(int(foot)), QString::number(int(top)), wideTitle, subtitle}
                            .join(QChar(0x1f));
    if (key == chromeKey_) return;
    chromeKey_ = key;

    QPointer<ProjectScreen> self(this);
    QList<QWidget *> actions;
    if (loaded && !wide) {
        actions << new IconAction(QStringLiteral("chat_bubble_outline"), QStringLiteral("Chat"), [self] {
            if (self) self->openChat();
        });
        actions << new IconAction(QStringLiteral("more_vert"), QStringLiteral("More"), [self] {
            if (self) self->openMenu();
        });
    }
    if (loaded && wide && top == ProjectCreate::none) {
        actions << new ZdButton(QStringLiteral("Open chat"), [self] {
            if (self) self->openChat();
        }, Btn::grey, QStringLiteral("chat_bubble_outline"));
    }
    screen_->setWideTitle(wideTitle);
    screen_->setSubtitle(subtitle);
    screen_->setActions(actions);
    screen_->setNewButton(top == ProjectCreate::none ? nullptr : new NewButton(createLabel(top), [self, top] {
        if (self) self->openCreate(top);
    }));
    if (foot == ProjectCreate::none) {
        screen_->setFooter(nullptr);
    } else {
        auto *button = new ZdButton(createLabel(foot), [self, foot] {
            if (self) self->openCreate(foot);
        }, Btn::primary, QStringLiteral("add"));
        screen_->setFooter(new FootBar({button}));
    }
}

void ProjectScreen::open(const QString &path) {
    if (Navigation *nav = Navigation::of(this)) nav->push(path);
}

void ProjectScreen::openCreate(ProjectCreate what) {
    const QString query = routes::pathWith(QStringLiteral("?project="), id_);
    open((what == ProjectCreate::askToBuy ? QStringLiteral("/buy") : QStringLiteral("/task/new")) + query);
}

void ProjectScreen::openChat() {
    if (!project_) return;
    open(routes::pathWith(QStringLiteral("/chat/"), id_) + routes::pathWith(QStringLiteral("?title="), project_->name));
}

void ProjectScreen::changePeopleNow() {
    if (!project_ || peopleBusy_) return;
    peopleBusy_ = true;
    QPointer<ProjectScreen> self(this);
    auto run = [](QPointer<ProjectScreen> self, Container *c, Project project) -> QCoro::Task<void> {
        auto asked = changePeople(self, *c, project);
        co_await std::move(asked);
        if (self) self->peopleBusy_ = false;
    };
    run(self, &container_, *project_);
}

QCoro::Task<void> ProjectScreen::openMenu() {
    if (!project_ || menuBusy_) co_return;
    menuBusy_ = true;
    QPointer<ProjectScreen> self(this);
    QList<Choice<QString>> choices;
    for (const MenuEntry &e : projectMenu(project_->status, container_.isOwnerProvider().value()))
        choices.append({e.value, e.label, std::nullopt, new IconTile(e.icon, QStringLiteral("grey"), 36)});
    auto asked = pickOne<QString>(this, choices, project_->name);
    const std::optional<QString> value = co_await std::move(asked);
    if (!self) co_return;
    menuBusy_ = false;
    if (!value) co_return;
    auto run = runMenuEntry(*value);
    co_await std::move(run);
}

QCoro::Task<void> ProjectScreen::runMenuEntry(QString value) {
    if (!project_) co_return;
    QPointer<ProjectScreen> self(this);
    const QString id = id_;
    const Project project = *project_;
    Doing ref = container_.doing();
    if (value == QLatin1String("meetings") || value == QLatin1String("lists") || value == QLatin1String("history")) {
        open(routes::pathWith(QStringLiteral("/project/"), id, QLatin1Char('/') + value));
    } else if (value == QLatin1String("people")) {
        changePeopleNow();
    } else if (value == QLatin1String("rename")) {
        Ask name;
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
        const bool hold = value == QLatin1String("pause");
        const QJsonObject body{{QStringLiteral("status"), hold ? QStringLiteral("on_hold") : QStringLiteral("active")}};
        auto done = attempt(this, [ref, id, body] { return changeProject(ref, id, body); },
                            hold ? QStringLiteral("The project is on hold") : QStringLiteral("The project is running again"));
        co_await std::move(done);
    } else if (value == QLatin1String("reopen")) {
        auto asked = askText(this, QStringLiteral("Open again"), QStringLiteral("Why?"),
                             QStringLiteral("Open the project again"));
        const std::optional<QString> reason = co_await std::move(asked);
        if (!reason || !self) co_return;
        const QString text = *reason;
        auto done = attempt(this, [ref, id, text] { return reopenProject(ref, id, text); },
                            QStringLiteral("The project is open again"));
        co_await std::move(done);
    }
}

void registerProjectScreens(ScreenRegistry &screens, Container &container) {
    Container *c = &container;
    screens.add(QStringLiteral("ProjectScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new ProjectScreen(*c, m.value(QStringLiteral("id")), m.optional(QStringLiteral("tab")));
    });
    screens.add(QStringLiteral("ProjectListsScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new ProjectListsScreen(*c, m.value(QStringLiteral("id")));
    });
    screens.add(QStringLiteral("ProjectMoneyScreen"), [c](const RouteMatch &m) -> QWidget * {
        return new ProjectMoneyScreen(*c, m.value(QStringLiteral("id")));
    });
}
