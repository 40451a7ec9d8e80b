/*
 * Draws a square two-colour icon from a seed and encodes it as a PNG without a compression
 * library. The hash of the seed picks colours and shape, the pixels become raw RGB rows, and these
 * are wrapped in an uncompressed zlib stream and framed as checksummed chunks. std::hash promises
 * equal results only within one run, so the picture for a seed may differ between builds.
 */
#include "icon_png.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdint>
#include <functional>

namespace quelt::mirror {

namespace {

std::uint32_t crc32(const std::string& data) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> made{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            made[n] = c;
        }
        return made;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : data) c = table[(c ^ byte) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Most significant byte first, as PNG fields and the zlib checksum need; 258 becomes 00 00 01 02.
void put32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the checksum covers type and data. The type must have
// four characters.
void chunk(std::string& png, const char* type, const std::string& data) {
    put32(png, static_cast<std::uint32_t>(data.size()));
    const std::string typed = std::string(type, 4) + data;
    png += typed;
    put32(png, crc32(typed));
}

// A zlib stream of stored (uncompressed) blocks.
std::string zlib_stored(const std::string& data) {
    std::string out = "\x78\x01";
    std::uint32_t a = 1, b = 0;
    // Adler-32 of the uncompressed bytes; a single "a" (97) gives 98 in both sums.
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block holds at most 65535 bytes, so 70000 bytes become blocks of 65535 and 4465.
    // The `at == 0` test lets empty data still produce its one final block.
    for (std::size_t at = 0; at < data.size() || at == 0; at += 65535) {
        const std::size_t length = std::min<std::size_t>(65535, data.size() - at);
        const bool last = at + length >= data.size();
        out.push_back(last ? '\x01' : '\x00');
        out.push_back(static_cast<char>(length & 0xFF));
        out.push_back(static_cast<char>(length >> 8));
        out.push_back(static_cast<char>(~length & 0xFF));
        out.push_back(static_cast<char>((~length >> 8) & 0xFF));
        out.append(data, at, length);
        if (last) break;
    }
    put32(out, (b << 16) | a);
    return out;
}

}  // namespace

// Side must be at least 4, because the chequered shape divides by side / 4. The shifts up to 48
// need a 64-bit size_t.
std::string icon_png(const std::string& seed, int side) {
    const std::size_t hash = std::hash<std::string>{}(seed);
    const unsigned char back[3] = {static_cast<unsigned char>(40 + hash % 90), static_cast<unsigned char>(60 + (hash >> 8) % 120),
                                   static_cast<unsigned char>(60 + (hash >> 16) % 120)};
    const unsigned char front[3] = {static_cast<unsigned char>(200 + (hash >> 24) % 55), static_cast<unsigned char>(180 + (hash >> 32) % 75),
                                    static_cast<unsigned char>(120 + (hash >> 40) % 100)};
    const int shape = static_cast<int>((hash >> 48) % 3);
    std::string pixels;
    pixels.reserve(static_cast<std::size_t>(side) * (3 * side + 1));
    for (int y = 0; y < side; ++y) {
        pixels.push_back('\0');  // no filter
        for (int x = 0; x < side; ++x) {
            const int dx = x - side / 2, dy = y - side / 2;
            const bool inside = shape == 0   ? dx * dx + dy * dy < side * side / 9
                                : shape == 1 ? std::abs(dx) + std::abs(dy) < side / 3
                                             : (x / (side / 4) + y / (side / 4)) % 2 == 0;
            const unsigned char* colour = inside ? front : back;
            pixels.append(reinterpret_cast<const char*>(colour), 3);
        }
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    std::string header;
    put32(header, static_cast<std::uint32_t>(side));
    put32(header, static_cast<std::uint32_t>(side));
    // The explicit length keeps the zero bytes, which would otherwise end the string.
    header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", zlib_stored(pixels));
    chunk(png, "IEND", "");
    return png;
}

}  // namespace quelt::mirror
