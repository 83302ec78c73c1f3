#pragma once
// A project's material and component lists: the lines with their buying
// state, ticking the ones nobody asked for yet and asking to buy them, and
// adding, changing and removing lines.
#include "api/models/project.h"
#include "core/shared_state.h"
#include "data/reader.h"
#include "ui/scaffold/screen.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>

class Container;
class Loaded;
class QScrollArea;
class QVBoxLayout;

// The ticked line ids of one project, in ticking order; lives while a lists
// screen of that project holds it.
extern const StateKey<QStringList> kPickedLines;
// The list a phone shows: "material" or "component", for every lists screen
// while one holds it.
extern const StateKey<QString> kListKind;

class ProjectListsScreen : public Screen {
    Q_OBJECT
public:
    ProjectListsScreen(Container &container, const QString &projectId, QWidget *parent = nullptr);

    Observable<QStringList> &picked() const { return *picked_; }
    Observable<QString> &kind() const { return *kind_; }
    // The lines as shown; a Loaded while the project or the lines load or failed.
    QWidget *content() const;
    QScrollArea *page() const { return page_; }
    // The lines that Ask to buy would send now.
    QStringList toAsk() const;

    QCoro::Task<void> add(QString kind);
    QCoro::Task<void> openLine(MaterialLine line);
    QCoro::Task<void> runLineEntry(MaterialLine line, QString value);
    void askToBuy();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ProjectListsScreen(Container &container, const QString &projectId, QScrollArea *page, QWidget *parent);
    static ScreenParams paramsOf(QScrollArea *page);
    void relayout();
    QWidget *build(const Project &project, const QList<MaterialLine> &lines);
    void toggle(const QString &id);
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
    std::shared_ptr<Observable<QStringList>> picked_;
    std::shared_ptr<Observable<QString>> kind_;
    QScrollArea *page_ = nullptr;
    QVBoxLayout *pageLayout_ = nullptr;
    QPointer<Loaded> projectView_;
    QPointer<Loaded> linesView_;
    QString chromeKey_;
    int columnSet_ = 0;
    // The layout the view is built for: -1 the phone list, else the wide tables' set of columns.
    Observable<int> layout_{-1};
};
