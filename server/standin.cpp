/*
 * Runs a small HTTP and WebSocket server over one SQLite database, with faults that can be
 * injected into its answers. A parsed request goes to dispatch(), which either plays a waiting
 * fault or calls serve(); handle() then checks and routes it and turns exceptions into replies,
 * and write() sends the result. WebSocket upgrades leave this path early and go to the live hub,
 * which calls back here to check tokens and topics. Requests, live checks and the helpers that
 * create records share the database and an adjustable clock. start() has to succeed before the
 * database is used, and stop() undoes it.
 */
#include "standin.h"

#include "accounts.h"
#include "org_actions.h"
#include "records.h"
#include "work_records.h"

#include <QAbstractHttpServer>
#include <QDir>
#include <QDirIterator>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

// The HTTP side: Qt's server parses requests and hands WebSocket upgrades to its own
// QWebSocketServer on the same port; we answer by writing the replies ourselves so that
// a reply can also come late, never come (a stall) or be a dropped connection.
class HttpFront : public QAbstractHttpServer {
public:
    // The server is both the QObject parent and the target of the calls, so it outlives this
    // object; stop() deletes it earlier than the parent would.
    explicit HttpFront(StandinServer *server) : QAbstractHttpServer(server), m_server(server) {
        // The signal says that upgrades are waiting, not how many, so the loop empties the queue.
        connect(this, &QAbstractHttpServer::newWebSocketConnection, this, [this] {
            while (hasPendingWebSocketConnections()) {
                // Qt gives the socket as a unique_ptr; release() gives up that ownership, and from
                // then on the socket is the live hub's to manage.
                std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
                if (socket) m_server->live().attach(socket.release());
            }
        });
    }

protected:
    // Returning true tells Qt the request is taken, even if no byte has been written yet. That is
    // what lets dispatch() answer later from a timer or leave the socket silent.
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override {
        // Qt asks here first whether to take a WebSocket upgrade: true (and nothing
        // written) hands the socket to the live channel; false answers 404 and closes.
        if (request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0) {
            // Both spellings of the path are taken. While the hub is refusing, an upgrade fails
            // here, before any WebSocket exists.
            const QString path = request.url().path();
            return (path == "/ws/" || path == "/ws") && !m_server->live().isRefusing();
        }
        // A copy in our own form, since a delayed answer needs the request after Qt's object is
        // gone.
        HttpRequest r;
        // The enum's key is a word such as "Get"; upper case makes it "GET", the form in which
        // routes are registered.
        r.method =
            QByteArray(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(int(request.method()))).toUpper();
        // The decoded path serves the fault rules and the test-control check, which compare plain
        // text.
        r.path = request.url().path(QUrl::FullyDecoded);
        // Routing uses the encoded path, so that an escaped slash stays inside its piece: "a%2Fb"
        // is one piece here, while the decoded path would show two.
        r.encodedPath = request.url().path(QUrl::FullyEncoded);
        r.query = request.query();
        r.headers = request.headers();
        r.body = request.body();
        // handle() needs the sender's address to limit test control to this machine.
        r.remote = request.remoteAddress();
        m_server->dispatch(r, socket);
        return true;
    }
    // Reached when handleRequest() returns false, which here means an upgrade that was turned
    // down; ordinary requests get their 404 from handle().
    void missingHandler(const QHttpServerRequest &, QTcpSocket *socket) override {
        socket->write(serializeReply(errorReply(404, "not_found", "Not found."), false));
    }

private:
    // Not owned.
    StandinServer *m_server;
};

