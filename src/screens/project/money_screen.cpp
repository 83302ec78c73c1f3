/*
 * Shows one project's money: the client's purchase order, the payments received and still
 * expected, and what has been spent. MoneyTab holds the finance reader and hands loadedOver a
 * builder, so build() makes the cards anew from a FinanceDetail, in one column or two depending on
 * the width that resizeEvent() last saw. Links and buttons on those cards start coroutines that
 * open a form or file picker and send the answer through project_writes. ProjectMoneyScreen puts
 * the tab in a scrolling page and adds the project's name to the wide title once the project
 * reader has it.
 */
#include "screens/project/money_screen.h"

#include "core/api.h"
#include "core/create_key.h"
#include "core/container.h"
#include "core/format.h"
#include "core/stored_files.h"
#include "data/project_writes.h"
#include "data/readers.h"
#include "screens/project/project_rules.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/attempt.h"
#include "ui/kit/button.h"
#include "ui/kit/card.h"
#include "ui/kit/chip.h"
#include "ui/kit/icon.h"
#include "ui/kit/kv.h"
#include "ui/kit/layout.h"
#include "ui/kit/link_text.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/row.h"
#include "ui/kit/section_title.h"
#include "ui/kit/text.h"
#include "ui/kit/tiles.h"
#include "ui/lists/table.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/screen.h"
#include "ui/scaffold/theme_apply.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// The file comes in by value because a coroutine parameter is copied into its frame; a reference
// could dangle once the caller returns at the first suspension. The container is a bare pointer
// and has to outlive the task.
QCoro::Task<void> openFile(Container *c, StoredFile file) {
    auto open = openStoredFile(*c, file);
    co_await std::move(open);
}

// The submitted values go into the request body without renaming, so a key such as "po_number" has
// to match the server's field name. Labels are read as UTF-8 and may hold non-ASCII text; keys are
// Latin-1.
Ask ask(const char *key, const char *label, AskKind kind = AskKind::text) {
    Ask a;
    a.key = QString::fromLatin1(key);
    a.label = QString::fromUtf8(label);
    a.kind = kind;
    return a;
}

// A missing day becomes an invalid QVariant, not a variant holding a null QDate, so a form can
// tell that there is no starting value.
QVariant dayValue(const std::optional<QDate> &d) { return d ? QVariant(*d) : QVariant(); }

} // namespace

// ---------------------------------------------------------------- MoneyTab

MoneyTab::MoneyTab(Container &container, const QString &projectId, QWidget *parent)
    : QWidget(parent), container_(container), projectId_(projectId) {
    // The reader has to be set before loadedOver(), which takes it both as its source and for the
    // retry. twoColumns_ goes in as a further source because build() reads it as well: a new
    // layout needs a new build even when the finance data is the same.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    finance_ = financeProvider(container_, projectId_);
    loaded_ =
        loadedOver<FinanceDetail>(finance_, [this](const FinanceDetail &f) { return build(f); }, retryOf(finance_),
                                  {LoadedSource::value(QStringLiteral("layout"), twoColumns_)});
    layout->addWidget(loaded_);
}

// Two names differ by an underscore here: twoColumns is the threshold width, twoColumns_ the
// observable that build() reads. A width exactly on the threshold counts as two columns.
void MoneyTab::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // The layout follows the width the content has.
    twoColumns_.set(width() >= twoColumns);
}

// Narrow pages stack PO, tiles, payments and spending, with payments as rows. Wide pages put PO
// and tiles in a fixed 420 px column and give payments, now a table, and spending the rest. Each
// call returns a new widget tree, so nothing may hold on to widgets from an earlier one.
QWidget *MoneyTab::build(const FinanceDetail &f) {
    auto *tiles = new Tiles({Tile{fmt::money(f.received), QStringLiteral("Received"), QStringLiteral("green")},
                             Tile{fmt::money(f.outstanding), QStringLiteral("Still to come"), std::nullopt}});
    if (!twoColumns_.value()) return new Col(gap::section, {poCard(f), tiles, payments(f, false), spentCard(f)});
    // 22 between the cards of a column, as on the project's tab pages.
    auto *left = new Col(22, {poCard(f), tiles});
    left->setFixedWidth(420);
    auto *right = new Col(22, {payments(f, true), spentCard(f)});
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::wide);
    // Top alignment keeps each column at its own height instead of spreading the shorter one's
    // cards. It leaves the horizontal direction free, so the right column, with stretch 1, still
    // fills what remains beside the 420 px.
    row->addWidget(left, 0, Qt::AlignTop);
    row->addWidget(right, 1, Qt::AlignTop);
    return content;
}

