/*
 * Shows an offered release in a modal card over the window and runs its installation. A start
 * check or a manual check asks the update service for a release and hands it to offerUpdate, which
 * lays an UpdateDialog over the host and suspends until that dialog closes. Inside it, UpdateBox
 * switches between buttons and a progress bar according to one optional progress value, and
 * render() turns that state into visible widgets. The window can go away during every wait, so the
 * coroutines hold guarded pointers and test them again after each resume.
 */
#include "ui/prompts/update_dialog.h"

#include "core/fixed_colors.h"
#include "ui/kit/button.h"
#include "ui/kit/overlay_host.h"
#include "ui/kit/text.h"
#include "ui/kit/toast.h"
#include "ui/scaffold/theme_apply.h"

#include <coroutine>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Width of the text column without padding: the card itself is at most 440 + 2 * 22 = 484 px wide.
constexpr int kContentWidth = 440;
constexpr int kPadSide = 22, kPadTop = 22, kPadBottom = 18;
constexpr int kOuterMargin = 16;

const QString kNoUpdatesHere = QStringLiteral("Updates work in the installed phone and Windows apps.");
const QString kLooking = QStringLiteral("Looking for a new version\u2026");
const QString kCouldNotCheck = QStringLiteral("Could not check for updates. Check the internet connection.");
const QString kDownloadFailed = QStringLiteral("The download did not finish. Try again.");

// False for a widget that has been destroyed as well as for a hidden one, so it can be asked after
// a co_await.
bool shown(const QPointer<QWidget> &widget) { return widget && widget->isVisible(); }

void hideSnackBar(QWidget *context) {
    if (SnackBar *snack = SnackBar::current(context)) {
        snack->setProperty("zdLeaving", true);
        // Hiding takes effect at once, while the deletion waits for the event loop.
        snack->hide();
        snack->deleteLater();
    }
}

// A spacer that is a real widget, so it can be hidden together with the text it belongs to; plain
// layout spacing would stay behind.
QWidget *gap(int height, QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setFixedHeight(height);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return w;
}

// The round "working" lamp: a filled circle holding a white play arrow.
class WorkingLamp : public QWidget {
public:
    explicit WorkingLamp(QWidget *parent) : QWidget(parent) { setFixedSize(40, 40); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(zdc(this).lamp(QStringLiteral("working")).strong);
        p.drawEllipse(rect());
        // The arrow sits in a centred square of 55% of the width: at 40 px, s is 22 and x and y
        // are 9, so its tip lands at (26.6, 20).
        const qreal s = width() * 0.55, x = (width() - s) / 2, y = (height() - s) / 2;
        QPainterPath arrow;
        arrow.moveTo(x + s * 0.33, y + s * 0.2);
        arrow.lineTo(x + s * 0.8, y + s * 0.5);
        arrow.lineTo(x + s * 0.33, y + s * 0.8);
        arrow.closeSubpath();
        p.fillPath(arrow, fixedColors::onStrong());
    }
};

} // namespace

