/*
 * Builds, fills and serialises the form for a purchase request, new or changed. Readers bring the
 * projects, the project's material lines and the request being changed; tryFill() turns them once
 * into items_, after which gate_ lets buildForm() make the widgets. From then on the handlers
 * change the state (kind_, project_, items_, neededBy_) and call the matching render methods,
 * which redraw their own part of the form. bindMaterials() has to follow a change of project_,
 * because tryFill() and pickable() read materials_. body() gathers the state and the fields into
 * the JSON to send.
 */
#include "screens/buying/ask_to_buy_screen.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "screens/buying/buying_actions.h"
#include "screens/buying/buying_parts.h"
#include "screens/buying/buying_rules.h"
#include "ui/kit/holder.h"
#include "ui/kit/form_parts.h"
#include "ui/kit/kit.h"
#include "ui/prompts/sheets.h"
#include "ui/rows/status.h"
#include "ui/scaffold/screen_style.h"

#include <QHBoxLayout>
#include <QJsonArray>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <array>

// The amount in paise; an item without an amount field is worth 0.
qint64 AskToBuyScreen::Item::value() const { return amount ? ask_to_buy::valueOf(amount->text()) : 0; }

QPair<QString, QString> AskToBuyScreen::Item::quantityAndUnit() const {
    return ask_to_buy::quantityAndUnit(howMany ? howMany->text() : QString());
}

// Decides whether body() sends the item. Blanks alone are no name, so an untouched row is left
// out, while a row tied to a list line stays in even with its name cleared.
bool AskToBuyScreen::Item::counts() const { return (name && !name->text().trimmed().isEmpty()) || lineId.has_value(); }

// ---- small parts ------------------------------------------------------------

