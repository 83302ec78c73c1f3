#include "api/json_tape.h"

#include <QJsonDocument>
#include <QtEndian>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int maxDepth = 200;
constexpr qsizetype maxSize = qsizetype(1) << 30;

// Answers are mostly compact: anything above a space is told in one comparison.
inline bool isSpace(char c) { return quint8(c) <= ' ' && (c == ' ' || c == '\n' || c == '\r' || c == '\t'); }

// The length of the run of plain ASCII text at `p` (no quote, backslash,
// control or non-ASCII byte), sixteen or eight bytes at a time: texts are mostly
// that. Where sixteen bytes are looked at together, the run's exact end is found
// among them; after eight, only that it is in them.
inline qsizetype plainRun(const char *p, const char *end) {
    constexpr quint64 ones = 0x0101010101010101ULL, highs = 0x8080808080808080ULL;
    const char *at = p;
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    while (end - at >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        // Signed: the bytes from 0x80 up count as below a space too.
        const __m128i special =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)), _mm_cmplt_epi8(v, space));
        if (const int mask = _mm_movemask_epi8(special)) return (at - p) + __builtin_ctz(unsigned(mask));
        at += 16;
    }
#endif
    while (end - at >= 8) {
        quint64 w;
        std::memcpy(&w, at, 8);
        const quint64 quote = w ^ (ones * '"'), slash = w ^ (ones * '\\');
        // A byte of 0 in `quote` or `slash`, a byte below 0x20, or one of 0x80 and up.
        const quint64 special = ((quote - ones) & ~quote) | ((slash - ones) & ~slash) | (w - ones * 0x20) | w;
        if (special & highs) break;
        at += 8;
    }
    return at - p;
}
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// U+FDD0..U+FDEF and the last two code points of every plane.
inline bool nonCharacter(char32_t cp) { return (cp >= 0xFDD0 && cp <= 0xFDEF) || (cp & 0xFFFE) == 0xFFFE; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void appendUtf8(QByteArray &out, char32_t cp) {
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

} // namespace

// Recursive descent over the bytes. Every function that reads takes the place to read
// from and gives back the place after what it read, or nullptr for text outside the
// plain grammar (the whole read is then given up): handed along so, the place stays in a
// register instead of being stored and loaded again around every call.
class JsonTapeParser {
public:
    JsonTapeParser(JsonTape &tape, quint32 mostResults) : t_(tape), mostResults_(mostResults) {
        begin_ = tape.json_.constData();
        end_ = begin_ + tape.json_.size();
        // About one value for every eight bytes of a typical answer.
        capacity_ = quint32(tape.json_.size() / 8 + 4);
        t_.nodes_ = std::make_unique_for_overwrite<Node[]>(capacity_);
        nodes_ = t_.nodes_.get();
    }

    bool run() {
        const char *p = skipSpace(begin_);
        if (p == end_ || (*p != '{' && *p != '[')) return false;
        p = value(p, 0);
        t_.size_ = size_;
        if (!p) return false;
        return skipSpace(p) == end_;
    }

private:
    using Node = JsonTape::Node;
    using Kind = JsonTape::Kind;

    // Whether the next byte after any space is c; compact answers have no space to skip.
    [[gnu::always_inline]] bool at(const char *&p, char c) const {
        if (p != end_ && *p == c) return true;
        p = skipSpace(p);
        return p != end_ && *p == c;
    }

    // Answers are mostly compact: one comparison tells that there is no space.
    [[gnu::always_inline]] const char *skipSpace(const char *p) const {
        return p != end_ && quint8(*p) <= ' ' ? skipSpaces(p) : p;
    }
    [[gnu::noinline]] const char *skipSpaces(const char *p) const {
        while (p != end_ && isSpace(*p)) ++p;
        return p;
    }

    // The tape's nodes as the parse goes, kept here so that they stay in registers.
    QByteArrayView bytesOf(quint32 node) const {
        const Node &n = nodes_[node];
        return QByteArrayView((n.decoded ? t_.decoded_.constData() : begin_) + n.a, n.b);
    }
    quint32 nextOf(quint32 node) const {
        const Node &n = nodes_[node];
        return n.kind >= Kind::Array ? n.a : node + 1;
    }

    // A new node of the kind, its other fields left for the caller.
    Node &push(Kind kind) {
        if (size_ == capacity_) grow();
        Node &n = nodes_[size_++];
        n.kind = kind;
        n.decoded = false;
        n.c = 0;
        return n;
    }

    void grow() {
        capacity_ = capacity_ * 2 + 16;
        auto more = std::make_unique_for_overwrite<Node[]>(capacity_);
        if (size_) std::memcpy(more.get(), nodes_, size_ * sizeof(Node));
        t_.nodes_ = std::move(more);
        nodes_ = t_.nodes_.get();
    }

    const char *literal(const char *p, const char *word, size_t size, Kind kind) {
        if (size_t(end_ - p) < size || std::memcmp(p, word, size) != 0) return nullptr;
        push(kind);
        return p + size;
    }

    [[gnu::always_inline]] const char *value(const char *p, int depth) {
        if (p == end_) return nullptr;
        switch (*p) {
        case '{': return object(p, depth + 1);
        case '[': return array(p, depth + 1);
        case '"': return string(p);
        case 't': return literal(p, "true", 4, Kind::True);
        case 'f': return literal(p, "false", 5, Kind::False);
        case 'n': return literal(p, "null", 4, Kind::Null);
        default: return number(p);
        }
    }

    const char *object(const char *p, int depth) {
        if (depth > maxDepth) return nullptr;
        const quint32 self = open(p++, Kind::Object);
        // Keys in rising order, as Qt writes them, cannot repeat: each is compared with
        // the one before alone. Once the order breaks, unique() takes over.
        QByteArrayView last;
        bool ordered = true;
        quint64 seen[16]; // unique()'s, once the order breaks
        quint32 count = 0;
        p = skipSpace(p);
        if (p != end_ && *p == '}') {
            ++p;
        } else {
            for (;;) {
                if (!at(p, '"')) return nullptr;
                const quint32 key = size_;
                if (!(p = string(p))) return nullptr;
                const QByteArrayView name = bytesOf(key);
                // A decoded key may move as decoded_ grows: it is not kept as `last`.
                if (ordered && !nodes_[key].decoded && (count == 0 || sortsAfter(last, name))) {
                    last = name;
                } else {
                    if (!unique(self, key, name, seen, ordered)) return nullptr; // Qt keeps the last one
                    ordered = false;
                }
                nodes_[key].c = self + 1;
                if (!at(p, ':')) return nullptr;
                p = skipSpace(p + 1);
                // A text, the most common value, is read here without a call.
                const bool text = p != end_ && *p == '"';
                const bool results = !text && depth == 1 && p != end_ && *p == '[' && name == "results";
                p = text ? string(p) : results ? array(p, depth + 1, mostResults_) : value(p, depth);
                if (!p) return nullptr;
                ++count;
                const After after = afterItem(p, '}');
                if (after == After::Bad) return nullptr;
                if (after == After::End) break;
            }
        }
        close(self, count);
        return p;
    }

    // Whether the key, known to be in the JSON text, sorts after the one before it there,
    // byte by byte (a prefix first).
    bool sortsAfter(QByteArrayView prev, QByteArrayView key) const {
        const qsizetype n = std::min(prev.size(), key.size());
        quint64 a, b;
        if (n >= 8 || key.data() + 8 <= end_) {
            // Eight bytes from each: both keys lie before key.data() + 8.
            std::memcpy(&a, prev.data(), 8);
            std::memcpy(&b, key.data(), 8);
            if (n < 8) {
                const quint64 mask = (quint64(1) << (8 * n)) - 1;
                a &= mask;
                b &= mask;
            }
            if (a != b) return qFromBigEndian(a) < qFromBigEndian(b);
            if (n <= 8) return prev.size() < key.size();
        }
        const int c = std::memcmp(prev.data(), key.data(), size_t(n));
        return c < 0 || (c == 0 && prev.size() < key.size());
    }

    // Keys out of order: a filter of the object's keys so far by a hash of each, made
    // when the order first breaks (while `ordered` is still true); on a hit, the keys
    // before are compared. False when the key at node `key` is one of them.
    [[gnu::noinline]] bool unique(quint32 object, quint32 key, QByteArrayView name, quint64 (&seen)[16],
                                  bool ordered) const {
        const auto mark = [&](quint16 hash) {
            quint64 &word = seen[hash >> 6];
            const quint64 bit = quint64(1) << (hash & 63);
            const bool hit = word & bit;
            word |= bit;
            return hit;
        };
        if (ordered) {
            std::memset(seen, 0, sizeof seen);
            for (quint32 k = object + 1; k < key; k = nextOf(k + 1)) mark(keyHash(bytesOf(k)));
        }
        return !(mark(keyHash(name)) && twice(object, key, name));
    }

    // Whether the key at node `key` is one of the object's keys before it.
    bool twice(quint32 object, quint32 key, QByteArrayView name) const {
        for (quint32 k = object + 1; k < key; k = nextOf(k + 1))
            if (bytesOf(k) == name) return true;
        return false;
    }

    const char *array(const char *p, int depth, quint32 most = std::numeric_limits<quint32>::max()) {
        if (depth > maxDepth) return nullptr;
        const quint32 self = open(p++, Kind::Array);
        quint32 count = 0;
        p = skipSpace(p);
        if (p != end_ && *p == ']') {
            ++p;
        } else {
            for (;;) {
                if (count < most) {
                    if (!(p = value(p, depth))) return nullptr;
                    ++count;
                } else {
                    // Past the kept elements: read, then forgotten.
                    const quint32 nodes = size_;
                    const qsizetype decoded = t_.decoded_.size();
                    if (!(p = value(p, depth))) return nullptr;
                    size_ = nodes;
                    t_.decoded_.resize(decoded);
                }
                const After after = afterItem(p, ']');
                if (after == After::Bad) return nullptr;
                if (after == After::End) break;
                p = skipSpace(p);
            }
        }
        close(self, count);
        return p;
    }

    // After a member or an element: a comma for more, or the closing bracket.
    enum class After { More, End, Bad };
    // The space after a comma is skipped where the next item starts.
    [[gnu::always_inline]] After afterItem(const char *&p, char closing) const {
        if (p == end_ || (*p != ',' && *p != closing)) p = skipSpace(p);
        if (p == end_) return After::Bad;
        if (*p == ',') {
            ++p;
            return After::More;
        }
        if (*p != closing) return After::Bad;
        ++p;
        return After::End;
    }

    // A container at its opening bracket `at`; close() completes it.
    quint32 open(const char *at, Kind kind) {
        const quint32 self = size_;
        push(kind).c = quint32(at - begin_);
        return self;
    }

    void close(quint32 self, quint32 count) {
        Node &n = nodes_[self];
        n.a = size_;
        n.b = count;
    }

    // From the key's first and last four bytes and its size: keys of one object mostly
    // differ in those.
    static quint16 keyHash(QByteArrayView k) {
        const auto s = quint32(k.size());
        quint32 head, tail;
        if (s >= 4) {
            std::memcpy(&head, k.data(), 4);
            std::memcpy(&tail, k.data() + s - 4, 4);
        } else if (s) {
            head = quint8(k[0]) | quint32(quint8(k[s / 2])) << 8;
            tail = quint8(k[s - 1]);
        } else {
            return 0;
        }
        return quint16((head * 0x9E3779B1u ^ tail * 0x85EBCA77u ^ s * 0xC2B2AE3Du) >> 22); // 0..1023
    }

    // One UTF-8 sequence at p, strictly: shortest form, no surrogates, no
    // noncharacters, nothing past U+10FFFF.
    const char *utf8Sequence(const char *p) const {
        const auto b0 = quint8(p[0]);
        int more;
        char32_t cp;
        if (b0 >= 0xC2 && b0 <= 0xDF) {
            more = 1;
            cp = b0 & 0x1F;
        } else if (b0 >= 0xE0 && b0 <= 0xEF) {
            more = 2;
            cp = b0 & 0x0F;
        } else if (b0 >= 0xF0 && b0 <= 0xF4) {
            more = 3;
            cp = b0 & 0x07;
        } else {
            return nullptr;
        }
        if (end_ - p <= more) return nullptr;
        for (int i = 1; i <= more; ++i) {
            const auto b = quint8(p[i]);
            if ((b & 0xC0) != 0x80) return nullptr;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || nonCharacter(cp)) return nullptr;
        return p + more + 1;
    }

    const char *hex4(const char *p, char32_t *out) const {
        if (end_ - p < 4) return nullptr;
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(p[i]);
            if (h < 0) return nullptr;
            v = (v << 4) | char32_t(h);
        }
        *out = v;
        return p + 4;
    }

    // An escape after the backslash, appended to out as UTF-8.
    const char *escape(const char *p, QByteArray &out) const {
        if (p == end_) return nullptr;
        const char c = *p++;
        switch (c) {
        case '"': out.append('"'); return p;
        case '\\': out.append('\\'); return p;
        case '/': out.append('/'); return p;
        case 'b': out.append('\b'); return p;
        case 'f': out.append('\f'); return p;
        case 'n': out.append('\n'); return p;
        case 'r': out.append('\r'); return p;
        case 't': out.append('\t'); return p;
        case 'u': break;
        default: return nullptr;
        }
        char32_t cp;
        if (!(p = hex4(p, &cp))) return nullptr;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return nullptr; // a low surrogate alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            char32_t low;
            if (end_ - p < 2 || p[0] != '\\' || p[1] != 'u') return nullptr;
            if (!(p = hex4(p + 2, &low)) || low < 0xDC00 || low > 0xDFFF) return nullptr;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (cp == 0 || nonCharacter(cp)) return nullptr;
        appendUtf8(out, cp);
        return p;
    }

    // A string at its opening quote.
    [[gnu::always_inline]] const char *string(const char *p) {
        const quint32 self = size_;
        push(Kind::String);
        const char *start = ++p;
#ifdef __SSE2__
        // Most texts are short and plain: their closing quote is among the next sixteen bytes.
        if (end_ - p >= 16) {
            unsigned quotes, others;
            specialMasks(p, &quotes, &others);
            if (const int at = plainEnd(quotes, others); at >= 0) return endPlain(self, start, p + at);
        }
#endif
        return longString(self, start);
    }

#ifdef __SSE2__
    // The quotes, and the other bytes a text cannot hold plainly (backslashes, controls),
    // among the sixteen at `at`, as bit masks.
    [[gnu::always_inline]] static void specialMasks(const char *at, unsigned *quotes, unsigned *others) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(at));
        *quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
        *others = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('\\')), _mm_cmplt_epi8(v, _mm_set1_epi8(0x20)))));
    }
    // Where the text's closing quote is when no other special byte comes before it, told
    // from the masks without waiting for the byte itself; -1 when it is not that plain.
    [[gnu::always_inline]] static int plainEnd(unsigned quotes, unsigned others) {
        return quotes && !(others & (quotes ^ (quotes - 1))) ? __builtin_ctz(quotes) : -1;
    }
