#pragma once
// The checks a downloaded body must pass before it may take its destination's place, shared by
// the pipeline's transfers and its look at files already present. Internal to base/http.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/crypto/digest.h"
#include "base/http/download_batch.h"

namespace quelt::http::detail {

// The digests an item expects, computed as its body streams in; only those it names are kept.
class BodyDigests {
public:
    explicit BodyDigests(const DownloadItem& item);
    void update(std::string_view piece);
    // Why a body of `received` bytes may not replace the destination ("Size mismatch: ...",
    // "SHA1 mismatch: ...", "SHA512 mismatch: ..."), or none when it passes. Finishes the digests.
    std::optional<std::string> mismatch(const DownloadItem& item, std::uint64_t received);

private:
    std::optional<crypto::HashStream> sha1_;
    std::optional<crypto::HashStream> sha512_;
};

}  // namespace quelt::http::detail
