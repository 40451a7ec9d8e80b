/*
 * Answers theme lookups by name and turns colours into style-sheet text. Theme::value() searches
 * two constant tables, and the typed readers narrow its result through narrowed(), so an unknown
 * name and a value of the wrong kind both end in ThemeValueMissing. The property_ functions read
 * the widget default maps the other way: they never throw for a missing or mismatched entry and
 * give the caller's fallback. Nothing here changes after the tables are built on first use.
 */
#include "ui/theme/theme.h"

#include <algorithm>
#include <functional>

namespace quelt {

namespace {

// A function-local static is built on the first call, under the language's guarantee that only one
// thread does it, so a lookup from another file's static initialiser still finds a filled table.
// Numbers are written as doubles, the alternative that Theme::number() asks for. Colours stay as
// text here and are parsed by Theme::color() on each lookup.
const std::map<std::string, ThemeValue>& value_table() {
    static const std::map<std::string, ThemeValue> table = {
        // Palette
        {"primary", "#17C3A2"}, {"primary_dark", "#0F8D77"}, {"primary_light", "#7BE3D2"},
        {"border_color", "#1C2825"}, {"border_light_color", "#243530"},
        {"bg_primary", "#0B1412"}, {"bg_header_footer", "#0E1917"}, {"bg_pages", "#0E1B18"},
        {"bg_card", "#101B19"}, {"bg_list", "#11211D"}, {"bg_play_btn", "#2B6B56"},
        {"bg_tooltip", "#0E1917"}, {"text_color", "#E6F6F2"}, {"text_secondary", "#BED7D2"},
        {"text_tertiary", "#8DA7A2"}, {"text_disabled", "#59706C"}, {"success", "#4CAF50"},
        {"error", "#F44336"}, {"info", "#1FB5D7"}, {"play_icon_color", "#E6F6F2"},
        {"color_transparent", "transparent"}, {"color_white", "#FFFFFF"},
        {"color_red", "#F44336"}, {"color_green", "#4CAF50"},
        // Opacities
        {"alpha_input", 0.95}, {"alpha_hover", 0.12}, {"alpha_header_footer", 0.3},
        {"alpha_card_gradient_start", 0.85}, {"alpha_card_gradient_end", 0.75},
        {"alpha_action_shadow", 0.5}, {"alpha_modal_bg", 0.95}, {"alpha_progress_bg", 0.3},
        {"alpha_progress_ring_bg", 0.8},
        // Text sizes, spacings, paddings, radii, strokes
        {"text_size_small", 10.0}, {"text_size_xs", 12.0}, {"text_size_sm", 13.0},
        {"text_size_medium", 14.0}, {"text_size_large", 14.0}, {"text_size_lg", 16.0},
        {"text_size_xl", 18.0}, {"text_size_2xl", 20.0}, {"text_size_icon_large", 64.0},
        {"radius_sm", 10.0}, {"radius_md", 15.0}, {"radius_xl", 20.0},
        {"spacing_none", 0.0}, {"spacing_xs", 5.0}, {"spacing_sm", 8.0}, {"spacing_md", 12.0},
        {"spacing_lg", 15.0}, {"padding_xs", 4.0}, {"padding_md", 8.0}, {"padding_lg", 10.0},
        {"padding_xl", 20.0}, {"padding_2xl", 25.0}, {"spacer_lg", 20.0},
        {"stroke_width_sm", 2.0},
        // Layout and component sizes
        {"sidebar_width", 240.0}, {"footer_height", 50.0}, {"home_spacing", 15.0},
        {"home_run_spacing", 15.0}, {"home_card_size", 150.0}, {"search_input_width", 400.0},
        {"search_input_height", 40.0}, {"modpacks_per_page", 56.0}, {"jvm_args_min_lines", 12.0},
        {"jvm_args_max_lines", 24.0}, {"input_width", 480.0}, {"input_height", 56.0},
        // Fields, drop-downs and buttons that stand side by side share this height.
        {"control_height", 40.0}, {"focus_ring_width", 2.0},
        // Room between the header's line and the first control of every page.
        {"page_top_margin", 12.0},
        {"input_border_radius", 10.0}, {"version_image_size_compact", 48.0},
        {"modal_width", 480.0}, {"modal_height", 180.0}, {"modal_width_md", 500.0},
        {"modal_actions_alignment", "end"}, {"progress_bar_width", 500.0},
        {"progress_ring_size", 24.0}, {"progress_button_size", 40.0},
        {"badge_padding_h", 8.0}, {"badge_padding_v", 4.0}, {"badge_radius", 10.0},
        // Version card
        {"card_action_button_size", 45.0}, {"card_action_icon_size", 24.0},
        {"card_animation_duration", 180.0}, {"card_badge_text_size", 9.0},
        {"card_badge_padding_h", 6.0}, {"card_badge_padding_v", 2.0}, {"card_badge_radius", 8.0},
        {"card_border_radius", 12.0}, {"card_border_width", 1.5}, {"card_border_opacity", 0.15},
        {"card_hover_scale", 1.04}, {"card_hover_shadow_spread", 2.0},
        {"card_hover_shadow_blur", 16.0}, {"card_hover_shadow_opacity", 0.35},
        {"card_hover_shadow_offset_y", 5.0}, {"card_image_height", 75.0},
        {"card_shadow_spread", 1.0}, {"card_shadow_blur", 10.0}, {"card_shadow_opacity", 0.2},
        {"card_shadow_offset_y", 3.0}, {"card_title_max_lines", 2.0}, {"card_title_size", 13.0},
        // Weights, motion, notices
        {"font_weight_medium", 500.0}, {"font_weight_semibold", 600.0},
        {"font_weight_bold", 700.0}, {"animation_duration_fast", 150.0},
        {"animation_duration_normal", 300.0}, {"animation_curve_default", "ease-out"},
        {"snackbar_duration", 4000.0}, {"snackbar_elevation", 8.0}, {"scale_default", 1.0},
        {"scale_hover", 1.1},
    };
    return table;
}

using PaddingFactory = std::function<Padding()>;

// The records list left, top, right and bottom in that order: card_title_padding is 6 on three
// sides and 3 at the bottom. Each entry is a function, so a lookup has to call it to get its
// Padding, as Theme::value() does.
const std::map<std::string, PaddingFactory>& factory_table() {
    static const std::map<std::string, PaddingFactory> table = {
        {"card_badge_container_padding", [] { return Padding{0, 0, 4, 0}; }},
        {"card_image_padding", [] { return Padding{0, 4, 0, 0}; }},
        {"card_title_padding", [] { return Padding{6, 6, 6, 3}; }},
        {"modal_title_padding", [] { return Padding{20, 20, 20, 0}; }},
        {"modal_padding", [] { return Padding::all(24); }},
        {"modal_actions_padding", [] { return Padding::all(20); }},
        {"profile_content_padding", [] { return Padding{16, 0, 16, 0}; }},
        {"profile_btn_padding", [] { return Padding{6, 0, 0, 6}; }},
        {"version_content_padding", [] { return Padding{16, 0, 16, 0}; }},
        {"version_btn_padding", [] { return Padding{6, 0, 0, 6}; }},
    };
    return table;
}

// `found` is a local copy of the value, so the result is returned by value and not as a pointer
// into it. For example, Theme::number("primary") finds the text "#17C3A2", std::get_if<double>
// gives null, and the call throws with the name "primary".
template <typename T>
T narrowed(const std::string& name) {
    auto found = Theme::value(name);
    if (auto* v = std::get_if<T>(&found)) return *v;
    throw ThemeValueMissing(name);
}

}  // namespace

// The order decides for a name present in both tables: the plain value would hide the factory.
// Keep names unique across the two.
ThemeValue Theme::value(const std::string& name) {
    if (auto it = value_table().find(name); it != value_table().end()) return it->second;
    if (auto it = factory_table().find(name); it != factory_table().end()) return it->second();
    throw ThemeValueMissing(name);
}

double Theme::number(const std::string& name) { return narrowed<double>(name); }
std::string Theme::text(const std::string& name) { return narrowed<std::string>(name); }
Padding Theme::padding(const std::string& name) { return narrowed<Padding>(name); }

// Fails in two places with the same exception: when the entry is not text, and when the text is
// not a colour. "modal_actions_alignment" passes the first check but holds "end", which QColor
// cannot parse. "transparent" is a colour name QColor knows, so color_transparent gives a valid
// colour with zero opacity.
QColor Theme::color(const std::string& name) {
    QColor c(QString::fromStdString(narrowed<std::string>(name)));
    if (!c.isValid()) throw ThemeValueMissing(name);
    return c;
}

// Works on a copy, so the caller's colour keeps its opacity. Values outside 0 to 1 are clamped
// first, since setAlphaF() expects that range: 1.2 becomes 1.0 and -0.1 becomes 0.
QColor Theme::op(double alpha, const QColor& color) {
    QColor c = color;
    c.setAlphaF(static_cast<float>(std::clamp(alpha, 0.0, 1.0)));
    return c;
}

PropertyMap Theme::common_styles() { return Defaults::common_styles(); }

// The fallback covers both a missing key and a value of another kind. Asking for the number
// "color" in the tooltip set finds a QColor and returns `fallback`, so a misspelt key shows up as
// a default size, not as an exception.
double property_number(const PropertyMap& map, const std::string& key, double fallback) {
    auto it = map.find(key);
    if (it == map.end()) return fallback;
    if (auto* v = std::get_if<double>(&it->second)) return *v;
    return fallback;
}

// Matches only entries stored as QColor; a colour name stored as text is not parsed. With the
// default argument a miss gives an invalid QColor, which the caller can recognise with isValid().
QColor property_color(const PropertyMap& map, const std::string& key, const QColor& fallback) {
    auto it = map.find(key);
    if (it == map.end()) return fallback;
    if (auto* v = std::get_if<QColor>(&it->second)) return *v;
    return fallback;
}

// Only a stored bool counts: a number such as 1.0 under the key gives the fallback, not true.
bool property_flag(const PropertyMap& map, const std::string& key, bool fallback) {
    auto it = map.find(key);
    if (it == map.end()) return fallback;
    if (auto* v = std::get_if<bool>(&it->second)) return *v;
    return fallback;
}

// Channels are 0 to 255 and the opacity is 0 to 1 with three decimals: primary at 0.12 becomes
// "rgba(23, 195, 162, 0.120)". QString::number() writes a decimal point whatever the system
// locale, which the style-sheet syntax needs.
QString css(const QColor& color) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(QString::number(color.alphaF(), 'f', 3));
}

}  // namespace quelt
