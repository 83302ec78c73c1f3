#pragma once
// What a record is read from: Qt's object, or an object node of a JsonTape. Either is
// only referred to, so it must outlive the read.
#include <QtGlobal>

class JsonTape;
class QJsonObject;

class JsonSource {
public:
    JsonSource(const QJsonObject &object) : object_(&object) {}
    JsonSource(const JsonTape &tape, quint32 node) : tape_(&tape), node_(node) {}

private:
    friend class JsonReader;
    const QJsonObject *object_ = nullptr;
    const JsonTape *tape_ = nullptr;
    quint32 node_ = 0;
};
