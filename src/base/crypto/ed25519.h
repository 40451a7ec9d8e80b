#pragma once
// Ed25519 signatures over OpenSSL's EVP interface, on raw keys: a 32-byte public key, a 32-byte
// private key (the seed) and 64-byte signatures over the message's exact bytes. These are the
// forms `openssl pkeyutl -sign -rawin` and `openssl pkey -outform DER | tail -c 32` produce.
//
// Usage:
//   auto pair = crypto::ed25519_generate();
//   auto signature = crypto::ed25519_sign(pair.private_key, body);
//   bool good = crypto::ed25519_verify(pair.public_key, body, signature);
#include <string>
#include <string_view>

namespace quelt::crypto {

constexpr size_t ED25519_KEY_SIZE = 32;
constexpr size_t ED25519_SIGNATURE_SIZE = 64;

struct Ed25519KeyPair {
    std::string private_key;  // 32 raw bytes
    std::string public_key;   // 32 raw bytes
};

// A fresh pair from the OS's secure source. Throws std::runtime_error when OpenSSL fails.
Ed25519KeyPair ed25519_generate();
// The public half of a 32-byte private key. Throws std::invalid_argument for a key of another size.
std::string ed25519_public_key(std::string_view private_key);
// The 64-byte signature of `message`. Throws std::invalid_argument for a key of another size.
std::string ed25519_sign(std::string_view private_key, std::string_view message);
// True only for a 64-byte signature of exactly `message` by the holder of `public_key`. Keys and
// signatures of the wrong size are false, never an error.
bool ed25519_verify(std::string_view public_key, std::string_view message, std::string_view signature);

}  // namespace quelt::crypto
