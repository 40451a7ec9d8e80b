/*
 * Builds and opens tokens laid out as version (1 byte), big-endian time (8), IV (16), ciphertext
 * and MAC (32), all wrapped in URL-safe base64. The constructor splits the decoded key into a
 * signing half and an encryption half that the other methods only read. encrypt() supplies time
 * and IV to encrypt_at(), which encrypts first and then signs everything before the MAC. decrypt()
 * goes the other way and checks the MAC before it touches the ciphertext. Failures found here are
 * thrown as FernetError.
 */
#include "base/crypto/fernet.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <chrono>
#include <memory>

#include "base/crypto/digest.h"

namespace quelt::crypto {

namespace {

constexpr unsigned char VERSION = 0x80;
constexpr size_t KEY_SIZE = 32;
constexpr size_t HALF_KEY = 16;
constexpr size_t IV_SIZE = 16;
constexpr size_t BLOCK = 16;
constexpr size_t MAC_SIZE = 32;
// 1 + 8 + 16 = 25 bytes stand before the ciphertext.
constexpr size_t HEADER_SIZE = 1 + 8 + IV_SIZE;

// The shared decoder also takes the standard alphabet and ignores misplaced padding; a token or
// key that is not strictly URL-safe base64 must be refused, not silently reinterpreted.
std::string decode_url_safe(std::string_view text, const char* what) {
    size_t padding = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                        c == '-' || c == '_';
        if (c == '=') {
            ++padding;
        } else if (!alphabet || padding > 0) {
            // Once a "=" was seen, any other character is refused, so padding can stand only at
            // the end.
            throw FernetError(std::string("invalid base64 in Fernet ") + what);
        }
    }
    // Padding is required here: 32 key bytes take 43 characters and one "=", 44 in all, and the
    // same key without the "=" is refused.
    if (padding > 2 || text.size() % 4 != 0) throw FernetError(std::string("invalid base64 length of Fernet ") + what);
    try {
        return base64_decode(text);
    } catch (const std::invalid_argument&) {
        throw FernetError(std::string("invalid base64 in Fernet ") + what);
    }
}

struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

// `key` and `iv` must each hold at least 16 bytes: OpenSSL reads that many through bare pointers
// and is told no length.
std::string aes_128_cbc(bool encrypt, std::string_view key, std::string_view iv, std::string_view input) {
    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw FernetError("cannot create cipher context");
    auto bytes = [](std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); };
    if (EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, bytes(key), bytes(iv), encrypt ? 1 : 0) != 1)
        throw FernetError("cannot set up AES-128-CBC");
    // PKCS7 always adds 1 to 16 bytes when encrypting, so the output can outgrow the input by one
    // block: 16 bytes in give 32 out. The resize below cuts the string to what was written.
    std::string out(input.size() + BLOCK, '\0');
    auto* out_bytes = reinterpret_cast<unsigned char*>(out.data());
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out_bytes, &written, bytes(input), static_cast<int>(input.size())) != 1)
        throw FernetError("AES-128-CBC failed");
    int final_written = 0;
    // Writes the last block behind the earlier output. When decrypting, this is the step that
    // tests the padding.
    if (EVP_CipherFinal_ex(ctx.get(), out_bytes + written, &final_written) != 1)
        throw FernetError(encrypt ? "AES-128-CBC failed" : "invalid Fernet token: bad padding");
    out.resize(static_cast<size_t>(written + final_written));
    return out;
}

}  // namespace

Fernet::Fernet(std::string_view key) {
    std::string raw = decode_url_safe(key, "key");
    if (raw.size() != KEY_SIZE) throw FernetError("Fernet key must be 32 url-safe base64-encoded bytes");
    signing_key_ = raw.substr(0, HALF_KEY);
    encryption_key_ = raw.substr(HALF_KEY);
}

std::string Fernet::generate_key() { return base64_encode(random_bytes(KEY_SIZE), /*url_safe=*/true); }

std::string Fernet::encrypt(std::string_view plain) const {
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // A new IV for each call makes equal plain texts give different tokens.
    return encrypt_at(plain, static_cast<uint64_t>(now.count()), random_bytes(IV_SIZE));
}

std::string Fernet::encrypt_at(std::string_view plain, uint64_t timestamp, std::string_view iv) const {
    if (iv.size() != IV_SIZE) throw FernetError("Fernet IV must be 16 bytes");
    std::string body;
    body.push_back(static_cast<char>(VERSION));
    // Highest byte first: a time of 258 is stored as six zero bytes, then 1 and 2.
    for (int shift = 56; shift >= 0; shift -= 8) body.push_back(static_cast<char>((timestamp >> shift) & 0xFF));
    body.append(iv);
    body += aes_128_cbc(true, encryption_key_, iv, plain);
    // The MAC is computed in full before it is appended, so it covers version, time, IV and
    // ciphertext but not itself.
    body += hmac_sha256(signing_key_, body);
    return base64_encode(body, /*url_safe=*/true);
}

std::string Fernet::decrypt(std::string_view token) const {
    std::string raw = decode_url_safe(token, "token");
    // The shortest token has 25 + 16 + 32 = 73 bytes, because even an empty text encrypts to one
    // padding block. This check also keeps the subtraction and the offsets below within the data.
    if (raw.size() < HEADER_SIZE + BLOCK + MAC_SIZE) throw FernetError("invalid Fernet token: too short");
    if (static_cast<unsigned char>(raw[0]) != VERSION) throw FernetError("invalid Fernet token: unknown version");
    std::string_view signed_part(raw.data(), raw.size() - MAC_SIZE);
    std::string expected = hmac_sha256(signing_key_, signed_part);
    // Constant time, so the check does not leak how much of a forged signature was right.
    if (CRYPTO_memcmp(expected.data(), raw.data() + signed_part.size(), MAC_SIZE) != 0)
        throw FernetError("invalid Fernet token: signature does not match (wrong key or damaged token)");
    std::string_view ciphertext = signed_part.substr(HEADER_SIZE);
    if (ciphertext.size() % BLOCK != 0) throw FernetError("invalid Fernet token: ciphertext is not whole blocks");
    // The IV starts at offset 9, after the version byte and the 8 time bytes.
    return aes_128_cbc(false, encryption_key_, signed_part.substr(9, IV_SIZE), ciphertext);
}

}  // namespace quelt::crypto