namespace {

// A 40 px tap area around a 20 px cross. The colour is chosen at paint time from isEnabled(), so
// the cross takes the disabled colour when renderItems() disables it on the last row.
class RemoveButton : public ZdTappable {
public:
    explicit RemoveButton(std::function<void()> onTap) {
        setOnTap(std::move(onTap));
        setToolTip(QStringLiteral("Remove"));
        setAccessibleName(QStringLiteral("Remove"));
        setShapeRadius(20);
        setFixedSize(40, 40);
    }

protected:
    void paintFace(QPainter &p) override {
        paintGlyph(p, QRectF(rect()), QStringLiteral("close"), 20, isEnabled() ? zdc(this).muted : zdc(this).disabled);
    }
};

// The form's foot: the count and total, then the send button; side by side
// from 700 px, the button under the line when narrower.
class AskFoot : public QWidget {
public:
    AskFoot(QWidget *line, QWidget *button) : line_(line), button_(button) {
        line->setParent(this);
        button->setParent(this);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    bool row() const { return width() >= 700; }
    QSize sizeHint() const override { return {700, heightFor(width() > 0 ? width() : 700)}; }
    QSize minimumSizeHint() const override { return {0, heightFor(width() > 0 ? width() : 700)}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return heightFor(w); }

    void place() {
        // Setting the height can cause another resize and so another place(); it settles because
        // the height depends on the width and the two hints, not on the height.
        setFixedHeight(heightFor(width()));
        const int lh = line_->sizeHint().height(), bh = button_->sizeHint().height();
        if (row()) {
            const int bw = qMax(150, button_->sizeHint().width());
            button_->setGeometry(width() - 24 - bw, 12, bw, bh);
            line_->setGeometry(24, 12 + (bh - lh) / 2, qMax(0, width() - 24 - bw - 24 - 16), lh);
        } else {
            // 16 px stay free at either side until the content reaches 640 px, then it is centred:
            // 400 px gives 368 at x 16, and 690 px gives 640 at x 25.
            const int inner = qMin(640, qMax(0, width() - 32));
            const int x = (width() - inner) / 2;
            line_->setGeometry(x, 12, inner, lh);
            button_->setGeometry(x, 12 + lh + 8, inner, bh);
        }
    }

protected:
    void resizeEvent(QResizeEvent *) override { place(); }
    // A button whose label or look changed asks for a new layout.
    bool event(QEvent *e) override {
        if (e->type() == QEvent::LayoutRequest) place();
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        const ZdColors &z = zdc(this);
        p.fillRect(rect(), z.surface);
        p.fillRect(QRect(0, 0, width(), 1), z.line);
    }

private:
    // Must agree with the offsets in place(). With a line of 24 and a button of 44 it gives 44 +
    // 24 = 68 in a row and 12 + 24 + 8 + 44 + 16 = 104 when stacked.
    int heightFor(int w) const {
        const int lh = line_->sizeHint().height(), bh = button_->sizeHint().height();
        return w >= 700 ? qMax(lh, bh) + 24 : 12 + lh + 8 + bh + 16;
    }
    QWidget *line_;
    QWidget *button_;
};

// A bare holder without margins. putInHolder() swaps its content, so a part of the form can be
// redrawn while the layout around it stays.
QWidget *boxOf(QWidget *parent = nullptr) {
    auto *w = new QWidget(parent);
    auto *lay = new QVBoxLayout(w);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return w;
}

ZdText *heading(const QString &text) { return new ZdText(text, styles::label()); }

QString howManyOf(const QString &quantity, const QString &unit) {
    return (fmt::quantity(quantity) + QLatin1Char(' ') + unit).trimmed();
}

} // namespace

// ---- the screen ---------------------------------------------------------------

AskToBuyScreen::AskToBuyScreen(Container &container, std::optional<QString> project, QStringList lines,
                               std::optional<QString> edit, QWidget *parent)
    : Screen(
          [&edit] {
              // The base class is initialised before the members, so edit can still be read here;
              // it is moved into edit_ further down.
              ScreenParams p;
              p.title = edit ? QStringLiteral("Change the request") : QStringLiteral("Ask to buy");
              p.gap = gap::wide;
              auto *close =
                  new screen_style::IconButton(screen_style::Glyph::close, QStringLiteral("Close without sending"));
              p.leading = close;
              return p;
          }(),
          parent),
      c_(container), routeProject_(project), lines_(std::move(lines)), edit_(std::move(edit)), project_(project),
      today_(container.today()) {
    // Callbacks handed to other objects hold this weak pointer and check it, since they may run
    // when the screen is gone.
    QPointer<AskToBuyScreen> self(this);
    connect(params().leading, &QAbstractButton::clicked, this, [self] {
        if (self) leave(self);
    });
    projects_ = projectsProvider(c_, QStringLiteral("active"));
    ceo_ = ceoNameProvider(c_);
    if (edit_) request_ = purchaseProvider(c_, *edit_);
    // Comes before tryFill(), which has to know whether there is a material list to wait for.
    bindMaterials();

    // The gate waits for the form to be filled once, from the request or the
    // list lines; after that the form is the user's, so no reader's news builds it again.
    gate_ = new Loaded(
        [self] {
            LoadedState s;
            if (!self) return s;
            // Data here means a filled form, not a loaded reader; the version moves once, from 0
            // to 1.
            s.hasData = self->filled_;
            s.dataVersion = self->filled_ ? 1 : 0;
            // Error and progress come from the reader the fill waits for. A new request without a
            // project waits for none, so both keep their defaults.
            if (self->edit_) {
                s.error = self->request_->error();
                s.running = self->request_->running();
            } else if (self->materials_) {
                s.error = self->materials_->error();
                s.running = self->materials_->running();
            }
            return s;
        },
        [self]() -> QWidget * { return self ? self->buildForm() : nullptr; },
        [self] {
            if (!self) return;
            if (self->edit_)
                self->request_->invalidate();
            else if (self->materials_)
                self->materials_->invalidate();
        });
    setChildren({gate_});
    // Signals report later news only, so after connecting, tryFill() is called by hand for values
    // the readers already hold.
    follow();
    tryFill();
    showForm();
}

AskToBuyScreen::~AskToBuyScreen() = default;

// Connects the readers that stay the same for the life of the screen. The material list changes
// with the project, so bindMaterials() handles that one.
void AskToBuyScreen::follow() {
    const auto onData = [this] {
        tryFill();
        showForm();
        if (filled_) {
            renderKind();
            renderItems();
        }
    };
    connect(projects_.get(), &ReaderBase::changed, this, onData);
    if (request_) connect(request_.get(), &ReaderBase::changed, this, onData);
    const auto texts = [this] {
        if (filled_) renderTexts();
    };
    connect(ceo_.get(), &ObservableBase::changed, this, texts);
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, texts);
    connect(this, &Screen::formChanged, this, [this] { arrange(); });
}

// Points materials_ at the list of the chosen project, or at nothing without one. Calling it again
// for the same project changes nothing and keeps the loaded list.
void AskToBuyScreen::bindMaterials() {
    const QString id = project_.value_or(QString());
    if (id == boundMaterials_ && (materials_ || id.isEmpty())) return;
    boundMaterials_ = id;
    // A late answer for the previous project must not redraw this form.
    if (materials_) disconnect(materials_.get(), nullptr, this, nullptr);
    materials_ = id.isEmpty() ? nullptr : materialsProvider(c_, id);
    if (materials_)
        connect(materials_.get(), &ReaderBase::changed, this, [this] {
            tryFill();
            showForm();
            if (filled_) renderItems();
        });
}

