#include "api/text_blocks.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

using Data = QTypedArrayData<char16_t>;

constexpr qsizetype blockUnits = 4096; // UTF-16 units a block holds
constexpr qsizetype longest = 256; // bytes; a longer text is made on its own

// Plain ASCII widened to UTF-16 at out; false, with out partly written, when a byte is not.
// Short texts take two overlapping loads: nothing outside the text is read or written.
inline bool widenAscii(const uchar *p, qsizetype n, char16_t *o) {
#ifdef __SSE2__
    const __m128i zero = _mm_setzero_si128();
    const auto load = [](const uchar *at) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(at)); };
    const auto store = [](char16_t *at, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(at), v); };
    if (n >= 16) {
        for (qsizetype i = 0;; i += 16) {
            if (i > n - 16) i = n - 16; // the last sixteen, overlapping the ones before
            const __m128i v = load(p + i);
            if (_mm_movemask_epi8(v)) return false;
            store(o + i, _mm_unpacklo_epi8(v, zero));
            store(o + i + 8, _mm_unpackhi_epi8(v, zero));
            if (i == n - 16) return true;
        }
    }
    if (n >= 8) {
        const __m128i a = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + n - 8));
        if (_mm_movemask_epi8(_mm_or_si128(a, b))) return false;
        store(o, _mm_unpacklo_epi8(a, zero));
        store(o + n - 8, _mm_unpacklo_epi8(b, zero));
        return true;
    }
    if (n >= 4) {
        // Ids and the like: four bytes from each end.
        quint32 a, b;
        std::memcpy(&a, p, 4);
        std::memcpy(&b, p + n - 4, 4);
        if ((a | b) & 0x80808080u) return false;
        _mm_storel_epi64(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(a)), zero));
        _mm_storel_epi64(reinterpret_cast<__m128i *>(o + n - 4), _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(b)), zero));
        return true;
    }
#endif
    for (qsizetype i = 0; i < n; ++i) {
        if (p[i] >= 0x80) return false;
        o[i] = p[i];
    }
    return true;
}

// Valid UTF-8 into UTF-16 at out, which has room for as many units as there are bytes
// (no sequence gives more units than it has bytes). Plain ASCII goes sixteen bytes at a time.
[[gnu::noinline]] qsizetype decode(QByteArrayView utf8, char16_t *out) {
    const auto *p = reinterpret_cast<const uchar *>(utf8.data());
    const uchar *const end = p + utf8.size();
    char16_t *o = out;
    while (p != end) {
#ifdef __SSE2__
        while (end - p >= 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            if (_mm_movemask_epi8(v)) break;
            const __m128i zero = _mm_setzero_si128();
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o), _mm_unpacklo_epi8(v, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(o + 8), _mm_unpackhi_epi8(v, zero));
            p += 16;
            o += 16;
        }
        if (p == end) break;
#endif
        const uchar b = *p;
        if (b < 0x80) {
            *o++ = b;
            ++p;
            continue;
        }
        int more;
        char32_t cp;
        if (b < 0xE0) {
            more = 1;
            cp = b & 0x1F;
        } else if (b < 0xF0) {
            more = 2;
            cp = b & 0x0F;
        } else {
            more = 3;
            cp = b & 0x07;
        }
        for (int i = 1; i <= more; ++i) cp = (cp << 6) | (p[i] & 0x3F);
        p += more + 1;
        if (cp >= 0x10000) {
            *o++ = QChar::highSurrogate(cp);
            *o++ = QChar::lowSurrogate(cp);
        } else {
            *o++ = char16_t(cp);
        }
    }
    return o - out;
}

// The block texts are being made in, one per thread. Its count of references is set
// high once, enough for every text it could hold, so making a text touches no atomic;
// what was not handed out is given back when the block is left.
class Block {
public:
    Block() = default;
    Block(const Block &) = delete;
    Block &operator=(const Block &) = delete;
    ~Block() { leave(); }

    QString make(QByteArrayView utf8) {
        const qsizetype room = utf8.size() + 1; // with the closing 0 QString keeps
        if (left_ < room) start();
        char16_t *const at = next_;
        const qsizetype n =
            widenAscii(reinterpret_cast<const uchar *>(utf8.data()), utf8.size(), at) ? utf8.size() : decode(utf8, at);
        at[n] = 0;
        next_ += n + 1;
        left_ -= n + 1;
        ++handed_;
        return QString(QString::DataPointer(header_, at, n));
    }

private:
    static constexpr int reserve = int(blockUnits) + 1; // every text takes a unit at least

    [[gnu::noinline]] void start() {
        leave();
        auto [header, data] = Data::allocate(blockUnits);
        if (!header) qBadAlloc();
        header->ref_.storeRelaxed(reserve);
        header_ = header;
        next_ = data;
        left_ = blockUnits;
        handed_ = 0;
    }

    void leave() {
        if (!header_) return;
        const int unused = reserve - handed_;
        if (header_->ref_.fetchAndSubOrdered(unused) == unused) Data::deallocate(header_);
        header_ = nullptr;
        left_ = 0;
    }

    Data *header_ = nullptr;
    char16_t *next_ = nullptr;
    qsizetype left_ = 0;
    int handed_ = 0;
};

thread_local Block block;

} // namespace

QString blockText(QByteArrayView utf8) {
    if (utf8.isEmpty() || utf8.size() > longest) return QString::fromUtf8(utf8);
    return block.make(utf8);
}
