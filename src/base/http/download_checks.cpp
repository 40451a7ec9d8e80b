/*
 * Decides whether a file's content is what an item asks for: BodyDigests hashes a body piece by
 * piece as it arrives and gives a verdict at the end, while destination_matches() judges a file
 * already on disk.
 */
#include "base/http/download_checks.h"

#include <system_error>

namespace quelt::http {
namespace detail {

// Creates just the hashers the item has a digest for. mismatch() must get the same item, as it
// reads an expected digest whenever the hasher exists.
BodyDigests::BodyDigests(const DownloadItem& item) {
    if (item.expected_sha1) sha1_.emplace(crypto::HashAlgorithm::sha1);
    if (item.expected_sha512) sha512_.emplace(crypto::HashAlgorithm::sha512);
}

void BodyDigests::update(std::string_view piece) {
    if (sha1_) sha1_->update(piece);
    if (sha512_) sha512_->update(piece);
}

std::optional<std::string> BodyDigests::mismatch(const DownloadItem& item, std::uint64_t received) {
    // Size goes first: a truncated body is reported as such rather than as a wrong digest.
    if (item.expected_size && received != *item.expected_size)
        return "Size mismatch: expected " + std::to_string(*item.expected_size) + ", got " + std::to_string(received);
    if (sha1_) {
        const std::string actual = sha1_->hex_digest();
        if (actual != *item.expected_sha1) return "SHA1 mismatch: expected " + *item.expected_sha1 + ", got " + actual;
    }
    if (sha512_) {
        const std::string actual = sha512_->hex_digest();
        if (actual != *item.expected_sha512)
            return "SHA512 mismatch: expected " + *item.expected_sha512 + ", got " + actual;
    }
    return std::nullopt;
}

}  // namespace detail

bool destination_matches(const DownloadItem& item, bool verify_sha1, fs::DigestCache* digests) {
    namespace stdfs = std::filesystem;
    std::error_code error;
    if (!stdfs::is_regular_file(item.destination, error)) return false;
    if (item.expected_size) {
        const auto size = stdfs::file_size(item.destination, error);
        if (error || size != *item.expected_size) return false;
    }
    // Turns off the SHA-512 check too, leaving just the size.
    if (!verify_sha1) return true;
    try {
        if (item.expected_sha1) {
            const std::string actual =
                digests ? digests->sha1(item.destination) : crypto::sha1_file_hex(item.destination.string());
            if (actual != *item.expected_sha1) return false;
        }
        if (item.expected_sha512 && crypto::sha512_file_hex(item.destination.string()) != *item.expected_sha512)
            return false;
    } catch (const std::exception&) {
        // A file that cannot be read counts as not matching, so it is fetched again.
        return false;
    }
    return true;
}

}  // namespace quelt::http