// Wires the parts together without touching the database, which is not open until start(). The
// password cost is read from m_options and not from o, because o has been moved from by then;
// m_options must therefore stay declared before the members that use it. The limiter for tries
// gets now() as its clock, so moving the test clock also moves its time window.
StandinServer::StandinServer(StandinOptions o, QObject *parent)
    : QObject(parent), m_options(std::move(o)), m_passwords(m_options.passwordCost),
      m_tries(accounts::kTriesPerWindow, accounts::kTriesWindowSeconds, [this] { return now(); }),
      m_live(new LiveHub(this)) {
    // Lets the fault controls act on open live connections as well as on HTTP answers.
    m_faults.setLiveHub(m_live);
    // A live connection signs in with the same access token as a request. The grant carries the
    // token pair and the expiry along with the user, so the hub can tell which sign-in a
    // connection belongs to and when it runs out.
    m_live->setAuthenticator([this](const QString &token) -> std::optional<LiveHub::Grant> {
        try {
            if (auto user = authenticate(token)) return LiveHub::Grant{user->id, user->pair, user->expiresAtMs};
        } catch (const std::exception &) {}
        // A database error ends here too and counts as a failed sign-in instead of travelling up
        // into the hub's socket code.
        return std::nullopt;
    });
    // The hub has to judge a grant's expiry by the same shifted clock that authenticate() uses.
    m_live->setClock([this] { return now(); });
    // An error while checking means no: a topic is watched only when its rule clearly allows it.
    m_live->setTopicCheck([this](const QString &userId, const QString &topic) {
        try {
            return mayWatch(userId, topic);
        } catch (const std::exception &) {
            return false;
        }
    });
    // For a topic "org:<id>" the rule looks for a membership. The table is unique on company and
    // user, so the count is 0 or 1.
    addTopicRule("org", [](Database &db, const QString &userId, const QString &id) {
        return db.scalar("SELECT COUNT(*) FROM memberships WHERE org_id = ? AND user_id = ?", {id, userId}).toInt() > 0;
    });
    addWorkTopicRules(*this);
    // Routes are added here and not in start(), so stopping and starting the same object does not
    // add them twice.
    addAllRoutes(m_router);
}

// Sockets and the database are closed while the members they use still exist; QObject's own
// cleanup of children would come after that.
StandinServer::~StandinServer() { stop(); }

// Brings the server up in the order of need: folders, database, demo data, then the listening
// port, so no request can arrive before the data is ready. On failure it returns false and puts
// the reason in error when that is not null. Whatever was opened before the failure stays until
// stop(), which the destructor also calls.
bool StandinServer::start(QString *error) {
    auto fail = [&](const QString &message) {
        if (error) *error = message;
        return false;
    };
    if (m_options.dataDir.isEmpty()) return fail("No data folder given.");
    QDir dir(m_options.dataDir);
    // mkpath() also succeeds when the folder is there already, so a restart on an old data folder
    // passes.
    if (!dir.mkpath(".") || !dir.mkpath("outbox") || !dir.mkpath("files"))
        return fail("Cannot create the data folder " + m_options.dataDir);
    // Set before open(), so that the database has the server's clock from its first use.
    m_db.setClock([this] { return now(); });
    QString dbError;
    if (!m_db.open(dir.filePath("standin.sqlite"), &dbError)) return fail("Cannot open the database: " + dbError);
    try {
        // Only an empty database is seeded, so a restart with the demo option keeps what people
        // changed. Seeding throws on failure, which becomes an ordinary start error below.
        if (m_options.demo && m_db.isEmpty()) seedDemo(*this, m_options.demoPassword);
    } catch (const std::exception &e) {
        return fail(QString("Cannot seed the demo company: %1").arg(QString::fromUtf8(e.what())));
    }
    QHostAddress address;
    // setAddress() reads numeric addresses and does no name lookup, so "localhost" is translated
    // by hand, to the IPv4 loopback address.
    if (m_options.host == "localhost")
        address = QHostAddress::LocalHost;
    else if (!address.setAddress(m_options.host))
        return fail("Not an IP address: " + m_options.host);
    m_front = new HttpFront(this);
    auto *tcp = new QTcpServer(m_front);
    // Listening before bind() lets a port that is already taken come back as a message with Qt's
    // own reason.
    if (!tcp->listen(address, m_options.port))
        return fail("Cannot listen on " + m_options.host + ":" + QString::number(m_options.port) + ": " +
                    tcp->errorString());
    m_front->bind(tcp);
    // Read back from the socket, because a requested port of 0 lets the system choose a free one.
    m_port = tcp->serverPort();
    return true;
}

