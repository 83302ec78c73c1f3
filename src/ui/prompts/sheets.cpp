/*
 * Runs prompts for free text, a form, one or several list choices, a day and a yes-or-no question.
 * Each is a coroutine that passes a build function to showSheet or showSheetAs, which puts the
 * built content in a Sheet and suspends until it closes. Content closes it through finish with a
 * QVariant or through dismiss; both go through end, which emits closed once and so resumes the
 * caller. The prompt then turns the QVariant back into its own type, with a dismissal as no value
 * or as false. The form also awaits a submission while its sheet is open.
 */
#include "ui/prompts/sheets.h"
#include "ui/kit/layout.h"

#include "core/api_error.h"
#include "core/format.h"
#include "core/session.h"
#include "ui/kit/choice_list.h"
#include "ui/kit/kit.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/screen_style.h"
#include "ui/scaffold/window_size.h"

#include <QCalendarWidget>
#include <QCoroSignal>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace {

// Resumes a waiting prompt; it outlives the sheet it listens to.
class Completion : public QObject {
    Q_OBJECT
public:
    // Stays absent after a dismissal; a finished sheet stores its QVariant here, even an invalid
    // one.
    std::optional<QVariant> result;
    // Remembers a close that happened before anyone waited for done.
    bool fired = false;
signals:
    void done();
};

// A scroll area only as tall as its content, giving up height when it must.
class ShrinkScroll : public QScrollArea {
public:
    // The Maximum policy makes the size hint an upper limit, and the zero minimum hint below lets
    // the area shrink and scroll when the sheet has less room.
    explicit ShrinkScroll(QWidget *content) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        viewport()->setAutoFillBackground(false);
        setWidget(content);
        // Must follow setWidget, which turns the content's background filling on and would hide
        // the face painted behind it.
        content->setAutoFillBackground(false);
    }
    int heightFor(int w) const {
        return heightAtWidth(widget(), w);
    }
    QSize sizeHint() const override {
        // Before the first layout the viewport may have no width yet; 480 is the widest a dialog
        // gets.
        const int w = viewport()->width() > 0 ? viewport()->width() : 480;
        return {widget() ? widget()->sizeHint().width() : 0, heightFor(w)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool eventFilter(QObject *o, QEvent *e) override {
        // The height hint comes from the content, so a layout change inside it has to make the
        // outer layout ask again. QScrollArea installs this filter on its widget by itself.
        if (o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(o, e);
    }
};

const QColor kBarrier(0, 0, 0, 0x8A); // black at 54 %

QWidget *bodyBox(QList<QWidget *> parts) {
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(16, 0, 16, 20);
    lay->setSpacing(16);
    // Null parts are skipped: the text prompt passes a null slot when it has no quick answers.
    for (QWidget *p : parts)
        if (p) lay->addWidget(p);
    return box;
}

QWidget *headingGroup(const QString &title, const std::optional<QString> &about) {
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    lay->addWidget(new ZdText(title, ts({}, 28, 22, 600)));
    if (about) lay->addWidget(new ZdText(*about, ts(role(&ZdColors::muted), std::nullopt, 15)));
    return box;
}

// The buttons are children of box, so they live as long as it does; the pointers let a view change
// the action or its busy state later.
struct ButtonPair {
    QWidget *box;
    ZdButton *action;
    ZdButton *cancel;
};

ButtonPair buttonPair(const QString &action, std::function<void()> onAction, std::function<void()> onCancel,
                      Btn look = Btn::primary) {
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(4);
    auto *a = new ZdButton(action, std::move(onAction), look);
    auto *c = new ZdButton(QStringLiteral("Cancel"), std::move(onCancel), Btn::text);
    c->setFixedButtonHeight(44);
    lay->addWidget(a);
    lay->addWidget(c);
    return {box, a, c};
}

// Replaces the one widget of a slot.
void fillSlot(QWidget *slot, QWidget *content) {
    // The slot needs a layout already, which is why slots come from newSlot. Null content just
    // empties it.
    QLayout *lay = slot->layout();
    while (QLayoutItem *item = lay->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            // Not deleted at once: a tapped pill can replace its own group, and its handler is
            // still running then.
            w->deleteLater();
        }
        delete item;
    }
    if (content) lay->addWidget(content);
}

QWidget *newSlot() {
    auto *slot = new QWidget;
    auto *lay = new QVBoxLayout(slot);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    return slot;
}

// The Completion belongs to this coroutine and not to the sheet, so the result can still be read
// after the sheet has been deleted.
QCoro::Task<std::optional<QVariant>> showSheetAs(QWidget *context, bool wide, std::function<QWidget *(Sheet &)> build) {
    auto done = std::make_unique<Completion>();
    Completion *c = done.get();
    auto *sheet = new Sheet(context, wide);
    // The connection comes before build, so content that closes the sheet while being built is not
    // missed. Using c as the receiver drops the connection together with the Completion.
    QObject::connect(sheet, &Sheet::closed, c, [c](const QVariant &result, bool dismissed) {
        if (c->fired) return;
        c->fired = true;
        if (!dismissed) c->result = result;
        emit c->done();
    });
    sheet->setContent(build(*sheet));
    // Skipped when the sheet has already closed, as a wait for a past signal would not end.
    if (!c->fired) co_await qCoro(c, &Completion::done);
    co_return c->result;
}

} // namespace

