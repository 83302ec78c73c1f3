/*
 * Shows prompt content in a layer over the window and suspends the caller's coroutine until that
 * layer closes. showSheetAs creates the Sheet, listens for closed, lets the build function make
 * the content and then waits; finish, dismiss and destruction all run through end, which emits
 * closed once. The Sheet itself covers the area and paints the dimming, while its child face
 * carries the content, with painting and dragging handled in an event filter. Open sheets are also
 * kept in a shared list, in the order they were opened.
 */
#include "ui/prompts/sheet.h"

#include "ui/kit/kit.h"
#include "ui/kit/layout.h"
#include "ui/router/router_view.h"
#include "ui/scaffold/window_size.h"

#include <QCoroSignal>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <memory>

namespace {

// Resumes a waiting prompt; it outlives the sheet it listens to.
class Completion : public QObject {
    Q_OBJECT
public:
    std::optional<QVariant> result;
    // Set before done is emitted, so a close that came before the wait is still seen.
    bool fired = false;
signals:
    void done();
};

// A scroll area only as tall as its content, giving up height when it must.
class ShrinkScroll : public QScrollArea {
public:
    explicit ShrinkScroll(QWidget *content) {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        viewport()->setAutoFillBackground(false);
        setWidget(content);
        // setWidget turns the content's background filling on, so it has to be turned off after
        // that call.
        content->setAutoFillBackground(false);
    }
    int heightFor(int w) const { return heightAtWidth(widget(), w); }
    QSize sizeHint() const override {
        // Before the first layout the viewport may have no width; 480, the widest dialog, stands
        // in for it.
        const int w = viewport()->width() > 0 ? viewport()->width() : 480;
        return {widget() ? widget()->sizeHint().width() : 0, heightFor(w)};
    }
    QSize minimumSizeHint() const override { return {0, 0}; }
    bool eventFilter(QObject *o, QEvent *e) override {
        // QScrollArea already watches its widget; a layout change inside it must also reach the
        // outer layout, since the size hint depends on the content.
        if (o == widget() && e->type() == QEvent::LayoutRequest) updateGeometry();
        return QScrollArea::eventFilter(o, e);
    }
};

const QColor kBarrier(0, 0, 0, 0x8A); // black at 54 %

} // namespace

QCoro::Task<std::optional<QVariant>> showSheetAs(QWidget *context, bool wide, std::function<QWidget *(Sheet &)> build) {
    auto done = std::make_unique<Completion>();
    Completion *c = done.get();
    auto *sheet = new Sheet(context, wide);
    // Connected before the content is built, since build may close the sheet at once. With c as
    // the receiver, the connection ends when the coroutine's Completion does.
    QObject::connect(sheet, &Sheet::closed, c, [c](const QVariant &result, bool dismissed) {
        if (c->fired) return;
        c->fired = true;
        if (!dismissed) c->result = result;
        emit c->done();
    });
    sheet->setContent(build(*sheet));
    // Waiting for a signal that has already fired would never end.
    if (!c->fired) co_await qCoro(c, &Completion::done);
    co_return c->result;
}

// ---------------------------------------------------------------- Sheet

static QList<QPointer<Sheet>> &openSheets() {
    static QList<QPointer<Sheet>> list;
    return list;
}

Sheet::Sheet(QWidget *context, bool wide) : QWidget(nullptr), wide_(wide), face_(new QWidget(this)) {
    setFocusPolicy(Qt::StrongFocus);
    auto *lay = new QVBoxLayout(face_);
    lay->setContentsMargins(0, 22, 0, 0); // room above the content, the drag handle on phones
    lay->setSpacing(0);
    face_->installEventFilter(this);
    // area_ stays null for a dialog, which makes the layer cover the host's whole rectangle.
    if (!wide) area_ = context ? RouterView::navigatorHost(context) : nullptr;
    QPointer<QWidget> area = area_;
    QWidget *window = context ? context->window() : nullptr;
    // Read before setFocus below moves the keys to the sheet.
    opener_ = window ? window->focusWidget() : nullptr;
    if (OverlayHost *host = window ? OverlayHost::of(window) : nullptr) {
        host->addLayer(this, OverlayHost::Sheets, [area](const QRect &hostRect, QWidget *) {
            if (!area) return hostRect;
            return QRect(area->mapTo(area->window(), QPoint(0, 0)), area->size());
        });
    } else {
        resize(640, 480);
        show();
    }
    openSheets().append(this);
    setFocus(Qt::OtherFocusReason);
}