// Takes everything down from the outside in: stalled sockets, live connections, HTTP connections,
// then the database. A second call finds no stalled sockets and no front, so it skips those parts.
void StandinServer::stop() {
    // The entries are QPointers, so a socket that Qt has deleted in the meantime reads as null
    // here.
    for (auto &s : m_stalled)
        if (s) s->abort();
    m_stalled.clear();
    if (m_front) {
        // Live sockets go first, while the front they came in through still exists.
        m_live->dropAll();
        for (QTcpServer *s : m_front->servers()) {
            // Closing ends the listening only; connections already accepted stay open and are
            // handled below.
            s->close();
            // Open keep-alive connections end with the server.
            const auto sockets = s->findChildren<QTcpSocket *>();
            // Qt makes accepted sockets children of the QTcpServer, and the list is a copy, so
            // ending one does not disturb the loop.
            for (QTcpSocket *sock : sockets) sock->abort();
        }
        // Deletes the TCP server and its sockets as children. The QPointers held by waiting timers
        // become null, so a delayed request that fires later is not handled.
        delete m_front;
        m_front = nullptr;
    }
    // Closed after the front, when no connection is left that could bring in another request.
    m_db.close();
    m_port = 0;
}

QUrl StandinServer::baseUrl() const {
    QUrl url;
    url.setScheme("http");
    url.setHost(m_options.host == "0.0.0.0" ? "127.0.0.1" : m_options.host);
    url.setPort(m_port);
    return url;
}

// Real UTC time plus an offset: an offset of 3600000 puts the server one hour ahead. Token expiry
// and stored times follow it, but Qt timers do not, so injected delays still run in real time.
QDateTime StandinServer::now() const { return QDateTime::currentDateTimeUtc().addMSecs(m_clockOffsetMs); }

QString StandinServer::outboxDir() const { return QDir(m_options.dataDir).filePath("outbox"); }

QString StandinServer::filesDir() const { return QDir(m_options.dataDir).filePath("files"); }

