#include "screens/quotations/quotations_screen.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/create_key.h"
#include "core/container.h"
#include "core/format.h"
#include "screens/quotations/quotation_parts.h"
#include "screens/quotations/quotation_screen.h"
#include "ui/kit/holder.h"
#include "ui/frames/wide_frame.h"
#include "ui/kit/kit.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/split_view.h"
#include "ui/lists/table.h"
#include "ui/prompts/sheets.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/window_size.h"

#include <QVBoxLayout>

namespace {

ZdText *nextText(const QuotationCard &q) {
    ColorFn color = q.isLate ? ColorFn([](const ZdColors &z) { return z.tone(QStringLiteral("amber")).text; })
                             : role(&ZdColors::muted);
    return new ZdText(quotationNext(q), ts(color, 20, 14, 500));
}

QCoro::Task<void> postQuotation(Doing ref, QString orgId, QJsonObject body, std::shared_ptr<QString> made,
                                Api::Headers headers) {
    auto post = ref.api().post(QStringLiteral("/orgs/") + pathSegment(orgId) + QStringLiteral("/quotations/"), body,
                               headers);
    const QJsonValue answer = co_await std::move(post);
    *made = QuotationDetail::fromJson(answer.toObject()).id;
    ref.changed({keys::quotations()});
}

const QString nothingPicked = QStringLiteral("Choose a quotation on the left to see it here.");

} // namespace

QString quotationQuery(const QString &filter) {
    if (filter == QLatin1String("approved")) return QStringLiteral("status=approved");
    if (filter == QLatin1String("rejected")) return QStringLiteral("status=rejected");
    return QStringLiteral("state=open");
}

QuotationsScreen::QuotationsScreen(Container &container, QWidget *parent)
    : Screen(
          [&container] {
              ScreenParams p;
              p.title = QStringLiteral("Quotations");
              p.gap = 16;
              p.wideBody = contentHolder();
              Container *c = &container;
              p.onRefresh = [c]() -> QCoro::Task<void> {
                  c->doing().changed({keys::quotations()});
                  co_return;
              };
              return p;
          }(),
          parent),
      c_(container) {
    wideHost_ = params().wideBody;
    QPointer<QuotationsScreen> self(this);
    phoneSeg_ = contentHolder();
    phoneLoaded_ = new Loaded(
        [self] {
            LoadedState s = loadedStateOf<QList<QuotationCard>>(self->list_.get());
            s.dataVersion += self->extra_;
            return s;
        },
        [self]() -> QWidget * { return self->cards(*self->list_->value()); },
        [self] {
            if (self) self->list_->invalidate();
        });
    setChildren({phoneSeg_, phoneLoaded_});
    bindList();
    connect(&c_.isOwnerProvider(), &ObservableBase::changed, this, [this] { refreshNewButton(); });
    connect(this, &Screen::formChanged, this, [this] { onForm(); });
    refreshNewButton();
    onForm();
}

QuotationsScreen::~QuotationsScreen() = default;

void QuotationsScreen::refreshNewButton() {
    if (!c_.isOwnerProvider().value()) {
        setNewButton(nullptr);
        return;
    }
    QPointer<QuotationsScreen> self(this);
    setNewButton(new NewButton(QStringLiteral("New quotation"), [self] {
        if (self) self->add();
    }));
}

// A different view is a different reader.
void QuotationsScreen::bindList() {
    if (list_) disconnect(list_.get(), nullptr, this, nullptr);
    list_ = quotationsProvider(c_, quotationQuery(quotationFilter_));
    ++extra_;
    connect(list_.get(), &ReaderBase::changed, this, [this] {
        phoneLoaded_->refresh();
        if (wideLoaded_) wideLoaded_->refresh();
        renderPane();
    });
    putInHolder(phoneSeg_, seg());
    phoneLoaded_->refresh();
    if (wideSeg_) putInHolder(wideSeg_, seg());
    if (wideLoaded_) wideLoaded_->refresh();
    renderPane();
}

void QuotationsScreen::setFilter(const QString &filter) {
    if (filter == quotationFilter_) return;
    quotationFilter_ = filter;
    bindList();
}

QWidget *QuotationsScreen::seg() {
    QPointer<QuotationsScreen> self(this);
    return new Seg({{"open", "Open"}, {"approved", "Approved"}, {"rejected", "Rejected"}}, quotationFilter_,
                   [self](const QString &v) {
                       // Picking rebuilds the Seg itself: later, not under its own click.
                       if (self) QMetaObject::invokeMethod(self, [self, v] {
                               if (self) self->setFilter(v);
                           }, Qt::QueuedConnection);
                   });
}

