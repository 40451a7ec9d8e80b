#pragma once
// How the profile store keeps account tokens unreadable outside this user's account on this
// machine. The key comes from a random secret of the user's own, kept outside the game folder, and
// the machine's identity: a game folder copied to another user or machine carries neither, and a
// change of network card does not touch either. Tokens of older files are under a key made from
// the network hardware address alone (UtilService::get_user_secret); they are still read, so the
// store can write them again under the new key.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/crypto/fernet.h"

namespace quelt {

// Where the user's token secret lives: token-secret in per_user_data_dir(), or in the per-user
// configuration folder when the game folder `game_dir` would hold the first.
std::filesystem::path token_secret_file(const std::filesystem::path& game_dir);

// The 32 bytes of the secret in `file`. A missing file gives no value, unless `create`: a fresh
// secret is then written, owner-only, and appears whole or not at all (two processes that race
// both end up with the winner's). Throws std::runtime_error for a file that cannot be read or
// written, or that does not hold a secret.
std::optional<std::string> read_token_secret(const std::filesystem::path& file, bool create);

// What ties the key to this machine and user: the system's machine identity and the user id.
std::string machine_value();

// The Fernet key (44 characters) of a secret on a machine.
std::string token_key(std::string_view secret, std::string_view machine);

struct TokenKeySource {
    std::filesystem::path secret_file;  // made the first time a token is written
    std::string machine;                // machine_value(), or another for tests
    std::string legacy_key;             // the key of older files; empty: none
};

// Encrypts under the current key and opens tokens of either key. Safe from any thread.
class TokenCipher {
public:
    // One fixed key, nothing older (tests, tools). A bad key fails every use.
    explicit TokenCipher(std::string_view key);
    explicit TokenCipher(TokenKeySource source);

    // A Fernet token of `plain` under the current key; when the user's secret cannot be had, under
    // the older key (logged), so the token is never stored in the clear. Throws crypto::FernetError.
    std::string encrypt(std::string_view plain) const;

    struct Opened {
        std::string plain;
        bool legacy = false;  // only the older key opened it: the token wants writing again
    };
    // Throws crypto::FernetError when no key opens `token`.
    Opened decrypt(std::string_view token) const;

    // True when the current key is at hand (the secret is made if missing).
    bool current_key_ready() const;

private:
    std::shared_ptr<const crypto::Fernet> current(bool create) const;

    std::optional<TokenKeySource> source_;
    std::shared_ptr<const crypto::Fernet> legacy_;
    std::string key_error_;
    mutable std::mutex mutex_;
    mutable std::shared_ptr<const crypto::Fernet> current_;
};

}  // namespace quelt