// ---------------------------------------------------------------- Sheet

static QList<QPointer<Sheet>> &openSheets() {
    static QList<QPointer<Sheet>> list;
    return list;
}

// Without a context, or in a window that has no OverlayHost, the sheet becomes a window of its
// own. Otherwise the host places it as a layer, and the face is then fitted into whatever size the
// layer gets.
Sheet::Sheet(QWidget *context, bool wide) : QWidget(nullptr), wide_(wide), face_(new QWidget(this)) {
    setFocusPolicy(Qt::StrongFocus);
    auto *lay = new QVBoxLayout(face_);
    lay->setContentsMargins(0, 22, 0, 0); // room above the content, the drag handle on phones
    lay->setSpacing(0);
    face_->installEventFilter(this);
    // Only a phone sheet is held to the navigator's area; a dialog leaves this null and covers the
    // host's whole rectangle.
    if (!wide) area_ = context ? RouterView::navigatorHost(context) : nullptr;
    QPointer<QWidget> area = area_;
    QWidget *window = context ? context->window() : nullptr;
    if (OverlayHost *host = window ? OverlayHost::of(window) : nullptr) {
        // The callback works on its own guarded copy of the area, so it falls back to the host's
        // rectangle when that widget is gone.
        host->addLayer(this, OverlayHost::Sheets, [area](const QRect &hostRect, QWidget *) {
            if (!area) return hostRect;
            return QRect(area->mapTo(area->window(), QPoint(0, 0)), area->size());
        });
    } else {
        resize(640, 480);
        show();
    }
    openSheets().append(this);
    // With the keys on the sheet, Escape reaches keyPressEvent even when the content takes no
    // focus.
    setFocus(Qt::OtherFocusReason);
}

Sheet::~Sheet() {
    // Taken off the list first, so code resumed by the close below does not find a half-destroyed
    // sheet in open().
    openSheets().removeAll(this);
    // A window that goes away takes its sheets with it: the prompt still resumes.
    end(QVariant(), true);
}

// A null window asks for the sheets of all windows. Sheets that have closed but still await
// deletion are left out.
QList<Sheet *> Sheet::open(const QWidget *window) {
    QList<Sheet *> out;
    for (const auto &s : openSheets())
        if (s && !s->done_ && (!window || s->window() == window->window())) out.append(s);
    return out;
}

// Meant to be called once per sheet: faceRect measures only the first item of the face's layout.
void Sheet::setContent(QWidget *content) {
    auto *scroll = new ShrinkScroll(content);
    content_ = content;
    face_->layout()->addWidget(scroll);
    // A widget given to a scroll area that is already visible stays hidden until it is shown
    // explicitly.
    if (scroll->widget()) scroll->widget()->show();
    place();
}

void Sheet::finish(QVariant result) { end(std::move(result), false); }
void Sheet::dismiss() { end(QVariant(), true); }

void Sheet::end(QVariant result, bool dismissed) {
    if (done_) return;
    // Set before anything else happens, so a second finish or dismiss, or the destructor later on,
    // returns above and closed goes out once.
    done_ = true;
    hide();
    // Connected handlers run inside this call, so a waiting prompt may resume before it returns.
    emit closed(result, dismissed);
    // Deferred because the call often comes from a button inside this sheet.
    deleteLater();
}

