/*
 * Keeps the day, project, receipt and last error in members and redraws the matching part of the
 * form whenever a setter changes one. The picker coroutines wait for a sheet and then go through
 * those same setters. Amount and description live in their fields and are read when send() runs.
 * send() checks the amount, posts the expense and stores a refusal in error_, from which
 * renderErrors() fills the messages under the fields. After each wait the code checks a QPointer,
 * as the screen may be gone by then.
 */
#include "screens/expenses/add_expense_screen.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "data/expense_writes.h"
#include "ui/kit/holder.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"
#include "ui/scaffold/screen_style.h"

#include <QJsonObject>
#include <QVBoxLayout>

// The parameters are built in a lambda because the base class is constructed before any member.
// The close button therefore gets its handler in the body, through params().leading.
AddExpenseScreen::AddExpenseScreen(Container &container, std::optional<QString> project, QWidget *parent)
    : Screen(
          [] {
              ScreenParams p;
              p.title = QStringLiteral("Add an expense");
              p.gap = gap::section;
              p.leading =
                  new screen_style::IconButton(screen_style::Glyph::close, QStringLiteral("Close without saving"));
              return p;
          }(),
          parent),
      c_(container), day_(container.today(), container.now().time()), project_(std::move(project)) {
    QPointer<AddExpenseScreen> self(this);
    connect(params().leading, &QAbstractButton::clicked, this, [self] {
        if (self) leave(self);
    });
    // A project id passed in has no name until this list has loaded. Until then the picker reads
    // "Not for a project", and the change signal redraws it.
    projects_ = projectsProvider(c_, QStringLiteral("active"));
    connect(projects_.get(), &ReaderBase::changed, this, [this] { renderProject(); });

    amount_ =
        new ZdField(QStringLiteral("How much?"), {},
                    FieldOptions{.keyboard = KeyboardKind::number, .autofocus = true, .prefix = QStringLiteral("₹ ")});
    amount_->setObjectName(QStringLiteral("amount"));
    dayBox_ = contentHolder();
    description_ = new ZdField(QStringLiteral("What was it for?"), {},
                               FieldOptions{.hint = QStringLiteral("For example: bus to the client site")});
    description_->setObjectName(QStringLiteral("description"));
    projectBox_ = contentHolder();
    receiptBox_ = contentHolder();
    auto *chooser = new ZdButton(
        QStringLiteral("Choose a file"),
        [self] {
            if (self) self->chooseAFile();
        },
        Btn::grey, QStringLiteral("attach_file"));
    chooseFile_ = chooser;
    auto *receiptCol =
        new Col(gap::row, {new ZdText(QStringLiteral("Receipt or bill"), styles::body({}, 600)), receiptBox_, chooser});
    setChildren({new Col(gap::block, {amount_, dayBox_, description_, projectBox_, receiptCol})});

    send_ = new ActionButton(
        QStringLiteral("Send to the CEO"),
        [self]() -> QCoro::Task<void> {
            if (self) {
                // The captured self belongs to the lambda object and not to the coroutine's frame,
                // so it is read only before the wait. send() holds a guard of its own, and what it
                // throws passes through here to the button.
                auto run = self->send();
                co_await std::move(run);
            }
        },
        Btn::primary, QStringLiteral("send"));
    setFooter(new FootBar({send_}));
    // Fills the holders created above for the first time. renderProject() may dereference
    // projects_, so the reader has to exist before this.
    renderDay();
    renderProject();
    renderReceipt();
}

AddExpenseScreen::~AddExpenseScreen() = default;

void AddExpenseScreen::setDay(const QDateTime &day) {
    day_ = day;
    renderDay();
}

void AddExpenseScreen::setProjectId(std::optional<QString> id) {
    project_ = std::move(id);
    renderProject();
}

void AddExpenseScreen::setReceipt(std::optional<UploadFile> file) {
    receipt_ = std::move(file);
    renderReceipt();
}

