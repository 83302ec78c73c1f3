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
#include <cstddef>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>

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
    quint32 next(quint32 node) const {
        const Node &n = nodes_[node];
        return n.kind >= Kind::Array ? n.a : node + 1;
    }
    // An object's members or an array's elements.
    quint32 count(quint32 node) const { return nodes_[node].b; }
    double number(quint32 node) const {
        double d;
        std::memcpy(&d, &nodes_[node], sizeof d);
        return d;
    }
    // A string's text, decoded, in UTF-8.
    QByteArrayView bytes(quint32 node) const {
        const Node &n = nodes_[node];
        return QByteArrayView((n.decoded ? decoded_.constData() : json_.constData()) + n.a, n.b);
    }
    QString text(quint32 node) const { return blockText(bytes(node)); }
    // Whether node is the key of one of object's own members.
    bool isKeyOf(quint32 node, quint32 object) const {
        return node < size_ && nodes_[node].kind == Kind::String && nodes_[node].c == object + 1;
    }
    // The value under key in an object node; 0 when it is not there (0 is the top
    // value, never a member).
    quint32 member(quint32 object, QByteArrayView key) const;
    // An object as Qt's object, for the few records that keep loose objects.
    QJsonObject object(quint32 node) const;

private:
    friend class JsonTapeParser;
    // Sixteen bytes, so that a page's nodes stay few cache lines: what a and b hold
    // depends on the kind.
    struct Node {
        quint32 a; // a string: where its text starts; a container: its end (next())
        quint32 b; // a string: its size; a container: its count; a number: with a, its bits
        quint32 c; // a key: its object's index + 1, else 0; a container: where its text starts
        Kind kind;
        bool decoded; // a string with escapes: its text is in decoded_
    };
    static_assert(sizeof(Node) == 16 && offsetof(Node, b) == 4);
    QByteArray json_;
    QByteArray decoded_;
    std::unique_ptr<Node[]> nodes_;
    quint32 size_ = 0; // nodes in use
};
