/*
 * Derives the Fernet key for account tokens and encrypts or opens tokens with it. The current key
 * comes from a secret file and the machine value; it is derived on first need and then kept in
 * `current_` under the mutex. Encrypting may create the secret file, while decrypting only reads
 * it. Both turn to the older key when the current one cannot serve, and decrypt marks that case so
 * that a caller can write the token again.
 */
#include "engine/settings/token_cipher.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "base/crypto/digest.h"
#include "base/fs/atomic_file.h"
#include "base/log/logger.h"
#include "base/text/text.h"
#include "engine/settings/launcher_paths.h"

namespace quelt {

namespace {

constexpr size_t SECRET_BYTES = 32;
constexpr const char* SECRET_NAME = "token-secret";
// Names what the key is for, so the same secret could never give the same key for another use.
constexpr std::string_view KEY_PURPOSE = "queltlauncher profile tokens\n";

// A relative XDG_CONFIG_HOME counts as unset. With HOME missing or empty as well, the result is
// /tmp/.config/QueltLauncher.
std::filesystem::path config_dir() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && std::filesystem::path(config).is_absolute()) return std::filesystem::path(config) / "QueltLauncher";
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : "/tmp") / ".config" / "QueltLauncher";
}

// Resolves symlinks in the existing part of both paths before comparing them. With outer /a/b,
// inner /a/b/c gives "c" and counts as within, while inner /a/x gives "../x" and does not. Equal
// paths give "." and count as within.
bool within(const std::filesystem::path& inner, const std::filesystem::path& outer) {
    std::error_code ec;
    const auto relative =
        std::filesystem::weakly_canonical(inner, ec).lexically_relative(std::filesystem::weakly_canonical(outer, ec));
    return !relative.empty() && *relative.begin() != "..";
}

// A file that cannot be opened leaves the line empty, so callers treat missing and blank files
// alike.
std::string read_first_line(const char* path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return trim_whitespace(line);
}

std::string decode_secret(const std::string& text, const std::filesystem::path& file) {
    std::string bytes;
    // A decoding failure leaves `bytes` empty, so malformed text and a wrong length both end at
    // the size check below.
    try {
        bytes = crypto::base64_decode(trim_whitespace(text));
    } catch (const std::exception&) {
    }
    if (bytes.size() != SECRET_BYTES) throw std::runtime_error("the token secret " + file.string() + " is damaged");
    return bytes;
}

// Written under a name of its own, then linked to `file`: a reader sees no file or a whole one,
// and a secret another process made meanwhile is never replaced.
void create_secret(const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path temporary = fs::temporary_sibling(file);
    // O_EXCL makes the call fail on a name that already exists, and mode 0600 applies from the
    // moment the file appears.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + temporary.string() + ": " + std::strerror(errno));
    const std::string text = crypto::base64_encode(crypto::random_bytes(SECRET_BYTES), /*url_safe=*/true) + "\n";
    // A short write counts as failure. The fsync comes before the link, so the final name is not
    // given to content that has yet to reach the disk.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    // link() fails with EEXIST when the target exists, where a rename would replace it.
    const int linked = written ? ::link(temporary.c_str(), file.c_str()) : -1;
    // Saved at once, because the unlink below may change errno.
    const int link_error = errno;
    ::unlink(temporary.c_str());
    if (!written) throw std::runtime_error("cannot write " + temporary.string());
    // EEXIST means another process made its secret first; that is success here, and
    // read_token_secret then reads the winner's file.
    if (linked != 0 && link_error != EEXIST)
        throw std::runtime_error("cannot create " + file.string() + ": " + std::strerror(link_error));
}

}  // namespace

std::filesystem::path token_secret_file(const std::filesystem::path& game_dir) {
    const std::filesystem::path data = per_user_data_dir() / SECRET_NAME;
    if (game_dir.empty() || !within(data, game_dir)) return data;
    return config_dir() / SECRET_NAME;
}