// Collects the card's parts in order and skips those that don't apply. The click handlers hold a
// QPointer to the tab and test it, since they run long after this call.
QWidget *MoneyTab::poCard(const FinanceDetail &f) {
    QPointer<MoneyTab> self(this);
    const PoChip chip = poChip(f.poState);
    auto *head = new QWidget;
    auto *headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    // The PO card's head: 17 px on a 24 px line, between a card title and a row title.
    headRow->addWidget(new ZdText(QStringLiteral("Client’s PO"), ts({}, 24, 17, 600)), 1);
    headRow->addWidget(new ZdChip(chip.label, chip.tone, chip.icon), 0, Qt::AlignVCenter);
    QList<QWidget *> parts{head};
    // A project that needs no PO loses the number, value and date lines, yet a stored file and the
    // edit buttons still show. Otherwise a blank number or a zero value reads as a dash, while a
    // missing date drops its line altogether.
    if (f.poState != QLatin1String("not_needed")) {
        parts << new Kv(QStringLiteral("PO number"), f.poNumber.isEmpty() ? QStringLiteral("—") : f.poNumber);
        parts << new Kv(QStringLiteral("PO value"),
                        fmt::isZero(f.poValue) ? QStringLiteral("—") : fmt::money(f.poValue), {}, true);
        if (f.poDate) parts << new Kv(QStringLiteral("Received on"), fmt::day(*f.poDate));
    }
    if (f.poFile) {
        // Copied out because f is a reference that need not last until the click. With its own
        // pointer and file, the inner lambda doesn't reach through the tab while the file is being
        // opened.
        Container *c = &container_;
        const StoredFile file = *f.poFile;
        auto *fileRow = new QWidget;
        auto *fl = new QHBoxLayout(fileRow);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->setSpacing(gap::small);
        fl->addWidget(new ZdIcon(QStringLiteral("insert_drive_file"), 18, role(&ZdColors::accent)));
        fl->addWidget(new LinkText(file.name, [self, c, file] {
            if (self) attempt(self, [c, file] { return openFile(c, file); });
        }));
        fl->addStretch(1);
        parts << fileRow;
    }
    if (f.canEdit) {
        auto *change = new ZdButton(
            QStringLiteral("Change"),
            [self] {
                if (self) self->editPo();
            },
            Btn::grey);
        auto *fileButton = new ZdButton(
            f.poFile ? QStringLiteral("Replace the file") : QStringLiteral("Add the PO file"),
            [self] {
                if (self) self->addPoFile();
            },
            Btn::grey);
        parts << new Two(change, fileButton);
    }
    return new ZdCard(new Col(gap::group, parts));
}

// The margin is taken from the finance data as it stands, not worked out from the four sums above
// it; marginIsLoss() decides between red and green.
QWidget *MoneyTab::spentCard(const FinanceDetail &f) {
    auto *line = new Divider;
    const QString tone = marginIsLoss(f.margin) ? QStringLiteral("red") : QStringLiteral("green");
    // Captures the tone's name rather than a colour, so the colour is looked up in whichever
    // ZdColors the function is called with.
    const ColorFn marginColor = [tone](const ZdColors &z) { return z.tone(tone).text; };
    auto *card = new ZdCard(
        new Col(gap::row, {new Kv(QStringLiteral("Purchases received"), fmt::money(f.spent)),
                           new Kv(QStringLiteral("Purchases on the way"), fmt::money(f.committed)),
                           new Kv(QStringLiteral("Expenses paid back"), fmt::money(f.expenses)),
                           new Kv(QStringLiteral("Expenses waiting"), fmt::money(f.expensesWaiting)), line,
                           new Kv(QStringLiteral("Left after spending"), fmt::money(f.margin), marginColor, true)}));
    return new Col(gap::row, {new SectionTitle(QStringLiteral("Spent on this project")), card});
}

