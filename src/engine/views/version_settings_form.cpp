/*
 * Moves a version's settings between its stored record and the texts of a form. server_form and
 * choice_options prepare what the fields show, installed_launch_versions supplies launch ids found
 * on disk, and apply_version_settings writes the edited values back. Empty fields mostly mean that
 * the stored option is removed, not that an empty text is stored. The caller still has to save the
 * changed record.
 */
#include "engine/views/version_settings_form.h"

#include <algorithm>
#include <cctype>

#include "base/text/text.h"
#include "gamelib/gamelib.h"

namespace quelt {

namespace {

bool all_digits(const std::string& text) {
    // An empty text is refused, so "host:" is not taken as a host with a port.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::optional<int> parse_port(const std::string& text) {
    // At most five digits means stoi cannot overflow. "70000" passes this test and fails the range
    // check below; "00080" gives 80.
    if (!all_digits(text) || text.size() > 5) return std::nullopt;
    const int port = std::stoi(text);
    if (port < 1 || port > 65535) return std::nullopt;
    return port;
}

}  // namespace

std::vector<std::string> installed_launch_versions(const std::filesystem::path& minecraft_dir) {
    std::vector<std::string> ids;
    const json installed = gamelib::get_installed_versions(minecraft_dir.string());
    if (!installed.is_array()) return ids;
    for (const auto& entry : installed) {
        if (auto id = text_member(entry, "id"); !id.empty()) ids.push_back(id);
    }
    return ids;
}

std::vector<std::string> choice_options(std::vector<std::string> available, const std::optional<std::string>& current) {
    // With a and b available and c stored, the field offers c, a, b. An empty or absent value adds
    // nothing.
    if (current && !current->empty() && std::find(available.begin(), available.end(), *current) == available.end()) {
        available.insert(available.begin(), *current);
    }
    return available;
}

ServerForm server_form(const json& options) {
    ServerForm form;
    if (!options.is_object()) return form;
    auto it = options.find("server");
    if (it == options.end()) return form;
    if (it->is_object()) {
        form.host = text_member(*it, "host");
        auto port = it->find("port");
        // The port may be stored as a number or as a text; both are shown as they stand, since the
        // range is checked only on saving.
        if (port != it->end() && port->is_number_integer()) form.port = std::to_string(port->get<long long>());
        else if (port != it->end() && port->is_string()) form.port = port->get<std::string>();
    } else if (it->is_string()) {
        // A plain text, as a hand-edited file may hold: "play.example.org:25566" splits at its
        // one colon when a number follows; anything else is the host as written.
        form.host = it->get<std::string>();
        const auto colon = form.host.rfind(':');
        // The first and last colon must be the same one, so an address such as "::1" stays whole.
        // The port is copied out before the host is shortened, because the resize discards it.
        if (colon != std::string::npos && form.host.find(':') == colon && all_digits(form.host.substr(colon + 1))) {
            form.port = form.host.substr(colon + 1);
            form.host.resize(colon);
        }
    }
    return form;
}

std::optional<std::string> apply_version_settings(Version& record, const VersionSettingsInput& input) {
    // Everything is checked before anything changes, so a refused save leaves the record whole.
    const std::string host = trim_whitespace(input.server_host);
    const std::string port_text = trim_whitespace(input.server_port);
    std::optional<int> port;
    // The port counts only together with a host. When the host is blank, even an unreadable port
    // is accepted and the whole server entry is removed below.
    if (!host.empty() && !port_text.empty()) {
        port = parse_port(port_text);
        if (!port) return std::string(INVALID_PORT);
    }

    const auto arguments = compose_jvm_args(input.max_ram, input.min_ram, input.custom_args);
    if (arguments.empty()) record.options.erase("jvmArguments");
    else record.options["jvmArguments"] = arguments;
    if (input.java_path && !input.java_path->empty()) record.options["executablePath"] = *input.java_path;
    else record.options.erase("executablePath");
    record.loader = input.loader && !input.loader->empty() ? input.loader : std::nullopt;
    if (host.empty()) {
        record.options.erase("server");
    } else {
        json server = {{"host", host}};
        // A host without a port is stored alone, and server_form then shows an empty port.
        if (port) server["port"] = *port;
        record.options["server"] = server;
    }
    record.options["gpuMode"] = input.gpu_mode.empty() ? std::string("dgpu") : input.gpu_mode;
    // A blank name keeps the one the record has.
    if (const std::string name = trim_whitespace(input.name); !name.empty()) record.name = name;
    return std::nullopt;
}

}  // namespace quelt
