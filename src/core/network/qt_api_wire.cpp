#include "core/network/qt_api_wire.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>
#include <QTimerEvent>
#include <algorithm>
#include <coroutine>
#include <utility>

// The connect, send and receive limits of one call, its answer as it comes, and
// its end. One object per call, a child of the reply; the wire's one limit timer looks after
// every call's deadline, and aborts the reply of a phase that stalled. A phase that
// begins only records its deadline; the timer is restarted only when it would
// fire too late, so calls that end in time leave it alone. It resumes the
// awaiting call when the reply finishes, or (queued) when the reply is destroyed
// unfinished, which happens when the wire and its network manager go away mid-call.
class QtApiWire::CallWatch final : public QObject {
public:
    // wholeAnswer: the receive limit runs once from the request's sending to the
    // answer's end (a JSON call); otherwise it restarts with every chunk (files).
    CallWatch(QtApiWire &wire, QNetworkReply *reply, WireLimits limits, bool wholeAnswer, bool sendsBody, WireSink sink)
        : QObject(reply), wire_(wire), reply_(reply), limits_(limits), wholeAnswer_(wholeAnswer),
          sink_(std::move(sink)) {
        connect(reply, &QNetworkReply::finished, this, [this] { end(); });
        if (reply->url().scheme() == QLatin1String("https"))
            connect(reply, &QNetworkReply::encrypted, this, [this] {
                if (phase_ == Connecting) sending();
            });
        if (sendsBody)
            connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
                if (phase_ == Receiving || sent <= 0) return;
                if (total > 0 && sent >= total)
                    receiving();
                else
                    sending();
            });
        connect(reply, &QNetworkReply::requestSent, this, [this] {
            if (phase_ != Receiving) receiving();
        });
        // The answer's head comes before any of its bytes; a whole-answer limit
        // needs no word of the chunks after it.
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            receiving();
            headArrived();
        });
        if (!wholeAnswer_) {
            connect(reply, &QNetworkReply::downloadProgress, this, [this] { receiving(); });
            connect(reply, &QNetworkReply::readyRead, this, [this] {
                chunkArrived();
                receiving();
            });
            taking_ = true;
        }
        wire_.watched_.push_back(this);
        arm(limits_.connect);
    }

    ~CallWatch() override {
        forget();
        if (!waiter_) return;
        *gone_ = true;
        const auto h = std::exchange(waiter_, {});
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [h] { h.resume(); }, Qt::QueuedConnection);
    }

    bool ended() const { return ended_ || reply_->isFinished(); }
    bool timedOut() const { return timedOut_; }
    void resumeAtEnd(std::coroutine_handle<> h, bool *gone) {
        waiter_ = h;
        gone_ = gone;
    }

    // The limit timer's look: true when this call's phase has stalled.
    bool overdue(LimitClock::time_point now) const { return !ended_ && now >= deadline_; }
    LimitClock::time_point deadline() const { return deadline_; }
    void expire() {
        if (ended_) return;
        timedOut_ = true;
        reply_->abort();
    }

    // Takes what has come of the answer: into the answer's buffer, or to the
    // download's sink.
    void take() {
        if (!streams_) {
            const qint64 available = reply_->bytesAvailable();
            const qint64 ready = qMin(available, part);
            if (ready <= 0) return;
            // Nothing reserved: the reply's buffer as it reads it out.
            if (received_.isEmpty() && received_.capacity() < ready && available <= part) {
                received_ = reply_->readAll();
                return;
            }
            // Else straight into the answer, not through a chunk of its own copied again.
            const qsizetype at = received_.size();
            // Past a megabyte the buffer grows in big steps: the allocator maps blocks
            // that large and grows them in place (their pages taken as they are written),
            // where a smaller block would be copied whole within one turn at each doubling.
            constexpr qsizetype longAnswer = qsizetype(1) << 20, mapped = qsizetype(64) << 20;
            if (at + ready > received_.capacity() && at + ready > longAnswer)
                received_.reserve(qMax<qsizetype>(2 * (at + ready), mapped));
            received_.resize(at + ready);
            const qint64 got = reply_->read(received_.data() + at, ready);
            received_.resize(at + qMax<qint64>(got, 0));
            return;
        }
        const QByteArray chunk = reply_->readAll();
        if (stopped_ || chunk.isEmpty()) return;
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (sink_(chunk, length.isValid() ? length.toLongLong() : -1)) return;
        stopped_ = true;
        // Not from inside the reply's own signal.
        QMetaObject::invokeMethod(reply_, &QNetworkReply::abort, Qt::QueuedConnection);
    }
    // A download its sink stopped came to no answer, even when the rest of it
    // had already arrived.
    bool stopped() const { return stopped_; }
    // More of an answer is waiting than one turn takes.
    bool moreThanAPart() const { return !streams_ && reply_->bytesAvailable() > part; }
    QByteArray takeAnswer() { return std::move(received_); }

