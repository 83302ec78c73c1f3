/*
 * Turns request bytes into values that handlers can use, and their results or refusals into reply
 * bytes. On the way in, parseMultipart cuts a form body into parts and textField gathers mistakes
 * in a FieldErrors, which has to be asked to throw before the values are used. On the way out,
 * jsonReply is the common base of the error and paged replies, and serializeReply puts the head
 * before the body. The functions share no state, so they can be called in any order. The ids,
 * times and tokens made at the end are plain values too.
 */
#include "http_util.h"

#include <QCryptographicHash>
#include <algorithm>
#include <QDateTime>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

QByteArray HttpRequest::header(const QByteArray &name) const {
    // The first header of that name wins when it was sent twice.
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) return h.second;
    return {};
}

QString HttpRequest::queryValue(const QString &key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }

QByteArray HttpRequest::rawHead() const {
    QByteArray out;
    // The lines are rebuilt from the parsed pairs, so the separator is ": " whatever spacing the
    // client used.
    for (const auto &h : headers) out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

Refusal Refusal::badRequest(const QString &message, const QJsonObject &fields, const QString &code) {
    return Refusal{400, code, message, fields};
}

Refusal Refusal::field(const QString &key, const QString &message, const QString &code) {
    // The message sits in a list under its key, the same shape FieldErrors builds, so a client
    // reads both alike.
    return Refusal{400, code, message, QJsonObject{{key, QJsonArray{message}}}};
}

Refusal Refusal::unauthorized(const QString &message, const QString &code) { return Refusal{401, code, message, {}}; }

Refusal Refusal::forbidden(const QString &message) { return Refusal{403, "forbidden", message, {}}; }

Refusal Refusal::notFound(const QString &message) { return Refusal{404, "not_found", message, {}}; }

Refusal Refusal::tooManyTries(qint64 seconds) {
    // Minutes are rounded up so that the text never promises too short a wait: 60 seconds give (60
    // + 59) / 60 = 1, 61 give 2. Zero seconds still say "a minute", while Retry-After carries the
    // exact number.
    const qint64 minutes = std::max<qint64>(1, (seconds + 59) / 60);
    const QString wait = minutes == 1 ? QString("a minute") : QString("%1 minutes").arg(minutes);
    return Refusal{429,
                   "throttled",
                   QString("Too many tries. Try again in %1.").arg(wait),
                   {},
                   {{"Retry-After", QByteArray::number(seconds)}}};
}

void FieldErrors::add(const QString &key, const QString &message) {
    // A new key gives an empty array here. The array is a copy, so it must be put back after the
    // append.
    QJsonArray list = m_fields.value(key).toArray();
    list.append(message);
    m_fields.insert(key, list);
}

void FieldErrors::throwIfAny(const QString &message) const {
    if (m_fields.isEmpty()) return;
    // A single field's message is the clearest summary for a snack bar.
    QString summary = message;
    // With one key its first message becomes the summary, even if that key has several; with two
    // or more the general message stands.
    if (m_fields.size() == 1) summary = m_fields.begin().value().toArray().first().toString();
    throw Refusal::badRequest(summary, m_fields);
}

QString textField(const QJsonObject &body, const QString &key, FieldErrors &errors, bool required) {
    const QJsonValue v = body.value(key);
    QString text;
    if (v.isString()) {
        text = v.toString();
    } else if (!v.isUndefined() && !v.isNull()) {
        errors.add(key, "Must be a text.");
        return {};
    }
    // The check trims but the result does not, so "  a " comes back with its spaces. A missing
    // required text is only noted in errors; the caller must call throwIfAny before relying on the
    // result.
    if (required && text.trimmed().isEmpty()) errors.add(key, "This field is required.");
    return text;
}

HttpReply jsonReply(const QJsonValue &value, int status) {
    HttpReply r;
    r.status = status;
    // Only an object or an array is written out; another kind, null included, becomes "{}", so the
    // body is still valid JSON.
    if (value.isObject())
        r.body = QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    else if (value.isArray())
        r.body = QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    else
        r.body = "{}";
    return r;
}

HttpReply errorReply(int status, const QString &code, const QString &message, const QJsonObject &fields) {
    QJsonObject error{{"code", code}, {"message", message}, {"fields", fields}};
    return jsonReply(QJsonObject{{"error", error}}, status);
}

HttpReply errorReply(const Refusal &refusal) {
    HttpReply reply = errorReply(refusal.status, refusal.code, refusal.message, refusal.fields);
    // This carries headers such as Retry-After over to the reply; the other errorReply knows
    // nothing of them.
    reply.extraHeaders.append(refusal.headers);
    return reply;
}

HttpReply pagedReply(const HttpRequest &request, const QJsonArray &items) {
    bool ok = false;
    int size = request.queryValue("page_size").toInt(&ok);
    // A size that is missing, not a number or out of range becomes 100 rather than an error: 0 and
    // 500 both give 100.
    if (!ok || size <= 0 || size > 100) size = 100;
    int page = request.queryValue("page").toInt(&ok);
    if (!ok || page <= 0) page = 1;
    QJsonArray results;
    // The product is taken in qsizetype because a large page number times size could overflow an
    // int. With 250 items, page 3 and size 100, from is 200: 50 results, no next, previous "2". A
    // page past the end gives an empty list, and next and previous are page numbers, not
    // addresses.
    const qsizetype from = qsizetype(page - 1) * size;
    for (qsizetype i = from; i < items.size() && i < from + size; ++i) results.append(items.at(i));
    const bool more = from + size < items.size();
    QJsonObject out{{"count", items.size()},
                    {"next", more ? QJsonValue(QString::number(page + 1)) : QJsonValue(QJsonValue::Null)},
                    {"previous", page > 1 ? QJsonValue(QString::number(page - 1)) : QJsonValue(QJsonValue::Null)},
                    {"results", results}};
    return jsonReply(out);
}

namespace {

// Value of a parameter in a header such as: form-data; name="file"; filename="a.pdf"
QString headerParam(const QByteArray &header, const QByteArray &param) {
    const QList<QByteArray> pieces = header.split(';');
    for (QByteArray piece : pieces) {
        piece = piece.trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0 || piece.left(eq).trimmed().toLower() != param) continue;
        QByteArray value = piece.mid(eq + 1).trimmed();
        // At least two characters are needed, or a lone quote mark would count as both the opening
        // and the closing one.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) {
            value = value.mid(1, value.size() - 2);
            value.replace("\\\"", "\"");
            value.replace("\\\\", "\\");
        }
        return QString::fromUtf8(value);
    }
    return {};
}

} // namespace

