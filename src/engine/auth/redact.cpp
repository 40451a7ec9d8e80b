#include "engine/auth/redact.h"

#include <string_view>

namespace quelt::auth {

namespace {

constexpr std::string_view MASK = "<redacted>";

struct SecretName {
    std::string_view folded;  // lower case, without "_" and "-"
    // Also taken as "name: value" without quotes (a header or a "key: value" line). Short,
    // common words (code, state, token) count only as JSON members or form fields, so prose
    // such as "error code: 5" stays readable.
    bool loose_colon;
};

constexpr SecretName SECRET_NAMES[] = {
    {"accesstoken", true}, {"refreshtoken", true}, {"idtoken", true},       {"code", false},
    {"codeverifier", true}, {"devicecode", true},  {"clientsecret", true},  {"password", true},
    {"token", false},       {"identitytoken", true}, {"rpsticket", true},   {"state", false},
    {"authorization", true},
};

bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

bool is_space(char c) { return c == ' ' || c == '\t'; }

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Ends an unquoted value: what separates fields in a query, a JSON text, a header list or prose.
bool ends_bare_value(char c) {
    switch (c) {
    case '&': case '#': case '"': case '\'': case ',': case '}': case ']': case ')': case '<': case '>': case '\\':
        return true;
    default:
        return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
    }
}

const SecretName* secret_named(std::string_view word) {
    if (word.size() > 32) return nullptr;
    std::string folded;
    for (char c : word)
        if (c != '_' && c != '-') folded += lower(c);
    for (const auto& name : SECRET_NAMES)
        if (name.folded == folded) return &name;
    return nullptr;
}

bool starts_with_folded(std::string_view text, size_t at, std::string_view lower_prefix) {
    if (text.size() - at < lower_prefix.size()) return false;
    for (size_t i = 0; i < lower_prefix.size(); ++i)
        if (lower(text[at + i]) != lower_prefix[i]) return false;
    return true;
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : s_(text) { out_.reserve(text.size() + 16); }

    std::string run() {
        while (i_ < s_.size()) {
            if (!is_name_char(s_[i_])) {
                copy(1);
                continue;
            }
            const size_t start = i_;
            while (i_ < s_.size() && is_name_char(s_[i_])) ++i_;
            const std::string_view word = s_.substr(start, i_ - start);
            out_.append(word);
            after_word(start, word);
        }
        return std::move(out_);
    }

private:
    // Copies `count` characters, control characters as spaces.
    void copy(size_t count) {
        for (size_t end = std::min(s_.size(), i_ + count); i_ < end; ++i_) {
            const auto c = static_cast<unsigned char>(s_[i_]);
            out_ += (c < 0x20 || c == 0x7f) ? ' ' : static_cast<char>(c);
        }
    }
    void copy_spaces() {
        while (i_ < s_.size() && is_space(s_[i_])) copy(1);
    }

    // Drops an unquoted value up to its end; an Xbox header value ("XBL3.0 x=hash;token") whole.
    void mask_bare(bool stop_at_semicolon) {
        const size_t start = i_;
        if (starts_with_folded(s_, i_, "xbl3.0 x=")) {
            i_ += 9;
            stop_at_semicolon = false;
        }
        while (i_ < s_.size() && !ends_bare_value(s_[i_]) && !(stop_at_semicolon && s_[i_] == ';')) ++i_;
        if (i_ > start) out_.append(MASK);
    }

    // Drops a quoted value; `escaped` for a JSON text inside a JSON string (\"value\"). An
    // unterminated value (cut by the cap) is dropped to the end.
    void mask_quoted(char quote, bool escaped) {
        copy(escaped ? 2 : 1);
        const size_t start = i_;
        while (i_ < s_.size()) {
            if (s_[i_] == '\\') {
                if (escaped && i_ + 1 < s_.size() && s_[i_ + 1] == quote) break;
                i_ += 2;
                continue;
            }
            if (!escaped && s_[i_] == quote) break;
            ++i_;
        }
        if (i_ > s_.size()) i_ = s_.size();
        if (i_ > start) out_.append(MASK);
        if (i_ < s_.size()) copy(escaped ? 2 : 1);
    }

    void after_word(size_t start, std::string_view word) {
        if (word.size() == 6 && starts_with_folded(s_, start, "bearer") && i_ < s_.size() && is_space(s_[i_])) {
            copy_spaces();
            mask_bare(false);
            return;
        }
        if (starts_with_folded(s_, start, "xbl3.0 x=")) {
            copy(start + 9 - i_);
            mask_bare(false);
            return;
        }
        const SecretName* secret = secret_named(word);
        if (!secret) return;
        // A JSON member name ("name" or \"name\") is closed by its quote before the separator.
        const bool opened = start > 0 && (s_[start - 1] == '"' || s_[start - 1] == '\'');
        size_t k = i_;
        if (opened && k < s_.size() && s_[k] == '\\') ++k;
        const bool quoted = opened && k < s_.size() && (s_[k] == '"' || s_[k] == '\'');
        if (quoted) ++k;
        else k = i_;
        while (k < s_.size() && is_space(s_[k])) ++k;
        if (k >= s_.size()) return;
        const char separator = s_[k];
        if (separator != '=' && !(separator == ':' && (quoted || secret->loose_colon))) return;
        copy(k + 1 - i_);
        copy_spaces();
        if (i_ >= s_.size()) return;
        if (s_[i_] == '"' || s_[i_] == '\'') {
            mask_quoted(s_[i_], false);
        } else if (s_[i_] == '\\' && i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
            mask_quoted('"', true);
        } else if (quoted) {
            // A JSON number or literal ("code": 400 in an error body) is no secret.
            return;
        } else if (secret->folded == "authorization") {
            // Keep the scheme ("Bearer", "XBL3.0") readable; the credential after it goes.
            size_t scheme = i_;
            while (scheme < s_.size() && (is_name_char(s_[scheme]) || s_[scheme] == '.')) ++scheme;
            if (scheme > i_ && scheme < s_.size() && s_[scheme] == ' ') {
                copy(scheme - i_);
                copy_spaces();
            }
            mask_bare(false);
        } else if (s_[i_] != '{' && s_[i_] != '[') {
            mask_bare(true);
        }
    }

    std::string_view s_;
    size_t i_ = 0;
    std::string out_;
};

}  // namespace

std::string redact(const std::string& text) {
    std::string_view view = text;
    size_t cut = 0;
    if (view.size() > REDACT_INPUT_CAP) {
        size_t keep = REDACT_INPUT_CAP;
        // Never split a UTF-8 sequence.
        while (keep > 0 && (static_cast<unsigned char>(view[keep]) & 0xC0) == 0x80) --keep;
        cut = view.size() - keep;
        view = view.substr(0, keep);
    }
    std::string out = Scanner(view).run();
    if (cut) out += " ... (" + std::to_string(cut) + " more bytes)";
    return out;
}

std::string redact(const json& value) {
    // Answers may carry bytes that are not UTF-8; a log record must not throw over them.
    return redact(value.dump(-1, ' ', false, json::error_handler_t::replace));
}

}  // namespace quelt::auth