private:
    enum Phase { Connecting, Sending, Receiving };
    // At most this much of an answer is copied in one turn: a long one that arrives
    // faster than it is taken waits in the reply, a part taken each turn.
    static constexpr qint64 part = qint64(2) << 20;

    // A download's chunk goes to its sink as it comes; an answer's parts are taken
    // a turn apart until none is left.
    void chunkArrived() {
        if (streams_) return take();
        if (!nextPart_) {
            nextPart_ = new QTimer(this);
            nextPart_->setSingleShot(true);
            nextPart_->setInterval(0);
            connect(nextPart_, &QTimer::timeout, this, [this] {
                take();
                if (reply_->bytesAvailable() > 0) nextPart_->start();
            });
        }
        if (!nextPart_->isActive()) nextPart_->start();
    }

    void sending() {
        phase_ = Sending;
        arm(limits_.send);
    }
    void receiving() {
        if (wholeAnswer_ && phase_ == Receiving) return;
        phase_ = Receiving;
        arm(limits_.receive);
    }
    // A successful answer to a download goes to its sink; an error's body is
    // kept as any other, for its message. An answer that may be long is taken as
    // it comes, so it is copied chunk by chunk between other work, not all at once
    // when it ends; its buffer is reserved for the length it gives. A short one is
    // taken whole at its end, as one read.
    void headArrived() {
        const int status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        streams_ = sink_ && status >= 200 && status <= 299;
        // Reserved room is only mapped, not yet memory, so a false length costs little.
        constexpr qint64 longAnswer = qint64(64) << 10, mostReserved = qint64(256) << 20;
        const QVariant given = reply_->header(QNetworkRequest::ContentLengthHeader);
        const qint64 length = given.isValid() ? given.toLongLong() : -1;
        if (!streams_ && length > received_.capacity() && length >= longAnswer && length <= mostReserved)
            received_.reserve(length);
        if (taking_ || (!streams_ && length >= 0 && length < longAnswer)) return;
        taking_ = true;
        connect(reply_, &QNetworkReply::readyRead, this, [this] { chunkArrived(); });
    }
    void arm(std::chrono::milliseconds limit) {
        deadline_ = LimitClock::now() + limit;
        wire_.limitBy(deadline_);
    }
    void forget() {
        if (!listed_) return;
        listed_ = false;
        auto &all = wire_.watched_;
        if (const auto it = std::find(all.begin(), all.end(), this); it != all.end()) {
            *it = all.back();
            all.pop_back();
        }
    }
    void end() {
        if (ended_) return;
        ended_ = true;
        forget();
        if (const auto h = std::exchange(waiter_, {})) h.resume();
    }

    QtApiWire &wire_;
    QNetworkReply *reply_;
    const WireLimits limits_;
    const bool wholeAnswer_;
    Phase phase_ = Connecting;
    LimitClock::time_point deadline_{};
    bool listed_ = true;
    bool ended_ = false;
    bool timedOut_ = false;
    std::coroutine_handle<> waiter_;
    bool *gone_ = nullptr;
    const WireSink sink_;
    bool streams_ = false;
    bool taking_ = false; // readyRead takes each chunk
    bool stopped_ = false;
    QTimer *nextPart_ = nullptr;
    QByteArray received_;
};

void QtApiWire::limitBy(LimitClock::time_point deadline) {
    // A timer due before the deadline looks again when it fires.
    if (limitTimer_ && limitDue_ <= deadline) return;
    if (limitTimer_) killTimer(limitTimer_);
    const auto in = std::chrono::ceil<std::chrono::milliseconds>(deadline - LimitClock::now());
    limitTimer_ = startTimer(std::max(in, std::chrono::milliseconds(0)), Qt::PreciseTimer);
    limitDue_ = deadline;
}