std::optional<QList<MultipartPart>> parseMultipart(const QByteArray &contentType, const QByteArray &body) {
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) return std::nullopt;
    // The boundary is taken from the header as sent, because its case matters when it is looked up
    // in the body.
    const QByteArray boundary = headerParam(contentType, "boundary").toUtf8();
    if (boundary.isEmpty()) return std::nullopt;
    const QByteArray delimiter = "--" + boundary;
    QList<MultipartPart> parts;
    // Text before the first delimiter is skipped. From here on, pos stands at the start of a
    // delimiter at the top of each round.
    qsizetype pos = body.indexOf(delimiter);
    if (pos < 0) return std::nullopt;
    while (true) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--") return parts; // closing delimiter
        if (body.mid(pos, 2) != "\r\n") return std::nullopt;
        pos += 2;
        // A blank line ends the part's headers. A body cut off here or in the data gives nullopt,
        // not the parts read so far.
        const qsizetype headEnd = body.indexOf("\r\n\r\n", pos);
        if (headEnd < 0) return std::nullopt;
        MultipartPart part;
        const QList<QByteArray> lines = body.mid(pos, headEnd - pos).split('\n');
        for (QByteArray line : lines) {
            line = line.trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-disposition") {
                part.name = headerParam(value, "name");
                part.fileName = headerParam(value, "filename");
            } else if (name == "content-type") {
                part.contentType = value;
            }
        }
        const qsizetype dataStart = headEnd + 4;
        // The line break before a delimiter belongs to the delimiter, so it is left out of the
        // data. An empty file has next equal to dataStart and gets empty data.
        const qsizetype next = body.indexOf("\r\n" + delimiter, dataStart);
        if (next < 0) return std::nullopt;
        part.data = body.mid(dataStart, next - dataStart);
        parts.append(part);
        // Stepping over the two bytes of the line break puts pos on the "--" of the next
        // delimiter.
        pos = next + 2;
    }
}

QString reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return status < 400 ? "OK" : "Error";
    }
}

QByteArray replyHead(const HttpReply &reply, bool keepAlive) {
    QByteArray out;
    out += "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status).toLatin1() + "\r\n";
    if (!reply.contentType.isEmpty()) out += "Content-Type: " + reply.contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    out += "Cache-Control: no-store\r\n";
    // Names and values go out as they are, so a caller must keep line breaks out of them.
    for (const auto &h : reply.extraHeaders) out += h.first + ": " + h.second + "\r\n";
    out += "\r\n";
    return out;
}

QByteArray serializeReply(const HttpReply &reply, bool keepAlive) { return replyHead(reply, keepAlive) + reply.body; }

QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// UTC and a fixed width make these texts sort in time order, which the SQL comparisons of
// created_at and read_at rely on.
QString isoTime(const QDateTime &utc) { return utc.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzz") + "+00:00"; }

QByteArray randomToken(int bytes) {
    // The generator fills whole 4-byte words, so the count is rounded up and the surplus dropped:
    // 33 bytes take 9 words, 36 bytes, of which 33 are used. The default 32 bytes give 43
    // characters.
    QList<quint32> words((bytes + 3) / 4);
    QRandomGenerator::system()->generate(words.begin(), words.end());
    const QByteArray raw(reinterpret_cast<const char *>(words.constData()), bytes);
    return raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QByteArray sha256Hex(const QByteArray &data) {
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}
