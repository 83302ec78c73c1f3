#include "api/json_tape.h"

#include <QJsonDocument>
#include <charconv>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int maxDepth = 200;
constexpr qsizetype maxSize = qsizetype(1) << 30;

inline bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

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

// Recursive descent over the bytes. Every function returns false for text outside
// the plain grammar; the whole read is then given up.
class JsonTapeParser {
public:
    JsonTapeParser(JsonTape &tape, quint32 mostResults) : t_(tape), mostResults_(mostResults) {
        begin_ = p_ = tape.json_.constData();
        end_ = begin_ + tape.json_.size();
    }

    bool run() {
        skipSpace();
        if (p_ == end_ || (*p_ != '{' && *p_ != '[')) return false;
        if (!value(0)) return false;
        skipSpace();
        return p_ == end_;
    }

private:
    using Node = JsonTape::Node;
    using Kind = JsonTape::Kind;

    void skipSpace() {
        while (p_ != end_ && isSpace(*p_)) ++p_;
    }

    quint32 push(Kind kind) {
        const auto index = quint32(t_.nodes_.size());
        Node &n = t_.nodes_.emplace_back();
        n.kind = kind;
        n.end = index + 1;
        return index;
    }

    bool literal(const char *word, size_t size, Kind kind) {
        if (size_t(end_ - p_) < size || std::memcmp(p_, word, size) != 0) return false;
        p_ += size;
        push(kind);
        return true;
    }

    bool value(int depth) {
        if (p_ == end_) return false;
        switch (*p_) {
        case '{': return object(depth + 1);
        case '[': return array(depth + 1);
        case '"': return string();
        case 't': return literal("true", 4, Kind::True);
        case 'f': return literal("false", 5, Kind::False);
        case 'n': return literal("null", 4, Kind::Null);
        default: return number();
        }
    }

