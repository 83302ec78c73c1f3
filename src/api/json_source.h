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
    JsonSource(const JsonTape &tape, quint32 node, bool checkOnly) : tape_(&tape), node_(node), checkOnly_(checkOnly) {}
    const QJsonObject *object_ = nullptr;
    const JsonTape *tape_ = nullptr;
    quint32 node_ = 0;
    // A nested record read for its checks alone: its texts and loose objects are not made.
    bool checkOnly_ = false;
};
