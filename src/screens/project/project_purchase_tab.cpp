/*
 * Shows a project's purchase requests in groups with totals, and above them a strip of money
 * figures for those who may see them. The tab stays empty until setProject is first called,
 * because only the project and the owner flag together tell who sees the money. That call creates
 * or drops the finance reader and then sets up the loaded view; later calls change only the
 * finance side. The grouping and the figures come from project_rules, and build turns them into
 * widgets for the current width.
 */
#include "screens/project/project_purchase_tab.h"

#include "core/container.h"
#include "core/format.h"
#include "data/readers.h"
#include "screens/project/project_rules.h"
#include "ui/kit/card.h"
#include "ui/kit/layout.h"
#include "ui/kit/loaded_reader.h"
#include "ui/kit/notes.h"
#include "ui/kit/text.h"
#include "ui/kit/wide.h"
#include "ui/lists/split_view.h"
#include "ui/rows/purchase_widgets.h"
#include "ui/rows/sees_money.h"
#include "ui/router/router_table.h"
#include "ui/scaffold/screen_scope.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

// ---------------------------------------------------------------- MoneyStrip

MoneyStrip::MoneyStrip(const QList<MoneyFigure> &figures, bool wide, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), figures_(figures), onTap_(std::move(onTap)) {
    auto *grid = new QWidget;
    auto *lay = new QGridLayout(grid);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setHorizontalSpacing(14);
    lay->setVerticalSpacing(14);
    for (int i = 0; i < figures_.size(); ++i) {
        auto *label = new ZdText(figures_[i].label, styles::bodySmall(role(&ZdColors::muted)));
        // A money figure: 22 px on a 30 px line, so the strip's labels line up under it.
        auto *value = new ZdText(figures_[i].value, ts({}, 30, 22, 600));
        // A long amount shrinks rather than losing digits to an ellipsis.
        value->setShrinkToFit(true);
        auto *cell = new Col(gap::hair, {label, value});
        // Wide puts all figures in one row, narrow two to a row: the fourth figure, i = 3, lands
        // in row 0, column 3 when wide and in row 1, column 1 when narrow.
        const int row = wide ? 0 : i / 2;
        const int col = wide ? i : i % 2;
        lay->addWidget(cell, row, col);
        lay->setColumnStretch(col, 1);
    }
    QPointer<MoneyStrip> self(this);
    // The card goes through tap(), so a call to tap() from elsewhere does exactly what a press on
    // the card does.
    auto *card = new ZdCard(grid, ZdCard::defaultPadding(), [self] {
        if (self) self->tap();
    });
    card->setAccessibleName(QStringLiteral("Project money"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
}

void MoneyStrip::tap() {
    if (onTap_) onTap_();
}

// ---------------------------------------------------------------- the tab

ProjectPurchaseTab::ProjectPurchaseTab(Container &container, const QString &projectId, QWidget *parent)
    : QWidget(parent), container_(container), projectId_(projectId) {
    // The layout is created here but left empty; setProject adds the loaded view to it.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    purchases_ = projectPurchasesProvider(container_, projectId_);
    // Who sees the money follows the owner flag, once the project is there.
    connect(&container_.isOwnerProvider(), &ObservableBase::changed, this, [this] {
        // The project is given again unchanged, so only the right to see the money is worked out
        // anew. Before the first project there is nothing to decide.
        if (project_) setProject(*project_);
    });
    wide_.set(isWideWindow(this));
    followWide(this, [this] { wide_.set(isWideWindow(this)); });
}

void ProjectPurchaseTab::setProject(const Project &project) {
    project_ = project;
    // The finance detail is read only by those who may see it.
    const bool sees = seesMoney(project, container_.isOwnerProvider().value());
    // The reader changes only when the answer changes: a repeated call with the same answer keeps
    // the reader that is already there, with what it has read.
    if (sees && !finance_)
        finance_ = financeProvider(container_, projectId_);
    else if (!sees && finance_)
        finance_.reset();
    // This runs after the finance reader is settled, because the view takes it as a source. The
    // handle is null for those who do not see the money.
    if (!loaded_) {
        // Nothing shows before the project says who sees the money; then a
        // spinner or the error with "Try again", the strip waiting for the list.
        loaded_ = loadedOver<QList<PurchaseCard>>(
            purchases_, [this](const QList<PurchaseCard> &requests) { return build(requests); }, retryOf(purchases_),
            {LoadedSource::reader(QStringLiteral("finance"), finance_),
             LoadedSource::value(QStringLiteral("wide"), wide_)});
        layout()->addWidget(loaded_);
        // If the tab is already on screen, its own show has passed and will not bring the new
        // child along. Before that, showing the tab shows the child too.
        if (isVisible()) loaded_->show();
    } else {
        // The money strip follows the finance reader from the moment it is read, and goes with it.
        loaded_->watchReader(QStringLiteral("finance"), finance_);
    }
}

QWidget *ProjectPurchaseTab::build(const QList<PurchaseCard> &requests) {
    const bool wide = wide_.value();
    QPointer<ProjectPurchaseTab> self(this);
    const QString id = projectId_;

    QWidget *content = nullptr;
    // Reset before anything is built, so without the finance detail strip() gives null and not the
    // strip of an earlier view.
    strip_ = nullptr;
    groups_.clear();
    {
        groups_ = projectPurchaseGroups(requests);
        // There are two reasons for no strip: no reader, as the user may not see the money, or a
        // reader without a value yet. The requests are shown in both cases.
        if (finance_ && finance_->value()) {
            strip_ = new MoneyStrip(moneyFigures(*finance_->value()), wide, [self, id] {
                if (!self) return;
                if (Navigation *nav = Navigation::of(self))
                    nav->push(routes::pathWith(QStringLiteral("/project/"), id, QStringLiteral("/money")));
            });
        }
        auto open = [self](const QString &path) {
            if (self) openPath(self, path);
        };
        // Makes one group for either layout: the status chip and the total on a line, the requests
        // in a card below.
        auto group = [open](const ProjectPurchaseGroup &g) {
            auto *head = new QWidget;
            auto *row = new QHBoxLayout(head);
            row->setContentsMargins(0, 0, 0, 0);
            row->addWidget(new StatusChip(g.lamp), 0, Qt::AlignVCenter);
            row->addStretch(1);
            auto *total = new ZdText(g.total, styles::rowTitle(role(&ZdColors::muted), 600));
            total->setWrap(false);
            row->addWidget(total, 0, Qt::AlignVCenter);
            QList<QWidget *> rows;
            RowEnv env;
            env.open = open;
            for (const PurchaseCard &r : g.requests) rows << new ProjectPurchaseRow(r, env);
            return static_cast<QWidget *>(new Col(gap::row, {head, new ListCard(rows)}));
        };
        // projectPurchaseGroups leaves out groups without requests, so no groups at all means
        // there is nothing to list.
        QWidget *empty = groups_.isEmpty() ? new EmptyNote(QStringLiteral("Nothing asked to buy for this project yet."),
                                                           QStringLiteral("shopping_cart"))
                                           : nullptr;
        if (wide) {
            QWidget *columns = nullptr;
            if (!groups_.isEmpty()) {
                // 22 between the groups, as on the other tab pages.
                auto *left = new Col(22);
                auto *right = new Col(22);
                // What still needs something done, "waiting" and "working", goes left; "done" and
                // "cancelled" go right. The keys are those of the table in projectPurchaseGroups,
                // and within a column the groups keep that table's order.
                for (const ProjectPurchaseGroup &g : std::as_const(groups_))
                    (g.lamp.key == QLatin1String("waiting") || g.lamp.key == QLatin1String("working") ? left : right)
                        ->add(group(g));
                columns = new QWidget;
                auto *row = new QHBoxLayout(columns);
                row->setContentsMargins(0, 0, 0, 0);
                row->setSpacing(gap::wide);
                // Without the top alignment the shorter column would be stretched to the height of
                // the taller one.
                row->addWidget(left, 1, Qt::AlignTop);
                row->addWidget(right, 1, Qt::AlignTop);
            }
            content = new Col(gap::wide, {strip_, empty, columns});
        } else {
            QList<QWidget *> all{strip_};
            for (const ProjectPurchaseGroup &g : std::as_const(groups_)) all << group(g);
            all << empty;
            content = new Col(22, all); // as the wide columns' groups
        }
    }
    return content;
}
