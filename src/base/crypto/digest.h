#pragma once
// Digests and encodings over OpenSSL: SHA-1 and SHA-512 for download checks, SHA-256 for keys
// and PKCE, MD5 for offline player identifiers. HashStream hashes data as it streams in.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quelt::crypto {

std::string sha1(std::string_view data);    // 20 raw bytes
std::string sha256(std::string_view data);  // 32 raw bytes
std::string sha512(std::string_view data);  // 64 raw bytes
std::string md5(std::string_view data);     // 16 raw bytes
std::string hmac_sha256(std::string_view key, std::string_view data);  // 32 raw bytes
// For secrets: the time taken tells nothing of where two texts of one length differ.
bool equal_in_constant_time(std::string_view a, std::string_view b);

std::string to_hex(std::string_view bytes);  // lower case
std::string base64_encode(std::string_view bytes, bool url_safe = false);
// Accepts both alphabets and missing padding; throws std::invalid_argument on bad input.
std::string base64_decode(std::string_view text);
std::string random_bytes(size_t count);  // from the OS's secure source

enum class HashAlgorithm { sha1, sha512 };

class HashStream {
public:
    explicit HashStream(HashAlgorithm algorithm = HashAlgorithm::sha1);
    ~HashStream();
    HashStream(const HashStream&) = delete;
    HashStream& operator=(const HashStream&) = delete;
    void update(std::string_view data);
    std::string hex_digest();  // finishes the stream
    void reset();

private:
    HashAlgorithm algorithm_;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// SHA-1, SHA-256 and SHA-512 of a file's content as lower-case hex, read in pieces; throw
// std::runtime_error when the file cannot be read.
std::string sha1_file_hex(const std::string& path);
std::string sha256_file_hex(const std::string& path);
std::string sha512_file_hex(const std::string& path);

}  // namespace quelt::crypto
