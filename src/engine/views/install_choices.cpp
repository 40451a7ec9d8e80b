/*
 * Prepares what the install dialog offers: labelled loader versions and a free name for the new
 * version. Both functions work only on the lists and texts passed in.
 */
#include "engine/views/install_choices.h"

#include <algorithm>

#include "base/text/text.h"
#include "engine/views/version_dialog_rules.h"

namespace quelt {

std::vector<LoaderVersionOption> loader_version_options(const std::vector<gamelib::LoaderVersion>& published,
                                                        bool unstable, const TextLookup& texts) {
    std::vector<LoaderVersionOption> options;
    // A game version with betas only still offers them: an empty list would offer nothing at all.
    const bool any_stable = std::any_of(published.begin(), published.end(), [](const auto& v) { return v.stable; });
    // One pass per group keeps the published order inside each, so newest first holds only if the
    // caller's list is already sorted that way.
    for (const bool stable_pass : {true, false}) {
        if (!stable_pass && !unstable && any_stable) break;
        for (const auto& entry : published) {
            if (entry.stable != stable_pass) continue;
            std::string label = entry.version;
            // Recommended is tested first, so an entry that is both recommended and unstable gets
            // the recommended label.
            if (entry.recommended)
                label = texts.trans("loader_version_recommended", {{"version", entry.version}});
            else if (!entry.stable)
                label = texts.trans("loader_version_unstable", {{"version", entry.version}});
            options.push_back({entry.version, label});
        }
    }
    return options;
}

std::string suggested_version_name(const std::string& kind_name, const std::string& choice, bool is_pack,
                                   const std::vector<Version>& records) {
    const std::string base = trim_whitespace(is_pack ? choice : kind_name + " " + choice);
    if (base.empty()) return {};
    std::string name = base;
    // Numbering starts at 2 and stops at 999, so the loop ends even if no number cures the
    // problem; that last name is returned unchecked.
    for (int n = 2; new_name_problem(name, records) && n < 1000; ++n) name = base + " " + std::to_string(n);
    return name;
}

}  // namespace quelt
