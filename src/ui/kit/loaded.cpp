#include "ui/kit/loaded.h"

#include "core/api_error.h"
#include "ui/kit/button.h"
#include "ui/kit/icon.h"
#include "ui/kit/spinner.h"
#include "ui/kit/text.h"
#include "ui/kit/view_state.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

Loaded::Loaded(StateFn state, Builder build, std::function<void()> retry, QWidget *parent)
    : Loaded(std::move(state), std::move(build), std::move(retry), {}, parent) {}

Loaded::Loaded(StateFn state, Builder build, std::function<void()> retry, QList<LoadedSource> sources, QWidget *parent)
    : QWidget(parent), state_(std::move(state)), build_(std::move(build)), retry_(std::move(retry)) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    for (LoadedSource &s : sources) add(std::move(s));
    refresh();
}

LoadedSource LoadedSource::value(QString name, ObservableBase &source) {
    LoadedSource s;
    s.name = std::move(name);
    s.identity = &source;
    // A value has no version of its own: each of its changes counts as one.
    auto changes = std::make_shared<quint64>(0);
    s.version = [changes] { return *changes; };
    QPointer<ObservableBase> held(&source);
    s.follow = [held, changes](Loaded *loaded) {
        if (!held) return QMetaObject::Connection();
        return QObject::connect(held.data(), &ObservableBase::changed, loaded, [loaded, changes] {
            ++*changes;
            loaded->sourceChanged();
        });
    };
    return s;
}

void Loaded::add(LoadedSource source) {
    if (!source.identity) return;
    Followed f{std::move(source), {}};
    if (f.source.follow) f.connection = f.source.follow(this);
    followed_ << std::move(f);
}

void Loaded::watch(LoadedSource source) {
    for (qsizetype i = 0; i < followed_.size(); ++i) {
        if (followed_[i].source.name != source.name) continue;
        if (followed_[i].source.identity == source.identity) return; // already followed
        disconnect(followed_[i].connection);
        followed_.removeAt(i);
        break;
    }
    add(std::move(source));
    sourceChanged();
}

QList<Loaded::Mark> Loaded::marksOf(const LoadedState &s) const {
    QList<Mark> marks;
    marks.reserve(followed_.size() + 1);
    marks << Mark{nullptr, s.dataVersion};
    for (const Followed &f : followed_) marks << Mark{f.source.identity, f.source.version ? f.source.version() : 0};
    return marks;
}

QString Loaded::messageOf(const std::exception_ptr &error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiError &e) {
        return e.message;
    } catch (...) {}
    return QStringLiteral("Something went wrong on this screen.");
}

QString Loaded::iconOf(const std::exception_ptr &error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const ApiError &e) {
        return e.status == 0 ? QStringLiteral("wifi_off") : QStringLiteral("error_outline");
    } catch (...) {}
    return QStringLiteral("error_outline");
}

void Loaded::setContent(QWidget *w, Showing showing) {
    QWidget *old = content_;
    const ViewState place = ViewState::capture(old);
    if (old) {
        // Focus in the old view is dropped, not handed to a neighbour: a scroll
        // area scrolls to the widget that takes the focus.
        if (QWidget *f = QApplication::focusWidget(); f && (f == old || old->isAncestorOf(f))) f->clearFocus();
        layout_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    content_ = w;
    showing_ = showing;
    if (w) {
        layout_->addWidget(w);
        // Shown now, not on the layout's next turn, so that it has its size
        // before the user's place is put back.
        if (isVisible()) w->show();
        place.restore(w);
    }
}

QWidget *Loaded::errorView(const std::exception_ptr &error, std::function<void()> retry) {
    auto *view = new QWidget;
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 32, 0, 32);
    col->setSpacing(0);
    col->addWidget(new ZdIcon(iconOf(error), 32, role(&ZdColors::muted), view), 0, Qt::AlignHCenter);
    col->addSpacing(10);
    auto *msg = new ZdText(messageOf(error), ts(role(&ZdColors::muted), 22, 15), view);
    msg->setAlignment(Qt::AlignHCenter);
    msg->setObjectName(QStringLiteral("zdLoadError"));
    col->addWidget(msg);
    if (retry) {
        col->addSpacing(14);
        auto *button = new ZdButton(
            QStringLiteral("Try again"), [retry] { retry(); }, Btn::grey, {}, view);
        button->setFixedWidth(160);
        col->addWidget(button, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    return view;
}

namespace {
const QEvent::Type kRefreshDue = QEvent::Type(QEvent::registerEventType());
} // namespace

LoadedState Loaded::currentState() const {
    LoadedState s;
    try {
        s = state_ ? state_() : LoadedState{};
    } catch (...) {
        s.error = std::current_exception();
    }
    return s;
}

void Loaded::sourceChanged() {
    // The first data is not held back by a frame of spinner, data that is gone
    // (another company's, say) leaves at once, and new data of the view's own
    // record shows at once, so that nobody acts on what it was a moment ago. What
    // waits is a new build for the other sources.
    LoadedState s = currentState();
    if (showing_ != Showing::data || !s.hasData || builtMarks_.isEmpty() ||
        builtMarks_.front().version != s.dataVersion) {
        showState(std::move(s));
        return;
    }
    if (refreshDue_) return;
    refreshDue_ = true;
    // Low, as the widgets' own update requests: the view built already is
    // painted before it is built again.
    QCoreApplication::postEvent(this, new QEvent(kRefreshDue), Qt::LowEventPriority);
}

bool Loaded::event(QEvent *e) {
    if (e->type() != kRefreshDue) return QWidget::event(e);
    refreshDue_ = false;
    refresh();
    return true;
}

void Loaded::refresh() { showState(currentState()); }

void Loaded::showState(LoadedState s) {
    if (s.hasData) {
        const QList<Mark> marks = marksOf(s);
        if (showing_ != Showing::data || marks != builtMarks_) {
            if (showing_ == Showing::data && update_ && content_) {
                bool updated = false;
                try {
                    updated = update_(content_);
                } catch (...) {
                    // As with the builder: a record that fails to read shows as a load error.
                    s.hasData = false;
                    s.error = std::current_exception();
                }
                if (updated) {
                    builtMarks_ = marks;
                    return;
                }
            }
            QWidget *w = nullptr;
            try {
                if (s.hasData) w = build_ ? build_() : nullptr;
            } catch (...) {
                // A record that fails to read shows as a load error.
                s.hasData = false;
                s.error = std::current_exception();
            }
            if (s.hasData) {
                builtMarks_ = marks;
                setContent(w ? w : new QWidget, Showing::data);
                return;
            }
        } else {
            return;
        }
    }
    if (s.error) {
        const QString message = messageOf(s.error) + iconOf(s.error) + (retry_ ? "r" : "");
        if (showing_ != Showing::error || message != shownError_) {
            shownError_ = message;
            setContent(errorView(s.error, retry_), Showing::error);
        }
        return;
    }
    if (showing_ != Showing::spinner) {
        auto *box = new QWidget;
        auto *col = new QVBoxLayout(box);
        col->setContentsMargins(0, 48, 0, 48);
        col->addWidget(new Spinner(36, 4, role(&ZdColors::primary), box), 0, Qt::AlignHCenter);
        setContent(box, Showing::spinner);
    }
}
