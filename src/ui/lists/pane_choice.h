#pragma once
// Which record a split view's pane shows. The pane changes its record only when
// the user chooses a row (or closes the pane, or chooses another view or filter
// of the list), or right after the user's own success in the pane: then a record
// that has left the list gives way to the first one listed. A record that leaves
// the list any other way (a live change, a list read again after a failed or
// lost answer) stays in the pane, read again, marked as no longer listed, until
// the user chooses; so a press never lands on a record the user did not choose.
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Detail;
class ReaderBase;

class PaneChoice : public QObject {
    Q_OBJECT
public:
    explicit PaneChoice(QObject *parent = nullptr);
    ~PaneChoice() override;

    // The readers of the list. A move after the user's success waits for a list
    // read that began after it: an older list says nothing about the success.
    void setLists(const QList<ReaderBase *> &lists);
    // Called with the id of a record that has just left the list while the pane
    // shows it, so that the pane reads it again.
    void setReadAgain(std::function<void(const QString &id)> readAgain) { readAgain_ = std::move(readAgain); }

    // The user chose a row.
    void choose(const QString &id);
    // The pane was closed: the list's first record shows next.
    void close();
    // The user chose what the list holds (a view, a filter): the pane follows
    // the list once more (the chosen row while listed, else the first).
    void followList();
    // The user's own action in `detail` went through; the pane may move on.
    void watch(Detail *detail);
    void succeeded();

    // The record to show for the list as it stands (ids in the order shown),
    // without changing anything; empty for none.
    QString pick(const QStringList &ids) const;
    // Takes the list as it stands: the record to show from now on.
    QString follow(const QStringList &ids);

    QString shown() const { return shown_; }
    // The record shown has left the list.
    bool gone() const { return gone_; }
    std::optional<QString> chosen() const { return chosen_; }

signals:
    // The pane should follow the list again (a success came, or a choice was made).
    void changed();

private:
    bool free() const { return free_ || shown_.isEmpty(); }
    int readsStarted() const;
    bool listsRead() const;
    bool movesOn() const;

    std::optional<QString> chosen_;
    QString shown_;
    bool seen_ = false; // the record shown has stood in the list since it was shown
    bool gone_ = false;
    bool free_ = true;
    // After the user's own success: the list reads begun by then, and since when.
    // A success that no list read follows soon (opening a file) moves nothing later.
    static constexpr qint64 kMoveWithinMs = 5000;
    std::optional<int> successAt_;
    QElapsedTimer successClock_;
    QList<QPointer<ReaderBase>> lists_;
    std::function<void(const QString &)> readAgain_;
};