    bool object(int depth) {
        if (depth > maxDepth) return false;
        const quint32 self = push(Kind::Object);
        const char *start = p_++;
        const size_t keysFrom = keys_.size();
        // A filter of the keys so far by a hash of each; a hit is checked against
        // the keys of the same hash only.
        quint64 seen[4] = {0, 0, 0, 0};
        quint32 count = 0;
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
        } else {
            for (;;) {
                if (p_ == end_ || *p_ != '"') return false;
                const quint32 key = quint32(t_.nodes_.size());
                if (!string()) return false;
                const QByteArrayView name = t_.bytes(key);
                const quint8 hash = keyHash(name);
                quint64 &word = seen[hash >> 6];
                const quint64 bit = quint64(1) << (hash & 63);
                if (word & bit) {
                    for (size_t i = keysFrom; i < keys_.size(); ++i)
                        if (keys_[i].hash == hash && t_.bytes(keys_[i].node) == name)
                            return false; // the same key twice: Qt keeps the last one
                }
                word |= bit;
                keys_.push_back({key, hash});
                {
                    Node &k = t_.nodes_[key];
                    k.count = self + 1;
                    k.member = count;
                }
                skipSpace();
                if (p_ == end_ || *p_ != ':') return false;
                ++p_;
                skipSpace();
                const bool results = depth == 1 && p_ != end_ && *p_ == '[' && name == "results";
                if (!(results ? array(depth + 1, mostResults_) : value(depth))) return false;
                ++count;
                const After after = afterItem('}');
                if (after == After::Bad) return false;
                if (after == After::End) break;
            }
        }
        keys_.resize(keysFrom);
        close(self, start, count);
        return true;
    }

    bool array(int depth, quint32 most = std::numeric_limits<quint32>::max()) {
        if (depth > maxDepth) return false;
        const quint32 self = push(Kind::Array);
        const char *start = p_++;
        quint32 count = 0;
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
        } else {
            for (;;) {
                if (count < most) {
                    if (!value(depth)) return false;
                    ++count;
                } else {
                    // Past the kept elements: read, then forgotten.
                    const size_t nodes = t_.nodes_.size();
                    const qsizetype decoded = t_.decoded_.size();
                    if (!value(depth)) return false;
                    t_.nodes_.resize(nodes);
                    t_.decoded_.resize(decoded);
                }
                const After after = afterItem(']');
                if (after == After::Bad) return false;
                if (after == After::End) break;
            }
        }
        close(self, start, count);
        return true;
    }

    // After a member or an element: a comma for more, or the closing bracket.
    enum class After { More, End, Bad };
    After afterItem(char closing) {
        skipSpace();
        if (p_ == end_) return After::Bad;
        if (*p_ == ',') {
            ++p_;
            skipSpace();
            return After::More;
        }
        if (*p_ != closing) return After::Bad;
        ++p_;
        return After::End;
    }

    void close(quint32 self, const char *start, quint32 count) {
        Node &n = t_.nodes_[self];
        n.end = quint32(t_.nodes_.size());
        n.count = count;
        n.from = quint32(start - begin_);
        n.size = quint32(p_ - start);
    }

    static quint8 keyHash(QByteArrayView k) {
        if (k.isEmpty()) return 0;
        const auto s = k.size();
        const quint32 h = quint32(s) * 0x9E3779B1u ^ quint32(quint8(k[0])) * 0x85EBCA77u ^
                          quint32(quint8(k[s - 1])) * 0xC2B2AE3Du ^ quint32(quint8(k[s / 2])) * 0x27D4EB2Fu ^
                          quint32(quint8(k[(s - 1) / 3])) * 0x165667B1u;
        return quint8(h >> 24);
    }

    // One UTF-8 sequence at p_, strictly: shortest form, no surrogates, no
    // noncharacters, nothing past U+10FFFF.
    bool utf8Sequence() {
        const auto b0 = quint8(p_[0]);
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
            return false;
        }
        if (end_ - p_ <= more) return false;
        for (int i = 1; i <= more; ++i) {
            const auto b = quint8(p_[i]);
            if ((b & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (b & 0x3F);
        }
        static constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[more] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || nonCharacter(cp)) return false;
        p_ += more + 1;
        return true;
    }

    bool hex4(char32_t *out) {
        if (end_ - p_ < 4) return false;
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexValue(p_[i]);
            if (h < 0) return false;
            v = (v << 4) | char32_t(h);
        }
        p_ += 4;
        *out = v;
        return true;
    }

    // An escape after the backslash, appended to out as UTF-8.
    bool escape(QByteArray &out) {
        if (p_ == end_) return false;
        const char c = *p_++;
        switch (c) {
        case '"': out.append('"'); return true;
        case '\\': out.append('\\'); return true;
        case '/': out.append('/'); return true;
        case 'b': out.append('\b'); return true;
        case 'f': out.append('\f'); return true;
        case 'n': out.append('\n'); return true;
        case 'r': out.append('\r'); return true;
        case 't': out.append('\t'); return true;
        case 'u': break;
        default: return false;
        }
        char32_t cp;
        if (!hex4(&cp)) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false; // a low surrogate alone
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            char32_t low;
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        if (cp == 0 || nonCharacter(cp)) return false;
        appendUtf8(out, cp);
        return true;
    }

    bool string() {
        const quint32 self = push(Kind::String);
        const char *start = ++p_;
        // Most texts have no escapes: they stay where they are in the answer.
        while (p_ != end_) {
            p_ += plainRun(p_, end_);
            if (p_ == end_) break;
            const auto c = quint8(*p_);
            if (c == '"') {
                Node &n = t_.nodes_[self];
                n.from = quint32(start - begin_);
                n.size = quint32(p_ - start);
                ++p_;
                return true;
            }
            if (c == '\\') break;
            if (c < 0x20) return false;
            if (c < 0x80)
                ++p_;
            else if (!utf8Sequence())
                return false;
        }
        if (p_ == end_) return false;
        // Escapes: the text is decoded into the tape's own bytes.
        QByteArray &out = t_.decoded_;
        const auto from = out.size();
        out.append(start, p_ - start);
        while (p_ != end_) {
            const auto c = quint8(*p_);
            if (c == '"') {
                Node &n = t_.nodes_[self];
                n.decoded = true;
                n.from = quint32(from);
                n.size = quint32(out.size() - from);
                ++p_;
                return true;
            }
            if (c == '\\') {
                ++p_;
                if (!escape(out)) return false;
                continue;
            }
            if (c < 0x20) return false;
            const char *at = p_;
            if (c < 0x80)
                ++p_;
            else if (!utf8Sequence())
                return false;
            out.append(at, p_ - at);
        }
        return false;
    }

    bool number() {
        const char *start = p_;
        bool negative = false;
        if (*p_ == '-') {
            negative = true;
            ++p_;
        }
        if (p_ == end_ || !isDigit(*p_)) return false;
        const char *digits = p_;
        if (*p_ == '0')
            ++p_;
        else
            while (p_ != end_ && isDigit(*p_)) ++p_;
        const auto whole = p_ - digits;
        bool plain = true;
        if (p_ != end_ && *p_ == '.') {
            plain = false;
            ++p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            plain = false;
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
        }
        if (p_ != end_ && isDigit(*p_)) return false; // a leading zero
        double value;
        if (plain && whole <= 18) {
            qint64 v = 0;
            for (const char *d = digits; d != p_; ++d) v = v * 10 + (*d - '0');
            value = double(negative ? -v : v); // "-0" is the whole number 0, as in Qt
        } else {
            // Correctly rounded and independent of the C locale, as Qt's own conversion.
            const auto r = std::from_chars(start, p_, value);
            if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(value)) return false;
            if (value != 0 && !std::isnormal(value)) return false;
        }
        t_.nodes_[push(Kind::Number)].number = value;
        return true;
    }

    JsonTape &t_;
    const quint32 mostResults_;
    const char *begin_ = nullptr;
    const char *p_ = nullptr;
    const char *end_ = nullptr;
    struct Key {
        quint32 node;
        quint8 hash;
    };
    std::vector<Key> keys_; // the keys of the objects being read, innermost last
};

std::optional<JsonTape> JsonTape::read(const QByteArray &json, quint32 mostResults) {
    if (json.size() >= maxSize) return std::nullopt;
    JsonTape tape;
    tape.json_ = json;
    // About one value for every eight bytes of a typical answer.
    tape.nodes_.reserve(size_t(json.size() / 8) + 4);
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
    const Node &n = nodes_[node];
    return QJsonDocument::fromJson(QByteArray::fromRawData(json_.constData() + n.from, n.size)).object();
}
