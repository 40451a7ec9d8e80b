/*
 * Wraps OpenSSL's EVP and HMAC calls so that callers pass string views and get back owned strings,
 * raw bytes or lower-case hex. The one-shot hashes share one helper, and the file hashes share
 * another that feeds the content through in pieces and ends in to_hex. HashStream keeps an OpenSSL
 * context alive between calls: its constructor starts it, update() adds data, hex_digest()
 * finishes it, and reset() must come before further data. The base64 pair and to_hex are plain bit
 * arithmetic without OpenSSL.
 */
#include "base/crypto/digest.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace quelt::crypto {
namespace {

// The buffer fits the largest digest OpenSSL has, and `len` receives the size really written. The
// string is built from pointer and length because a raw digest may contain zero bytes.
std::string digest(const EVP_MD* md, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), out, &len, md, nullptr) != 1)
        throw std::runtime_error("digest failed");
    return std::string(reinterpret_cast<char*>(out), len);
}

}  // namespace

std::string sha1(std::string_view data) { return digest(EVP_sha1(), data); }
std::string sha256(std::string_view data) { return digest(EVP_sha256(), data); }
std::string sha512(std::string_view data) { return digest(EVP_sha512(), data); }
std::string md5(std::string_view data) { return digest(EVP_md5(), data); }

std::string hmac_sha256(std::string_view key, std::string_view data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // HMAC returns the output pointer, or null on failure, so the result is tested as a pointer
    // and not against 1.
    if (!HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
              reinterpret_cast<const unsigned char*>(data.data()), data.size(), out, &len))
        throw std::runtime_error("HMAC failed");
    return std::string(reinterpret_cast<char*>(out), len);
}

bool equal_in_constant_time(std::string_view a, std::string_view b) {
    // The size test comes first because CRYPTO_memcmp reads a.size() bytes from both sides. Texts
    // of different length therefore return at once, without a comparison of their content.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string to_hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // The loop variable must be unsigned: with a signed char a byte such as 0xAF would be negative
    // and index before `digits`. As unsigned it gives 10 and 15, so "af".
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

std::string base64_encode(std::string_view bytes, bool url_safe) {
    const char* alphabet = url_safe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                    : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    auto b = [&](size_t k) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[k])); };
    // Takes whole groups of three bytes. The test adds to `i` because size() - 2 would wrap round
    // for inputs shorter than two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        unsigned v = b(i) << 16 | b(i + 1) << 8 | b(i + 2);
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += alphabet[v & 63];
    }
    // One byte left fills two characters, the second padded with zero bits: "M" (0x4D) gives 19
    // and 16, so "TQ==". Two bytes left fill three characters, so "Ma" gives "TWE=". Padding is
    // written for both alphabets.
    if (i + 1 == bytes.size()) {
        unsigned v = b(i) << 16;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        unsigned v = b(i) << 16 | b(i + 1) << 8;
        out += alphabet[v >> 18 & 63];
        out += alphabet[v >> 12 & 63];
        out += alphabet[v >> 6 & 63];
        out += '=';
    }
    return out;
}

std::string base64_decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+' || c == '-') return 62;
        if (c == '/' || c == '_') return 63;
        return -1;
    };
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    // A single character left over carries only 6 bits, too few for a byte. Remainders of 2 and 3
    // stand for one and two bytes.
    if (text.size() % 4 == 1) throw std::invalid_argument("invalid base64 length");
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = value(c);
        if (v < 0) throw std::invalid_argument("invalid base64 character");
        // `acc` is never cleared: old bits move up and fall off the unsigned value, and the mask
        // below picks the current byte. For "TW" the values 19 and 22 make 1238 with 12 bits; 1238
        // >> 4 is 77, "M", and 4 bits wait for the next character.
        acc = (acc << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

std::string random_bytes(size_t count) {
    std::string out(count, '\0');
    // A count of zero skips OpenSSL and returns an empty string.
    if (count && RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("secure random source failed");
    return out;
}

struct HashStream::Impl {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~Impl() { EVP_MD_CTX_free(ctx); }
};

// reset() reads both members, so it runs in the body, after they are initialised.
HashStream::HashStream(HashAlgorithm algorithm) : algorithm_(algorithm), impl_(std::make_unique<Impl>()) { reset(); }
// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
HashStream::~HashStream() = default;

void HashStream::reset() {
    EVP_DigestInit_ex(impl_->ctx, algorithm_ == HashAlgorithm::sha512 ? EVP_sha512() : EVP_sha1(), nullptr);
}

void HashStream::update(std::string_view data) { EVP_DigestUpdate(impl_->ctx, data.data(), data.size()); }

std::string HashStream::hex_digest() {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // Finalising ends the context's computation, so a second digest needs reset() first.
    EVP_DigestFinal_ex(impl_->ctx, out, &len);
    return to_hex(std::string_view(reinterpret_cast<char*>(out), len));
}

namespace {

std::string file_hex(const EVP_MD* md, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), md, nullptr) != 1) throw std::runtime_error("digest failed");
    std::array<char, 1 << 16> buf{};
    while (in) {
        in.read(buf.data(), buf.size());
        // The last read is usually short and sets the fail bit, yet its bytes count: a file of
        // 70000 bytes arrives as 65536 and then 4464. An empty file adds nothing and gives the
        // digest of no data.
        if (in.gcount() > 0) EVP_DigestUpdate(ctx.get(), buf.data(), static_cast<size_t>(in.gcount()));
    }
    // Reaching the end sets the eof and fail bits too, so only the bad bit tells a read error from
    // a normal end.
    if (in.bad()) throw std::runtime_error("cannot read " + path);
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_DigestFinal_ex(ctx.get(), out, &len);
    return to_hex(std::string_view(reinterpret_cast<char*>(out), len));
}

}  // namespace

std::string sha1_file_hex(const std::string& path) { return file_hex(EVP_sha1(), path); }
std::string sha256_file_hex(const std::string& path) { return file_hex(EVP_sha256(), path); }
std::string sha512_file_hex(const std::string& path) { return file_hex(EVP_sha512(), path); }

}  // namespace quelt::crypto