// Writes the mail into the outbox folder and sends nothing. lastCodeFor() reads these files back
// and relies on their layout: "To: " on the first line and an empty line before the body.
void StandinServer::sendMail(const QString &to, const QString &subject, const QString &body) {
    // One file per mail; the name sorts by time so the newest is easy to find.
    const QString name = now().toString("yyyyMMdd-HHmmss-zzz") + "-" + newId() + ".eml";
    // The id in the name keeps two mails of the same millisecond apart. If the file cannot be
    // opened, the mail is dropped without telling the caller.
    QFile file(QDir(outboxDir()).filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return;
    const QString text = "To: " + to + "\r\nFrom: Zandrel <no-reply@zandrel.invalid>\r\nSubject: " + subject +
                         "\r\nDate: " + isoTime(now()) + "\r\n\r\n" + body;
    file.write(text.toUtf8());
}

// Finds the six-digit code most recently mailed to an address by reading the outbox from the
// newest name back. A newer mail to the same address that holds no code is passed over and the
// search goes on; with no match at all the result is an empty string.
QString StandinServer::lastCodeFor(const QString &email) const {
    QDir dir(outboxDir());
    // Names begin with the time, largest unit first, so reversed name order is newest first on the
    // server's clock. If that clock is set back, later mails sort as older.
    const QStringList names = dir.entryList({"*.eml"}, QDir::Files, QDir::Name | QDir::Reversed);
    // The word boundaries demand exactly six digits: "482913" matches, while "4829130" does not.
    static const QRegularExpression code("\\b(\\d{6})\\b");
    for (const QString &name : names) {
        QFile f(dir.filePath(name));
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        const QString firstLine = text.section("\r\n", 0, 0);
        // Skips the four characters of "To: " and compares without regard to case, as the users
        // table does for its email column.
        if (firstLine.mid(4).trimmed().compare(email.trimmed(), Qt::CaseInsensitive) != 0) continue;
        // Section 1 onwards is the text after the first empty line, so digits in the subject or
        // the date cannot be taken for the code.
        const auto m = code.match(text.section("\r\n\r\n", 1));
        if (m.hasMatch()) return m.captured(1);
    }
    return {};
}

// Adds a person directly, without the sign-up steps. Names and address are trimmed but the
// password is not, so spaces in it count. The email column is unique without regard to case, so
// "A@x" and "a@x" cannot both exist.
QString StandinServer::createUser(const QString &email, const QString &password, const QString &first,
                                  const QString &last, const QString &jobTitle) {
    const QString id = newId();
    m_db.run("INSERT INTO users (id, email, password_digest, first_name, last_name, job_title, created_at)"
             " VALUES (?, ?, ?, ?, ?, ?, ?)",
             {id, email.trimmed(), m_passwords.digest(password), first.trimmed(), last.trimmed(), jobTitle.trimmed(),
              isoTime(now())});
    return id;
}

// Creates the company, its owner's membership and its standard steps in one transaction, so a
// failure part-way leaves no company without an owner. ownerId must be an existing user.
QString StandinServer::createOrg(const QString &name, const QString &ownerId) {
    const QString id = newId();
    m_db.transaction([&] {
        m_db.run("INSERT INTO orgs (id, name, timezone, join_code, created_at) VALUES (?, ?, ?, ?, ?)",
                 {id, name.trimmed(), "Asia/Kolkata", orgs::makeJoinCode(m_db), isoTime(now())});
        // Comes after the company's row, which the membership refers to by foreign key.
        addMember(id, ownerId, "owner");
        work::ensureStepTemplates(m_db, id);
    });
    return id;
}

// A user has at most one membership in a company, so adding the same person again breaks the
// table's UNIQUE rule. The role is stored as given, without a check here.
QString StandinServer::addMember(const QString &orgId, const QString &userId, const QString &role) {
    const QString id = newId();
    m_db.run("INSERT INTO memberships (id, org_id, user_id, role, created_at) VALUES (?, ?, ?, ?, ?)",
             {id, orgId, userId, role, isoTime(now())});
    return id;
}

// Adds an active project without plan steps. managerId is stored as given and so has to be a real
// user's id, while an empty checkerId means that there is no checker.
QString StandinServer::addProject(const QString &orgId, const QString &name, const QString &managerId,
                                  const QStringList &helperIds, const QString &checkerId) {
    const QString id = newId();
    // Taken once, so that created_at and updated_at of a new project are equal.
    const QString stamp = isoTime(now());
    // An empty checker goes in as NULL, because the column refers to users and an empty string
    // would count as the id of a user who does not exist.
    m_db.run(
        "INSERT INTO projects (id, org_id, kind, name, color, status, manager_id, checker_id, created_at, updated_at)"
        " VALUES (?, ?, 'project', ?, '#3F6BB5', 'active', ?, ?, ?, ?)",
        {id, orgId, name, managerId, checkerId.isEmpty() ? QVariant() : QVariant(checkerId), stamp, stamp});
    // After the project's row, which these rows refer to. A helper listed twice would break the
    // primary key of project and user.
    for (const QString &helper : helperIds)
        m_db.run("INSERT INTO project_helpers (project_id, user_id) VALUES (?, ?)", {id, helper});
    return id;
}

// No password is asked for, so the caller must already know who the user is.
TokenPair StandinServer::signIn(const QString &userId) { return accounts::issueTokens(*this, userId); }

// Turns an access token into its user, or nothing when it is empty, unknown, expired or of another
// kind. The table holds digests, so the token is hashed before the lookup. Both HTTP requests and
// live connections come through here.
std::optional<AuthUser> StandinServer::authenticate(const QString &accessToken) {
    if (accessToken.isEmpty()) return std::nullopt;
    // The kind is part of the condition, so a refresh token does not pass as an access token. The
    // join brings the email in the same query.
    const auto row =
        m_db.one("SELECT t.user_id, t.pair, t.expires_at, u.email FROM tokens t JOIN users u ON u.id = t.user_id"
                 " WHERE t.digest = ? AND t.kind = 'access'",
                 {sha256Hex(accessToken.toUtf8())});
    // A token ends at its expiry and not after it: with expires_at 5000 it works at 4999 and is
    // refused at 5000.
    if (!row || row->value("expires_at").toLongLong() <= now().toMSecsSinceEpoch()) return std::nullopt;
    return AuthUser{row->value("user_id").toString(), row->value("email").toString(), row->value("pair").toString(),
                    row->value("expires_at").toLongLong()};
}

// Splits a topic at its first colon into a kind and an id and asks the rule for that kind:
// "org:42" gives "org" and "42". Further colons stay in the id.
bool StandinServer::mayWatch(const QString &userId, const QString &topic) {
    const qsizetype colon = topic.indexOf(':');
    // Turns away a topic with no colon (-1), with no kind (":42") or with no id ("org:").
    if (colon <= 0 || colon == topic.size() - 1) return false;
    const auto rule = m_topicRules.constFind(topic.left(colon));
    // A kind without a rule is refused, so a new kind of topic stays closed until a rule is added
    // for it.
    if (rule == m_topicRules.constEnd()) return false;
    return (*rule)(m_db, userId, topic.mid(colon + 1));
}

// Decides how a request is answered: normally, or through an injected fault. The kinds of fault
// differ mainly in whether the handler runs, and so whether data changes, and in what reaches the
// client.
void StandinServer::dispatch(const HttpRequest &request, QTcpSocket *socket) {
    // An HTTP client may resend a request by itself when the connection drops without an answer.
    // The repeat is dropped too, so the loss reaches the calling code, and it returns before
    // record(), so one call by the client is not recorded twice.
    if (m_faults.isRepeatOfDropped(request.method, request.path)) {
        socket->abort();
        return;
    }
    // Before the fault is played, so requests that are stalled or dropped are recorded as well.
    m_faults.record(request);
    const auto fault = m_faults.take(request.method, request.path);
    // The client can leave while a timer is waiting, and Qt then deletes the socket; the guard
    // becomes null instead of dangling.
    QPointer<QTcpSocket> guard(socket);
    if (fault) {
        switch (fault->kind) {
        case Faults::Kind::Status: {
            HttpReply reply;
            // Without a body of its own the fault sends the usual error form, with its own status;
            // with one, the body goes out unchanged. The handler does not run in either case.
            if (fault->body.isEmpty()) {
                reply = errorReply(fault->status, "injected", "The server had a problem. Try again in a moment.");
            } else {
                reply.status = fault->status;
                reply.body = fault->body;
            }
            write(socket, reply, request);
            return;
        }
        case Faults::Kind::Stall:
            // Clears out sockets that have been deleted since, so the list does not grow with dead
            // entries. The new one is kept so that stop() can end it; until then the client waits
            // for an answer.
            m_stalled.removeAll(QPointer<QTcpSocket>());
            m_stalled.append(guard);
            return;
        // The handler has not run, so the data is unchanged, unlike in the next case.
        case Faults::Kind::Drop: socket->abort(); return;
        // The handler runs first, so the change is made although the client does not get the full
        // answer. This is the case in which a repeat with the same key matters.
        case Faults::Kind::DropAfter: loseAnswer(socket, handle(request), request); return;
        case Faults::Kind::BodyAfter: {
            // The real handler's changes and status stay; just the body and its type are replaced,
            // so a client can meet a success it cannot read.
            HttpReply reply = handle(request);
            reply.body = fault->body;
            reply.contentType = "application/json";
            write(socket, reply, request);
            return;
        }
        case Faults::Kind::AnswerAfter: {
            // Handled at once and sent late: other requests see the change before this client
            // hears of it.
            const HttpReply reply = handle(request);
            // The reply and request are captured by value, since this function has returned by the
            // time the timer fires.
            QTimer::singleShot(fault->delayMs, this, [this, reply, request, guard] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState) write(guard, reply, request);
            });
            return;
        }
        case Faults::Kind::Delay:
            // Here the waiting comes before the handling, the reverse of AnswerAfter. With no body
            // set, the request is handled for real after the delay; with one, the prepared answer
            // is sent and the handler does not run. The fault is copied because it is a local
            // variable.
            QTimer::singleShot(fault->delayMs, this, [this, request, guard, late = *fault] {
                if (late.body.isEmpty()) {
                    serve(request, guard);
                } else if (guard && guard->state() == QAbstractSocket::ConnectedState) {
                    HttpReply reply;
                    reply.status = late.status;
                    reply.body = late.body;
                    write(guard, reply, request);
                }
            });
            return;
        // Sends the head at once and then the body byte by byte, so a client can be watched while
        // it reads a slow answer.
        case Faults::Kind::Trickle: {
            const HttpReply reply = handle(request);
            const QByteArray bytes = serializeReply(reply, false);
            // The head is the whole reply less the body: 150 bytes in all with a body of 30 makes
            // 120 bytes sent here.
            socket->write(bytes.first(bytes.size() - reply.body.size()));
            // A child of the socket, so it ends with it.
            auto *timer = new QTimer(socket);
            // Position of the next byte to send. It is shared through a pointer because the
            // captures of this lambda are constant, yet the count has to move on between ticks.
            auto sent = std::make_shared<qsizetype>(bytes.size() - reply.body.size());
            connect(timer, &QTimer::timeout, socket, [guard, timer, bytes, sent] {
                // With 120 bytes of head and 3 of body, the ticks send bytes 120, 121 and 122, and
                // the fourth finds 123 reached and closes. If the client left early, the timer
                // just stops.
                if (!guard || guard->state() != QAbstractSocket::ConnectedState || *sent >= bytes.size()) {
                    timer->stop();
                    if (guard && *sent >= bytes.size()) guard->disconnectFromHost();
                    return;
                }
                guard->write(bytes.mid((*sent)++, 1));
            });
            // At least 1 ms, because a timer of 0 would fire on every pass of the event loop.
            timer->start(std::max(1, fault->delayMs));
            return;
        }
        }
    }
    serve(request, guard);
}