Sheet::~Sheet() {
    openSheets().removeAll(this);
    // A window that goes away takes its sheets with it: the prompt still resumes.
    end(QVariant(), true);
}

QList<Sheet *> Sheet::open(const QWidget *window) {
    QList<Sheet *> out;
    // A closed sheet lives on until its deferred deletion, so done_ is checked as well as the
    // pointer.
    for (const auto &s : openSheets())
        if (s && !s->done_ && (!window || s->window() == window->window())) out.append(s);
    return out;
}

void Sheet::setContent(QWidget *content) {
    auto *scroll = new ShrinkScroll(content);
    content_ = content;
    face_->layout()->addWidget(scroll);
    if (scroll->widget()) scroll->widget()->show();
    place();
}

void Sheet::finish(QVariant result) { end(std::move(result), false); }
void Sheet::dismiss() { end(QVariant(), true); }

void Sheet::end(QVariant result, bool dismissed) {
    if (done_) return;
    // Set first, so a second close, from a closed handler or from the later destructor, returns at
    // once.
    done_ = true;
    // The keys go back to the control that opened the sheet, not to whatever
    // comes next in the window's focus chain.
    QWidget *focused = window() ? window()->focusWidget() : nullptr;
    // Worked out before hide, which can itself move the focus. A focused widget outside the sheet
    // keeps the keys.
    const bool ownsFocus = !focused || focused == this || isAncestorOf(focused);
    hide();
    if (ownsFocus && window()) {
        // An opener that is gone, hidden or busy leaves the keys with the window.
        if (opener_ && opener_->isVisible() && opener_->isEnabled())
            opener_->setFocus(Qt::OtherFocusReason);
        else
            window()->setFocus(Qt::OtherFocusReason);
    }
    emit closed(result, dismissed);
    // The close often starts in a button or event handler inside the sheet, which must return
    // before the sheet is deleted.
    deleteLater();
}

// The 22 is the face's top margin. In a 1000 by 800 area a dialog with 300 px of content gets 480
// by 322 at (260, 239). In a 390 by 800 area a phone sheet with 500 px of content gets 390 by 522
// at y 278, plus the drag distance.
QRect Sheet::faceRect() const {
    // The cast relies on setContent being what puts the first item into this layout.
    auto *scroll =
        face_->layout()->count() ? static_cast<ShrinkScroll *>(face_->layout()->itemAt(0)->widget()) : nullptr;
    if (wide_) {
        const int w = qMin(480, qMax(0, width() - 64));
        const int want = 22 + (scroll ? scroll->heightFor(w) : 0);
        const int h = qMin(want, qMax(0, height() - 64));
        return QRect((width() - w) / 2, (height() - h) / 2, w, h);
    }
    const int w = qMin(640, width());
    int want = 22 + (scroll ? scroll->heightFor(w) : 0);
    if (content_ && content_->maximumHeight() < QWIDGETSIZE_MAX) want = qMin(want, 22 + content_->maximumHeight());
    const int h = qMin(want, height());
    return QRect((width() - w) / 2, height() - h + drag_, w, h);
}

void Sheet::place() {
    const QRect r = faceRect();
    if (face_->geometry() != r) face_->setGeometry(r);
    update();
}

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
                p.drawRoundedRect(QRectF(r.center().x() - 16, 9, 32, 4), 2, 2);
            }
            return true;
        }
        case QEvent::MouseButtonPress:
            if (!wide_) {
                auto *me = static_cast<QMouseEvent *>(e);
                // A drag starts only in the top 40 px of the face. Distances use global positions,
                // because the face moves along under the pointer.
                if (me->position().y() < 40) dragFrom_ = int(me->globalPosition().y());
            }
            break;
        case QEvent::MouseMove:
            if (dragFrom_) {
                drag_ = qMax(0, int(static_cast<QMouseEvent *>(e)->globalPosition().y()) - *dragFrom_);
                place();
            }
            break;
        case QEvent::MouseButtonRelease:
            if (dragFrom_) {
                dragFrom_.reset();
                // Dragged down far enough: dismissed; otherwise it settles back.
                if (drag_ > face_->height() / 4) {
                    // A face 400 px high gets here from a drag of 101 px on.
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
    // Presses that the face leaves unhandled arrive here too, hence the test.
    if (!face_->geometry().contains(e->position().toPoint())) dismiss();
}
// The empty handlers accept these events, so they do not travel on to the parent widgets.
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

#include "sheet.moc"