#endif

    // A plain text from start to its closing quote: it stays where it is in the answer.
    [[gnu::always_inline]] const char *endPlain(quint32 self, const char *start, const char *quote) {
        Node &n = nodes_[self];
        n.a = quint32(start - begin_);
        n.b = quint32(quote - start);
        return quote + 1;
    }

    // The rest of a string that is long, holds escapes or bytes from 0x80 up: apart, so
    // that the short way above stays small where it is inlined.
    [[gnu::noinline]] const char *longString(quint32 self, const char *start) {
        const char *p = start;
#ifdef __SSE2__
        // Most of the rest (times, addresses, names) are plain and end within thirty-two bytes.
        if (end_ - p >= 32) {
            unsigned q0, o0, q1, o1;
            specialMasks(p, &q0, &o0);
            specialMasks(p + 16, &q1, &o1);
            if (const int at = plainEnd(q0 | q1 << 16, o0 | o1 << 16); at >= 0) return endPlain(self, start, p + at);
        }
#endif
        // Most texts have no escapes: they stay where they are in the answer.
        while (p != end_) {
            p += plainRun(p, end_);
            if (p == end_) break;
            const auto c = quint8(*p);
            if (c == '"') return endPlain(self, start, p);
            if (c == '\\') break;
            if (c < 0x20) return nullptr;
            if (c < 0x80)
                ++p;
            else if (!(p = utf8Sequence(p)))
                return nullptr;
        }
        if (p == end_) return nullptr;
        // Escapes: the text is decoded into the tape's own bytes.
        QByteArray &out = t_.decoded_;
        const auto from = out.size();
        out.append(start, p - start);
        while (p != end_) {
            const auto c = quint8(*p);
            if (c == '"') {
                Node &n = nodes_[self];
                n.decoded = true;
                n.a = quint32(from);
                n.b = quint32(out.size() - from);
                return p + 1;
            }
            if (c == '\\') {
                if (!(p = escape(p + 1, out))) return nullptr;
                continue;
            }
            if (c < 0x20) return nullptr;
            const char *at = p;
            if (c < 0x80)
                ++p;
            else if (!(p = utf8Sequence(p)))
                return nullptr;
            out.append(at, p - at);
        }
        return nullptr;
    }

    const char *number(const char *p) {
        const char *start = p;
        bool negative = false;
        if (*p == '-') {
            negative = true;
            ++p;
        }
        if (p == end_ || !isDigit(*p)) return nullptr;
        const char *digits = p;
        if (*p == '0')
            ++p;
        else
            while (p != end_ && isDigit(*p)) ++p;
        const auto whole = p - digits;
        bool plain = true;
        if (p != end_ && *p == '.') {
            plain = false;
            ++p;
            if (p == end_ || !isDigit(*p)) return nullptr;
            while (p != end_ && isDigit(*p)) ++p;
        }
        if (p != end_ && (*p == 'e' || *p == 'E')) {
            plain = false;
            ++p;
            if (p != end_ && (*p == '+' || *p == '-')) ++p;
            if (p == end_ || !isDigit(*p)) return nullptr;
            while (p != end_ && isDigit(*p)) ++p;
        }
        if (p != end_ && isDigit(*p)) return nullptr; // a leading zero
        double value;
        if (plain && whole <= 18) {
            qint64 v = 0;
            for (const char *d = digits; d != p; ++d) v = v * 10 + (*d - '0');
            value = double(negative ? -v : v); // "-0" is the whole number 0, as in Qt
        } else {
            // Correctly rounded and independent of the C locale, as Qt's own conversion.
            const auto r = std::from_chars(start, p, value);
            if (r.ec != std::errc() || r.ptr != p || !std::isfinite(value)) return nullptr;
            if (value != 0 && !std::isnormal(value)) return nullptr;
        }
        std::memcpy(&push(Kind::Number), &value, sizeof value);
        return p;
    }

    JsonTape &t_;
    const quint32 mostResults_;
    const char *begin_ = nullptr;
    const char *end_ = nullptr;
    quint32 capacity_ = 0;
    Node *nodes_ = nullptr;
    quint32 size_ = 0;
};

std::optional<JsonTape> JsonTape::read(const QByteArray &json, quint32 mostResults) {
    if (json.size() >= maxSize) return std::nullopt;
    JsonTape tape;
    tape.json_ = json;
    JsonTapeParser parser(tape, mostResults);
    if (!parser.run()) return std::nullopt;
    return tape;
}

quint32 JsonTape::member(quint32 object, QByteArrayView key) const {
    quint32 at = object + 1;
    for (quint32 i = 0; i < count(object); ++i, at = next(at + 1))
        if (bytes(at) == key) return at + 1;
    return 0;
}

QJsonObject JsonTape::object(quint32 node) const {
    // Only where the object starts is kept: its end is found again, on text already read.
    const char *const begin = json_.constData() + nodes_[node].c;
    const char *const end = json_.constData() + json_.size();
    const char *p = begin;
    int depth = 0;
    do {
        const char c = *p++;
        if (c == '"') {
            while (*p != '"') p += *p == '\\' ? 2 : 1;
            ++p;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    } while (depth > 0 && p != end);
    return QJsonDocument::fromJson(QByteArray::fromRawData(begin, p - begin)).object();
}