// Breaks off an answer whose handler has already run, in a way that depends on whether there is a
// body to cut.
void StandinServer::loseAnswer(QTcpSocket *socket, const HttpReply &reply, const HttpRequest &request) {
    // With no body there is nothing to send half of, so the connection ends with no answer. A
    // client may then repeat the request by itself, and dispatch() has to know to drop that one
    // too.
    if (reply.body.isEmpty()) {
        m_faults.expectRepeatOfDropped(request.method, request.path);
        socket->abort();
        return;
    }
    // The head and half the body, then the end: the client has begun reading, so
    // it sees the answer lost instead of sending the request again on its own.
    socket->write(replyHead(reply, false));
    // Rounded down: 3 bytes of a body of 7, and none of a body of 1, where the head alone goes
    // out.
    socket->write(reply.body.first(reply.body.size() / 2));
    // Lets the bytes already written go out before closing, whereas abort() would throw them away
    // and the client would see no answer begun.
    socket->disconnectFromHost();
}

// Handles a request and sends its answer. The socket is checked before handle(), so a delayed
// request whose client has gone changes nothing.
void StandinServer::serve(const HttpRequest &request, QPointer<QTcpSocket> socket) {
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) return;
    write(socket, handle(request), request);
}

// Sends a whole reply and keeps the connection open for the next request unless the client asked
// to close it.
void StandinServer::write(QTcpSocket *socket, const HttpReply &reply, const HttpRequest &request) {
    const bool close = request.header("Connection").toLower() == "close";
    // The body goes on its own: the socket keeps it shared, so a large answer is not copied.
    socket->write(replyHead(reply, !close));
    socket->write(reply.body);
    // Closes after the pending bytes have gone out, so the end of a large body is not lost.
    if (close) socket->disconnectFromHost();
}

