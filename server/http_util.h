#pragma once
// Small HTTP pieces of the stand-in: the request as handlers see it, the reply,
// the refusal that any handler may throw, JSON helpers and the multipart reader.
#include <QByteArray>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>
#include <optional>

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method; // upper case: GET, POST ...
    QString path; // decoded path, e.g. /api/v1/me/ (logs and fault rules)
    QString encodedPath; // as sent: split into segments before any is decoded
    QUrlQuery query;
    HeaderList headers; // as received (names in the case the client sent)
    QByteArray body;
    QHostAddress remote;

    QByteArray header(const QByteArray &name) const; // case-insensitive, empty when absent
    QString queryValue(const QString &key) const;
    // The request as it came over the wire, minus the request line: headers then body.
    QByteArray rawHead() const;
};

struct HttpReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    HeaderList extraHeaders;
};

// Thrown by handlers (and the helpers they call); the router turns it into the
// error body {"error": {"code", "message", "fields"}}.
struct Refusal {
    int status = 400;
    QString code;
    QString message;
    QJsonObject fields;
    HeaderList headers; // sent with the error body

    static Refusal badRequest(const QString &message, const QJsonObject &fields = {}, const QString &code = "invalid");
    static Refusal field(const QString &key, const QString &message, const QString &code = "invalid");
    static Refusal unauthorized(const QString &message = "Please sign in again.",
                                const QString &code = "not_authenticated");
    static Refusal forbidden(const QString &message = "You are not allowed to do this.");
    static Refusal notFound(const QString &message = "Not found.");
    // 429 with Retry-After: the caller may try again after this many seconds.
    static Refusal tooManyTries(qint64 seconds);
};

// Collects the field errors of one request body, so a form gets all of them at once.
class FieldErrors {
public:
    void add(const QString &key, const QString &message);
    bool isEmpty() const { return m_fields.isEmpty(); }
    const QJsonObject &fields() const { return m_fields; }
    // Throws a 400 refusal with every collected message when there is any.
    void throwIfAny(const QString &message = "Please check the form.") const;

private:
    QJsonObject m_fields;
};

// Reads a text key of a body: absent or null gives the empty text; any other kind adds
// a field error. With required, an empty text (after trimming) adds "This field is required.".
QString textField(const QJsonObject &body, const QString &key, FieldErrors &errors, bool required = false);

HttpReply jsonReply(const QJsonValue &value, int status = 200);
HttpReply errorReply(int status, const QString &code, const QString &message, const QJsonObject &fields = {});
HttpReply errorReply(const Refusal &refusal);

// A list answer in the paged form: {"count", "next", "previous", "results"}; page and
// page_size come from the query (page_size at most 100, default 100).
HttpReply pagedReply(const HttpRequest &request, const QJsonArray &items);

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name; // the form field name
    QString fileName; // empty for a plain text field
    QByteArray contentType;
    QByteArray data;
    bool isFile() const { return !fileName.isEmpty(); }
};

// Parses a multipart/form-data body given its Content-Type header; nullopt when the
// body is not well-formed multipart.
std::optional<QList<MultipartPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body);

QString reasonPhrase(int status);
// The status line and headers of a reply, up to and with the blank line.
QByteArray replyHead(const HttpReply &reply, bool keepAlive = true);
QByteArray serializeReply(const HttpReply &reply, bool keepAlive = true);

// Identifiers, times and secrets in the forms the answers use.
QString newId(); // UUID text without braces
QString isoTime(const QDateTime &utc); // 2026-01-02T03:04:05.678+00:00
QByteArray randomToken(int bytes = 32); // base64url, no padding
QByteArray sha256Hex(const QByteArray &data);