// Computes the face from the sheet's size, the content's height at the resulting width, and the
// drag. The dialog is centred with at least 32 px free on each side; the phone sheet sits on the
// bottom edge.
QRect Sheet::faceRect() const {
    // The cast holds because setContent is the only place that adds to this layout, and it adds a
    // ShrinkScroll.
    auto *scroll = face_->layout()->count() ? static_cast<ShrinkScroll *>(face_->layout()->itemAt(0)->widget()) : nullptr;
    if (wide_) {
        // An area 400 px wide gives a 336 px dialog; the inner qMax keeps the width from going
        // negative in a tiny area.
        const int w = qMin(480, qMax(0, width() - 64));
        const int want = 22 + (scroll ? scroll->heightFor(w) : 0);
        const int h = qMin(want, qMax(0, height() - 64));
        return QRect((width() - w) / 2, (height() - h) / 2, w, h);
    }
    const int w = qMin(640, width());
    int want = 22 + (scroll ? scroll->heightFor(w) : 0);
    // A maximum height set on the content limits the sheet too, with the 22 px top margin added;
    // the list pickers use this.
    if (content_ && content_->maximumHeight() < QWIDGETSIZE_MAX) want = qMin(want, 22 + content_->maximumHeight());
    const int h = qMin(want, height());
    // The drag only shifts the face down: 522 px in an 800 px area puts the top at 278, and a 50
    // px drag at 328.
    return QRect((width() - w) / 2, height() - h + drag_, w, h);
}

void Sheet::place() {
    const QRect r = faceRect();
    if (face_->geometry() != r) face_->setGeometry(r);
    update();
}

// The face is a plain QWidget, so its painting, dragging and layout changes are handled from here
// instead of in a subclass.
bool Sheet::eventFilter(QObject *watched, QEvent *e) {
    if (watched == face_) {
        switch (e->type()) {
        case QEvent::LayoutRequest: place(); break;
        case QEvent::Paint: {
            QPainter p(face_);
            p.setRenderHint(QPainter::Antialiasing);
            const ZdColors &c = ZdContext::c(face_);
            p.setPen(Qt::NoPen);
            p.setBrush(c.surface);
            const QRectF r = face_->rect();
            if (wide_) {
                p.drawRoundedRect(r, 16, 16);
            } else {
                QPainterPath path;
                path.addRoundedRect(r.adjusted(0, 0, 0, 20), 20, 20); // square bottom corners
                p.drawPath(path);
                p.setBrush(c.outline);
                // The drag handle: 32 by 4 px, centred, inside the 22 px that the layout leaves
                // free at the top.
                p.drawRoundedRect(QRectF(r.center().x() - 16, 9, 32, 4), 2, 2);
            }
            return true;
        }
        case QEvent::MouseButtonPress:
            if (!wide_) {
                auto *me = static_cast<QMouseEvent *>(e);
                // The press is tested in the face's own coordinates, but the start is kept in
                // global ones: the face follows the pointer, so local positions would shift during
                // the drag.
                if (me->position().y() < 40) dragFrom_ = int(me->globalPosition().y());
            }
            break;
        case QEvent::MouseMove:
            if (dragFrom_) {
                // Upward movement counts as 0, so the sheet cannot be pulled above its resting
                // place.
                drag_ = qMax(0, int(static_cast<QMouseEvent *>(e)->globalPosition().y()) - *dragFrom_);
                place();
            }
            break;
        case QEvent::MouseButtonRelease:
            if (dragFrom_) {
                dragFrom_.reset();
                // Dragged down far enough: dismissed; otherwise it settles back.
                if (drag_ > face_->height() / 4) {
                    // With a face 400 px high the limit is 100: a drag of 100 settles back, 101
                    // dismisses.
                    dismiss();
                    return true;
                }
                drag_ = 0;
                place();
            }
            break;
        default: break;
        }
    }
    return QWidget::eventFilter(watched, e);
}

void Sheet::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.fillRect(rect(), kBarrier);
}

// The window was resized (the host sized this layer anew): the face follows.
void Sheet::resizeEvent(QResizeEvent *) { place(); }

void Sheet::mousePressEvent(QMouseEvent *e) {
    // A press that the face does not handle is passed up to this widget as well, so the position
    // decides whether it was beside the face.
    if (!face_->geometry().contains(e->position().toPoint())) dismiss();
}
// Overridden as empty so the events count as accepted and are not passed on to the parent.
void Sheet::mouseMoveEvent(QMouseEvent *) {}
void Sheet::mouseReleaseEvent(QMouseEvent *) {}