QWidget *QuotationsScreen::empty() const {
    return new EmptyNote(quotationFilter_ == QLatin1String("open") ? QStringLiteral("No open quotation.")
                                                                   : QStringLiteral("Nothing here."),
                         QStringLiteral("description"));
}

QWidget *QuotationsScreen::phoneList() const { return phoneLoaded_ ? phoneLoaded_->content() : nullptr; }

QWidget *QuotationsScreen::cards(const QList<QuotationCard> &list) {
    if (list.isEmpty()) return empty();
    QPointer<QuotationsScreen> self(this);
    auto *col = new Col(12);
    for (const QuotationCard &q : list) {
        QList<QWidget *> chips{quotationChip(q.status), new Mono(quotationNumber(q.number))};
        if (q.revision > 1) chips << new ZdText("revision " + QString::number(q.revision), ts(role(&ZdColors::muted), 18, 13));
        auto *inner = new Col(6, {new ChipRow(chips), new ZdText(q.title, ts({}, 24, 17, 500)), new Muted(q.client),
                                  nextText(q)});
        const QString path = routes::pathWith(QStringLiteral("/quotation/"), q.id);
        col->add(new ZdCard(inner, QMargins(16, 14, 16, 16), [self, path] {
            if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(path);
        }));
    }
    return col;
}

QWidget *QuotationsScreen::table(const QList<QuotationCard> &list) {
    if (list.isEmpty()) {
        table_ = nullptr;
        return empty();
    }
    QPointer<QuotationsScreen> self(this);
    const std::optional<QString> open = openId();
    QList<TRow> rows;
    for (const QuotationCard &q : list) {
        const bool picked = open && *open == q.id;
        QString sub = quotationNumber(q.number) + " · " + q.client;
        if (q.revision >= 2) sub += " · revision " + QString::number(q.revision);
        QWidget *chipBox = contentHolder();
        static_cast<QVBoxLayout *>(chipBox->layout())->addWidget(quotationChip(q.status), 0, Qt::AlignLeft);
        QWidget *next = nullptr;
        if (q.allowedActions.contains(QStringLiteral("start_project"))) {
            const QString start = routes::pathWith(QStringLiteral("/project/start?quotation="), q.id);
            auto *button = new ZdButton(QStringLiteral("Start the project"), [self, start] {
                if (auto *nav = self ? Navigation::of(self) : nullptr) nav->push(start);
            }, Btn::outline);
            button->setFixedButtonHeight(36);
            next = contentHolder();
            static_cast<QVBoxLayout *>(next->layout())->addWidget(button, 0, Qt::AlignLeft);
        } else {
            ColorFn color = q.isLate ? ColorFn([](const ZdColors &z) { return z.tone(QStringLiteral("amber")).text; })
                                     : role(&ZdColors::muted);
            next = cellText(quotationNext(q), CellTextStyle{.color = color, .size = 14, .weight = 500});
        }
        const QString path = routes::pathWith(QStringLiteral("/quotation/"), q.id);
        TRow row;
        row.record = QStringLiteral("quotation:") + q.id;
        row.cells = {cellTwo(q.title, sub, CellTwoStyle{.left = nullptr, .size = 15, .subColor = {}, .weight = picked ? 600 : 500}), chipBox, next};
        row.onTap = [self, path] {
            if (self && self->table_) openPath(self->table_, path);
        };
        row.selected = picked;
        row.height = 60;
        rows << row;
    }
    auto *t = new ZdTable({TCol{"Quotation", std::nullopt}, TCol{"State", 180}, TCol{"What is next", 230}}, rows, 220);
    table_ = t;
    return t;
}

Loaded *QuotationsScreen::tableLoaded() {
    QPointer<QuotationsScreen> self(this);
    return new Loaded(
        [self] {
            LoadedState s = loadedStateOf<QList<QuotationCard>>(self->list_.get());
            s.dataVersion += self->extra_;
            return s;
        },
        [self]() -> QWidget * { return self->table(*self->list_->value()); },
        [self] {
            if (self) self->list_->invalidate();
        });
}

// ---- wide and full -------------------------------------------------------

void QuotationsScreen::onForm() {
    if (handled_ && *handled_ == form()) return;
    handled_ = form();
    if (form() == Form::phone) {
        openQuotation_.reset();
        return;
    }
    if (!arranged_) {
        arranged_ = true;
        connect(WindowSize::of(this), &WindowSize::classChanged, this, [this] {
            if (form() != Form::phone) arrange();
        });
    }
    arrange();
}