// Once: from the request being changed, or from the list lines the route names.
void AskToBuyScreen::tryFill() {
    if (filled_) return;
    if (edit_) {
        if (!request_->value()) return;
        // Set before the fill, so nothing called on the way can start a second one.
        filled_ = true;
        fillFromRequest(*request_->value());
        return;
    }
    // Lines of a project wait for its list; without a project there is nothing to wait for.
    if (!lines_.isEmpty() && materials_ && !materials_->value()) return;
    filled_ = true;
    // Ids that are missing from the list or already requested are passed over: for a and b, with b
    // requested, the form gets a alone. The items follow the order of the list, not of lines_.
    if (materials_ && materials_->value() && !lines_.isEmpty())
        for (const MaterialLine &l : *materials_->value())
            if (lines_.contains(l.id) && l.state == MaterialLine::notRequested) items_ << fromLine(l);
    // The form keeps at least one row; removeItem() and chooseProject() hold to the same rule.
    if (items_.isEmpty()) items_ << makeItem({}, {}, {}, std::nullopt);
}

// Copies the stored request into the form state, before there is a form to show it. An empty kind
// is taken as "project", and a zero cost as an empty amount, so the field shows its hint.
void AskToBuyScreen::fillFromRequest(const PurchaseDetail &r) {
    kind_ = r.kind.isEmpty() ? QStringLiteral("project") : r.kind;
    project_ = r.project ? std::optional<QString>(r.project->id) : std::nullopt;
    for (const PurchaseLine &l : r.lines)
        items_ << makeItem(l.item, howManyOf(l.quantity, l.unit),
                           fmt::isZero(l.estimatedCost) ? QString() : fmt::quantity(l.estimatedCost), l.materialLine);
    if (items_.isEmpty()) items_ << makeItem({}, {}, {}, std::nullopt);
    bindMaterials();
    // The fields are made with the form; their first texts wait here.
    vendorInit_ = r.vendor;
    noteInit_ = r.description;
    linkInit_ = r.link;
    neededBy_ = r.neededBy;
    // A stored date is marked as picked, even if it happens to be today, so the last chip shows
    // the date itself.
    choice_ = r.neededBy ? QStringLiteral("pick") : QString();
}

// The line's id goes along as lineId: it ties the item to the list, keeps pickable() from offering
// it again and is sent with a project request.
AskToBuyScreen::Item AskToBuyScreen::fromLine(const MaterialLine &l) {
    const QString amount =
        !l.estimatedCost || fmt::isZero(*l.estimatedCost) ? QString() : fmt::quantity(*l.estimatedCost);
    return makeItem(l.item, howManyOf(l.quantity, l.unit), amount, l.id);
}

// Makes the fields and the row of one item, but does not lay it out: the caller adds the result to
// items_ and renderItems() puts the row in the card.
AskToBuyScreen::Item AskToBuyScreen::makeItem(const QString &name, const QString &howMany, const QString &amount,
                                              std::optional<QString> lineId) {
    QPointer<AskToBuyScreen> self(this);
    // Typing in the name or amount updates the foot alone. "How many" has no such hook, since
    // neither the count nor the total uses it.
    const auto changed = [self](const QString &) {
        if (self) self->renderFoot();
    };
    Item item;
    item.lineId = std::move(lineId);
    item.name = new ZdField({}, name, FieldOptions{.hint = QStringLiteral("What do you need?"), .onChanged = changed});
    item.howMany = new ZdField({}, howMany, FieldOptions{.hint = QStringLiteral("1")});
    item.amount = new ZdField({}, amount,
                              FieldOptions{.hint = QStringLiteral("0"),
                                           .keyboard = KeyboardKind::number,
                                           .onChanged = changed,
                                           .prefix = QStringLiteral("₹ ")});
    if (item.amount->lineEdit()) item.amount->lineEdit()->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto *row = new QWidget;
    auto *col = new QVBoxLayout(row);
    // An item row: text inset 14, the remove button close to the edge
    col->setContentsMargins(14, 12, 8, 12);
    col->setSpacing(gap::item);
    auto *top = new QHBoxLayout;
    top->setSpacing(gap::small);
    top->addWidget(item.name, 1);
    // The row is what the button remembers. An index would go stale: with three rows, removing the
    // first turns index 2 into 1.
    QPointer<QWidget> rowRef(row);
    auto *remove = new RemoveButton([self, rowRef] {
        if (!self) return;
        for (int i = 0; i < self->items_.size(); ++i)
            if (self->items_[i].row == rowRef) {
                self->removeItem(i);
                return;
            }
    });
    top->addWidget(remove, 0, Qt::AlignVCenter);
    col->addLayout(top);
    // Column titles, made for each row but shown by renderItems() in the first one alone, so they
    // are still there when the first row is removed.
    auto *labels = new QWidget;
    auto *labelRow = new QHBoxLayout(labels);
    // 46: the room of the remove button on the line above
    labelRow->setContentsMargins(0, 0, 46, 0);
    labelRow->setSpacing(gap::row);
    labelRow->addWidget(new ZdText(QStringLiteral("How many"), styles::caption()), 1);
    auto *amountLabel = new ZdText(QStringLiteral("Amount"), styles::caption());
    amountLabel->setAlignment(Qt::AlignRight);
    labelRow->addWidget(amountLabel, 1);
    col->addWidget(labels);
    auto *pair = new QHBoxLayout;
    // 46: the room of the remove button on the line above
    pair->setContentsMargins(0, 0, 46, 0);
    pair->setSpacing(gap::row);
    pair->addWidget(item.howMany, 1);
    pair->addWidget(item.amount, 1);
    col->addLayout(pair);
    item.row = row;
    item.labels = labels;
    item.remove = remove;
    return item;
}

