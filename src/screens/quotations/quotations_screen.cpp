#include "screens/quotations/quotations_screen.h"

#include "core/api.h"
#include "core/change_keys.h"
#include "core/container.h"
#include "core/format.h"
#include "screens/quotations/quotation_parts.h"
#include "screens/quotations/quotation_rules.h"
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

ZdText *nextText(const QuotationCard &q, const QDateTime &now) {
    ColorFn color = q.isLate ? ColorFn([](const ZdColors &z) { return z.tone(QStringLiteral("amber")).text; })
                             : role(&ZdColors::muted);
    return new ZdText(quotationNext(q, now), styles::bodySmall(color, 500));
}

const QString nothingPicked = QStringLiteral("Choose a quotation on the left to see it here.");

} // namespace

QuotationsScreen::QuotationsScreen(Container &container, QWidget *parent)
    : Screen(
          [&container] {
              ScreenParams p;
              p.title = QStringLiteral("Quotations");
              p.gap = gap::block;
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
    // A quotation that left the list stays in the pane, as it is now.
    choice_.setReadAgain([this](const QString &id) { quotationProvider(c_, id)->invalidate(); });
    connect(&choice_, &PaneChoice::changed, this, [this] { renderPane(); });
    phoneSeg_ = contentHolder();
    phoneHolder_ = contentHolder();
    setChildren({phoneSeg_, phoneHolder_});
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
    choice_.setLists({list_.get()});
    connect(list_.get(), &ReaderBase::changed, this, [this] { renderPane(); });
    putInHolder(phoneSeg_, seg());
    phoneLoaded_ = phoneLoaded();
    putInHolder(phoneHolder_, phoneLoaded_);
    if (wideSeg_) putInHolder(wideSeg_, seg());
    if (wideTable_) {
        wideLoaded_ = tableLoaded();
        putInHolder(wideTable_, wideLoaded_);
    }
    renderPane();
}

void QuotationsScreen::setFilter(const QString &filter) {
    if (filter == quotationFilter_) return;
    quotationFilter_ = filter;
    choice_.followList();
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
    auto *col = new Col(gap::group);
    for (const QuotationCard &q : list) {
        QList<QWidget *> chips{quotationChip(q.status), new Mono(quotationNumber(q.number))};
        if (q.revision > 1) chips << new ZdText("revision " + QString::number(q.revision), styles::caption());
        // The card's title at 17 px: larger than a row, smaller than a card headline.
        auto *inner = new Col(gap::small, {new ChipRow(chips), new ZdText(q.title, ts({}, 24, 17, 500)), new Muted(q.client),
                                  nextText(q, c_.now())});
        const QString path = routes::pathWith(QStringLiteral("/quotation/"), q.id);
        // 14 at the top: the chips sit a little higher in the card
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
            next = cellText(quotationNext(q, c_.now()), CellTextStyle{.color = color, .size = 14, .weight = 500});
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

Loaded *QuotationsScreen::phoneLoaded() {
    return loadedOver<QList<QuotationCard>>(
        list_, [this](const QList<QuotationCard> &list) { return cards(list); }, retryOf(list_));
}

Loaded *QuotationsScreen::tableLoaded() {
    return loadedOver<QList<QuotationCard>>(
        list_, [this](const QList<QuotationCard> &list) { return table(list); }, retryOf(list_),
        {LoadedSource::value(QStringLiteral("open"), openQuotation_), LoadedSource::value(QStringLiteral("full"), full_)});
}

// ---- wide and full -------------------------------------------------------

void QuotationsScreen::onForm() {
    if (handled_ && *handled_ == form()) return;
    handled_ = form();
    if (form() == Form::phone) {
        openQuotation_.set(std::nullopt);
        choice_.close();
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
    if (opener_ && full == full_.value()) return;
    full_.set(full);
    QPointer<QuotationsScreen> self(this);
    auto *lay = static_cast<QVBoxLayout *>(wideHost_->layout());
    if (split_) split_->deleteLater();
    else if (opener_) opener_->deleteLater();
    split_ = nullptr;
    wideSeg_ = contentHolder();
    putInHolder(wideSeg_, seg());
    wideTable_ = contentHolder();
    wideLoaded_ = tableLoaded();
    putInHolder(wideTable_, wideLoaded_);
    QWidget *page = nullptr;
    if (full) {
        // The pane list's own padding, a little deeper at the foot.
        page = new PaneList({wideSeg_, wideTable_}, gap::block, QMargins(24, 24, 24, 32));
    } else {
        page = new WidePage({wideSeg_, wideTable_}, gap::section);
    }
    opener_ = new Opener([self](const QString &path) {
        if (!self || !self->full_.value()) return false;
        const std::optional<QString> id = idIn(path, QStringLiteral("/quotation/"));
        if (!id) return false;
        self->choice_.choose(*id);
        return true;
    });
    opener_->setContent(page);
    if (full) {
        split_ = new SplitView(opener_, new NothingOpen(nothingPicked, QStringLiteral("touch_app")), 440);
        lay->addWidget(split_);
    } else {
        lay->addWidget(opener_);
    }
    renderPane();
}

QStringList QuotationsScreen::listedIds() const {
    QStringList ids;
    if (list_->value())
        for (const QuotationCard &q : *list_->value()) ids << q.id;
    return ids;
}

std::optional<QString> QuotationsScreen::openId() const {
    if (!full_.value() || form() == Form::phone || !list_->value()) return std::nullopt;
    const QString id = choice_.pick(listedIds());
    if (id.isEmpty()) return std::nullopt;
    return id;
}

void QuotationsScreen::renderPane() {
    if (!split_) return;
    // Until the list is in (a failed first load included), the pane stays as it is.
    if (!list_->value()) {
        if (list_->error() && qobject_cast<Detail *>(split_->detail()))
            split_->setDetail(new NothingOpen(nothingPicked, QStringLiteral("touch_app")));
        return;
    }
    const QString key = choice_.follow(listedIds());
    const std::optional<QString> open = key.isEmpty() ? std::nullopt : std::optional<QString>(key);
    openQuotation_.set(open);
    if (opener_) opener_->setPath(open ? std::optional<QString>(routes::pathWith(QStringLiteral("/quotation/"), *open))
                                       : std::nullopt);
    if (split_->detailKey() == key && open) {
        auto *shown = static_cast<Detail *>(split_->detail());
        shown->setGone(choice_.gone());
        // The same quotation, perhaps renamed.
        for (const QuotationCard &q : *list_->value())
            if (q.id == key) shown->setShownName(q.title);
        return;
    }
    if (split_->detailKey() == key && !qobject_cast<Detail *>(split_->detail())) return;
    if (!open) {
        split_->setDetail(new NothingOpen(nothingPicked, QStringLiteral("touch_app")));
        return;
    }
    QPointer<QuotationsScreen> self(this);
    auto *detail = new Detail(*open, new QuotationScreen(c_, *open), [self] {
        if (self) self->choice_.close();
    });
    for (const QuotationCard &q : *list_->value())
        if (q.id == *open) detail->setShownName(q.title);
    detail->setGone(choice_.gone());
    choice_.watch(detail);
    split_->setDetail(detail);
}
