/*
 * Turns the processor entries of an install profile into Java command lines, runs them and checks
 * the files they leave. run_processors drives it: it picks the client entries, resolves their
 * declared outputs, skips work already done, and otherwise builds the classpath and arguments,
 * runs the process and compares checksums. substitute resolves references in arguments and outputs
 * through the ProcessorContext, and artifact_path maps library names to files. Entries run one
 * after another in profile order, and the first failure throws, so later ones do not start.
 */
#include "gamelib/loaders/processors.h"

#include <chrono>

#include <sstream>

#include "base/crypto/digest.h"
#include "base/fs/atomic_file.h"
#include "base/fs/confined_path.h"
#include "base/fs/zip_extract.h"
#include "base/process/process_run.h"
#include "gamelib/errors.h"
#include "gamelib/maven.h"
#include "gamelib/platform.h"
#include "base/text/text.h"

namespace quelt::gamelib {

namespace stdfs = std::filesystem;

namespace {

// The slowest real processors (patching the game jar) take a few minutes on a slow machine; one
// that is still running after this has hung and would hold the install open for ever.
constexpr std::chrono::milliseconds PROCESSOR_TIME_LIMIT{20 * 60 * 1000};

// The size test keeps a lone quote, which is both first and last character, from counting as a
// wrapped text.
bool wrapped(const std::string& text, char open, char close) {
    return text.size() >= 2 && text.front() == open && text.back() == close;
}

// "{KEY}" anywhere in the text becomes its data value; "[coords]" as a whole becomes a path.
std::string substitute(const std::string& text, const ProcessorContext& context) {
    if (wrapped(text, '[', ']')) return artifact_path(context.libraries, text.substr(1, text.size() - 2)).string();
    // Quoted text is literal: the quotes go and braces inside are not looked up.
    if (wrapped(text, '\'', '\'')) return text.substr(1, text.size() - 2);
    std::string result;
    for (size_t at = 0; at < text.size();) {
        size_t open = text.find('{', at);
        size_t close = open == std::string::npos ? std::string::npos : text.find('}', open);
        // No further complete "{...}": the rest, an unclosed brace included, is copied as it
        // stands.
        if (close == std::string::npos) {
            result += text.substr(at);
            break;
        }
        std::string key = text.substr(open + 1, close - open - 1);
        auto value = context.data.find(key);
        if (value == context.data.end()) throw GameLibError("The install profile names unknown data {" + key + "}");
        // With KEY set to "a.jar", "x/{KEY}" gives "x/a.jar". The search resumes after the closing
        // brace, so inserted values are not expanded again.
        result += text.substr(at, open - at) + value->second;
        at = close + 1;
    }
    return result;
}

bool applies_to_client(const json& processor) {
    const json sides = processor.value("sides", json());
    // Without a list of sides the processor applies everywhere; an empty list matches nothing and
    // rules the client out.
    if (!sides.is_array()) return true;
    for (const auto& side : sides)
        if (side == "client") return true;
    return false;
}

std::string file_sha1(const stdfs::path& path) {
    std::error_code error;
    // A file that is absent gives an empty text rather than an error, so it fails the comparison
    // with a declared checksum.
    return stdfs::is_regular_file(path, error) ? crypto::sha1_file_hex(path.string()) : std::string();
}

// Output file -> expected SHA-1, both with their references resolved.
std::map<stdfs::path, std::string> declared_outputs(const json& processor, const ProcessorContext& context) {
    std::map<stdfs::path, std::string> outputs;
    const json declared = processor.value("outputs", json::object());
    for (const auto& [key, value] : declared.items()) {
        if (!value.is_string()) throw GameLibError("The install profile has a malformed output: " + key);
        // The checksum goes through substitute too, so it may be quoted or a {KEY}; lower case
        // makes it comparable with file_sha1.
        const std::string sha1 = ascii_lower(substitute(value.get<std::string>(), context));
        outputs[substitute(key, context)] = sha1;
    }
    return outputs;
}

// The last few lines a failing tool printed: usually its exception and where it was thrown.
std::string last_lines(const std::string& output, size_t count) {
    std::vector<std::string> lines;
    std::istringstream stream(output);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty()) lines.push_back(line);
    }
    std::string tail;
    // The size is unsigned, so it is compared before subtracting: 7 lines with a count of 5 start
    // at index 2, 3 lines start at 0.
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        tail += (tail.empty() ? "" : "\n") + lines[i];
    return tail;
}

}  // namespace

stdfs::path artifact_path(const stdfs::path& libraries, const std::string& coordinates) {
    auto name = MavenName::parse(coordinates);
    auto path = name ? fs::confined_path(libraries, name->path()) : std::nullopt;
    if (!path) throw GameLibError("The install profile names a malformed library: " + coordinates);
    return *path;
}