// Builds the same payments as a table for the wide layout or as list rows for the narrow one.
// Without canEdit there is no add link, no "Change" column and no tap handler in either form.
QWidget *MoneyTab::payments(const FinanceDetail &f, bool table) {
    QPointer<MoneyTab> self(this);
    LinkText *add = f.canEdit ? new LinkText(QStringLiteral("Add a payment"),
                                             [self] {
                                                 if (self) self->editPayment(std::nullopt);
                                             })
                              : nullptr;
    QWidget *body;
    if (f.payments.isEmpty()) {
        auto *none = new ZdText(QStringLiteral("No payment entered yet."), ts(role(&ZdColors::muted)));
        // The two branches have unrelated pointer types, so one is cast to QWidget * to give the
        // conditional a common type.
        body = table ? static_cast<QWidget *>(new ZdCard(none)) : none;
    } else if (table) {
        QList<TCol> cols{TCol{QStringLiteral("What for"), std::nullopt, false}, TCol{QStringLiteral("When"), 190},
                         TCol{QStringLiteral("Reference"), 150}, TCol{QStringLiteral("Amount"), 110, true}};
        // The same canEdit test adds the fifth cell to the rows below; the two must stay together,
        // or the rows would have 4 cells under 5 headings or the reverse.
        if (f.canEdit) cols << TCol{{}, 60};
        QList<TRow> rows;
        for (const Payment &p : f.payments) {
            // An empty ColorFn leaves the text in its default colour, so money not yet received
            // stands out by being muted.
            const ColorFn color = p.isReceived ? ColorFn{} : role(&ZdColors::muted);
            TRow r;
            r.record = QStringLiteral("payment:") + p.id;
            r.height = 52;
            r.cells = {cellText(p.label, {color}), cellText(paymentWhen(p, container_.now()), {color}),
                       cellText(p.reference.isEmpty() ? QStringLiteral("—") : p.reference,
                                {p.reference.isEmpty() ? role(&ZdColors::muted) : ColorFn{}}),
                       cellText(fmt::money(p.amount), {color, 15, p.isReceived ? 600 : 500})};
            if (f.canEdit) {
                r.cells << cellText(QStringLiteral("Change"), {role(&ZdColors::accent), 14, 600});
                // The tap belongs to the whole row; the "Change" cell is only text. The payment is
                // captured by value because p refers to an element of f.payments, which need not
                // outlive the build.
                r.onTap = [self, p] {
                    if (self) self->editPayment(p);
                };
            }
            rows << r;
        }
        body = new ZdTable(cols, rows);
    } else {
        QList<QWidget *> rows;
        for (const Payment &p : f.payments) {
            RowOptions o;
            QString sub = paymentWhen(p, container_.now());
            // Rows have no reference column, so it joins the subtitle after the day text, and just
            // for received payments. The table shows a reference whether or not the money has
            // come.
            if (p.isReceived && !p.reference.isEmpty()) sub += QStringLiteral(" · ") + p.reference;
            o.subtitle = sub;
            if (!p.isReceived) o.titleColor = role(&ZdColors::muted);
            auto *amount =
                new ZdText(fmt::money(p.amount),
                           styles::body(p.isReceived ? ColorFn{} : role(&ZdColors::muted), p.isReceived ? 600 : 500));
            amount->setWrap(false);
            o.trailing = amount;
            if (f.canEdit)
                o.onTap = [self, p] {
                    if (self) self->editPayment(p);
                };
            rows << new ZdRow(p.label, o);
        }
        body = new ListCard(rows);
    }
    return new Col(gap::row, {new SectionTitle(QStringLiteral("Payments from the client"), add), body});
}

// Opens the PO form filled with the current values. Without loaded finance data there is nothing
// to fill it with, so no form opens.
QCoro::Task<void> MoneyTab::editPo() {
    if (!finance_->value()) co_return;
    // A copy, not a reference: the reader may take a new value while the form is open and the
    // coroutine is suspended.
    const FinanceDetail f = *finance_->value();
    const Doing ref = container_.doing();
    const QString id = projectId_;
    Ask number = ask("po_number", "PO number");
    number.initial = f.poNumber;
    Ask value = ask("po_value", "PO value", AskKind::money);
    // Zero stands for no value entered, so the field opens empty instead of showing a 0, in line
    // with the dash on the card.
    const bool hadValue = !fmt::isZero(f.poValue);
    value.initial = hadValue ? fmt::quantity(f.poValue) : QString();
    Ask date = ask("po_date", "Received on", AskKind::day);
    date.initial = dayValue(f.poDate);
    Ask none = ask("po_not_needed", "This project needs no PO", AskKind::toggle);
    none.initial = f.poNotNeeded;
    // An emptied value is left out of the form's values: the server keeps the one it holds.
    AskSubmit submit = [ref, id](QVariantMap values) {
        return project_writes::changeOrder(ref, id, QJsonObject::fromVariantMap(values));
    };
    auto form =
        askForm(this, QStringLiteral("Save"), {number, value, date, none}, submit, QStringLiteral("Client’s PO"));
    co_await std::move(form);
}

// Picks a file first, then uploads it. What the upload needs is copied to locals before the first
// await, as the tab may be gone when the picker closes.
QCoro::Task<void> MoneyTab::addPoFile() {
    QPointer<MoneyTab> self(this);
    const Doing ref = container_.doing();
    const QString id = projectId_;
    auto pick = pickFile(container_);
    const std::optional<UploadFile> file = co_await std::move(pick);
    // Covers both a picker closed without a choice and a tab destroyed meanwhile; past this point
    // attempt() uses this.
    if (!file || !self) co_return;
    const UploadFile chosen = *file;
    auto done = attempt(
        this, [ref, id, chosen] { return project_writes::addOrderFile(ref, id, chosen); },
        QStringLiteral("File added"));
    co_await std::move(done);
}