void Sheet::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Escape) {
        dismiss();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---------------------------------------------------------------- showSheet

QCoro::Task<std::optional<QVariant>> showSheet(QWidget *context, std::function<QWidget *(Sheet &sheet)> build) {
    // The form is chosen once, when the prompt opens.
    return showSheetAs(context, WideContext::isWide(context), std::move(build));
}

// ---------------------------------------------------------------- askText

namespace {

// One text field with optional quick answers as pills. The field's text is the only state: refresh
// derives the chosen pill and the button's action from it after each change.
class AskTextView : public QWidget {
public:
    AskTextView(Sheet &sheet, const QString &action, const QString &label, const QString &title,
                const AskTextOptions &o)
        : sheet_(&sheet), options_(o) {
        FieldOptions fo;
        fo.hint = o.hint;
        fo.lines = 3;
        fo.keyboard = KeyboardKind::multiline;
        fo.autofocus = true;
        fo.onChanged = [this](const QString &) { refresh(); };
        field_ = new ZdField(label, o.initial, fo);
        // Stays null without quick answers; bodyBox and refresh both allow for that.
        if (!o.quick.isEmpty()) quickSlot_ = newSlot();
        // The action is left empty here, because refresh sets it according to the text.
        auto pair = buttonPair(action, {}, [this] {
            if (sheet_) sheet_->dismiss();
        });
        action_ = pair.action;
        auto *body = bodyBox({headingGroup(title, o.about), field_, quickSlot_, pair.box});
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(body);
        // The initial text decides at once whether the action is available.
        refresh();
    }
    ZdField *field() const { return field_; }

private:
    void refresh() {
        const QString text = field_->text();
        if (quickSlot_) {
            QList<PillItem> items;
            for (const QString &q : options_.quick) items.append({q, q});
            // A pill shows as chosen only while the text equals it exactly.
            QSet<QString> chosen;
            if (options_.quick.contains(text)) chosen.insert(text);
            fillSlot(quickSlot_, new Pills(QStringLiteral("Or pick a common reason"), items, chosen,
                                           [this](const QString &v) {
                                               // refresh is called directly, so the pills and the
                                               // button follow whether or not setText reports the
                                               // change.
                                               field_->setText(v);
                                               refresh();
                                           }));
        }
        // Text of blanks alone counts as empty when an answer is required.
        const bool can = !options_.mustFill || !text.trimmed().isEmpty();
        if (can) {
            action_->setAction([this] {
                // The text is read at the moment of the press and returned without its outer
                // blanks.
                if (sheet_) sheet_->finish(field_->text().trimmed());
            });
        } else {
            action_->setAction({});
        }
    }

    QPointer<Sheet> sheet_;
    AskTextOptions options_;
    ZdField *field_;
    QWidget *quickSlot_ = nullptr;
    ZdButton *action_;
};

} // namespace

QCoro::Task<std::optional<QString>> askText(QWidget *context, QString action, QString label, QString title,
                                            AskTextOptions options) {
    // The build function can capture by reference: the parameters live in this coroutine's frame,
    // which lasts beyond the awaited sheet.
    const auto r = co_await showSheet(context, [&](Sheet &sheet) -> QWidget * {
        return new AskTextView(sheet, action, label, title, options);
    });
    if (!r) co_return std::nullopt;
    // Without mustFill this can be an empty string, which differs from the absent value of a
    // dismissal.
    co_return r->toString();
}

// ---------------------------------------------------------------- askForm

QVariantMap askFormValues(const QList<Ask> &asks, const QHash<QString, QString> &texts,
                          const QHash<QString, QVariant> &held) {
    // Turns the form's state into the values to submit. Typed kinds read texts, the others read
    // held. Whether an unanswered ask still gets a key depends on its kind.
    QVariantMap out;
    for (const Ask &a : asks) {
        switch (a.kind) {
        // An empty text is still sent, as an empty string.
        case AskKind::text: out.insert(a.key, texts.value(a.key).trimmed()); break;
        case AskKind::secret: out.insert(a.key, texts.value(a.key)); break; // a password goes as typed
        case AskKind::number:
        case AskKind::money: {
            const QString t = texts.value(a.key).trimmed();
            // Numbers and amounts stay text, so " 12.50 " goes out as "12.50"; an empty one leaves
            // its key out.
            if (!t.isEmpty()) out.insert(a.key, t);
            break;
        }
        case AskKind::day: {
            const QVariant v = held.value(a.key);
            // A day without a valid date is sent as an explicit null instead of being left out.
            if (v.isValid() && v.toDate().isValid()) out.insert(a.key, fmt::isoDay(v.toDate()));
            else out.insert(a.key, QVariant::fromValue(nullptr));
            break;
        }
        case AskKind::choice:
        case AskKind::toggle: {
            const QVariant v = held.value(a.key);
            // A choice that was not made leaves its key out.
            if (v.isValid()) out.insert(a.key, v);
            break;
        }
        }
    }
    return out;
}

namespace {

// Draws a list of asks and submits their values while the sheet stays open. Typed asks keep one
// field for the form's whole life, so their text survives a redraw; days, choices and toggles keep
// their value in held_ and are rebuilt from it. Keys must be unique within a form, since fields,
// slots and held values are all looked up by key.
class AskFormView : public QWidget {
public:
    AskFormView(Sheet &sheet, const QString &action, QList<Ask> asks, AskSubmit submit, const QString &title,
                const std::optional<QString> &about)
        : sheet_(&sheet), asks_(std::move(asks)), submit_(std::move(submit)) {
        for (const Ask &a : asks_) {
            switch (a.kind) {
            case AskKind::day:
                if (a.initial.isValid() && a.initial.toDate().isValid()) held_.insert(a.key, a.initial.toDate());
                break;
            case AskKind::choice:
                if (a.initial.isValid()) held_.insert(a.key, a.initial.toString());
                break;
            // A toggle starts as false when no initial value is given, so it has a value to submit
            // from the start.
            case AskKind::toggle: held_.insert(a.key, a.initial.isValid() ? a.initial.toBool() : false); break;
            default: break;
            }
        }
        errorSlot_ = newSlot();
        QList<QWidget *> parts{headingGroup(title, about), errorSlot_};
        for (const Ask &a : asks_) {
            QWidget *slot = newSlot();
            // Each ask gets a slot, in the order of the list, so a later rebuild lands in the same
            // place.
            slots_.insert(a.key, slot);
            parts.append(slot);
            if (isTyped(a.kind)) {
                FieldOptions fo;
                fo.hint = a.hint;
                fo.help = a.help;
                // Only plain text can span several lines, and a line count below 1 is raised to 1.
                fo.lines = a.kind == AskKind::text ? qMax(1, a.lines) : 1;
                fo.secret = a.kind == AskKind::secret;
                if (a.kind == AskKind::number || a.kind == AskKind::money) fo.keyboard = KeyboardKind::number;
                if (a.kind == AskKind::money) fo.prefix = QStringLiteral("₹ ");
                auto *f = new ZdField(a.label, a.initial.isValid() ? a.initial.toString() : QString(), fo);
                fields_.insert(a.key, f);
                slot->layout()->addWidget(f);
            }
        }
        // Cancel finishes with false instead of dismissing; askForm returns false either way.
        auto pair = buttonPair(action, [this] { go(); }, [this] {
            if (sheet_) sheet_->finish(false);
        });
        action_ = pair.action;
        parts.append(pair.box);
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->addWidget(bodyBox(parts));
        redraw();
    }

    ZdField *field(const QString &key) const { return fields_.value(key); }

private:
    static bool isTyped(AskKind k) {
        return k == AskKind::text || k == AskKind::secret || k == AskKind::number || k == AskKind::money;
    }

    // Gives the error's message for one ask, or nothing while there is no error.
    std::optional<QString> errorFor(const QString &key) const {
        return error_ ? error_->field(key) : std::nullopt;
    }

    // Brings the whole form in line with error_, held_ and busy_. It is called after each change
    // to them and reads everything again, so no caller has to say what changed.
    void redraw() {
        // The red box only when no field of this form is named by the error.
        bool named = false;
        // An error that names at least one ask of this form is shown at that ask instead of in the
        // box on top.
        if (error_)
            for (const Ask &a : asks_)
                if (error_->fields.contains(a.key)) named = true;
        fillSlot(errorSlot_, error_ && !named
                                 ? new InfoBox(QStringLiteral("error_outline"), error_->message, {}, QStringLiteral("red"))
                                 : nullptr);
        // Hiding the empty slot also removes the spacing the body's layout would leave around it.
        errorSlot_->setVisible(error_ && !named);
        for (const Ask &a : asks_) {
            const auto err = errorFor(a.key);
            if (isTyped(a.kind)) {
                // The field itself is left in place, so what was typed stays.
                fields_.value(a.key)->setError(err);
                continue;
            }
            QWidget *slot = slots_.value(a.key);
            if (a.kind == AskKind::day) {
                const QVariant v = held_.value(a.key);
                const bool has = v.isValid() && v.toDate().isValid();
                PickerField::Options po;
                // An error takes the place of the help text while it lasts.
                po.note = err ? err : a.help;
                po.trailingIcon = QStringLiteral("calendar_today");
                po.hint = !has;
                const QString text = has ? fmt::day(v.toDate()) : a.hint.value_or(QStringLiteral("No date"));
                const QString key = a.key;
                fillSlot(slot, new PickerField(a.label, text, [this, key] { pick(key); }, po));
            } else if (a.kind == AskKind::choice) {
                QList<PillItem> items;
                for (const auto &c : a.choices) items.append({c.first, c.second});
                QSet<QString> chosen;
                if (held_.contains(a.key)) chosen.insert(held_.value(a.key).toString());
                const QString key = a.key;
                auto *box = new QWidget;
                auto *lay = new QVBoxLayout(box);
                lay->setContentsMargins(0, 0, 0, 0);
                lay->setSpacing(6);
                lay->addWidget(new Pills(a.label, items, chosen, [this, key](const QString &v) {
                    held_.insert(key, v);
                    // Redrawn on the next turn: the pill that was tapped is still on the stack.
                    QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
                }));
                if (err || a.help) {
                    // The error wins over the help here as well, and the colour goes with it.
                    lay->addWidget(new ZdText(err ? *err : *a.help,
                                              ts(role(err ? &ZdColors::danger : &ZdColors::muted), 18, 13)));
                }
                fillSlot(slot, box);
            } else if (a.kind == AskKind::toggle) {
                const QString key = a.key;
                auto *row = new SwitchRow(a.label, a.help, held_.value(a.key).toBool(), [this, key](bool on) {
                    // The new value is stored at once and only the rebuild is queued, because the
                    // switch is still running this handler.
                    held_.insert(key, on);
                    QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
                });
                fillSlot(slot, new ListCard({row}));
            }
        }
        // While a submission runs this shows the button as busy; go ignores a second press anyway.
        action_->setBusy(busy_);
    }

    QCoro::Task<void> pickTask(QString key) {
        // The form can be deleted while the day picker is open, and this guard tells when that has
        // happened.
        QPointer<AskFormView> self(this);
        const QVariant v = held_.value(key);
        const auto picked = co_await pickDay(this, v.isValid() ? std::optional<QDate>(v.toDate()) : std::nullopt);
        // A cancelled picker leaves the earlier day as it was.
        if (!self || !picked) co_return;
        held_.insert(key, *picked);
        redraw();
    }
    // The returned task is dropped on purpose; a QCoro coroutine keeps running without it.
    void pick(const QString &key) { pickTask(key); }

    // Collects the values, marks the form busy and awaits the submission. Success closes the sheet
    // with true; a failure makes the form usable again with its values kept.
    QCoro::Task<void> submitTask() {
        QHash<QString, QString> texts;
        for (auto it = fields_.cbegin(); it != fields_.cend(); ++it) texts.insert(it.key(), it.value()->text());
        const QVariantMap values = askFormValues(asks_, texts, held_);
        busy_ = true;
        // The previous error is cleared before the redraw, so it does not linger during the new
        // attempt.
        error_.reset();
        redraw();
        QPointer<AskFormView> self(this);
        // A local copy, because sheet_ cannot be read once the form is gone.
        QPointer<Sheet> sheet = sheet_;
        bool ok = false;
        // go drops the task, so an exception that left this coroutine would reach nobody. Each
        // handler therefore ends it here.
        try {
            co_await submit_(values);
            ok = true;
        } catch (const ApiError &e) {
            // After a dismissal nothing is shown.
            if (self && sheet && !sheet->finished()) {
                // Only an ApiError is shown in the form; the handlers below just write to the log
                // and release the button.
                error_ = e;
                busy_ = false;
                redraw();
            }
        } catch (const std::exception &e) {
            qWarning("form submission failed: %s", e.what());
            if (self && sheet && !sheet->finished()) {
                busy_ = false;
                redraw();
            }
        } catch (...) {
            qWarning("form submission failed");
            if (self && sheet && !sheet->finished()) {
                busy_ = false;
                redraw();
            }
        }
        // A sheet dismissed during the submission stays as it is: askForm has already returned
        // false by then.
        if (ok && sheet && !sheet->finished()) sheet->finish(true);
    }
    void go() {
        if (busy_) return; // one submission at a time
        submitTask();
    }

    QPointer<Sheet> sheet_;
    QList<Ask> asks_;
    AskSubmit submit_;
    // Typed asks only, by key.
    QHash<QString, ZdField *> fields_;
    QHash<QString, QWidget *> slots_;
    // The current values of days, choices and toggles by key; a key without an entry has no value
    // yet.
    QHash<QString, QVariant> held_;
    std::optional<ApiError> error_;
    bool busy_ = false;
    QWidget *errorSlot_;
    ZdButton *action_;
};

} // namespace

QCoro::Task<bool> askForm(QWidget *context, QString action, QList<Ask> asks, AskSubmit submit, QString title,
                          std::optional<QString> about) {
    const auto r = co_await showSheet(context, [&](Sheet &sheet) -> QWidget * {
        return new AskFormView(sheet, action, asks, submit, title, about);
    });
    // True only after a successful submission; Cancel and a dismissal both give false.
    co_return r && r->toBool();
}

// ---------------------------------------------------------------- pickOne / pickMany

namespace {

QWidget *pickTitle(const QString &title) {
    auto *t = new ZdText(title, ts({}, 26, 20, 600));
    auto *box = new QWidget;
    auto *lay = new QVBoxLayout(box);
    lay->setContentsMargins(16, 0, 16, 8);
    lay->addWidget(t);
    return box;
}

// The height limit for list content, so that a phone sheet covers at most three quarters of its
// window. For a window 800 px high it is 600 - 22 = 578, and faceRect adds the 22 back. Without a
// window there is no limit.
int maxPickHeight(const QWidget *context) {
    const QWidget *w = context ? context->window() : nullptr;
    return w ? int(w->height() * 0.75) - 22 : QWIDGETSIZE_MAX;
}

} // namespace

QCoro::Task<std::optional<int>> pickOneIndex(QWidget *context, QList<ChoiceRow> rows, QString title, int selected) {
    // Measured once, before the sheet opens; a later resize of the window does not change it.
    const int maxH = maxPickHeight(context);
    const auto r = co_await showSheet(context, [&](Sheet &sheet) -> QWidget * {
        QPointer<Sheet> s(&sheet);
        auto *box = new QWidget;
        box->setMaximumHeight(maxH);
        auto *lay = new QVBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 16);
        lay->setSpacing(0);
        QWidget *heading = pickTitle(title);
        lay->addWidget(heading);
        QList<ChoiceList::Item> items;
        items.reserve(rows.size());
        for (const ChoiceRow &row : rows) items.append({row.label, row.subtitle, row.leading});
        // A long list scrolls under the title instead of squeezing its rows.
        auto *list = new ChoiceList(std::move(items), selected, [s](int i) {
            // A tap on a row answers the prompt at once, without a confirming button.
            if (s) s->finish(i);
        });
        // What is left after the title and the 16 px bottom margin: with a limit of 578 and a
        // title of 34 px the list gets 528. The qMax keeps a very low window from giving a
        // negative height.
        list->setMaximumHeight(qMax(0, maxH - heading->sizeHint().height() - 16));
        lay->addWidget(list);
        return box;
    });
    if (!r) co_return std::nullopt;
    co_return r->toInt();
}