void AskToBuyScreen::addItem() {
    items_ << makeItem({}, {}, {}, std::nullopt);
    renderItems();
}

void AskToBuyScreen::removeItem(int index) {
    if (items_.size() <= 1 || index < 0 || index >= items_.size()) return;
    Item gone = items_.takeAt(index);
    // The remove button sits inside this row and its tap leads here, so the row must outlive the
    // call.
    if (gone.row) gone.row->deleteLater();
    renderItems();
}

// The project and the items stay when the kind changes; body() leaves the list ties out for other
// kinds, so switching back loses nothing.
void AskToBuyScreen::setKind(const QString &kind) {
    kind_ = kind;
    renderKind();
    renderItems();
}

// Choosing the same project again returns early and so keeps the items from its list. For another
// project those are removed, from the back so that removeAt() does not shift indexes still to be
// visited; items typed by hand stay.
void AskToBuyScreen::chooseProject(const QString &id) {
    if (project_ && *project_ == id) return;
    project_ = id;
    // Items from the previous project's list do not belong to this one.
    for (int i = items_.size() - 1; i >= 0; --i)
        if (items_[i].lineId) {
            if (items_[i].row) items_[i].row->deleteLater();
            items_.removeAt(i);
        }
    if (items_.isEmpty()) items_ << makeItem({}, {}, {}, std::nullopt);
    bindMaterials();
    renderKind();
    renderItems();
}

// The lines the picker may offer: not requested yet and not on the form. With A, B and C in the
// list, B requested and A on the form, C is left. Empty while the list is loading or without a
// project.
QList<MaterialLine> AskToBuyScreen::pickable() const {
    QList<MaterialLine> out;
    if (!materials_ || !materials_->value()) return out;
    for (const MaterialLine &l : *materials_->value()) {
        if (l.state != MaterialLine::notRequested) continue;
        bool taken = false;
        for (const Item &i : items_) taken = taken || (i.lineId && *i.lineId == l.id);
        if (!taken) out << l;
    }
    return out;
}

// ---- building the form ----------------------------------------------------------

