// Fuzzes unpacking a zip archive. The input is written as a zip file and unpacked twice into
// fresh folders: once whole, once as a pack's overrides (member prefix, excluded prefix) into a
// folder where a link to a neighbouring folder was planted. Nothing may land outside the target
// folders, the planted link must not be followed, and only ZipError may come out.
#include "base/fs/confined_path.h"
#include "base/fs/zip_extract.h"
#include "fuzz_support.h"

using namespace quelt;
using namespace quelt::fs;

namespace {

namespace stdfs = std::filesystem;

void check_inside(const stdfs::path& target, const ExtractReport& report) {
    for (const auto& path : report.written) {
        if (!fuzz::lexically_inside(target, path) || !resolves_inside(target, path))
            fuzz::fail("wrote a member outside the target: " + path.string());
        std::error_code error;
        if (!stdfs::is_regular_file(stdfs::symlink_status(path, error)))
            fuzz::fail("a reported member is not a regular file: " + path.string());
    }
}

// Every entry below `sandbox` must be one of the expected ones or lie inside a target.
void check_sandbox(const stdfs::path& sandbox, const std::vector<stdfs::path>& targets) {
    std::error_code error;
    for (stdfs::recursive_directory_iterator it(sandbox, error), end; !error && it != end;
         it.increment(error)) {
        const auto& path = it->path();
        const auto name = path.lexically_relative(sandbox).generic_string();
        if (name == "archive.zip" || name == "outside" || name == "outside/sentinel") continue;
        bool inside = false;
        for (const auto& target : targets) inside = inside || fuzz::lexically_inside(target, path);
        if (!inside) fuzz::fail("something landed outside the target folders: " + path.string());
    }
    if (error) fuzz::fail("cannot walk the sandbox: " + error.message());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto sandbox = fuzz::scratch_dir() / "zip";
    std::error_code ignored;
    stdfs::remove_all(sandbox, ignored);
    const auto archive = sandbox / "archive.zip";
    fuzz::write_bytes(archive, fuzz::as_text(data, size));
    fuzz::write_bytes(sandbox / "outside" / "sentinel", "keep");

    const auto whole = sandbox / "whole";
    try {
        check_inside(whole, extract_zip(archive, whole));
    } catch (const ZipError&) {
    }

    const auto overrides = sandbox / "overrides";
    stdfs::create_directories(overrides);
    stdfs::create_directory_symlink("../outside", overrides / "planted");
    ExtractOptions options;
    options.member_prefix = "overrides/";
    options.exclude_prefixes = {"META-INF/"};
    try {
        check_inside(overrides, extract_zip(archive, overrides, options));
    } catch (const ZipError&) {
    }

    check_sandbox(sandbox, {whole, overrides});
    std::error_code error;
    auto entries =
        std::distance(stdfs::directory_iterator(sandbox / "outside", error), stdfs::directory_iterator());
    if (error || entries != 1 || stdfs::file_size(sandbox / "outside" / "sentinel", error) != 4)
        fuzz::fail("the folder behind the planted link was written to");
    return 0;
}
