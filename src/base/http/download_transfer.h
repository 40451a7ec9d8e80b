#pragma once
// One attempt at one item of the download pipeline: its easy handle, its temporary file and the
// digests that grow as the body streams in, so a fresh file is never read back to be checked.
// Internal to base/http.
#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/http/curl_common.h"
#include "base/http/download_checks.h"

namespace quelt::http::detail {

struct Transfer {
    size_t index = 0;
    CURL* easy = nullptr;
    std::FILE* file = nullptr;
    std::filesystem::path temporary;
    std::optional<BodyDigests> digests;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> limit;
    bool too_large = false;
    std::string write_error;
    IdleWatch idle;
    curl_slist* headers = nullptr;
    std::string post_body;
    char error_buffer[CURL_ERROR_SIZE] = {};
    std::uint64_t* batch_bytes = nullptr;
    std::uint64_t* batch_announced = nullptr;

    explicit Transfer(double idle_seconds) : idle(idle_seconds) {}
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;
    // Closes and deletes the temporary file: a failed or abandoned attempt leaves nothing behind.
    void discard_temporary();
};

// Connections live in a multi handle; keeping one per thread lets the next batch of an install
// (or the next install) start on connections that are already open. Easy handles are kept too.
class ConnectionPool {
public:
    ConnectionPool() = default;
    ~ConnectionPool();
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;
    // The thread's multi handle, or a fresh one while it is in use (a batch inside a callback).
    CURLM* take_multi();
    void give_back(CURLM* multi);
    CURL* take_easy();  // reset, ready for new options
    void give_back_easy(CURL* easy) { idle_.push_back(easy); }

private:
    CURLM* multi_ = nullptr;
    bool busy_ = false;
    std::vector<CURL*> idle_;
};

// The calling thread's pool.
ConnectionPool& thread_pool();

// libcurl's write callback for a Transfer: writes, hashes and counts each piece as it arrives.
size_t on_body(char* data, size_t size, size_t count, void* user);

}  // namespace quelt::http::detail
