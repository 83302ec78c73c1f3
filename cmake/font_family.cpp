// Build helper: copies a TrueType font with its family renamed, so that the copy
// the client embeds is never confused with a system-installed font of the same
// family (the font database keeps one file per family and style, and may keep
// the system's, another version in another format).
//   font_family <in.ttf> <out.ttf> <family>
// Names 1 and 16 (family), 4 (full name) and 6 (PostScript name) are replaced
// in every platform's records; the rest of the font is kept byte for byte.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

uint32_t get16(const Bytes &b, size_t at) { return uint32_t(b.at(at)) << 8 | b.at(at + 1); }
uint32_t get32(const Bytes &b, size_t at) { return get16(b, at) << 16 | get16(b, at + 2); }
void put16(Bytes &b, size_t at, uint32_t v) {
    b.at(at) = uint8_t(v >> 8);
    b.at(at + 1) = uint8_t(v);
}
void put32(Bytes &b, size_t at, uint32_t v) {
    put16(b, at, v >> 16);
    put16(b, at + 2, v & 0xFFFF);
}
void push16(Bytes &b, uint32_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

uint32_t checksum(const Bytes &b, size_t from, size_t length) {
    uint32_t sum = 0;
    for (size_t i = 0; i < length; i += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k)
            word = word << 8 | (from + i + k < b.size() && i + k < length ? b[from + i + k] : 0);
        sum += word;
    }
    return sum;
}

int fail(const char *why) {
    std::fprintf(stderr, "font_family: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) return fail("usage: font_family <in.ttf> <out.ttf> <family>");
    std::ifstream in(argv[1], std::ios::binary);
    Bytes font((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string family = argv[3];
    std::string postscript;
    for (char c : family)
        if (c != ' ') postscript += c;
    postscript += "-Regular";
    try {
        const uint32_t tables = get16(font, 4);
        size_t nameRecord = 0, headRecord = 0;
        for (uint32_t t = 0; t < tables; ++t) {
            const size_t rec = 12 + 16 * t;
            const std::string tag(font.begin() + long(rec), font.begin() + long(rec + 4));
            if (tag == "name") nameRecord = rec;
            if (tag == "head") headRecord = rec;
        }
        if (!nameRecord || !headRecord) return fail("no name or head table");
        const size_t name = get32(font, nameRecord + 8);
        if (get16(font, name) != 0) return fail("only name table format 0 is read");
        const uint32_t count = get16(font, name + 2);
        const size_t strings = name + get16(font, name + 4);

        // The new name table: the same records, the four names replaced.
        Bytes table, text;
        push16(table, 0);
        push16(table, count);
        push16(table, 6 + 12 * count);
        for (uint32_t r = 0; r < count; ++r) {
            const size_t at = name + 6 + 12 * r;
            const uint32_t platform = get16(font, at), id = get16(font, at + 6);
            Bytes value(font.begin() + long(strings + get16(font, at + 10)),
                        font.begin() + long(strings + get16(font, at + 10) + get16(font, at + 8)));
            if (id == 1 || id == 4 || id == 6 || id == 16) {
                const std::string &s = id == 6 ? postscript : family;
                value.clear();
                for (char c : s) {
                    if (platform != 1) value.push_back(0); // UTF-16BE outside the Macintosh platform
                    value.push_back(uint8_t(c));
                }
            }
            for (size_t k = 0; k < 6; k += 2) push16(table, get16(font, at + k)); // platform, encoding, language
            push16(table, id);
            push16(table, uint32_t(value.size()));
            push16(table, uint32_t(text.size()));
            text.insert(text.end(), value.begin(), value.end());
        }
        table.insert(table.end(), text.begin(), text.end());

        // Appended at the end, four-byte aligned; the old one stays unreferenced.
        while (font.size() % 4) font.push_back(0);
        const size_t placed = font.size();
        font.insert(font.end(), table.begin(), table.end());
        while (font.size() % 4) font.push_back(0);
        put32(font, nameRecord + 4, checksum(font, placed, table.size()));
        put32(font, nameRecord + 8, uint32_t(placed));
        put32(font, nameRecord + 12, uint32_t(table.size()));

        const size_t head = get32(font, headRecord + 8);
        put32(font, head + 8, 0);
        put32(font, headRecord + 4, checksum(font, head, get32(font, headRecord + 12)));
        put32(font, head + 8, 0xB1B0AFBAu - checksum(font, 0, font.size()));
    } catch (const std::out_of_range &) {
        return fail("the font is cut short");
    }
    std::ofstream out(argv[2], std::ios::binary);
    out.write(reinterpret_cast<const char *>(font.data()), std::streamsize(font.size()));
    return out ? 0 : fail("cannot write the output");
}