namespace {

// A list of rows to tick, with one button that returns the ticked indexes. chosen_ is the only
// state, and its order is the order of the result.
class PickManyView : public QWidget {
public:
    PickManyView(Sheet &sheet, const QString &action, QList<ChoiceRow> rows, QList<int> chosen, const QString &title,
                 int maxH)
        : sheet_(&sheet), rows_(std::move(rows)), chosen_(std::move(chosen)) {
        setMaximumHeight(maxH);
        auto *lay = new QVBoxLayout(this);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        lay->addWidget(pickTitle(title));
        list_ = newSlot();
        lay->addWidget(list_);
        auto *button = new ZdButton(action, [this] {
            QVariantList out;
            // With nothing ticked this sends an empty list, which the caller can tell from a
            // dismissal.
            for (int i : chosen_) out.append(i);
            if (sheet_) sheet_->finish(out);
        });
        auto *foot = new QWidget;
        auto *fl = new QVBoxLayout(foot);
        fl->setContentsMargins(16, 8, 16, 16);
        fl->addWidget(button);
        lay->addWidget(foot);
        redraw();
    }

private:
    void redraw() {
        auto *box = new QWidget;
        auto *lay = new QVBoxLayout(box);
        lay->setContentsMargins(0, 0, 0, 0);
        lay->setSpacing(0);
        for (int i = 0; i < rows_.size(); ++i) {
            lay->addWidget(new TickRow(rows_[i].label, rows_[i].subtitle, chosen_.contains(i), [this, i] {
                // Starting from 2, 0, a tick on 1 gives 2, 0, 1; unticking 2 leaves 0, 1, and
                // ticking it again puts it last. removeAll also clears an index that was handed in
                // twice.
                if (chosen_.contains(i)) chosen_.removeAll(i);
                else chosen_.append(i);
                // Queued because the rebuild replaces the row whose handler is running. With this
                // view as the receiver, the call is dropped if the view is deleted first.
                QMetaObject::invokeMethod(this, [this] { redraw(); }, Qt::QueuedConnection);
            }));
        }
        fillSlot(list_, box);
    }