void QtApiWire::timerEvent(QTimerEvent *event) {
    if (event->timerId() != limitTimer_) return QObject::timerEvent(event);
    killTimer(limitTimer_);
    limitTimer_ = 0;
    const auto now = LimitClock::now();
    std::vector<QPointer<CallWatch>> overdue;
    for (CallWatch *watch : watched_)
        if (watch->overdue(now)) overdue.emplace_back(watch);
    // An aborted reply ends its call at once, and what the call does next may
    // start other calls or even drop this wire.
    QPointer<QtApiWire> self(this);
    for (const QPointer<CallWatch> &watch : overdue) {
        if (watch) watch->expire();
        if (!self) return;
    }
    if (watched_.empty()) return;
    auto next = watched_.front()->deadline();
    for (CallWatch *watch : watched_) next = std::min(next, watch->deadline());
    limitBy(next);
}

QtApiWire::QtApiWire(QObject *owner) : QObject(owner), network_(new QNetworkAccessManager(this)) {
    // The bearer token goes only to the configured server, also across redirects.
    network_->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
    network_->setAutoDeleteReplies(false);
}

// The replies, and with them the watches of calls under way, go while the
// wire they report to is still whole.
QtApiWire::~QtApiWire() {
    delete network_;
    network_ = nullptr;
}

namespace {

// Waits for the end of a call's reply; *gone is set when the reply was destroyed
// unfinished. The flag lives in the caller's frame: GCC 12 may await a copy of
// the awaiter, so nothing is read back from it.
struct ApiCallEnd {
    QtApiWire::CallWatch *watch;
    bool *gone;
    bool await_ready() const noexcept { return watch->ended(); }
    void await_suspend(std::coroutine_handle<> h) { watch->resumeAtEnd(h, gone); }
    void await_resume() const noexcept {}
};

// Errors below 200 are the transport's (refused, dropped, cancelled): no answer,
// even when a status line had already arrived. The redirect refusals keep the
// status of the answer that asked for the redirect.
bool transportFailure(QNetworkReply::NetworkError e) {
    if (e == QNetworkReply::NoError || e == QNetworkReply::InsecureRedirectError ||
        e == QNetworkReply::TooManyRedirectsError)
        return false;
    return e < 200;
}

} // namespace

QCoro::Task<WireOutcome> QtApiWire::perform(WireRequest call, WireLimits limits, bool wholeAnswer, WireSink sink) {
    QNetworkRequest request(call.url);
    WireBody &body = call.body;
    for (const auto &[name, value] : body.headers) request.setRawHeader(name, value);
    if (!call.authorization.isEmpty()) request.setRawHeader(QByteArrayLiteral("Authorization"), call.authorization);
    if (!body.contentType.isEmpty()) request.setRawHeader(QByteArrayLiteral("Content-Type"), body.contentType);

    const bool sendsBody = body.present || !body.form.empty();
    QNetworkReply *reply = nullptr;
    if (!body.form.empty()) {
        auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (WireFormPart &given : body.form) {
            QHttpPart part;
            part.setRawHeader("Content-Disposition", given.disposition);
            if (!given.contentType.isEmpty()) part.setRawHeader("Content-Type", given.contentType);
            if (given.device) {
                part.setBodyDevice(given.device.get());
                given.device.release()->setParent(form);
            } else {
                part.setBody(given.data);
            }
            form->append(part);
        }
        reply = network_->sendCustomRequest(request, call.method, form);
        form->setParent(reply);
    } else if (body.present) {
        reply = network_->sendCustomRequest(request, call.method, body.data);
    } else if (call.method == "GET") {
        reply = network_->get(request);
    } else if (call.method == "DELETE") {
        reply = network_->deleteResource(request);
    } else {
        reply = network_->sendCustomRequest(request, call.method);
    }
    auto *watch = new CallWatch(*this, reply, limits, wholeAnswer, sendsBody, std::move(sink));

    bool gone = false;
    ApiCallEnd done{watch, &gone};
    co_await done;
    WireOutcome out;
    if (gone) co_return out;
    // The reply stays until what it holds is taken; the wire going meanwhile takes it along.
    QPointer<QNetworkReply> held(reply);
    const auto dropReply = qScopeGuard([held] {
        if (held) held->deleteLater();
    });
    if (watch->timedOut() || transportFailure(reply->error())) co_return out;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) co_return out;
    // What is left of a long answer is taken a part a turn too.
    while (watch->moreThanAPart()) {
        watch->take();
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await std::move(turn);
        if (!held) co_return out;
    }
    watch->take();
    if (watch->stopped()) co_return out;
    out.status = status.toInt();
    out.body = watch->takeAnswer();
    co_return out;
}
