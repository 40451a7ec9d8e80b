#pragma once
// Fernet tokens (version 0x80: AES-128-CBC with PKCS7, HMAC-SHA256, URL-safe base64): how the
// profile store keeps account tokens unreadable on disk. Build with a 44-character key, then
// encrypt() and decrypt(); decrypt() accepts tokens of any age and throws FernetError otherwise.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace quelt::crypto {

class FernetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Fernet {
public:
    // `key`: URL-safe base64 of 32 bytes (signing key, then encryption key). Throws FernetError.
    explicit Fernet(std::string_view key);

    // A token for `plain` with a fresh random IV and the current time.
    std::string encrypt(std::string_view plain) const;
    // The same with the time and IV given, so published vectors can be reproduced.
    std::string encrypt_at(std::string_view plain, uint64_t timestamp, std::string_view iv) const;
    // The plain bytes of `token`; throws FernetError for a malformed, forged or foreign token.
    std::string decrypt(std::string_view token) const;

    // A new random key in the same 44-character form.
    static std::string generate_key();

private:
    std::string signing_key_;
    std::string encryption_key_;
};

}  // namespace quelt::crypto