QWidget *AskToBuyScreen::buildForm() {
    QPointer<AskToBuyScreen> self(this);
    auto *form = new QWidget;
    form_ = form;

    // For
    kindTiles_ = boxOf();
    projectBox_ = boxOf();
    projectError_ = fieldErrorText();
    forBox_ = new Col(gap::row, {heading(QStringLiteral("For")), kindTiles_, projectBox_, projectError_});

    // What do you need?
    auto *card = new QWidget;
    itemsLayout_ = new QVBoxLayout(card);
    itemsLayout_->setContentsMargins(0, 0, 0, 0);
    itemsLayout_->setSpacing(0);
    itemsBox_ = new ZdCard(card, QMargins(0, 0, 0, 0));
    linesError_ = fieldErrorText();
    pickHolder_ = boxOf();
    whatBox_ = new Col(gap::row, {heading(QStringLiteral("What do you need?")), itemsBox_, linesError_, pickHolder_});

    // Needed by
    whenChips_ = boxOf();
    neededError_ = fieldErrorText();
    whenBox_ = new Col(gap::row, {heading(QStringLiteral("Needed by")), whenChips_, neededError_});

    // Note
    noteTitle_ = heading({});
    note_ = new ZdField(
        {}, noteInit_,
        FieldOptions{.hint = QStringLiteral("Why it is needed"), .lines = 5, .keyboard = KeyboardKind::multiline});
    noteBox_ = new Col(gap::row, {noteTitle_, note_});

    // More details
    auto *header = new ZdTappable;
    header->setShapeRadius(12);
    auto *headRow = new QHBoxLayout(header);
    headRow->setContentsMargins(gap::block, gap::group, gap::group, gap::group);
    auto *headTexts = new Col(gap::hair, {new ZdText(QStringLiteral("More details (optional)"), styles::body({}, 600)),
                                          new ZdText(QStringLiteral("Vendor, a link to the item"), styles::caption())});
    headRow->addWidget(headTexts, 1);
    auto *mark = new ZdIcon(QStringLiteral("expand_more"), 24, role(&ZdColors::muted));
    moreMark_ = mark;
    headRow->addWidget(mark, 0, Qt::AlignVCenter);
    header->setAccessibleName(QStringLiteral("More details (optional)"));
    header->setOnTap([self] {
        if (self) self->setMoreOpen(!self->moreOpen_);
    });
    vendor_ =
        new ZdField(QStringLiteral("Vendor"), vendorInit_, FieldOptions{.hint = QStringLiteral("Shop or company")});
    link_ = new ZdField(QStringLiteral("Link"), linkInit_,
                        FieldOptions{.hint = QStringLiteral("https://…"), .keyboard = KeyboardKind::url});
    // 14: the fields of the fold, a little looser than rows
    auto *body = new Col(14, {vendor_, link_});
    body->setContentsMargins(gap::block, 0, gap::block, gap::block);
    moreBody_ = body;
    auto *moreInner = new Col(0, {header, body});
    moreBox_ = new ZdCard(moreInner, QMargins(0, 0, 0, 0));
    body->setVisible(moreOpen_ || !vendorInit_.isEmpty() || !linkInit_.isEmpty());
    // The form is not on screen yet, so isVisible() would be false; isVisibleTo() tells whether
    // the fold will be open.
    moreOpen_ = body->isVisibleTo(moreInner);

    auto *lay = new QVBoxLayout(form);
    lay->setContentsMargins(0, 0, 0, 0);
    arrange();
    renderKind();
    renderItems();
    renderWhen();
    renderTexts();

    // The foot: the count and total over the send button.
    auto *line = new QWidget;
    auto *lineRow = new QHBoxLayout(line);
    lineRow->setContentsMargins(0, 0, 0, 0);
    count_ = new ZdText({}, styles::body(role(&ZdColors::muted)));
    count_->setWrap(false);
    lineRow->addWidget(count_, 0, Qt::AlignVCenter);
    lineRow->addStretch(1);
    auto *totalWord = new ZdText(QStringLiteral("Total "), styles::body(role(&ZdColors::muted)));
    totalWord->setWrap(false);
    lineRow->addWidget(totalWord, 0, Qt::AlignVCenter);
    total_ = new ZdText({}, styles::pageTitle());
    total_->setWrap(false);
    lineRow->addWidget(total_, 0, Qt::AlignVCenter);
    send_ = new ActionButton(
        {},
        [self]() -> QCoro::Task<void> {
            // The button expects a task in return, so a closed screen yields one that does
            // nothing.
            if (!self) return []() -> QCoro::Task<void> { co_return; }();
            return self->send();
        },
        Btn::primary, QStringLiteral("send"));
    renderTexts();
    renderFoot();
    foot_ = new AskFoot(line, send_);
    return form;
}

// The foot bar comes with the form, never before its data.
void AskToBuyScreen::showForm() {
    // Goes first, because buildForm() makes foot_. The test on the next line keeps later calls
    // from setting the same footer again.
    gate_->refresh();
    if (filled_ && foot_ && params().footer != foot_) setFooter(foot_);
}

