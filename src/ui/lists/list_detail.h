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
        // The list's width instead: the list keeps it and the record, on a card,
        // takes the rest.
        std::optional<qreal> listWidth;
    };
    // The list's views: a phone view among the screen's children on phones and
    // a wide view in the wide body; or one view in the one body of every form,
    // whose rows open in the pane whenever the width is full.
    enum class Views { phoneAndWide, one };

    ~ListDetailScreen() override;

    // The record shown in the pane at full width, if any.
    std::optional<QString> openId() const;
    // Which record the pane shows, and whether it has left the list.
    const PaneChoice &paneChoice() const { return choice_; }
    SplitView *splitView() const { return split_; }
    // The pane's record as it shows now; null while nothing is open.
    Detail *openDetail() const { return detail_; }
    // The list's one data view, in the slot of the form shown.
    Loaded *listLoaded() const { return loaded_; }

protected:
    // Without a pane the list stands alone in every width.
    ListDetailScreen(ScreenParams params, std::optional<Pane> pane, QWidget *parent = nullptr,
                     Views views = Views::phoneAndWide);

    // The pane's side, for a screen with a pane.
    // The records in the order the list shows them; none until the list is in.
    virtual std::optional<QStringList> listedIds() const { return std::nullopt; }
    // The record's name as the list has it; none when the list does not hold it.
    virtual std::optional<QString> nameOf(const QString &) const { return std::nullopt; }
    // The record's own screen, for the pane.
    virtual QWidget *recordScreen(const QString &) { return nullptr; }
    // Reads the record again: it has left the list while the pane shows it.
    virtual void readAgain(const QString &) {}
    // The list's view from the list's value, on the phone page and on the wide
    // forms (the only one with Views::one).
    virtual QWidget *phoneView() { return wideView(); }
    virtual QWidget *wideView() = 0;
    // Shows the list's new value in `view`, built before, in place; false builds
    // the view anew.
    virtual bool updateView(QWidget *view) {
        Q_UNUSED(view);
        return false;
    }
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
    // Shows a list drawn from several readers at once: `state` tells the state
    // of the list they make together; "Try again" reads each again.
    template <typename T>
    void showLists(const QList<ReaderHandle<T>> &lists, Loaded::StateFn state, QList<LoadedSource> also = {});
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
    void showInPane(QWidget *shown, Detail *detail);
    bool phoneForm() const;
    QList<LoadedSource> sources(QList<LoadedSource> also);
    Loaded::Builder builder();
    void setLoaded(Loaded *loaded, const QList<ReaderBase *> &lists, Loaded::StateFn state);
    bool redrawsOn(const ReaderBase *reader) const;

    std::optional<Pane> pane_;
    Views views_;
    PaneChoice choice_;
    // The record the pane shows (as the choice decided), the layout and the
    // form: what the wide view draws its highlight from.
    Observable<std::optional<QString>> open_;
    Observable<bool> full_{false};
    Observable<bool> phone_{true};
    // The list's readers and the state they make together.
    QList<QPointer<ReaderBase>> lists_;
    QList<QMetaObject::Connection> listLinks_;
    Loaded::StateFn listState_;
    QList<QPointer<ReaderBase>> redrawOn_;
    QPointer<Loaded> loaded_;
    QPointer<QWidget> phoneSlot_, wideSlot_;
    QWidget *wideHost_ = nullptr;
    QPointer<Opener> opener_;
    QPointer<QWidget> wideList_; // the list side when there is no pane
    QPointer<SplitView> split_;
    QPointer<Detail> detail_;
    // Setting a form's chrome builds the chrome again, which tells of the same
    // form once more: each form is entered once.
    std::optional<Form> entered_;
    bool followsWidth_ = false;
};

template <typename T> void ListDetailScreen::showList(const ReaderHandle<T> &list, QList<LoadedSource> also) {
    Loaded::Builder build = builder();
    Loaded *loaded = loadedOver<T>(
        list, [build](const T &) { return build(); }, retryOf(list), sources(std::move(also)));
    std::weak_ptr<Reader<T>> weak = list;
    setLoaded(loaded, {list.get()}, [weak] { return loadedStateOf<T>(weak.lock().get()); });
}

template <typename T>
void ListDetailScreen::showLists(const QList<ReaderHandle<T>> &lists, Loaded::StateFn state, QList<LoadedSource> also) {
    QList<ReaderBase *> readers;
    QList<std::function<void()>> retries;
    QList<std::weak_ptr<Reader<T>>> weak;
    for (qsizetype i = 0; i < lists.size(); ++i) {
        also << LoadedSource::reader(QStringLiteral("list%1").arg(i), lists[i]);
        readers << lists[i].get();
        retries << retryOf(lists[i]);
        weak << lists[i];
    }
    // The lists are the view's own data: a change of theirs shows at once, as a
    // record's does, while the other sources wait for the paint.
    state = [state = std::move(state), weak] {
        LoadedState s = state();
        for (const auto &list : weak)
            if (const auto r = list.lock()) s.dataVersion += r->version();
        return s;
    };
    auto *loaded = new Loaded(
        state, builder(),
        [retries] {
            for (const auto &retry : retries) retry();
        },
        sources(std::move(also)));
    setLoaded(loaded, readers, state);
}
