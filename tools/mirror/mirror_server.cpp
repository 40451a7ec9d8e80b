/*
 * Turns fixture files, JSON values and plain texts into canned answers on a loopback server. Each
 * declared route ends in add_text_route, which stores the finished body in a handler, so answering
 * it reads no file; add_route then picks the verb. Routes listed in a JSON file go through the
 * same calls as routes declared in code. Once the server has a port, endpoints_under gives each
 * service key an address below it, so addresses are right only after start(), while routes have to
 * be registered before it.
 */
#include "mirror_server.h"

#include <stdexcept>

#include "base/fs/atomic_file.h"

namespace quelt::mirror {
namespace {

// The extension is compared as written, so "list.JSON" goes out as application/octet-stream.
std::string content_type_of(const std::filesystem::path& file) {
    const auto ext = file.extension().string();
    if (ext == ".json") return "application/json";
    if (ext == ".txt" || ext == ".log") return "text/plain";
    if (ext == ".xml" || ext == ".pom") return "application/xml";
    if (ext == ".html") return "text/html";
    return "application/octet-stream";
}

}  // namespace

// With an empty root nothing is mounted, and relative files given to add_file_route are then
// looked up from the working directory.
MirrorServer::MirrorServer(const std::filesystem::path& root) : root_(root) {
    if (!root_.empty()) server_.serve_directory("/", root_);
}

void MirrorServer::add_route(const std::string& method, const std::string& path, LoopbackServer::Handler handler) {
    if (method == "GET") {
        // The path is escaped first, so the dot in "/all.json" matches only a dot.
        server_.get(literal_pattern(path), std::move(handler));
    } else if (method == "POST") {
        server_.post(literal_pattern(path), std::move(handler));
    } else {
        throw std::runtime_error("Unsupported method " + method + " for " + path);
    }
}

void MirrorServer::add_file_route(const std::string& path, const std::filesystem::path& file, const std::string& method) {
    const auto full = file.is_absolute() ? file : root_ / file;
    // Read once, at registration: a later change to the file is not served, and a missing file
    // stops the setup here.
    const auto content = fs::read_file(full);
    if (!content) throw std::runtime_error("Route " + path + ": no file " + full.string());
    add_text_route(path, *content, 200, content_type_of(full), method);
}

void MirrorServer::add_json_route(const std::string& path, const json& body, int status, const std::string& method) {
    add_text_route(path, body.dump(), status, "application/json", method);
}

void MirrorServer::add_text_route(const std::string& path, const std::string& body, int status,
                                  const std::string& content_type, const std::string& method) {
    // The handler outlives this call, so it holds its own copies of the body and the type.
    add_route(method, path, [body, status, content_type](const httplib::Request&, httplib::Response& res) {
        res.status = status;
        res.set_content(body, content_type.c_str());
    });
}

void MirrorServer::load_routes(const std::filesystem::path& routes_file) {
    // Always throws, so the code after a failed check can rely on the value being there.
    const auto fail = [&](const std::string& why) {
        throw std::runtime_error("Routes file " + routes_file.string() + ": " + why);
    };
    std::optional<std::string> text;
    try {
        text = fs::read_file(routes_file);
    } catch (const std::exception& error) {
        fail(error.what());
    }
    if (!text) fail("not found");
    const auto document = parse_json_object(*text);
    if (!document) fail("not a JSON object");
    const auto routes = document->find("routes");
    if (routes == document->end() || !routes->is_array()) fail("no \"routes\" list");
    // The first usable key of "file", "json", "body" and "status" decides the kind of route. A
    // file route ignores "status" and answers 200, and a status that is not an integer counts as
    // 200.
    for (const auto& route : *routes) {
        if (!route.is_object() || !route.contains("path") || !route["path"].is_string()) {
            fail("a route without a \"path\"");
        }
        const auto path = route["path"].get<std::string>();
        const auto method = route.value("method", std::string("GET"));
        const int status = route.contains("status") && route["status"].is_number_integer() ? route["status"].get<int>() : 200;
        if (route.contains("file") && route["file"].is_string()) {
            add_file_route(path, route["file"].get<std::string>(), method);
        } else if (route.contains("json")) {
            add_json_route(path, route["json"], status, method);
        } else if (route.contains("body") && route["body"].is_string()) {
            add_text_route(path, route["body"].get<std::string>(), status, "text/plain", method);
        } else if (route.contains("status")) {
            add_text_route(path, "", status, "text/plain", method);
        } else {
            fail("route " + path + " has no \"file\", \"json\", \"body\" or \"status\"");
        }
    }
}

Endpoints MirrorServer::endpoints() const {
    return endpoints_under(base_url(), port());
}

void MirrorServer::write_endpoints_file(const std::filesystem::path& file) const {
    fs::write_file_atomic(file, dump_json_file(endpoints().to_json()) + "\n");
}

Endpoints endpoints_under(const std::string& base_url, int port) {
    // Default endpoints are needed only for their keys and for whether each address ends in a
    // slash.
    const json defaults = Endpoints{}.to_json();
    json overrides = json::object();
    for (const auto& [key, value] : defaults.items()) {
        if (!value.is_string()) continue;
        const auto text = value.get<std::string>();
        // Addresses that end in "/" are used by appending paths as they stand: keep the slash.
        overrides[key] = base_url + "/" + key + (text.ends_with("/") ? "/" : "");
    }
    // Set after the loop to replace its generic entries: these two addresses name a document, not
    // a folder. The connectivity pair is a bare host and port, so no path fits there.
    overrides["version_manifest"] = base_url + "/mojang_meta/mc/game/version_manifest_v2.json";
    overrides["java_runtime_list"] = base_url + "/java_runtime_list/all.json";
    overrides["connectivity_host"] = "127.0.0.1";
    overrides["connectivity_port"] = port;
    Endpoints result;
    result.apply(overrides);
    return result;
}

}  // namespace quelt::mirror