// The dialog has two columns 28 apart; every other form one column.
void AskToBuyScreen::arrange() {
    if (!form_) return;
    const bool two = form() == Form::dialog;
    auto *lay = static_cast<QVBoxLayout *>(form_->layout());
    // Nothing to do while the column count stays; an empty layout marks the first call, which must
    // go through.
    if (lay->count() > 0 && two == twoColumns_) return;
    twoColumns_ = two;
    const QList<QWidget *> sections{forBox_, whatBox_, whenBox_, noteBox_, moreBox_};
    // Taken out of the old columns first, or they would be deleted with them.
    for (QWidget *s : sections) s->setParent(nullptr);
    while (QLayoutItem *item = lay->takeAt(0)) {
        if (QWidget *w = item->widget()) w->deleteLater();
        delete item;
    }
    if (two) {
        auto *left = new Col(gap::wide, {forBox_, whatBox_});
        auto *right = new Col(gap::wide, {whenBox_, noteBox_, moreBox_});
        auto *row = new QWidget;
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        // 28: the gutter between the two columns of the wide form
        h->setSpacing(28);
        h->addWidget(left, 1, Qt::AlignTop);
        h->addWidget(right, 1, Qt::AlignTop);
        lay->addWidget(row);
    } else {
        lay->addWidget(new Col(gap::wide, sections));
    }
    // setParent() hides a widget, so the sections have to be shown again.
    for (QWidget *s : sections) s->show();
}

void AskToBuyScreen::renderKind() {
    if (!kindTiles_) return;
    QPointer<AskToBuyScreen> self(this);
    auto *tiles = new QWidget;
    auto *row = new QHBoxLayout(tiles);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(gap::row);
    const QList<std::array<QString, 3>> kinds{{"project", "Project", "work_outline"},
                                              {"general", "General work", "build"},
                                              {"company", "Company", "business"}};
    for (const auto &k : kinds) {
        const QString value = k[0];
        row->addWidget(new ChoiceTile(k[2], k[1], kind_ == value,
                                      [self, value] {
                                          if (self) self->setKind(value);
                                      }),
                       1);
    }
    putInHolder(kindTiles_, tiles);

    if (kind_ != QLatin1String("project")) {
        // project_ is kept, so the choice is back when the kind returns to "project".
        putInHolder(projectBox_, nullptr);
        projectBox_->hide();
    } else {
        const Project *chosen = nullptr;
        if (project_ && projects_->value())
            for (const Project &p : *projects_->value())
                if (p.id == *project_) chosen = &p;
        PickerField::Options options;
        options.hint = !chosen;
        if (chosen && !chosen->client.isEmpty()) options.note = chosen->client;
        auto *field = new PickerField(
            {}, chosen ? chosen->name : QStringLiteral("Choose a project"),
            [self] {
                if (!self) return;
                QList<Choice<QString>> choices;
                for (const Project &p : self->projects_->value().value_or(QList<Project>{}))
                    choices << Choice<QString>{p.id, p.name,
                                               p.client.isEmpty() ? std::nullopt : std::optional<QString>(p.client)};
                // The lambda captures nothing and takes its data as parameters: those are copied
                // into the coroutine's frame, while captures would vanish with the lambda object
                // at the end of the statement.
                [](QPointer<AskToBuyScreen> s, QList<Choice<QString>> list) -> QCoro::Task<void> {
                    auto pick = pickOne<QString>(s, list, QStringLiteral("Which project?"), s->project_);
                    const std::optional<QString> id = co_await std::move(pick);
                    if (id && s) s->chooseProject(*id);
                }(self, choices);
            },
            options);
        putInHolder(projectBox_, field);
        projectBox_->show();
    }
}

void AskToBuyScreen::renderItems() {
    if (!itemsLayout_) return;
    QPointer<AskToBuyScreen> self(this);
    QList<QWidget *> rows;
    for (const Item &item : items_) rows << item.row.data();
    // Rows are moved only when the list of rows changed, so a field being typed in keeps its focus.
    if (rows != laidOut_) {
        laidOut_ = rows;
        while (QLayoutItem *item = itemsLayout_->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                // Dividers and the add row are made anew, so the old ones are deleted. Rows belong
                // to their items: one that is gone is detached, which also hides it at once, and
                // the others stay children of the card.
                if (w->property("zdDivider").toBool() || w->property("zdAddRow").toBool())
                    w->deleteLater();
                else if (!rows.contains(w))
                    w->setParent(nullptr);
            }
            delete item;
        }
        QWidget *card = static_cast<ZdCard *>(itemsBox_.data())->child();
        for (int i = 0; i < items_.size(); ++i) {
            if (i > 0) itemsLayout_->addWidget(new Divider);
            // setParent() would hide the row and cost the focus even with the same parent, hence
            // the test.
            if (items_[i].row->parentWidget() != card) items_[i].row->setParent(card);
            itemsLayout_->addWidget(items_[i].row);
            items_[i].row->show();
        }
        itemsLayout_->addWidget(new Divider);
        auto *add = new ZdRow(QStringLiteral("Add another item"),
                              RowOptions{.leading = new ZdIcon(QStringLiteral("add"), 22, role(&ZdColors::accent)),
                                         .onTap =
                                             [self] {
                                                 if (self) self->addItem();
                                             },
                                         .chevron = false,
                                         .titleColor = role(&ZdColors::accent),
                                         .titleWeight = 600});
        add->setProperty("zdAddRow", true);
        itemsLayout_->addWidget(add);
    }
    for (int i = 0; i < items_.size(); ++i) {
        items_[i].labels->setVisible(i == 0);
        items_[i].remove->setEnabled(items_.size() > 1);
    }

    // The link is made when there is first something to pick and dropped when there is nothing, so
    // a redraw in between leaves it alone.
    const bool offer = kind_ == QLatin1String("project") && !pickable().isEmpty();
    if (offer && !pickLink_) {
        auto *link = new LinkText(QStringLiteral("Pick from the project’s list"), [self] {
            if (self) self->pickFromList();
        });
        pickLink_ = link;
        putInHolder(pickHolder_, link);
    } else if (!offer && pickLink_) {
        putInHolder(pickHolder_, nullptr);
        pickLink_ = nullptr;
    }
    pickHolder_->setVisible(offer);
    renderFoot();
}

