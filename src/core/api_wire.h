#pragma once
#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

// One part of a multipart form: a text field's value, or a file read from its device.
struct WireFormPart {
    QByteArray disposition; // the whole Content-Disposition value
    QByteArray contentType; // empty for a text field
    QByteArray data;
    std::unique_ptr<QIODevice> device; // opened for reading; the wire keeps it until the call ends
};

// What a call sends besides its method and address.
struct WireBody {
    QByteArray data;
    QByteArray contentType;
    bool present = false; // data is sent (an empty JSON body is still a body)
    std::vector<WireFormPart> form; // a multipart form instead of data
    QList<QPair<QByteArray, QByteArray>> headers;
};

struct WireRequest {
    QByteArray method;
    QUrl url;
    QByteArray authorization; // the whole Authorization value, or empty for none
    WireBody body;
};

// The connect, send and receive limits of one call. Qt only knows a
// whole-transfer time-out, so each phase has its own: until the request is on
// the wire (connect), between chunks of the body going out (send), and for the
// answer (receive): a JSON call's whole answer within it, a file's with it
// between chunks, so a server that trickles its answer cannot hold a call open
// for ever.
struct WireLimits {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds receive{30'000};
    std::chrono::milliseconds send{60'000};
};

struct WireOutcome {
    int status = 0; // 0: no answer (refused, dropped, timed out, the wire gone)
    QByteArray body;
    bool ok() const { return status >= 200 && status <= 299; }
};

// A successful answer's chunks as they come, with the length the server
// announced (-1 for none); false stops the transfer, which then has no answer.
using WireSink = std::function<bool(const QByteArray &chunk, qint64 announced)>;

// Where the REST client's calls go out: one HTTP exchange per call, with its
// phase limits, its answer taken a part a turn. Deleting the wire ends every
// call under way with no answer, on the next turn.
class ApiWire {
public:
    virtual ~ApiWire() = default;
    // wholeAnswer: the answer is kept and its receive limit runs once (a JSON
    // call); otherwise the limit restarts with every chunk, and with a sink a
    // successful answer goes to it instead of the outcome.
    virtual QCoro::Task<WireOutcome> perform(WireRequest request, WireLimits limits, bool wholeAnswer,
                                             WireSink sink) = 0;
};