    QPointer<Sheet> sheet_;
    QList<ChoiceRow> rows_;
    QList<int> chosen_;
    QWidget *list_;
};

} // namespace

QCoro::Task<std::optional<QList<int>>> pickManyIndex(QWidget *context, QString action, QList<ChoiceRow> rows,
                                                     QList<int> chosen, QString title) {
    const int maxH = maxPickHeight(context);
    const auto r = co_await showSheet(context, [&](Sheet &sheet) -> QWidget * {
        return new PickManyView(sheet, action, rows, chosen, title, maxH);
    });
    if (!r) co_return std::nullopt;
    QList<int> out;
    // The indexes travelled as a list of QVariants, and their order is kept.
    for (const QVariant &v : r->toList()) out.append(v.toInt());
    co_return out;
}

// ---------------------------------------------------------------- pickDay

QDate pickDayFirst(const QDate &today) { return QDate(today.year() - 2, 1, 1); }
// For any day in 2025 this is 1 January 2030.
QDate pickDayLast(const QDate &today) { return QDate(today.year() + 5, 1, 1); }

QCoro::Task<std::optional<QDate>> pickDay(QWidget *context, std::optional<QDate> initial, std::optional<QDate> first,
                                          std::optional<QDate> last) {
    const QDate today = QDate::currentDate();
    const QDate from = first.value_or(pickDayFirst(today));
    // A last day before the first leaves a range of one day, so qBound gets its bounds in order.
    const QDate to = qMax(from, last.value_or(pickDayLast(today)));
    // The picker opens on a day it can show.
    const QDate start = qBound(from, initial.value_or(today), to);
    // The form is fixed to a dialog here, whatever the width of the window.
    const auto r = co_await showSheetAs(context, true, [&](Sheet &sheet) -> QWidget * {
        QPointer<Sheet> s(&sheet);
        auto *cal = new QCalendarWidget;
        cal->setObjectName(QStringLiteral("pickDayCalendar"));
        cal->setDateRange(from, to);
        cal->setSelectedDate(start);
        cal->setGridVisible(false);
        cal->setMinimumHeight(280);
        auto *ok = new ZdButton(QStringLiteral("OK"), [s, cal] {
            // The date is read when OK is pressed, so browsing or selecting in the calendar does
            // not close the sheet.
            if (s) s->finish(cal->selectedDate());
        });
        auto *cancel = new ZdButton(QStringLiteral("Cancel"), [s] {
            if (s) s->dismiss();
        }, Btn::text);
        auto *row = new QWidget;
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->addStretch(1);
        rl->addWidget(cancel);
        rl->addWidget(ok);
        return bodyBox({cal, row});
    });
    if (!r) co_return std::nullopt;
    // A calendar day, at local midnight when it becomes a time.
    co_return r->toDate();
}

// ---------------------------------------------------------------- confirm

QCoro::Task<bool> confirm(QWidget *context, QString action, QString question, ConfirmOptions options) {
    const auto r = co_await showSheet(context, [&](Sheet &sheet) -> QWidget * {
        QPointer<Sheet> s(&sheet);
        auto pair = buttonPair(action, [s] {
            if (s) s->finish(true);
        }, [s] {
            // Cancel gives false as a result, while a dismissal gives none; the return below
            // treats both as a no.
            if (s) s->finish(false);
        }, options.danger ? Btn::danger : Btn::primary);
        return bodyBox({headingGroup(question, options.about), pair.box});
    });
    co_return r && r->toBool();
}

QCoro::Task<void> confirmSignOut(QWidget *context, SessionController &session) {
    // The session could be deleted while the question is open, so the reference is not used after
    // the wait, only this guard.
    QPointer<SessionController> guard(&session);
    const bool yes = co_await confirm(context, QStringLiteral("Sign out"), QStringLiteral("Sign out?"));
    if (yes && guard) co_await guard->signOut();
}

#include "sheets.moc"