// Handles a tap on a date chip. "pick" opens the calendar even if it is already chosen. The others
// set their date, and a second tap on the chosen one clears both choice and date: with today 5
// March, Tomorrow gives 6 March, and Tomorrow again gives no date.
void AskToBuyScreen::tapWhen(const QString &choice) {
    if (choice == QLatin1String("pick")) {
        QPointer<AskToBuyScreen> self(this);
        [](QPointer<AskToBuyScreen> s) -> QCoro::Task<void> {
            auto pick = pickDay(s, s->neededBy_.value_or(s->today_), s->today_);
            const std::optional<QDate> day = co_await std::move(pick);
            // Closing the calendar without a day keeps the earlier choice and date.
            if (!day || !s) co_return;
            s->choice_ = QStringLiteral("pick");
            s->neededBy_ = *day;
            s->renderWhen();
        }(self);
        return;
    }
    if (choice_ == choice) {
        choice_.clear();
        neededBy_.reset();
    } else {
        choice_ = choice;
        neededBy_ = choice == QLatin1String("today")      ? today_
                    : choice == QLatin1String("tomorrow") ? today_.addDays(1)
                                                          : ask_to_buy::comingFriday(today_);
    }
    renderWhen();
}

void AskToBuyScreen::renderWhen() {
    if (!whenChips_) return;
    QPointer<AskToBuyScreen> self(this);
    auto chip = [&](const QString &value, const QString &label) {
        return new Pill(label, choice_ == value, Pill::Look::pill, [self, value] {
            if (self) self->tapWhen(value);
        });
    };
    // The chip shows a date when it was picked there; a date from another chip leaves the label as
    // it is.
    const QString pickLabel =
        choice_ == QLatin1String("pick") && neededBy_ ? fmt::day(*neededBy_) : QStringLiteral("Pick a date");
    auto *grid = new QWidget;
    auto *col = new QVBoxLayout(grid);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(gap::item);
    for (const auto &pair : {std::pair{chip("today", "Today"), chip("tomorrow", "Tomorrow")},
                             std::pair{chip("week", "This week"), chip("pick", pickLabel)}}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(gap::item);
        pair.first->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        pair.second->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(pair.first, 1);
        row->addWidget(pair.second, 1);
        col->addLayout(row);
    }
    putInHolder(whenChips_, grid);
}

void AskToBuyScreen::setMoreOpen(bool open) {
    moreOpen_ = open;
    if (moreBody_) moreBody_->setVisible(open);
    if (moreMark_) static_cast<ZdIcon *>(moreMark_.data())->setName(open ? "expand_less" : "expand_more");
}

void AskToBuyScreen::renderFoot() {
    // renderItems() calls this while the form is still being built, before these two texts exist.
    if (!count_ || !total_) return;
    int named = 0;
    qint64 sum = 0;
    // Rows "Cement" at 35000 paise and "Sand" at 5000 with a blank third row give 2 items and a
    // total of 40000 paise.
    for (const Item &i : items_) {
        if (i.name && !i.name->text().trimmed().isEmpty()) ++named;
        sum += i.value();
    }
    count_->setText(fmt::count(named, QStringLiteral("item")));
    total_->setText(fmt::moneyFromPaise(sum));
}

