#pragma once
// Helpers for the record tests: fixtures as objects, one key changed at a time.
#include "api/json_reader.h"
#include "test_support.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace records_test {

// One member of a fixture file under tests/fixtures/records/.
inline QJsonObject fixtureObject(const char *file, const char *member) {
    const QByteArray bytes = testing_support::readFixture(QStringLiteral("records/") + QLatin1StringView(file));
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << file << ": " << err.errorString().toStdString();
    return doc.object().value(QLatin1StringView(member)).toObject();
}

// A JSON text as a value ("absent" for a key that is taken away).
inline QJsonValue jsonValue(const char *json) {
    const QByteArray doc = QByteArray("[") + json + "]";
    return QJsonDocument::fromJson(doc).array().at(0);
}

// The object with one key set to a JSON text, or removed when the text is "absent".
inline QJsonObject with(QJsonObject o, const char *key, const char *json) {
    if (QByteArray(json) == "absent")
        o.remove(QLatin1StringView(key));
    else
        o.insert(QLatin1StringView(key), jsonValue(json));
    return o;
}

// Whether T::fromJson reads the object (true) or fails with a ReadError (false).
template <typename T> bool reads(const QJsonObject &o) {
    try {
        T::fromJson(o);
        return true;
    } catch (const ReadError &) {
        return false;
    }
}

struct Mutation {
    const char *key;
    const char *json; // "absent" removes the key
    bool reads;
};

// Each mutation applied alone to a valid object.
template <typename T> void expectMutations(const QJsonObject &valid, std::initializer_list<Mutation> cases) {
    ASSERT_TRUE(reads<T>(valid));
    for (const auto &m : cases) EXPECT_EQ(reads<T>(with(valid, m.key, m.json)), m.reads) << m.key << " = " << m.json;
}

} // namespace records_test
