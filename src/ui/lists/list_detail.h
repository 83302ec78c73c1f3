#pragma once
// A list screen, with the open record beside it where the screen has a pane.
// The screen says what its list shows (the phone view, the wide view, the
// record ids in the order shown) and what its pane shows (a record's screen and
// name); ListDetailScreen owns the rest: the one Loaded of the list, moved
// between the phone page and the wide page as the form changes, each form's
// chrome set once per form, the Opener and the SplitView at full width, which
// record the pane shows (PaneChoice: it moves only when the user chooses, or
// right after the user's own success in the pane, whose new buttons then take
// no press for the window's press grace), and the readers' changes that redraw
// what stands around the list.
#include "data/reader.h"
#include "ui/kit/loaded.h"
#include "ui/kit/loaded_reader.h"
#include "ui/lists/pane_choice.h"
#include "ui/lists/split_view.h"
#include "ui/scaffold/screen.h"

#include <QPointer>
#include <QStringList>
#include <optional>

class ListDetailScreen : public Screen {
    Q_OBJECT
public:
    // What the pane takes and shows while nothing is open.
    struct Pane {
        QString prefix; // the rows' paths that open in the pane ("/purchase/")
        QString nothingText; // the pane while nothing is open
        QString nothingIcon;
        qreal width = 440; // the pane's width
        bool closes = true; // the pane's record can be closed (the list's first shows then)
    };

    ~ListDetailScreen() override;

    // The record shown in the pane at full width, if any.
    std::optional<QString> openId() const;
    // Which record the pane shows, and whether it has left the list.
    const PaneChoice &paneChoice() const { return choice_; }
    SplitView *splitView() const { return split_; }
    // The list's one data view, in the slot of the form shown.
    Loaded *listLoaded() const { return loaded_; }

protected:
    // Without a pane the list stands alone in every width.
    ListDetailScreen(ScreenParams params, std::optional<Pane> pane, QWidget *parent = nullptr);

    // The pane's side, for a screen with a pane.
    // The records in the order the list shows them; none until the list is in.
    virtual std::optional<QStringList> listedIds() const { return std::nullopt; }
    // The record's name as the list has it; none when the list does not hold it.
    virtual std::optional<QString> nameOf(const QString &) const { return std::nullopt; }
    // The record's own screen, for the pane.
    virtual QWidget *recordScreen(const QString &) { return nullptr; }
    // Reads the record again: it has left the list while the pane shows it.
    virtual void readAgain(const QString &) {}
    // The list's view from the list's value, on the phone page and on the wide forms.
    virtual QWidget *phoneView() = 0;
    virtual QWidget *wideView() = 0;
    // The wide page's list side, holding wideSlot(); asked again when the width
    // crosses the full line or the screen calls rearrange(). It may hand back
    // the same widget.
    virtual QWidget *wideList(bool full) = 0;
    // The chrome of a form (footer, actions); once per form the screen enters.
    virtual void formEntered(Form) {}
    // What stands around the list and follows it (counts, filters); called
    // before every redraw of the pane.
    virtual void aroundList() {}

    // Shows another list reader (another view or filter): its view is made anew.
    // `also` names whatever else the views read.
    template <typename T> void showList(const ReaderHandle<T> &list, QList<LoadedSource> also = {});
    // Further readers whose changes redraw what stands around the list.
    void redrawOn(const QList<ReaderBase *> &readers);
    // Where the list's view stands: a screen puts phoneSlot() among its phone
    // children and wideSlot() in its wide list side.
    QWidget *phoneSlot() const { return phoneSlot_; }
    QWidget *wideSlot() const { return wideSlot_; }
    // Takes the form the screen stands in; a screen calls it once at the end of
    // its constructor, the screen's form changes call it after.
    void enterForm();
    // The user chose what the list holds (a view, a filter).
    void listChosen() { choice_.followList(); }
    // The user chose a record for the pane.
    void choose(const QString &id) { choice_.choose(id); }
    // Draws what follows the list and the pane again.
    void redraw();
    // Builds the wide list side again (what it holds depends on more than the width).
    void rearrange();
    bool full() const { return full_.value(); }

private:
    void placeList();
    void arrange();
    QWidget *nothingOpen() const;
    void setLoaded(Loaded *loaded, ReaderBase *list);
    bool redrawsOn(const ReaderBase *reader) const;

    std::optional<Pane> pane_;
    PaneChoice choice_;
    // The record the pane shows (as the choice decided), the layout and the
    // form: what the wide view draws its highlight from.
    Observable<std::optional<QString>> open_;
    Observable<bool> full_{false};
    Observable<bool> phone_{true};
    QPointer<ReaderBase> list_;
    QMetaObject::Connection listLink_;
    QList<QPointer<ReaderBase>> redrawOn_;
    QPointer<Loaded> loaded_;
    QPointer<QWidget> phoneSlot_, wideSlot_;
    QWidget *wideHost_ = nullptr;
    QPointer<Opener> opener_;
    QPointer<QWidget> wideList_; // the list side when there is no pane
    QPointer<SplitView> split_;
    // Setting a form's chrome builds the chrome again, which tells of the same
    // form once more: each form is entered once.
    std::optional<Form> entered_;
    bool followsWidth_ = false;
};

template <typename T> void ListDetailScreen::showList(const ReaderHandle<T> &list, QList<LoadedSource> also) {
    also << LoadedSource::value(QStringLiteral("open"), open_) << LoadedSource::value(QStringLiteral("full"), full_)
         << LoadedSource::value(QStringLiteral("phone"), phone_);
    QPointer<ListDetailScreen> self(this);
    Loaded *loaded = loadedOver<T>(
        list,
        [self](const T &) -> QWidget * {
            if (!self) return nullptr;
            return self->phone_.value() ? self->phoneView() : self->wideView();
        },
        retryOf(list), also);
    setLoaded(loaded, list.get());
}