// Sets the texts that depend on the CEO's name, on ownership and on whether a request is being
// changed. Runs again when either of the first two changes.
void AskToBuyScreen::renderTexts() {
    const QString ceo = ceo_->value();
    const bool owner = c_.isOwnerProvider().value();
    if (noteTitle_) noteTitle_->setText(owner ? QStringLiteral("Note (optional)") : "Note for " + ceo + " (optional)");
    if (send_)
        send_->setLabel(edit_   ? "Send again to " + ceo
                        : owner ? QStringLiteral("Save and approve")
                                : "Send to " + ceo + " (CEO)");
    // A new label can change the button's width, which the foot works out by hand.
    if (foot_) static_cast<AskFoot *>(foot_.data())->place();
}

void AskToBuyScreen::renderErrors() {
    // Without an error this gives nullopt for the asked key, so the same calls that show messages
    // also clear the old ones.
    const auto field = [this](const char *key) { return error_ ? error_->field(QLatin1String(key)) : std::nullopt; };
    showFieldError(projectError_, field("project_id"));
    showFieldError(linesError_, field("lines"));
    showFieldError(neededError_, field("needed_by"));
    if (vendor_) vendor_->setError(field("vendor"));
    if (link_) link_->setError(field("link"));
    if (note_) note_->setError(field("description"));
    // A message under a closed part would not be seen.
    if ((field("vendor") || field("link")) && !moreOpen_) setMoreOpen(true);
}

// ---- picking from the list and sending -----------------------------------------

QCoro::Task<void> AskToBuyScreen::pickFromList() {
    QPointer<AskToBuyScreen> self(this);
    // Taken before the wait and used after it, so ticked ids are looked up in the lines the sheet
    // offered, even if the list changes meanwhile.
    const QList<MaterialLine> lines = pickable();
    QList<Choice<QString>> choices;
    for (const MaterialLine &l : lines) {
        QString sub = howManyOf(l.quantity, l.unit);
        if (!fmt::isZero(l.estimatedCost)) sub += " · " + fmt::money(l.estimatedCost);
        choices << Choice<QString>{l.id, l.item, sub};
    }
    auto pick = pickMany<QString>(this, QStringLiteral("Add"), choices, {}, QStringLiteral("From the project’s list"));
    const std::optional<QList<QString>> ticked = co_await std::move(pick);
    if (!ticked || ticked->isEmpty() || !self) co_return;
    // The single blank row the form starts with makes way for the picked lines; a row with a name
    // or a list tie stays.
    if (items_.size() == 1 && items_.first().name && items_.first().name->text().trimmed().isEmpty() &&
        !items_.first().lineId) {
        if (items_.first().row) items_.first().row->deleteLater();
        items_.clear();
    }
    // Goes through lines rather than the ticks, so the items come in list order.
    for (const MaterialLine &l : lines)
        if (ticked->contains(l.id)) items_ << fromLine(l);
    renderItems();
}

// Builds the JSON for a new request or, with change set, for a stored one. In a change an empty
// vendor goes as "" and a missing date as null, so that they can overwrite stored values; in a new
// request such keys are removed at the end.
QJsonObject AskToBuyScreen::body(bool change) const {
    const bool forProject = kind_ == QLatin1String("project");
    QJsonObject b;
    b.insert("kind", kind_);
    if (forProject) b.insert("project_id", project_ ? QJsonValue(*project_) : QJsonValue(QJsonValue::Null));
    b.insert("vendor", vendor_ ? vendor_->text().trimmed() : QString());
    b.insert("description", note_ ? note_->text().trimmed() : QString());
    const QString link = link_ ? link_->text().trimmed() : QString();
    if (!link.isEmpty()) b.insert("link", link);
    b.insert("needed_by", neededBy_ ? QJsonValue(fmt::isoDay(*neededBy_)) : QJsonValue(QJsonValue::Null));
    QJsonArray lines;
    for (const Item &i : items_) {
        if (!i.counts()) continue;
        QJsonObject line;
        // List lines go only with a project request; they stay on the item for a switch back.
        if (i.lineId && forProject) line.insert("material_line_id", *i.lineId);
        const auto [quantity, unit] = i.quantityAndUnit();
        line.insert("item", i.name ? i.name->text().trimmed() : QString());
        line.insert("quantity", quantity);
        line.insert("unit", unit);
        line.insert("estimated_cost", ask_to_buy::paiseText(i.value()));
        lines.append(line);
    }
    b.insert("lines", lines);
    // keys() returns a copy, so removing inside the loop does not disturb it. The lines entry is
    // an array and stays even when empty.
    if (!change)
        for (const QString &key : b.keys())
            if (b.value(key).isNull() || (b.value(key).isString() && b.value(key).toString().isEmpty())) b.remove(key);
    return b;
}
