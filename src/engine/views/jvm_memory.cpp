/*
 * Converts JVM arguments between the stored list and the fields of a settings form. split_jvm_args
 * fills the form with the help of parse_memory_arg, and compose_jvm_args builds the list again
 * from the edited texts. Limits become whole gigabytes on the way, so a round trip can change
 * them: "-Xmx1536M" shows as "2" and is stored as "-Xmx2G".
 */
#include "engine/views/jvm_memory.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "base/text/text.h"

namespace quelt {

namespace {

// Enough digits for any plausible memory size; longer runs would overflow the count.
constexpr size_t MAX_DIGITS = 12;

bool all_digits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string digits_of(const std::string& text) {
    std::string digits;
    for (unsigned char c : text) {
        if (std::isdigit(c)) digits += static_cast<char>(c);
    }
    // Leading zeros would make "-Xmx08G", and a limit of 0 stops the JVM from starting: the
    // number itself is what counts, and zero counts as no limit.
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) return {};
    return digits.substr(first);
}

void add_once(std::vector<std::string>& list, const std::string& item) {
    // Keeps the first occurrence in its place, so the order of the arguments survives the removal
    // of repeats.
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

std::optional<MemoryArg> parse_memory_arg(const std::string& argument) {
    const std::string text = trim_whitespace(argument);
    // Five characters are the prefix plus at least one more, so a bare "-Xmx" is no memory
    // argument.
    if (text.size() < 5 || !text.starts_with("-Xm")) return std::nullopt;
    const char kind = text[3];
    if (kind != 'x' && kind != 's') return std::nullopt;
    std::string number = text.substr(4);
    char unit = 'G';
    // Only these four letters are taken off as a unit. Another one, as in "-Xmx512k", stays in the
    // number and fails the digit check.
    if (!number.empty() && std::string("mMgG").find(number.back()) != std::string::npos) {
        unit = static_cast<char>(std::toupper(static_cast<unsigned char>(number.back())));
        number.pop_back();
    }
    if (!all_digits(number)) return std::nullopt;
    const auto significant = number.find_first_not_of('0');
    // Leading zeros do not count towards the cap, and at most 12 significant digits keep
    // std::stoll within range.
    if (significant != std::string::npos && number.size() - significant > MAX_DIGITS) return std::nullopt;
    const long long value = std::stoll(number);
    long long gigabytes = value;
    // Adding 1023 before dividing rounds up: 1536 gives 2559 / 1024 = 2, and 1024 gives 2047 /
    // 1024 = 1.
    if (unit == 'M') gigabytes = std::max(1LL, (value + 1023) / 1024);
    return MemoryArg{kind == 'x', gigabytes};
}

JvmArgsForm split_jvm_args(const std::vector<std::string>& arguments) {
    JvmArgsForm form;
    for (const auto& argument : arguments) {
        const std::string text = trim_whitespace(argument);
        if (auto memory = parse_memory_arg(text)) {
            (memory->is_max ? form.max_gb : form.min_gb) = std::to_string(memory->gigabytes);
        } else if (!text.empty() && !text.starts_with("-Xmx") && !text.starts_with("-Xms")) {
            form.custom.push_back(text);
        }
    }
    return form;
}

std::vector<std::string> compose_jvm_args(const std::string& max_text, const std::string& min_text,
                                          const std::string& custom_text) {
    std::vector<std::string> arguments;
    // The limits go in first, so a custom line that repeats one exactly is dropped. A differing
    // "-Xmx" line is kept after it, and split_jvm_args would then show that later one.
    if (auto digits = digits_of(max_text); !digits.empty()) add_once(arguments, "-Xmx" + digits + "G");
    if (auto digits = digits_of(min_text); !digits.empty()) add_once(arguments, "-Xms" + digits + "G");
    std::istringstream lines(custom_text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trim_whitespace(line);
        if (!line.empty()) add_once(arguments, line);
    }
    return arguments;
}

const std::vector<JvmPreset>& recommended_presets() {
    static const std::vector<JvmPreset> presets = {
        {"keep", "jvm_preset_keep", std::nullopt},
        {"none", "jvm_preset_none", std::vector<std::string>{}},
        {"performance", "jvm_preset_performance",
         std::vector<std::string>{"-XX:+UseG1GC", "-XX:+UseStringDeduplication", "-XX:MaxGCPauseMillis=80",
                                  "-XX:+ParallelRefProcEnabled"}},
    };
    return presets;
}

std::string apply_preset(const std::string& preset_key, const std::string& current_text) {
    for (const auto& preset : recommended_presets()) {
        // Tests whether a list is present, not whether it has entries: "none" carries an empty
        // list and clears the text, while "keep" carries no list and falls through to the current
        // text.
        if (preset.key != preset_key || !preset.arguments) continue;
        std::string text;
        for (const auto& argument : *preset.arguments) text += (text.empty() ? "" : "\n") + argument;
        return text;
    }
    return current_text;
}

}  // namespace quelt