void QuotationsScreen::arrange() {
    const bool full = WideContext::isFull(this);
    if (opener_ && full == full_) return;
    full_ = full;
    QPointer<QuotationsScreen> self(this);
    auto *lay = static_cast<QVBoxLayout *>(wideHost_->layout());
    if (split_) split_->deleteLater();
    else if (opener_) opener_->deleteLater();
    split_ = nullptr;
    wideSeg_ = contentHolder();
    putInHolder(wideSeg_, seg());
    wideLoaded_ = tableLoaded();
    QWidget *page = nullptr;
    if (full) {
        page = new PaneList({wideSeg_, wideLoaded_}, 16, QMargins(24, 24, 24, 32));
    } else {
        page = new WidePage({wideSeg_, wideLoaded_}, 20);
    }
    opener_ = new Opener([self](const QString &path) {
        if (!self || !self->full_) return false;
        const std::optional<QString> id = idIn(path, QStringLiteral("/quotation/"));
        if (!id) return false;
        self->openQuotation_ = *id;
        ++self->extra_;
        if (self->wideLoaded_) self->wideLoaded_->refresh();
        self->renderPane();
        return true;
    });
    opener_->setContent(page);
    if (full) {
        split_ = new SplitView(opener_, new NothingOpen(nothingPicked, QStringLiteral("touch_app")), 440);
        lay->addWidget(split_);
    } else {
        lay->addWidget(opener_);
    }
    ++extra_;
    wideLoaded_->refresh();
    renderPane();
}

std::optional<QString> QuotationsScreen::openId() const {
    if (!full_ || form() == Form::phone || !list_->value()) return std::nullopt;
    const QList<QuotationCard> &rows = *list_->value();
    if (openQuotation_)
        for (const QuotationCard &q : rows)
            if (q.id == *openQuotation_) return openQuotation_;
    if (!rows.isEmpty()) return rows.first().id;
    return std::nullopt;
}

void QuotationsScreen::renderPane() {
    if (!split_) return;
    const std::optional<QString> open = openId();
    if (opener_) opener_->setPath(open ? std::optional<QString>(routes::pathWith(QStringLiteral("/quotation/"), *open))
                                       : std::nullopt);
    const QString key = open.value_or(QString());
    if (split_->detailKey() == key && (open || !qobject_cast<Detail *>(split_->detail()))) return;
    if (!open) {
        split_->setDetail(new NothingOpen(nothingPicked, QStringLiteral("touch_app")));
        return;
    }
    QPointer<QuotationsScreen> self(this);
    auto *detail = new Detail(*open, new QuotationScreen(c_, *open), [self] {
        if (!self) return;
        self->openQuotation_.reset();
        ++self->extra_;
        if (self->wideLoaded_) self->wideLoaded_->refresh();
        self->renderPane();
    });
    for (const QuotationCard &q : *list_->value())
        if (q.id == *open) detail->setShownName(q.title);
    split_->setDetail(detail);
}

// ---- a new quotation -----------------------------------------------------

QCoro::Task<void> QuotationsScreen::add() {
    QPointer<QuotationsScreen> self(this);
    QList<Ask> asks{
        Ask{.key = "client", .label = "Client"},
        Ask{.key = "title", .label = "What is it for", .hint = QStringLiteral("For example: labelling machine")},
        Ask{.key = "requirement_notes", .label = "What the client wants", .lines = 4},
        Ask{.key = "prepare_by", .label = "Prepare the quotation by", .kind = AskKind::day, .hint = QStringLiteral("No date")},
    };
    Doing ref = c_.doing();
    const QString orgId = c_.orgIdProvider().value();
    auto made = std::make_shared<QString>();
    // One quotation per opened form, however often a lost answer is sent again.
    const CreateKey key;
    auto submit = [ref, orgId, made, key](QVariantMap v) {
        const QVariant day = v.value("prepare_by");
        const QString dayText = day.isNull() ? QString() : day.toString();
        const QJsonObject body{{"client", v.value("client").toString().trimmed()},
                               {"title", v.value("title").toString().trimmed()},
                               {"requirement_notes", v.value("requirement_notes").toString().trimmed()},
                               {"prepare_by", dayText.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(dayText)}};
        return postQuotation(ref, orgId, body, made, key.headers());
    };
    auto form = askForm(this, QStringLiteral("Add the quotation"), asks, submit, QStringLiteral("New quotation"),
                        QStringLiteral("Add the client and what they ask for. The PDF can be uploaded when it is ready."));
    const bool ok = co_await std::move(form);
    if (!ok || !self || made->isEmpty()) co_return;
    if (self->full_ && self->form() != Form::phone) {
        self->openQuotation_ = *made;
        // A new quotation is open: the Open view shows it in the pane.
        if (self->quotationFilter_ != QLatin1String("open")) self->setFilter(QStringLiteral("open"));
        ++self->extra_;
        if (self->wideLoaded_) self->wideLoaded_->refresh();
        self->renderPane();
    } else if (auto *nav = Navigation::of(self)) {
        nav->push(routes::pathWith(QStringLiteral("/quotation/"), *made));
    }
}
