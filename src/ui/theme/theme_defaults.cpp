/*
 * Supplies the starting properties for each widget kind as maps from property name to value. Most
 * sets are written out directly from theme lookups and fixed numbers, while the text field and the
 * drop-down start from common_styles() and add or replace entries in their own copy. Readers pick
 * entries out by key and kind, so a key's spelling and its stored type are both part of what
 * callers depend on.
 */
#include "ui/theme/theme.h"

// The default property sets of the widget kinds. Every set looks its values up at call time,
// so it always reflects the tables.
namespace quelt::Defaults {

namespace {
// These two helpers let ThemeValueMissing through, so one misspelt name makes the whole set fail
// to build instead of leaving an entry out.
QColor c(const char* name) { return Theme::color(name); }
double n(const char* name) { return Theme::number(name); }
}  // namespace

// Shared base of the text field and the drop-down, so a change here reaches both. The style sheet
// also takes its field background, text, border and focus colours from this map.
PropertyMap common_styles() {
    return {
        {"color", c("text_color")},
        {"label_style", c("text_color")},
        {"label_weight", n("font_weight_medium")},
        {"prefix_style", c("text_color")},
        {"suffix_style", c("text_color")},
        {"text_style", c("text_color")},
        {"counter_style", c("text_color")},
        {"helper_style", c("text_secondary")},
        {"hint_style", Theme::op(0.7, "text_tertiary")},
        {"focused_color", c("text_color")},
        {"focused_border_color", c("primary_light")},
        {"border_color", Theme::op(0.55, "text_tertiary")},
        {"filled", true},
        {"dense", true},
        {"bgcolor", Theme::op(n("alpha_input"), "bg_list")},
        {"fill_color", Theme::op(n("alpha_input"), "bg_list")},
        {"content_padding", Padding::symmetric(12, 12)},
    };
}

PropertyMap text() { return {{"visible", true}}; }

PropertyMap textfield() {
    // common_styles() returns a new map, so the assignments below touch this set alone. Assigning
    // through [] adds a missing key and replaces an existing one.
    auto map = common_styles();
    map["border_radius"] = 8.0;
    map["height"] = n("control_height");
    return map;
}

PropertyMap dropdown() {
    auto map = common_styles();
    map["border_radius"] = 8.0;
    map["dense"] = true;
    map["height"] = n("control_height");
    return map;
}

// Padding::symmetric() takes the vertical amount first: (6, 12) means 6 above and below, 12 left
// and right. The focused background is fully opaque primary_dark, the same colour as the hovered
// one.
PropertyMap elevatedbutton() {
    return {
        {"bgcolor", c("primary")},
        {"bgcolor_hovered", c("primary_dark")},
        {"bgcolor_focused", Theme::op(1.0, "primary_dark")},
        {"bgcolor_disabled", Theme::op(0.35, "primary")},
        {"color", c("bg_primary")},
        {"padding", Padding::symmetric(6, 12)},
        {"border_radius", 8.0},
        {"border_width", 1.0},
        {"border_color", c("border_light_color")},
    };
}

// The hover tint is twice alpha_hover, 0.24 with the table's 0.12, and follows that entry when it
// changes. Theme::op() stops the product at 1.
PropertyMap iconbutton() {
    return {
        {"icon_color", c("text_color")},
        {"bgcolor", c("color_transparent")},
        {"bgcolor_hovered", Theme::op(n("alpha_hover") * 2, "primary")},
        {"border_radius", 8.0},
    };
}

// An empty set is valid: every property_ reader then returns the fallback its caller passed.
PropertyMap container() { return {}; }

PropertyMap checkbox() {
    return {
        {"fill_color", Theme::op(0.3, "primary")},
        {"fill_color_checked", c("primary")},
        {"check_color", c("bg_primary")},
        {"overlay_color", Theme::op(n("alpha_hover"), "primary")},
    };
}

PropertyMap switch_() {
    return {
        {"thumb_color_on", c("primary")},
        {"track_color_on", Theme::op(0.5, "primary")},
        {"thumb_color_off", c("text_tertiary")},
        {"track_color_off", Theme::op(0.3, "text_tertiary")},
    };
}

PropertyMap progressbar() {
    return {{"color", c("primary")},
            {"bgcolor", Theme::op(0.2, "primary")},
            {"border_radius", 4.0},
            {"bar_height", 6.0}};
}

// The size and stroke are this set's own numbers; changing progress_ring_size in the table does
// not reach them.
PropertyMap progressring() {
    return {{"color", c("primary")}, {"stroke_width", 4.0}, {"width", 40.0}, {"height", 40.0}};
}

PropertyMap listview() { return {{"spacing", 4.0}, {"padding", Padding::all(8)}}; }

PropertyMap gridview() {
    return {{"runs_count", 10.0},       {"child_aspect_ratio", 0.9}, {"spacing", 8.0},
            {"run_spacing", 8.0},       {"padding", Padding::all(8)}};
}

PropertyMap row() { return {}; }
PropertyMap column() { return {}; }
PropertyMap icon() { return {{"color", c("text_color")}}; }
// The explicit std::string selects the text alternative of Property outright, without relying on
// how a literal converts when bool is an alternative too.
PropertyMap image() { return {{"fit", std::string("contain")}}; }

PropertyMap tooltip() {
    return {{"bgcolor", c("bg_tooltip")},
            {"color", c("text_color")},
            {"size", 10.0},
            {"border_radius", 6.0},
            {"padding", Padding::all(8)}};
}

PropertyMap snackbar() { return {{"bgcolor", c("bg_card")}, {"elevation", 4.0}}; }

// Paddings and alignment go through the typed readers, which unwrap the ThemeValue. A ThemeValue
// is a different variant from Property and would not fit into the map as it is.
PropertyMap alertdialog() {
    return {{"bgcolor", c("bg_card")},
            {"title_padding", Theme::padding("modal_title_padding")},
            {"content_padding", Theme::padding("modal_padding")},
            {"actions_padding", Theme::padding("modal_actions_padding")},
            {"actions_alignment", Theme::text("modal_actions_alignment")}};
}

PropertyMap bottomsheet() { return {{"bgcolor", c("bg_card")}, {"elevation", 8.0}}; }

PropertyMap floatingactionbutton() {
    return {{"bgcolor", c("bg_primary")},
            {"foreground_color", c("text_color")},
            {"elevation", 6.0},
            {"focus_elevation", 8.0},
            {"circular", true}};
}

PropertyMap responsiverow() { return {{"spacing", 10.0}, {"run_spacing", 10.0}}; }
PropertyMap filepicker() { return {}; }

}  // namespace quelt::Defaults