std::optional<std::string> read_token_secret(const std::filesystem::path& file, bool create) {
    try {
        if (auto text = fs::read_file(file)) return decode_secret(*text, file);
        if (!create) return std::nullopt;
        create_secret(file);
        // Read back from the file instead of using the bytes just generated, since another process
        // may have won the link.
        auto text = fs::read_file(file);
        if (!text) throw std::runtime_error("the token secret " + file.string() + " vanished");
        return decode_secret(*text, file);
    } catch (const std::filesystem::filesystem_error& e) {
        throw std::runtime_error(std::string("cannot read the token secret: ") + e.what());
    }
}

// An id of "abc" and user 1000 give "abc\nuid 1000". This text goes into the key, so changing its
// format would leave tokens already stored under the current key unopenable.
std::string machine_value() {
    std::string machine = read_first_line("/etc/machine-id");
    if (machine.empty()) machine = read_first_line("/var/lib/dbus/machine-id");
    return machine + "\nuid " + std::to_string(::getuid());
}

// The HMAC is 32 bytes, which base64 turns into 44 characters including one "=" of padding.
std::string token_key(std::string_view secret, std::string_view machine) {
    std::string message(KEY_PURPOSE);
    message.append(machine);
    return crypto::base64_encode(crypto::hmac_sha256(secret, message), /*url_safe=*/true);
}

// A bad key is remembered, not thrown: `current_` and `source_` stay empty, and encrypt and
// decrypt throw later with this message.
TokenCipher::TokenCipher(std::string_view key) {
    try {
        current_ = std::make_shared<const crypto::Fernet>(key);
    } catch (const crypto::FernetError& e) {
        key_error_ = e.what();
    }
}

TokenCipher::TokenCipher(TokenKeySource source) : source_(std::move(source)) {
    if (source_->legacy_key.empty()) return;
    try {
        legacy_ = std::make_shared<const crypto::Fernet>(source_->legacy_key);
    } catch (const crypto::FernetError& e) {
        Logger::error(std::string("The machine key is unusable: ") + e.what());
    }
}

// Gives null when the secret file is missing and `create` is false, or when a fixed key was bad; a
// damaged secret throws. The lock covers reading and creating, so threads of one cipher settle on
// one key.
std::shared_ptr<const crypto::Fernet> TokenCipher::current(bool create) const {
    std::lock_guard lock(mutex_);
    if (current_ || !source_) return current_;
    // Read again each time while missing: another process of this user may make it meanwhile.
    if (auto secret = read_token_secret(source_->secret_file, create))
        current_ = std::make_shared<const crypto::Fernet>(token_key(*secret, source_->machine));
    return current_;
}

bool TokenCipher::current_key_ready() const {
    try {
        return current(true) != nullptr;
    } catch (const std::exception& e) {
        Logger::error(std::string("The token secret cannot be had: ") + e.what());
        return false;
    }
}

std::string TokenCipher::encrypt(std::string_view plain) const {
    std::shared_ptr<const crypto::Fernet> key;
    std::string problem = key_error_;
    try {
        key = current(true);
    } catch (const std::exception& e) {
        problem = e.what();
    }
    // Reached when the secret could not be read or made; `problem` then holds the reason for the
    // log.
    if (!key && legacy_) {
        Logger::warning("Token stored under the machine key: " + problem);
        key = legacy_;
    }
    if (!key) throw crypto::FernetError(problem.empty() ? "no key to encrypt with" : problem);
    return key->encrypt(plain);
}

TokenCipher::Opened TokenCipher::decrypt(std::string_view token) const {
    std::string problem = key_error_;
    try {
        // Passes false because a newly made secret could not open a token that already exists. A
        // failed decryption lands in the same catch as an unreadable secret, so either one leads
        // on to the older key.
        if (auto key = current(false)) return {key->decrypt(token), false};
    } catch (const std::exception& e) {
        problem = e.what();
    }
    if (legacy_) {
        try {
            return {legacy_->decrypt(token), true};
        } catch (const crypto::FernetError& e) {
            // The current key's failure, if there was one, takes precedence in the final message.
            if (problem.empty()) problem = e.what();
        }
    }
    throw crypto::FernetError(problem.empty() ? "no key opens this token" : problem);
}

}  // namespace quelt