// One form serves both cases: no payment means a new one, otherwise the given one is changed. The
// payment is taken by value so it outlives the row that was tapped.
QCoro::Task<void> MoneyTab::editPayment(std::optional<Payment> payment) {
    const Doing ref = container_.doing();
    const QString id = projectId_;
    Ask label = ask("label", "What for");
    label.hint = QStringLiteral("Advance, on delivery...");
    Ask amount = ask("amount", "Amount", AskKind::money);
    Ask received = ask("received_on", "Received on", AskKind::day);
    received.hint = QStringLiteral("Not received yet");
    Ask due = ask("due_date", "Expected by", AskKind::day);
    due.hint = QStringLiteral("No date");
    Ask reference = ask("reference", "Reference");
    reference.hint = QStringLiteral("Bank reference, cheque number");
    if (payment) {
        label.initial = payment->label;
        // Filled in even when zero, unlike the PO value in editPo().
        amount.initial = fmt::quantity(payment->amount);
        received.initial = dayValue(payment->receivedOn);
        due.initial = dayValue(payment->dueDate);
        reference.initial = payment->reference;
    }
    const std::optional<QString> paymentId = payment ? std::optional<QString>(payment->id) : std::nullopt;
    // A new payment goes once per opened form, however often a lost answer is sent again.
    // An emptied amount is left out of the form's values: a change keeps the
    // amount the server holds, and an addition draws its field error.
    const CreateKey key;
    // The key is made outside the lambda and captured; made inside, every submission would carry a
    // new one. Only additions send it, since a change already names its payment by id.
    AskSubmit submit = [ref, id, paymentId, key](QVariantMap values) {
        const QJsonObject body = QJsonObject::fromVariantMap(values);
        if (paymentId) return project_writes::changePayment(ref, id, *paymentId, body);
        return project_writes::addPayment(ref, id, body, key.headers());
    };
    auto form = askForm(this, QStringLiteral("Save"), {label, amount, received, due, reference}, submit,
                        payment ? QStringLiteral("Change the payment") : QStringLiteral("Payment from the client"));
    co_await std::move(form);
}

// ---------------------------------------------------------------- screen

ScreenParams ProjectMoneyScreen::paramsOf(MoneyTab *tab) {
    // Static because it runs to build the argument for the Screen base, before any member of the
    // screen exists. The tab arrives without a parent and gets one through the holder's layout.
    auto *page = new QScrollArea;
    page->setFrameShape(QFrame::NoFrame);
    page->setWidgetResizable(true);
    // With a resizable widget and no sideways scrolling, the content follows the viewport's width.
    // The width MoneyTab measures is therefore the viewport less the two side margins.
    page->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    page->viewport()->setAutoFillBackground(false);
    auto *holder = new QWidget;
    auto *lay = new QVBoxLayout(holder);
    // The foot leaves room below the last card: 28.
    lay->setContentsMargins(gap::section, gap::section, gap::section, 28);
    lay->addWidget(tab);
    // Takes up spare height on a tall page, so the tab stays at the top at its natural height.
    lay->addStretch(1);
    page->setWidget(holder);
    // Has to follow setWidget(), which turns the widget's background filling on.
    holder->setAutoFillBackground(false);

    ScreenParams params;
    params.title = QStringLiteral("Money");
    params.wideTitle = QStringLiteral("Money");
    params.body = page;
    return params;
}

// Makes the tab before delegating, so that the page built by paramsOf() and the tab_ member get
// the same one.
ProjectMoneyScreen::ProjectMoneyScreen(Container &container, const QString &projectId, QWidget *parent)
    : ProjectMoneyScreen(container, projectId, new MoneyTab(container, projectId), parent) {}

ProjectMoneyScreen::ProjectMoneyScreen(Container &container, const QString &projectId, MoneyTab *tab, QWidget *parent)
    : Screen(paramsOf(tab), parent), container_(container), tab_(tab) {
    project_ = projectProvider(container_, projectId);
    // Touches the wide title only; the plain title stays "Money". A project named Harbour would
    // give "Money · Harbour".
    auto retitle = [this] {
        setWideTitle(project_->value() ? QStringLiteral("Money · ") + project_->value()->name
                                       : QStringLiteral("Money"));
    };
    connect(project_.get(), &ReaderBase::changed, this, retitle);
    // A reader that already holds the project may have no further change to report, so the name is
    // set at once. While it is empty, the title from paramsOf() stands.
    if (project_->value()) retitle();
}