// Takes a request through its checks in a fixed order: test control, size, prefix, route, sign-in,
// body, then the handler. The first check that fails decides the answer. Exceptions are turned
// into replies here, so dispatch() and its timers can count on getting one.
HttpReply StandinServer::handle(const HttpRequest &request) {
    try {
        if (request.path.startsWith("/__test__/")) {
            // Needs both the option and a sender on this machine. Otherwise the answer is the same
            // 404 as for an unknown path.
            if (m_options.testControl && request.remote.isLoopback()) return handleTestControl(request);
            return errorReply(404, "not_found", "Not found.");
        }
        // Before routing and sign-in, so an oversized body is refused on every API path; a body of
        // exactly the limit passes.
        if (request.body.size() > m_options.uploadLimit) return errorReply(413, "too_large", "This file is too big.");
        static const QString prefix = "/api/v1";
        // The slash belongs to the test, so that "/api/v10/me/" does not count as version 1.
        if (!request.encodedPath.startsWith(prefix + "/")) return errorReply(404, "not_found", "Not found.");
        // Cuts the prefix but keeps the slash: "/api/v1/me/" becomes "/me/", the form in which
        // patterns are written.
        const QString apiPath = request.encodedPath.mid(prefix.size());
        // The match points at a route inside the router's list, which is filled in the constructor
        // and not changed while requests run.
        StandinRouter::Match match = m_router.match(request.method, apiPath);
        if (!match.route) {
            // A path that exists under another method gets 405, so a client can tell a wrong
            // method from a wrong address.
            if (match.pathKnown) return errorReply(405, "method_not_allowed", "This method is not allowed here.");
            return errorReply(404, "not_found", "Not found.");
        }
        // Holds references to the server, the database and the request, so a handler must not keep
        // it beyond its own call. The user and body start empty and are filled in below.
        RequestContext ctx{*this, m_db, request, match.params, std::nullopt, {}, {}};
        const QByteArray auth = request.header("Authorization");
        // Tried on public routes too, so their handlers can know who is calling. A bad token
        // leaves the user empty rather than failing here, and a public route still runs.
        if (auth.startsWith("Bearer ")) ctx.user = authenticate(QString::fromLatin1(auth.mid(7).trimmed()));
        // Comes before the body is read: a caller who is not signed in gets 401 even when the JSON
        // is broken.
        if (match.route->access == StandinRouter::Access::User && !ctx.user)
            return errorReply(401, "not_authenticated", "Please sign in again.");

        const bool multipart = request.header("Content-Type").toLower().startsWith("multipart/");
        // A multipart body is left for the handler to split with ctx.parts(), and a blank body
        // leaves ctx.body as {}, so a request without fields needs no "{}".
        if (!multipart && !request.body.trimmed().isEmpty()) {
            QJsonParseError parseError;
            const QJsonDocument doc = QJsonDocument::fromJson(request.body, &parseError);
            // Valid JSON of another shape, such as [1, 2], is refused as well, because handlers
            // look fields up by name.
            if (parseError.error != QJsonParseError::NoError || !doc.isObject())
                return errorReply(400, "bad_json", "The request body is not a JSON object.");
            ctx.body = doc.object();
        }
        return match.route->handler(ctx);
    } catch (const Refusal &r) {
        // An expected outcome that carries its own answer, so nothing is logged.
        return errorReply(r);
    } catch (const std::exception &e) {
        // The cause goes to the log, while the client gets a fixed sentence without the details.
        qWarning("stand-in: request failed: %s", e.what());
        return errorReply(500, "server_error", "The server had a problem. Try again in a moment.");
    } catch (...) {
        // Something other than a std::exception was thrown; it has no text to log, but the client
        // still gets an answer.
        return errorReply(500, "server_error", "The server had a problem. Try again in a moment.");
    }
}