std::string jar_main_class(const stdfs::path& jar, const stdfs::path& work) {
    const std::string member = "META-INF/MANIFEST.MF";
    // The folder name comes from a hash of the jar's path, which keeps the manifests of different
    // jars apart.
    stdfs::path folder = work / ("manifest-" + crypto::to_hex(crypto::sha1(jar.string())).substr(0, 12));
    fs::ExtractOptions options;
    options.accept = [&](const std::string& name) { return name == member; };
    try {
        fs::extract_zip(jar, folder, options);
    } catch (const fs::ZipError& error) {
        throw GameLibError("Could not read " + jar.filename().string() + ": " + error.what());
    }
    // A jar without a manifest reads as empty text and ends in the Main-Class error below.
    std::istringstream manifest(fs::read_file(folder / member).value_or(""));
    std::string line, main_class;
    bool in_main_class = false;
    while (std::getline(manifest, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A leading space continues the previous line: "Main-Class: a.b.Ma" followed by " in"
        // gives "a.b.Main".
        if (in_main_class && !line.empty() && line.front() == ' ') {
            main_class += line.substr(1);  // manifest lines wrap at 72 bytes
            continue;
        }
        // Any other header ends the value, so its own continuation lines are not added to the
        // class name.
        in_main_class = line.starts_with("Main-Class:");
        if (in_main_class) main_class = line.substr(line.find(':') + 1);
    }
    size_t first = main_class.find_first_not_of(' ');
    if (first == std::string::npos) throw GameLibError(jar.filename().string() + " names no Main-Class");
    return main_class.substr(first);
}

void run_processors(const json& processors, const ProcessorContext& context, const InstallCallbacks& callbacks) {
    if (!processors.is_array()) return;
    // Collected first so that the progress total counts just the processors that apply to the
    // client.
    std::vector<json> client;
    for (const auto& processor : processors)
        if (processor.is_object() && applies_to_client(processor)) client.push_back(processor);
    callbacks.max(static_cast<int64_t>(client.size()));
    int64_t done = 0;
    for (const auto& processor : client) {
        const std::string coordinates = processor.value("jar", std::string());
        callbacks.status("Running " + coordinates);
        auto outputs = declared_outputs(processor, context);
        // A processor that declares no outputs cannot be shown to be done, so it runs each time.
        bool finished = !outputs.empty();
        for (const auto& [path, sha1] : outputs) finished = finished && file_sha1(path) == sha1;
        if (finished) {
            callbacks.progress(++done);
            continue;
        }

        stdfs::path jar = artifact_path(context.libraries, coordinates);
        if (!stdfs::is_regular_file(jar)) throw GameLibError("Processor " + coordinates + " is missing: " + jar.string());
        std::string classpath = jar.string();
        for (const auto& entry : processor.value("classpath", json::array())) {
            stdfs::path library = artifact_path(context.libraries, entry.get<std::string>());
            if (!stdfs::is_regular_file(library))
                throw GameLibError("Library " + entry.get<std::string>() + " of processor " + coordinates + " is missing");
            classpath += current_platform().classpath_separator() + library.string();
        }
        std::vector<std::string> command = {context.java, "-cp", classpath, jar_main_class(jar, context.work)};
        for (const auto& argument : processor.value("args", json::array()))
            command.push_back(substitute(argument.get<std::string>(), context));

        auto outcome = run_process(command, {}, PROCESSOR_TIME_LIMIT);
        // A process that never started and one stopped at the limit are told apart before the exit
        // code is looked at.
        if (!outcome.started) throw GameLibError("Could not start Java (" + context.java + ") for processor " + coordinates);
        if (outcome.timed_out)
            throw GameLibError("Processor " + coordinates + " did not finish within " +
                               std::to_string(PROCESSOR_TIME_LIMIT.count() / 60000) + " minutes and was stopped");
        if (!outcome.ok()) {
            std::string tail = last_lines(outcome.output, 5);
            throw GameLibError("Processor " + coordinates + " failed with exit code " + std::to_string(outcome.exit_code) +
                               (tail.empty() ? std::string() : ": " + tail));
        }
        // An exit code of 0 is not enough: each declared output must exist and match its checksum
        // before the step counts as done.
        for (const auto& [path, sha1] : outputs) {
            if (!stdfs::exists(path)) throw GameLibError("Processor " + coordinates + " did not write " + path.string());
            std::string actual = file_sha1(path);
            if (actual != sha1) {
                // A failed delete is ignored so that the checksum error is still the one reported.
                std::error_code ignored;
                stdfs::remove(path, ignored);
                throw GameLibError("Processor " + coordinates + " wrote " + path.filename().string() +
                                   " with SHA1 " + actual + ", expected " + sha1);
            }
        }
        callbacks.progress(++done);
    }
}

}  // namespace quelt::gamelib
