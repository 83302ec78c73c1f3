#pragma once
// The search panel itself and the grouping of an answer into rows. The panel
// is one layer of the window's OverlayHost: a barrier over the whole window
// (a tap on it closes the panel) and the card of the field and the results.
#include "api/models/chat.h"
#include "core/fixed_colors.h"
#include "data/reader.h"
#include "ui/kit/loaded.h"
#include "ui/search/search.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPropertyAnimation;
class QScrollArea;
class QTimer;
class QVBoxLayout;

// One row of the answer. `path` is empty for people (they open nothing).
struct SearchHit {
    QString title;
    QString line;
    QString path;
    QString personId; // people only: the avatar's id
};

struct SearchGroup {
    QString title;
    QString icon; // empty for people (they lead with an avatar)
    QList<SearchHit> hits;
};

// The non-empty groups of an answer in their fixed order.
// `now` is the container's clock: it dates the meetings.
QList<SearchGroup> searchGroups(const SearchResults &results, const QString &myId, const QDateTime &now);

class SearchPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    static constexpr int minQueryLength = 2;
    static QColor barrier() { return fixedColors::searchBarrier(); }

    // Adds a panel to the window's overlay host; none while one is open there.
    static SearchPanel *open(QWidget *window, const SearchServices &services, bool wide);
    // The panel open over the window of `window`, if any.
    static SearchPanel *current(const QWidget *window);

    ~SearchPanel() override;

    bool wideForm() const { return wide_; }
    QLineEdit *field() const { return field_; }
    // Whether a pause in typing is being waited for.
    bool awaitingPause() const;
    // The query of the last pause: the trimmed text, or empty.
    QString query() const { return query_; }
    // The results view, present only while the query is long enough.
    Loaded *results() const { return results_; }
    QWidget *card() const { return card_; }
    QWidget *cancelButton() const { return cancel_; }
    QRect cardRect() const;

    // Closes the panel (animated); the layer is gone once closed() is emitted.
    void close();
    // Closes the panel, then pushes the path on the router.
    void choose(const QString &path);
    bool closing() const { return closing_; }

    qreal progress() const { return progress_; }
    void setProgress(qreal p);

signals:
    void queryChanged(const QString &query);
    void closed();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void resizeEvent(QResizeEvent *) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SearchPanel(QWidget *host, const SearchServices &services, bool wide);
    void textEdited();
    void settle(); // the typing delay ran out
    void showResults();
    QWidget *buildAnswer(const SearchResults &results);
    void placeCard();
    void finish();

    SearchServices services_;
    bool wide_;
    QWidget *card_ = nullptr;
    QLineEdit *field_ = nullptr;
    QWidget *cancel_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QWidget *content_ = nullptr;
    QVBoxLayout *contentLayout_ = nullptr;
    QPointer<Loaded> results_;
    ReaderHandle<SearchResults> reader_;
    QTimer *timer_ = nullptr;
    QString query_;
    QPointer<QPropertyAnimation> anim_;
    qreal progress_ = 1;
    bool closing_ = false;
    bool finished_ = false;
    bool placing_ = false;
};
