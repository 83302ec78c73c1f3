#pragma once
// A JSON answer read once into a flat list of values, for reading records without
// building Qt's JSON objects first.
//
// It takes only plain JSON: an object or array at the top, strict number and string
// grammar, valid UTF-8 without noncharacters, no lone surrogates or \u0000, no raw
// control characters, no key twice in one object, and a modest depth. Anything else gives
// nullopt and is left to QJsonDocument, which decides what it means; so for every text
// the tape takes, it holds the same values that QJsonDocument would.
#include "api/text_blocks.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>
#include <QString>
#include <limits>
#include <optional>
#include <vector>

class JsonTape {
public:
    enum class Kind : quint8 { Null, False, True, Number, String, Array, Object };

    // The tape of a JSON text; nullopt when the text is not plain JSON as above.
    // Of a page's `results` (the array under that key of the top object) only the
    // first `mostResults` elements are kept; the rest are read for their grammar
    // alone, so a page far longer than asked for costs no memory for its tail.
    static std::optional<JsonTape> read(const QByteArray &json,
                                        quint32 mostResults = std::numeric_limits<quint32>::max());

    // Values are numbered in the order they stand in the text; the top value is 0.
    // An object's members follow it as key, value, key, value...; an array's
    // elements follow it in order.
    Kind kind(quint32 node) const { return nodes_[node].kind; }
    // The first node after this value and everything inside it.
    quint32 next(quint32 node) const { return nodes_[node].end; }
    // An object's members or an array's elements.
    quint32 count(quint32 node) const { return nodes_[node].count; }
    double number(quint32 node) const { return nodes_[node].number; }
    // A string's text, decoded, in UTF-8.
    QByteArrayView bytes(quint32 node) const {
        const Node &n = nodes_[node];
        return QByteArrayView((n.decoded ? decoded_.constData() : json_.constData()) + n.from, n.size);
    }
    QString text(quint32 node) const { return blockText(bytes(node)); }
    // Whether node is the key of one of object's own members; its ordinal among
    // them when it is.
    bool isKeyOf(quint32 node, quint32 object) const {
        return node < nodes_.size() && nodes_[node].kind == Kind::String && nodes_[node].count == object + 1;
    }
    quint32 ordinal(quint32 key) const { return nodes_[key].member; }
    // The value under key in an object node; 0 when it is not there (0 is the top
    // value, never a member).
    quint32 member(quint32 object, QByteArrayView key) const;
    // An object as Qt's object, for the few records that keep loose objects.
    QJsonObject object(quint32 node) const;

private:
    friend class JsonTapeParser;
    struct Node {
        Kind kind = Kind::Null;
        bool decoded = false; // a string with escapes: its text is in decoded_
        quint32 end = 0;
        quint32 count = 0; // a key: its object's index + 1
        quint32 from = 0, size = 0; // a string's text; a container's whole text
        quint32 member = 0; // a key: its member's ordinal in the object
        double number = 0;
    };
    QByteArray json_;
    QByteArray decoded_;
    std::vector<Node> nodes_;
};
