#pragma once
// Lists beside the thing that is open. A list screen wraps its list side in
// an Opener; rows open their targets with openPath, which lets the split view
// take a path into its detail pane and pushes every other path as a route.
// The Opener wraps the list side only, so paths opened from inside the
// detail pane are pushed as routes.
#include "ui/scaffold/screen_scope.h"

#include <QMargins>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QScrollArea;
class QVBoxLayout;

// The id that follows `prefix` in `location`: none when the location does
// not begin with the prefix, or when the rest is empty, "new", "." or "..",
// or holds a character that would change the path ("/", "?", "#", "\",
// or "%", whose escapes could decode to any of them).
std::optional<QString> idIn(const QString &location, const QString &prefix);

// The scope around the list side of a split view. Its one content widget
// fills it.
class Opener : public QWidget {
    Q_OBJECT
public:
    // True when the split view took the path into its detail pane.
    using OpenFn = std::function<bool(const QString &path)>;

    explicit Opener(OpenFn open, std::optional<QString> path = std::nullopt, QWidget *parent = nullptr);

    bool open(const QString &path) const;
    // A new open function alone notifies nobody.
    void setOpen(OpenFn open) { open_ = std::move(open); }
    const std::optional<QString> &path() const { return path_; }
    // Emits pathChanged only when the path differs.
    void setPath(std::optional<QString> path);

    void setContent(QWidget *content);
    QWidget *content() const { return content_; }

    // The nearest Opener above `widget` (the widget itself counts), or null.
    static Opener *nearest(const QWidget *widget);

signals:
    void pathChanged();

private:
    OpenFn open_;
    std::optional<QString> path_;
    QPointer<QWidget> content_;
};

// Asks the nearest Opener to take the path; when there is none, or it does
// not take it, pushes the path on the navigator that shows `context`.
void openPath(const QWidget *context, const QString &path);
// The nearest Opener shows `path` in its detail pane now.
bool isOpenHere(const QWidget *context, const QString &path);
// isOpenHere that follows the Opener: calls `apply` now, whenever the open
// path changes and whenever the row moves under another Opener. The watch
// ends with the row.
void watchOpenHere(QWidget *row, const QString &path, std::function<void(bool open)> apply);

// The detail pane's scope: kind pane, closing through `onClose`. `key` names
// the item shown (its id), so a split view can tell the same item from
// another one. Its content is replaced under the pointer when the pane moves
// on to another record, so its action buttons take no press for the window's
// press grace after they appear. It is an action area (action_area.h): the
// split view's PaneChoice hears the user's own successes in it.
class Detail : public PaneScope {
    Q_OBJECT
public:
    Detail(const QString &key, QWidget *screen, std::function<void()> onClose = {}, QWidget *parent = nullptr);
    QString key() const { return key_; }
    QWidget *screen() const { return content(); }

    // The name of the record shown. The pane is named "Now showing <name>" and
    // raises an alert for assistive technology when it shows, so a move to
    // another record is heard, not only seen. Called again, it follows a rename.
    void setShownName(const QString &name);
    QString announcement() const { return accessibleName(); }

    // The record shown has left the list beside it: a line above the screen says so.
    void setGone(bool gone);
    bool gone() const { return goneNote_ != nullptr; }
    static QString goneText() { return QStringLiteral("This is no longer in this list."); }

protected:
    void showEvent(QShowEvent *e) override;

private:
    void announce();
    QString key_;
    bool announced_ = false;
    QPointer<QWidget> goneNote_;
};

// The pane while nothing is open: an EmptyNote 320 wide, centred.
class NothingOpen : public QWidget {
    Q_OBJECT
public:
    static constexpr int noteWidth = 320;
    NothingOpen(const QString &text, const QString &icon, QWidget *parent = nullptr);
    QWidget *note() const { return note_; }

private:
    QWidget *note_;
};

// The list taking the remaining width, a 1 px line, the detail at exactly
// `width`, all stretched to the full height. Or, keeping the list's width,
// the list at exactly `width` and the detail in the rest, gap::hair from it
// and without a line: a detail that stands on a card of its own.
class SplitView : public QWidget {
    Q_OBJECT
public:
    // The side that keeps its width; the other takes the rest.
    enum class Keeps { detail, list };

    SplitView(QWidget *list, QWidget *detail, qreal width = 440, QWidget *parent = nullptr);
    SplitView(QWidget *list, QWidget *detail, qreal width, Keeps keeps, QWidget *parent = nullptr);

    QWidget *list() const { return list_; }
    QWidget *detail() const { return detail_; }
    int detailWidth() const;
    // Replaces the detail side. The old one goes after the current event,
    // since the call may come from inside it (its Close button).
    void setDetail(QWidget *detail);
    // The key of the Detail shown (also on a card), or empty when the detail
    // side is no Detail.
    QString detailKey() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void arrange();
    int gap() const;
    QPointer<QWidget> list_;
    QPointer<QWidget> detail_;
    int width_;
    Keeps keeps_ = Keeps::detail;
};

// The present children in a vertically scrolling list, `gap` apart, with
// `padding` around them.
class PaneList : public QWidget {
    Q_OBJECT
public:
    static QMargins defaultPadding() { return {24, 24, 24, 32}; }
    explicit PaneList(QList<QWidget *> children, qreal gap = 16, QMargins padding = defaultPadding(),
                      QWidget *parent = nullptr);

    QScrollArea *scrollArea() const { return scroll_; }
    QWidget *box() const { return box_; }
    const QList<QWidget *> &items() const { return items_; }

private:
    QScrollArea *scroll_;
    QWidget *box_;
    QList<QWidget *> items_;
};
