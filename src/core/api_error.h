#pragma once
#include <QJsonValue>
#include <QString>
#include <QVariantMap>
#include <exception>
#include <optional>

// The one error of the client: every failed REST call, and the client's own
// refusals (a file no application opens, a form's local checks), reach the
// views as an ApiError whose message is shown to the user unchanged.
class ApiError : public std::exception {
public:
    ApiError() = default;
    ApiError(int status, QString message, QVariantMap fields = {})
        : status(status), message(std::move(message)), fields(std::move(fields)) {}

    int status = 0; // HTTP status; 0 when no answer came
    QString message; // the sentence shown to the user
    QVariantMap fields; // per-field messages, a list of texts or a text per field

    // The first message for one form field, or none.
    std::optional<QString> field(const QString &name) const;

    const char *what() const noexcept override;

    // The fixed messages.
    static QString noAnswerMessage() {
        return QStringLiteral("Cannot reach the server. Check the connection and try again.");
    }
    static QString tooBigMessage() { return QStringLiteral("This file is too big."); }
    static QString serverProblemMessage() { return QStringLiteral("The server had a problem. Try again in a moment."); }
    static QString somethingWrongMessage() { return QStringLiteral("Something went wrong."); }

private:
    mutable QByteArray what_;
};