// Lets a test steer the running server over HTTP: plan faults, read recorded requests, disturb
// live connections and move the clock. handle() has already checked that the caller may do so.
HttpReply StandinServer::handleTestControl(const HttpRequest &request) {
    QJsonObject body;
    // A body that is not a JSON object counts as {}, so the defaults below apply.
    if (!request.body.trimmed().isEmpty()) body = QJsonDocument::fromJson(request.body).object();
    const QString path = request.path;
    if (path == "/__test__/faults/" && request.method == "POST") {
        // Fields left out fall back to the plainest fault: {"path": "/api/v1/me/"} alone asks for
        // one answer with status 500, whatever the method.
        const QByteArray method = body.value("method").toString("*").toUtf8();
        // dispatch() compares faults with the full path, so the prefix given here includes
        // /api/v1.
        const QString prefix = body.value("path").toString();
        const QString kind = body.value("kind").toString("status");
        const int times = body.value("times").toInt(1);
        if (prefix.isEmpty()) return errorReply(400, "invalid", "path is required");
        if (kind == "status")
            m_faults.failNext(method, prefix, body.value("status").toInt(500),
                              body.contains("body")
                                  ? QJsonDocument(body.value("body").toObject()).toJson(QJsonDocument::Compact)
                                  : QByteArray(),
                              times);
        else if (kind == "stall")
            m_faults.stallNext(method, prefix, times);
        else if (kind == "drop")
            m_faults.dropNext(method, prefix, times);
        else if (kind == "delay")
            m_faults.delayNext(method, prefix, body.value("delay_ms").toInt(1000), times);
        else if (kind == "drop_after")
            m_faults.dropAfterNext(method, prefix, times);
        else if (kind == "body_after")
            // A text body goes out as it is (an answer that is no JSON), an object as JSON.
            m_faults.bodyAfterNext(method, prefix,
                                   body.value("body").isString()
                                       ? body.value("body").toString().toUtf8()
                                       : QJsonDocument(body.value("body").toObject()).toJson(QJsonDocument::Compact),
                                   times);
        else
            return errorReply(400, "invalid", "kind must be status, stall, drop, delay, drop_after or body_after");
        // Reached once a known kind has been planned; an unknown kind has returned its 400 above.
        return jsonReply(QJsonObject{});
    }
    if (path == "/__test__/faults/" && request.method == "DELETE") {
        m_faults.clear();
        return jsonReply(QJsonObject{});
    }
    if (path == "/__test__/delay/" && request.method == "POST") {
        // A body without delay_ms sets the delay to 0.
        m_faults.setDelay(body.value("delay_ms").toInt());
        return jsonReply(QJsonObject{});
    }
    if (path == "/__test__/requests/" && request.method == "GET") {
        // Without filters the query covers any method and any path, since a path begins with a
        // slash.
        const QByteArray method = request.queryValue("method").isEmpty() ? "*" : request.queryValue("method").toUtf8();
        const QString prefix = request.queryValue("path").isEmpty() ? "/" : request.queryValue("path");
        // "last" stays null when no recorded request matches, so the two fields are there in
        // either case.
        QJsonObject out{{"count", m_faults.count(method, prefix)}, {"last", QJsonValue::Null}};
        if (const auto last = m_faults.last(method, prefix)) {
            // A JSON object holds a name once, so of a header sent twice the later value remains.
            QJsonObject headers;
            for (const auto &h : last->headers)
                headers.insert(QString::fromLatin1(h.first), QString::fromLatin1(h.second));
            // The body goes out as base64, because an upload can hold bytes that JSON text cannot
            // carry.
            out.insert("last", QJsonObject{{"method", QString::fromLatin1(last->method)},
                                           {"path", last->path},
                                           {"headers", headers},
                                           {"body", QString::fromLatin1(last->body.toBase64())}});
        }
        return jsonReply(out);
    }
    if (path == "/__test__/live/" && request.method == "POST") {
        const QString action = body.value("action").toString();
        // For "ignore_pings" the field "on" defaults to true and is then reversed: leaving it out
        // stops the answers to pings, and "on": false brings them back. "refuse" turns new
        // connections away for 5000 ms unless "ms" says otherwise.
        if (action == "drop")
            m_faults.dropLive();
        else if (action == "ignore_pings")
            m_faults.setLivePingsAnswered(!body.value("on").toBool(true));
        else if (action == "refuse")
            m_faults.refuseLiveFor(body.value("ms").toInt(5000));
        else
            return errorReply(400, "invalid", "action must be drop, ignore_pings or refuse");
        return jsonReply(QJsonObject{});
    }
    if (path == "/__test__/clock/" && request.method == "POST") {
        // The clock is set before it is advanced, so one request can do both; without "at" the
        // advance starts from the present setting.
        if (body.contains("at")) setClock(QDateTime::fromString(body.value("at").toString(), Qt::ISODateWithMs));
        // A missing field reads as 0, which leaves the time as it is.
        advanceClock(body.value("advance_seconds").toInteger());
        // Returns the time now in force, so a test can reckon from the server's clock instead of
        // its own.
        return jsonReply(QJsonObject{{"now", isoTime(now())}});
    }
    // Covers an unknown path as well as a known one under another method; no 405 is given here.
    return errorReply(404, "not_found", "Not found.");
}