// Null when no project is chosen, when the list has not loaded, or when the id is not among the
// active projects. The pointer leads into the reader's own list, so use it at once and don't keep
// it across a wait.
const Project *AddExpenseScreen::shownProject() const {
    if (!project_ || !projects_->value()) return nullptr;
    for (const Project &p : *projects_->value())
        if (p.id == *project_) return &p;
    return nullptr;
}

QString AddExpenseScreen::projectText() const {
    const Project *p = shownProject();
    return p ? p->name : QStringLiteral("Not for a project");
}

void AddExpenseScreen::renderDay() {
    if (!dayBox_) return;
    QPointer<AddExpenseScreen> self(this);
    PickerField::Options o;
    o.trailingIcon = QStringLiteral("calendar_today");
    dayPicker_ = new PickerField(
        QStringLiteral("When did you spend it?"), fmt::day(day_),
        [self] {
            if (self) self->pickTheDay();
        },
        o);
    ZdText *err = fieldErrorText();
    dayError_ = err;
    // The message is rebuilt together with the picker, so a refusal of the day stays visible when
    // another day is picked. It goes when send() resets error_.
    showFieldError(err, error_ ? error_->field(QStringLiteral("spent_on")) : std::nullopt);
    putInHolder(dayBox_, new Col(gap::small, {dayPicker_, err}));
}

void AddExpenseScreen::renderProject() {
    if (!projectBox_) return;
    QPointer<AddExpenseScreen> self(this);
    const Project *p = shownProject();
    PickerField::Options o;
    if (p) {
        // The colour is copied since p points into a list that may be replaced before the dot is
        // painted.
        const QString color = p->color;
        o.dot = [color](const ZdColors &z) { return hexColor(color, z.ink); };
    } else {
        o.dot = [](const ZdColors &z) { return z.outline; };
    }
    projectPicker_ = new PickerField(
        QStringLiteral("Project"), projectText(),
        [self] {
            if (self) self->pickTheProject();
        },
        o);
    putInHolder(projectBox_, projectPicker_);
}

void AddExpenseScreen::renderReceipt() {
    if (!receiptBox_) return;
    if (!receipt_) {
        receiptCard_ = nullptr;
        putInHolder(receiptBox_, nullptr);
        // Hidden so that the empty holder takes no room in the column. The branch with a receipt
        // has to show it again.
        receiptBox_->hide();
        return;
    }
    QPointer<AddExpenseScreen> self(this);
    // A text button in the danger colour.
    auto *remove = new ZdTappable;
    remove->setOnTap([self] {
        if (self) self->setReceipt(std::nullopt);
    });
    remove->setAccessibleName(QStringLiteral("Remove"));
    auto *removeLay = new QVBoxLayout(remove);
    removeLay->setContentsMargins(gap::item, gap::small, gap::item, gap::small);
    removeLay->addWidget(new ZdText(QStringLiteral("Remove"), styles::bodySmall(role(&ZdColors::danger), 600)));
    auto *row = new ZdRow(
        receipt_->name, RowOptions{.subtitle = QStringLiteral("Will be sent with the expense"),
                                   .leading = new IconTile(QStringLiteral("receipt_long"), QStringLiteral("grey"), 36),
                                   .trailing = remove,
                                   .chevron = false});
    auto *card = new ListCard({row});
    receiptCard_ = card;
    putInHolder(receiptBox_, card);
    receiptBox_->show();
}

void AddExpenseScreen::renderErrors() {
    // Without an error this gives nullopt for each key, so the same call that sets messages also
    // clears old ones.
    auto field = [this](const char *key) { return error_ ? error_->field(QString::fromLatin1(key)) : std::nullopt; };
    if (amount_) amount_->setError(field("amount"));
    if (description_) description_->setError(field("description"));
    // The day has no text field to carry a message, so its whole holder is drawn again.
    renderDay();
}

