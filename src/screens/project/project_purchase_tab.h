#pragma once
// The project's purchases: the requests grouped by where they stand, each
// group with its total, and for those who see the money a strip of four
// figures that opens the project's money.
#include "api/models/numbers.h"
#include "api/models/project.h"
#include "api/models/purchase.h"
#include "screens/project/project_rules.h"
#include "core/observable.h"
#include "data/reader.h"
#include "ui/rows/status.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class Container;
class Loaded;

// The four figures in a card; a tap opens the money screen.
class MoneyStrip : public QWidget {
    Q_OBJECT
public:
    MoneyStrip(const QList<MoneyFigure> &figures, bool wide, std::function<void()> onTap, QWidget *parent = nullptr);
    const QList<MoneyFigure> &figures() const { return figures_; }
    void tap();

private:
    QList<MoneyFigure> figures_;
    std::function<void()> onTap_;
};

class ProjectPurchaseTab : public QWidget {
    Q_OBJECT
public:
    ProjectPurchaseTab(Container &container, const QString &projectId, QWidget *parent = nullptr);
    void setProject(const Project &project);

    MoneyStrip *strip() const { return strip_; }
    QList<ProjectPurchaseGroup> groups() const { return groups_; }

    Loaded *loaded() const { return loaded_; }

private:
    QWidget *build(const QList<PurchaseCard> &requests);

    Container &container_;
    QString projectId_;
    std::optional<Project> project_;
    ReaderHandle<QList<PurchaseCard>> purchases_;
    ReaderHandle<FinanceDetail> finance_;
    QPointer<Loaded> loaded_;
    QPointer<MoneyStrip> strip_;
    QList<ProjectPurchaseGroup> groups_;
    // Whether the window is wide: the layout the view is built for.
    Observable<bool> wide_{false};
};