// The install's progress: 8 high, radius 4, `fill` track, the working lamp's bar.
class UpdateBar : public QWidget {
public:
    explicit UpdateBar(QWidget *parent) : QWidget(parent) {
        setFixedHeight(8);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Values outside 0 to 1 are pinned to the nearer end, so the fill never runs past the track:
    // 1.2 paints a full bar.
    void setValue(double v) {
        value_ = std::clamp(v, 0.0, 1.0);
        update();
    }
    double value() const { return value_; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath track;
        track.addRoundedRect(QRectF(rect()), 4, 4);
        p.fillPath(track, zdc(this).fill);
        if (value_ <= 0) return;
        // The fill is a plain rectangle; clipping it to the track gives it the rounded ends, even
        // when it is narrower than the corner radius.
        p.setClipPath(track);
        p.fillRect(QRectF(0, 0, width() * value_, height()), zdc(this).lamp(QStringLiteral("working")).strong);
    }

private:
    double value_ = 0;
};

// A fraction of 0.426 reads 43%. Rounding means 0.996 already reads 100%, but the text changes to
// installing only once the fraction reaches 1.
QString updateProgressText(double progress) {
    if (progress >= 1) return QStringLiteral("Installing\u2026");
    return QStringLiteral("Downloading\u2026 %1%").arg(std::lround(progress * 100));
}

// Gives at most four non-blank lines, trimmed, with a leading dash or asterisk turned into a
// bullet: "- Faster\n\n* Fixes" yields "• Faster" and "• Fixes". Blank lines do not use up the
// limit, and empty notes give an empty list.
QStringList updateNoteLines(const QString &notes) {
    QStringList lines;
    for (const QString &raw : notes.split(QLatin1Char('\n'))) {
        QString line = raw.trimmed();
        if (line.isEmpty()) continue;
        if (line.startsWith(QLatin1Char('-')) || line.startsWith(QLatin1Char('*'))) line.replace(0, 1, QChar(0x2022));
        lines << line;
        if (lines.size() == 4) break;
    }
    return lines;
}

// Builds both states of the card at once, the buttons with their error line and the progress
// block. The final render() picks which of them is visible, so it must come after every widget it
// touches has been created.
UpdateBox::UpdateBox(Updates *updates, Release release, QString current, QWidget *parent)
    : QWidget(parent), updates_(updates), release_(std::move(release)) {
    setObjectName(QStringLiteral("zdUpdateBox"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadSide, kPadTop, kPadSide, kPadBottom);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(new WorkingLamp(this), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(new ZdText(QStringLiteral("Update available"), ts({}, 26, 20, 600), this));
    version_ = new ZdText(QStringLiteral("Version %1 \u00b7 you have %2").arg(release_.version, current),
                          ts(role(&ZdColors::inkSoft), std::nullopt, 14), this);
    titles->addWidget(version_);
    header->addLayout(titles, 1);
    column->addLayout(header);

    const QStringList lines = updateNoteLines(release_.notes);
    // Without usable note lines the whole block is left out, heading included, and showsNotes()
    // answers false.
    if (!lines.isEmpty()) {
        notes_ = new QWidget(this);
        auto *n = new QVBoxLayout(notes_);
        n->setContentsMargins(0, 16, 0, 0);
        n->setSpacing(0);
        n->addWidget(new ZdText(QStringLiteral("What is new"), ts({}, std::nullopt, 15, 600), notes_));
        n->addWidget(gap(6, notes_));
        for (const QString &line : lines) {
            auto *text = new ZdText(line, ts(role(&ZdColors::inkSoft), 22, 15, 400), notes_);
            noteTexts_ << text;
            n->addWidget(text);
            n->addWidget(gap(4, notes_));
        }
        column->addWidget(notes_);
    }
    column->addWidget(gap(18, this));

    actions_ = new QWidget(this);
    auto *a = new QVBoxLayout(actions_);
    a->setContentsMargins(0, 0, 0, 0);
    a->setSpacing(0);
    errorText_ = new ZdText({}, ts(role(&ZdColors::danger), std::nullopt, 14), actions_);
    // Kept as a member because render() hides it along with the error text; otherwise 10 empty
    // pixels would stay above the button.
    errorGap_ = gap(10, actions_);
    a->addWidget(errorText_);
    a->addWidget(errorGap_);
    updateButton_ = new ZdButton(
        QStringLiteral("Update now"), [this] { go(); }, Btn::primary, QStringLiteral("download"), actions_);
    a->addWidget(updateButton_);
    a->addWidget(gap(8, actions_));
    laterButton_ = new ZdButton(
        QStringLiteral("Later"), [this] { emit laterChosen(); }, Btn::text, {}, actions_);
    a->addWidget(laterButton_);
    column->addWidget(actions_);

    installing_ = new QWidget(this);
    auto *i = new QVBoxLayout(installing_);
    i->setContentsMargins(0, 0, 0, 0);
    i->setSpacing(0);
    status_ = new ZdText({}, ts(role(&ZdColors::inkSoft), std::nullopt, 14), installing_);
    i->addWidget(status_);
    i->addWidget(gap(8, installing_));
    bar_ = new UpdateBar(installing_);
    i->addWidget(bar_);
    column->addWidget(installing_);

    render();
}

QString UpdateBox::versionLine() const { return version_->text(); }

QStringList UpdateBox::noteLines() const {
    QStringList out;
    for (const ZdText *t : noteTexts_) out << t->text();
    return out;
}

bool UpdateBox::showsNotes() const { return notes_ && !notes_->isHidden(); }
// isHidden() reads the widget's own flag, which render() sets, and not whether it is on screen, so
// this and statusText() also answer before the dialog is shown.
bool UpdateBox::showsButtons() const { return !actions_->isHidden(); }
QString UpdateBox::statusText() const { return installing_->isHidden() ? QString() : status_->text(); }

// Brings the widgets in line with progress_ and error_; call it after changing either. A set
// progress_, even 0.0, means an install is running and replaces the buttons with the bar. The
// error line sits among the buttons, so it can only be seen once progress_ is empty again.
void UpdateBox::render() {
    actions_->setVisible(!progress_);
    installing_->setVisible(progress_.has_value());
    errorText_->setVisible(error_.has_value());
    errorGap_->setVisible(error_.has_value());
    errorText_->setText(error_.value_or(QString()));
    if (progress_) {
        status_->setText(updateProgressText(*progress_));
        bar_->setValue(*progress_);
    }
    updateGeometry();
}

void UpdateBox::go() {
    if (progress_) return; // one install at a time
    // Set before install() starts, so a second press finds it filled and returns, and the buttons
    // give way to the bar straight away.
    progress_ = 0.0;
    error_.reset();
    render();
    install(); // runs on by itself; every failure is caught inside
}

// Reports through progress_ and error_ instead of throwing. The box can be deleted while the task
// is suspended, so after the co_await only self is used, never a bare member.
QCoro::Task<void> UpdateBox::install() {
    QPointer<UpdateBox> self(this);
    bool failed = false;
    QString failure = kDownloadFailed;
    try {
        // A missing service takes the same route as a failed download, so the box leaves its
        // progress state and shows an error.
        if (!updates_) throw UpdateError(QStringLiteral("No update service."));
        // GCC 12 mishandles temporaries inside a co_await expression: the
        // callback and the task are named first.
        std::function<void(double)> onProgress = [self](double fraction) {
            // The service may still report after the dialog was closed; such calls are dropped.
            if (!self || !self->isVisible()) return;
            self->progress_ = fraction;
            self->render();
        };
        auto task = updates_->installUpdate(release_, onProgress);
        co_await std::move(task);
    } catch (const UpdateRefused &e) {
        // Not a broken transfer: trying again would not help, the reason might.
        failure = e.message;
        failed = true;
    } catch (const std::exception &e) {
        qWarning("update install failed: %s", e.what());
        failed = true;
    } catch (...) {
        failed = true;
    }
    // On success the process is ending: the box stays as it is.
    if (!failed || !self || !self->isVisible()) co_return;
    // Emptying progress_ brings the buttons back, and with them the chance to try again; go()
    // clears the error on the next attempt.
    self->progress_.reset();
    self->error_ = failure;
    self->render();
}

void UpdateBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(shape, zdc(this).surface);
}

// The dialog covers the whole host and paints the dimmed barrier, while the box is a child placed
// by hand. Watching the box's events lets the dialog resize it when its content changes.
UpdateDialog::UpdateDialog(Updates *updates, Release release, QString current, QWidget *parent)
    : QWidget(parent), box_(new UpdateBox(updates, std::move(release), std::move(current), this)) {
    setObjectName(QStringLiteral("zdUpdateDialog"));
    connect(box_, &UpdateBox::laterChosen, this, &UpdateDialog::close);
    box_->installEventFilter(this);
}

UpdateDialog::~UpdateDialog() {
    // A dialog that goes with its window still completes its offer.
    if (!closed_) {
        closed_ = true;
        emit closed();
    }
}

// Ends the dialog once; later calls do nothing. closed_ is set before the signal because emitting
// it resumes the waiting coroutine on the spot, and the destructor reads the same flag to avoid a
// second signal.
void UpdateDialog::close() {
    if (closed_) return;
    closed_ = true;
    hide();
    deleteLater();
    emit closed();
}

UpdateDialog *UpdateDialog::current(const QWidget *context) {
    OverlayHost *host = OverlayHost::existing(context);
    if (!host) return nullptr;
    const QList<QWidget *> layers = host->layers(OverlayHost::Dialogs);
    // Searched from the last layer backwards. A closed dialog may still be listed until its
    // deferred deletion runs, so it is skipped.
    for (auto it = layers.rbegin(); it != layers.rend(); ++it)
        if (auto *d = qobject_cast<UpdateDialog *>(*it); d && !d->isClosed()) return d;
    return nullptr;
}

void UpdateDialog::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), fixedColors::dialogBarrier());
}