QCoro::Task<void> AddExpenseScreen::pickTheDay() {
    QPointer<AddExpenseScreen> self(this);
    const QDate today = c_.today();
    auto pick = pickDay(this, day_.date(), std::nullopt, today);
    const std::optional<QDate> picked = co_await std::move(pick);
    if (!picked || !self) co_return;
    // Only the date changes and the time of day stays: 3 May 14:20 with 1 May picked becomes 1 May
    // 14:20.
    self->setDay(QDateTime(*picked, self->day_.time()));
}

QCoro::Task<void> AddExpenseScreen::pickTheProject() {
    QPointer<AddExpenseScreen> self(this);
    // The empty id stands for "Not for a project", which keeps it apart from no answer. Below,
    // nullopt leaves the project as it was, an empty string clears it and any other id sets it.
    QList<Choice<QString>> choices{{QString(), QStringLiteral("Not for a project"), std::nullopt, nullptr}};
    if (projects_->value())
        for (const Project &p : *projects_->value())
            choices.append(
                {p.id, p.name, p.client.isEmpty() ? std::nullopt : std::optional<QString>(p.client), nullptr});
    auto pick = pickOne<QString>(this, choices, QStringLiteral("For which project?"), project_.value_or(QString()));
    const std::optional<QString> picked = co_await std::move(pick);
    if (!picked || !self) co_return;
    self->setProjectId(picked->isEmpty() ? std::nullopt : std::optional<QString>(*picked));
}

QCoro::Task<void> AddExpenseScreen::chooseAFile() {
    QPointer<AddExpenseScreen> self(this);
    auto pick = pickFile(c_);
    const std::optional<UploadFile> file = co_await std::move(pick);
    if (!file || !self) co_return;
    self->setReceipt(file);
}

QCoro::Task<void> AddExpenseScreen::send() {
    QPointer<AddExpenseScreen> self(this);
    error_.reset();
    // A refused amount gets the same shape as an error from the server, so renderErrors() handles
    // both alike, and no request is made.
    if (const auto refused = fmt::amountEntryError(amount_->text())) {
        error_ = ApiError(400, *refused, {{"amount", *refused}});
        renderErrors();
        co_return;
    }
    renderErrors();
    // The amount travels as the trimmed text and not as a JSON number, so its digits are not
    // rounded on the way.
    QJsonObject fields{{"spent_on", fmt::isoDay(day_)},
                       {"amount", amount_->text().trimmed()},
                       {"description", description_->text().trimmed()}};
    // Without a project the key is left out altogether, not sent as null or empty.
    if (project_) fields.insert("project_id", *project_);
    Doing ref = c_.doing();
    try {
        auto run = expense_writes::create(ref, c_.orgIdProvider().value(), fields, receipt_, key_.headers());
        co_await std::move(run);
    } catch (const ApiError &e) {
        // With the screen gone there are no fields to mark, so the error goes on untouched.
        if (!self) throw;
        self->error_ = e;
        self->renderErrors();
        static const QStringList shown{"amount", "spent_on", "description"};
        // A message that no field shows reaches the user as a snack bar, also beside shown ones.
        for (auto it = e.fields.constBegin(); it != e.fields.constEnd(); ++it)
            if (!shown.contains(it.key()))
                if (const std::optional<QString> m = e.field(it.key())) throw ApiError(e.status, *m, e.fields);
        // Amount and description already show their message, so the send ends quietly. A refusal
        // without fields, or of spent_on alone, is thrown on.
        if (e.field(QStringLiteral("amount")) || e.field(QStringLiteral("description"))) co_return;
        throw;
    }
    if (!self) co_return;
    // Renewed only after success. A failed attempt leaves the key alone, so sending again carries
    // the same headers.
    self->key_.renew();
    // The toast takes the screen as its context, so it comes before leaving.
    toast(self, QStringLiteral("Sent to the CEO"));
    leave(self);
}
