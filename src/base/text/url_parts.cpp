#include "base/text/url_parts.h"
#include "base/text/text.h"

#include <algorithm>
#include <cctype>

namespace quelt::url {

namespace {

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

Parts split(std::string_view address) {
    Parts parts;
    const auto scheme_end = address.find("://");
    if (scheme_end == std::string_view::npos) return parts;
    parts.scheme = ascii_lower(address.substr(0, scheme_end));
    std::string_view rest = address.substr(scheme_end + 3);
    if (const auto hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    if (const auto question = rest.find('?'); question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    std::string_view authority = rest;
    if (const auto slash = rest.find('/'); slash != std::string_view::npos) {
        parts.path = std::string(rest.substr(slash));
        authority = rest.substr(0, slash);
    }
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    // A bracketed IPv6 host keeps its colons.
    const auto bracket = authority.rfind(']');
    const auto colon = authority.rfind(':');
    if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
        parts.port = std::string(authority.substr(colon + 1));
        authority = authority.substr(0, colon);
    }
    parts.host = std::string(authority);
    return parts;
}

std::string decode(std::string_view text, bool plus_is_space) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+' && plus_is_space) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

Params parse_query(std::string_view query) {
    Params params;
    size_t start = 0;
    while (start <= query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view item = query.substr(start, end - start);
        if (!item.empty()) {
            const auto eq = item.find('=');
            if (eq == std::string_view::npos) {
                params.emplace_back(decode(item), "");
            } else {
                params.emplace_back(decode(item.substr(0, eq)), decode(item.substr(eq + 1)));
            }
        }
        start = end + 1;
    }
    return params;
}

std::string form_encode(const Params& pairs) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    auto encode = [](std::string_view text) {
        std::string out;
        for (const unsigned char c : text) {
            if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
                out += static_cast<char>(c);
            } else if (c == ' ') {
                out += '+';
            } else {
                out += '%';
                out += HEX[c >> 4];
                out += HEX[c & 0x0F];
            }
        }
        return out;
    };
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty()) out += '&';
        out += encode(name) + "=" + encode(value);
    }
    return out;
}

Params query_and_fragment_params(std::string_view address) {
    const Parts parts = split(address);
    Params params = parse_query(parts.query);
    std::string_view fragment = parts.fragment;
    if (!fragment.empty() && fragment.front() == '#') fragment.remove_prefix(1);
    for (auto& pair : parse_query(fragment)) params.push_back(std::move(pair));
    return params;
}

std::string first(const Params& params, std::string_view name) {
    for (const auto& [key, value] : params)
        if (key == name) return value;
    return {};
}

bool has(const Params& params, std::string_view name) {
    return std::any_of(params.begin(), params.end(), [&](const auto& pair) { return pair.first == name; });
}

std::string add_params(const std::string& address, const Params& pairs) {
    std::string base = address;
    std::string fragment;
    if (const auto hash = base.find('#'); hash != std::string::npos) {
        fragment = base.substr(hash);
        base.erase(hash);
    }
    std::string query;
    if (const auto question = base.find('?'); question != std::string::npos) {
        query = base.substr(question + 1);
        base.erase(question);
    }
    // An ordered map: a repeated name keeps its first place and its last value.
    Params merged;
    auto put = [&merged](const std::string& name, const std::string& value) {
        for (auto& pair : merged) {
            if (pair.first == name) {
                pair.second = value;
                return;
            }
        }
        merged.emplace_back(name, value);
    };
    for (const auto& [name, value] : parse_query(query)) put(name, value);
    for (const auto& [name, value] : pairs) {
        if (value.empty()) {
            std::erase_if(merged, [&name](const auto& pair) { return pair.first == name; });
        } else {
            put(name, value);
        }
    }
    const std::string encoded = form_encode(merged);
    return base + (encoded.empty() ? "" : "?" + encoded) + fragment;
}

std::string normalized_host(std::string_view host) {
    std::string out = ascii_lower(host);
    while (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

std::string normalized_path(std::string_view path) {
    std::string out = ascii_lower(path);
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

}  // namespace quelt::url