void UpdateDialog::resizeEvent(QResizeEvent *) { placeBox(); }

bool UpdateDialog::eventFilter(QObject *watched, QEvent *event) {
    // The filter sees the request before the box has handled it. Waiting one turn of the event
    // loop lets the box's layout settle first, so placeBox() measures the new content. The event
    // itself is passed on.
    if (watched == box_ && event->type() == QEvent::LayoutRequest) QTimer::singleShot(0, this, [this] { placeBox(); });
    return QWidget::eventFilter(watched, event);
}

// Centres the box and keeps 16 px free around it. A 360 px wide dialog gives a 328 px box at x =
// 16; a 1000 px one gives 484 px at x = 258. The height follows from that width, since wrapped
// text grows taller as it narrows, and is capped at the dialog height less 32 px. The lower bound
// of 0 covers dialogs smaller than the margins.
void UpdateDialog::placeBox() {
    const int w = std::max(0, std::min(kContentWidth + 2 * kPadSide, width() - 2 * kOuterMargin));
    const int h =
        std::min(box_->layout()->hasHeightForWidth() ? box_->layout()->heightForWidth(w) : box_->sizeHint().height(),
                 std::max(0, height() - 2 * kOuterMargin));
    box_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

namespace {
// Resumes the awaiting coroutine when the dialog closes. A queued resume tied
// to the dialog (as a signal awaiter does) would be dropped with the dialog.
struct DialogClosed {
    QPointer<UpdateDialog> dialog;
    // A dialog that is gone or already closed sends no further signal, so the coroutine must go on
    // without suspending.
    bool await_ready() const noexcept { return !dialog || dialog->isClosed(); }
    void await_suspend(std::coroutine_handle<> waiting) {
        // Connected without a context object, so the handler runs directly inside the emit, which
        // also works when the destructor is the one emitting.
        QObject::connect(dialog.data(), &UpdateDialog::closed, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};
} // namespace

// Completes when the dialog has closed, whether by a choice or along with its window; it does not
// tell which. Without a context it completes at once and shows nothing.
QCoro::Task<void> offerUpdate(Updates *updates, QWidget *context, Release release, QString current) {
    if (!context) co_return;
    auto *dialog = new UpdateDialog(updates, std::move(release), std::move(current));
    OverlayHost::of(context)->addLayer(dialog, OverlayHost::Dialogs, [](const QRect &host, QWidget *) { return host; });
    dialog->box()->updateButton()->setFocus();
    DialogClosed whenClosed{dialog}; // named: GCC 12 destroys a temporary awaiter twice
    co_await whenClosed;
}

QCoro::Task<void> checkUpdatesOnStart(Updates *updates, std::function<QWidget *()> getContext) {
    // The order matters: beginStartCheck() is asked last, so it is not called where updates are
    // unsupported.
    if (!updates || !updates->supported() || !updates->beginStartCheck()) co_return;
    QPointer<Updates> service(updates);
    try {
        auto check = service->checkForUpdate();
        const std::optional<Release> release = co_await std::move(check);
        if (!release || !service) co_return;
        const QString current = service->currentVersion();
        // Fetched only after the check has come back, so the offer goes to the widget that is
        // current then, not to the one from before the wait.
        QPointer<QWidget> context = getContext ? getContext() : nullptr;
        if (!shown(context)) co_return;
        auto offer = offerUpdate(service, context, *release, current);
        co_await std::move(offer);
    } catch (...) {
        // The look at start is silent, whatever went wrong.
    }
}

// Delays the start check until the window has painted something, using a one-time event filter on
// the whole application. The watcher is a child of the window, so it disappears with it if no
// paint ever comes.
void checkUpdatesAfterFirstFrame(QWidget *window, Updates *updates) {
    if (!window || !updates || !updates->supported()) return;
    // The first paint of anything in the window: where opaque children cover
    // all of it, the window itself is never painted.
    struct FirstFrame : QObject {
        QPointer<QWidget> window;
        QPointer<Updates> updates;
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() != QEvent::Paint || !watched->isWidgetType() || !window ||
                static_cast<QWidget *>(watched)->window() != window)
                return false;
            // After this paint has been drawn, not inside it.
            QTimer::singleShot(0, window, [w = window, u = updates] {
                if (w && u) checkUpdatesOnStart(u, [w]() -> QWidget * { return w; });
            });
            // Removed at the first match, so later paints cannot start another check; returning
            // false lets the paint go ahead.
            qApp->removeEventFilter(this);
            deleteLater();
            return false;
        }
    };
    auto *watcher = new FirstFrame;
    watcher->setParent(window);
    watcher->window = window;
    watcher->updates = updates;
    qApp->installEventFilter(watcher);
}

// The check a user asks for: unlike the one at start, it answers every outcome with a message or
// the offer, as long as the context is still visible.
QCoro::Task<void> checkUpdatesNow(Updates *updates, QWidget *context) {
    QPointer<QWidget> ctx(context);
    if (!updates || !updates->supported()) {
        toast(context, kNoUpdatesHere);
        co_return;
    }
    toast(context, kLooking);
    QPointer<Updates> service(updates);
    bool failed = false;
    try {
        auto check = service->checkForUpdate();
        const std::optional<Release> release = co_await std::move(check);
        if (!shown(ctx) || !service) co_return;
        const QString current = service->currentVersion();
        // The "looking" message goes first, so it does not linger beside the result or under the
        // dialog.
        hideSnackBar(ctx);
        if (!release)
            toast(ctx, QStringLiteral("You have the latest version (%1).").arg(current));
        else {
            auto offer = offerUpdate(service, ctx, *release, current);
            co_await std::move(offer);
        }
    } catch (...) {
        failed = true;
    }
    // Reached by errors from the check and from the offer alike; a context that has gone or is
    // hidden gets no message.
    if (failed && shown(ctx)) toast(ctx, kCouldNotCheck);
}
