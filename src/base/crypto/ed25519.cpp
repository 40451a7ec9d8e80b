/*
 * Converts between raw key strings and OpenSSL key handles, and signs and verifies with them.
 * Signing and deriving a public key both load the private key through private_key_of, which throws
 * for a bad size, while generating and deriving both export through raw_public_key. Nothing is
 * kept between calls: each one builds its own handles, and unique_ptr frees them on every path,
 * exceptions included. Verification answers false for the same kinds of failure that make the
 * other functions throw.
 */
#include "base/crypto/ed25519.h"

#include <openssl/evp.h>

#include <memory>
#include <stdexcept>

namespace quelt::crypto {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

Key private_key_of(std::string_view raw) {
    if (raw.size() != ED25519_KEY_SIZE) throw std::invalid_argument("an Ed25519 private key has 32 bytes");
    // The handle goes straight into its owner. A null result is harmless there, since unique_ptr
    // calls no deleter for null.
    Key key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, bytes(raw), raw.size()), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("OpenSSL refused the Ed25519 private key");
    return key;
}

std::string raw_public_key(EVP_PKEY* key) {
    std::string out(ED25519_KEY_SIZE, '\0');
    // `length` works both ways: it goes in as the room in the buffer and comes back as the bytes
    // written, which is why it is checked again after the call.
    size_t length = out.size();
    if (EVP_PKEY_get_raw_public_key(key, reinterpret_cast<unsigned char*>(out.data()), &length) != 1 ||
        length != ED25519_KEY_SIZE)
        throw std::runtime_error("OpenSSL could not export the Ed25519 public key");
    return out;
}

}  // namespace

Ed25519KeyPair ed25519_generate() {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(
        EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* made = nullptr;
    if (!context || EVP_PKEY_keygen_init(context.get()) != 1 || EVP_PKEY_keygen(context.get(), &made) != 1)
        throw std::runtime_error("OpenSSL could not make an Ed25519 key");
    // Ownership is taken before the exports below, which can throw.
    Key key(made, &EVP_PKEY_free);
    Ed25519KeyPair pair;
    pair.private_key.assign(ED25519_KEY_SIZE, '\0');
    size_t length = pair.private_key.size();
    if (EVP_PKEY_get_raw_private_key(key.get(), reinterpret_cast<unsigned char*>(pair.private_key.data()),
                                     &length) != 1 ||
        length != ED25519_KEY_SIZE)
        throw std::runtime_error("OpenSSL could not export the Ed25519 private key");
    pair.public_key = raw_public_key(key.get());
    return pair;
}

// The temporary Key lives until the end of the full expression, so the pointer from get() stays
// valid while raw_public_key uses it.
std::string ed25519_public_key(std::string_view private_key) { return raw_public_key(private_key_of(private_key).get()); }

std::string ed25519_sign(std::string_view private_key, std::string_view message) {
    const Key key = private_key_of(private_key);
    Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    std::string signature(ED25519_SIGNATURE_SIZE, '\0');
    size_t length = signature.size();
    // Ed25519 hashes the message itself: no digest is named, and the one-shot call is required.
    if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length, bytes(message),
                       message.size()) != 1 ||
        length != ED25519_SIGNATURE_SIZE)
        throw std::runtime_error("OpenSSL could not sign with Ed25519");
    return signature;
}

bool ed25519_verify(std::string_view public_key, std::string_view message, std::string_view signature) {
    // Sizes are tested before OpenSSL sees the data, so an empty key or a cut signature is simply
    // a failed check.
    if (public_key.size() != ED25519_KEY_SIZE || signature.size() != ED25519_SIGNATURE_SIZE) return false;
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, bytes(public_key), public_key.size()),
                  &EVP_PKEY_free);
    Context context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!key || !context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Compared with 1 because OpenSSL reports a mismatch as 0 and may report other errors as
    // negative values, which would count as true in a plain boolean test.
    return EVP_DigestVerify(context.get(), bytes(signature), signature.size(), bytes(message), message.size()) == 1;
}

}  // namespace quelt::crypto
