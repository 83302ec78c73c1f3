#pragma once
// A project's material and component lists: the lines with their buying
// state, ticking the ones nobody asked for yet and asking to buy them, and
// adding, changing and removing lines.
#include "api/models/project.h"
#include "data/reader.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class Container;
class QScrollArea;
class QVBoxLayout;
class Screen;

// "12 kg", "2.5 m", "3" without a unit.
QString lineQuantity(const MaterialLine &line);
// The estimate as money, none when it is absent or zero.
std::optional<QString> lineEstimate(const MaterialLine &line);
struct LineState {
    QString label, tone;
};
LineState lineState(const QString &state);
// "3 not requested · 1 asked · 2 received", states in their fixed order.
QString linesSummary(const QList<MaterialLine> &lines);
// How a covering purchase request stands: "Waiting for the CEO", "To order"...
QString purchaseWord(const QString &status);
// "P-<number>" of the covering request, empty when none covers the line.
QString coveringNumber(const MaterialLine &line);
QString coveringId(const MaterialLine &line);
// The table's purchase link: "P-<number> · <how it stands, in lower case>".
QString coveringLink(const MaterialLine &line);
bool isTickable(const MaterialLine &line, bool projectClosed);

struct LineMenuEntry {
    QString value, label, icon;
};
QList<LineMenuEntry> lineMenu(const MaterialLine &line);

// What Ask to buy sends: the ticked ids, in ticking order, once each, that
// are lines of this list still nobody asked to buy.
QStringList linesToAsk(const QStringList &picked, const QList<MaterialLine> &lines);

// The ticked line ids of one project, in ticking order; lives while a lists
// screen of that project holds it.
class PickedLines : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<PickedLines> of(const QString &projectId);
    const QStringList &ids() const { return ids_; }
    void toggle(const QString &id);
    void clear();

signals:
    void changed();

private:
    QStringList ids_;
};

// The list a phone shows: "material" or "component", for every lists screen.
class ListKind : public QObject {
    Q_OBJECT
public:
    static std::shared_ptr<ListKind> shared();
    QString value() const { return value_; }
    void set(const QString &value);

signals:
    void changed();

private:
    QString value_ = QStringLiteral("material");
};

class ProjectListsScreen : public QWidget {
    Q_OBJECT
public:
    ProjectListsScreen(Container &container, const QString &projectId, QWidget *parent = nullptr);

    Screen *screen() const { return screen_; }
    PickedLines &picked() const { return *picked_; }
    ListKind &kind() const { return *kind_; }
    QWidget *content() const { return content_; }
    // The lines that Ask to buy would send now.
    QStringList toAsk() const;

    QCoro::Task<void> add(QString kind);
    QCoro::Task<void> openLine(MaterialLine line);
    QCoro::Task<void> runLineEntry(MaterialLine line, QString value);
    void askToBuy();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    // Which set of table columns the page has room for (0: every column).
    int columnSetFor() const;
    void updateChrome();
    QWidget *phoneList(const Project &project, const QList<MaterialLine> &lines);
    QWidget *wideLists(const Project &project, const QList<MaterialLine> &lines);
    bool wide() const;

    Container &container_;
    QString projectId_;
    ReaderHandle<Project> project_;
    ReaderHandle<QList<MaterialLine>> lines_;
    std::shared_ptr<PickedLines> picked_;
    std::shared_ptr<ListKind> kind_;
    Screen *screen_ = nullptr;
    QScrollArea *page_ = nullptr;
    QVBoxLayout *pageLayout_ = nullptr;
    QPointer<QWidget> content_;
    QString chromeKey_;
    int columnSet_ = 0;
};
