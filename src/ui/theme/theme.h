#pragma once
// The launcher's one look: a fixed dark palette, sizes, paddings and the default properties of
// every kind of widget. Read values by name (Theme::color("primary"), Theme::number("footer_height"));
// the widget kit lays Defaults::<kind>() under what its callers set.
#include <QColor>
#include <QString>
#include <map>
#include <stdexcept>
#include <string>
#include <variant>

class QApplication;

namespace quelt {

struct Padding {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    bool operator==(const Padding&) const = default;
    static Padding all(double v) { return {v, v, v, v}; }
    static Padding symmetric(double vertical, double horizontal) {
        return {horizontal, vertical, horizontal, vertical};
    }
};

// A plain table value: a number (size, opacity, weight, duration) or a text (colour, alignment,
// curve name). Padding records come from the factory table and are built anew on every lookup.
using ThemeValue = std::variant<double, std::string, Padding>;

// One widget property of a default set.
using Property = std::variant<bool, double, std::string, QColor, Padding>;
using PropertyMap = std::map<std::string, Property>;

// Raised for a misspelt name, like a missing attribute.
class ThemeValueMissing : public std::out_of_range {
public:
    explicit ThemeValueMissing(const std::string& name)
        : std::out_of_range("Theme value '" + name + "' is not defined") {}
};

class Theme {
public:
    // The value table first, then the factory table (a new record each call).
    static ThemeValue value(const std::string& name);
    // The same lookup narrowed to one kind; a value of another kind is reported as missing
    // under its name, since asking a colour for a number is the same misspelling.
    static double number(const std::string& name);
    static QColor color(const std::string& name);
    static std::string text(const std::string& name);
    static Padding padding(const std::string& name);

    // `color` with its opacity set to `alpha`, whatever opacity it had.
    static QColor op(double alpha, const QColor& color);
    static QColor op(double alpha, const std::string& name) { return op(alpha, color(name)); }
    static QColor op(double alpha, const char* name) { return op(alpha, color(name)); }

    static PropertyMap common_styles();
    // The application style sheet, generated from the tables.
    static QString style_sheet();
    // Gives the application the theme's default font size and its style sheet. The size is the
    // application font, not a style-sheet rule, so sizes that widgets set in code still hold.
    static void apply_to(QApplication& application);
};

// The widget default sets; each call builds a new map from the current tables.
namespace Defaults {
PropertyMap common_styles();
PropertyMap text();
PropertyMap textfield();
PropertyMap dropdown();
PropertyMap elevatedbutton();
PropertyMap iconbutton();
PropertyMap container();
PropertyMap checkbox();
PropertyMap switch_();
PropertyMap progressbar();
PropertyMap progressring();
PropertyMap listview();
PropertyMap gridview();
PropertyMap row();
PropertyMap column();
PropertyMap icon();
PropertyMap image();
PropertyMap tooltip();
PropertyMap snackbar();
PropertyMap alertdialog();
PropertyMap bottomsheet();
PropertyMap floatingactionbutton();
PropertyMap responsiverow();
PropertyMap filepicker();
}  // namespace Defaults

// Reads one property of a default set, with the kind the caller expects.
double property_number(const PropertyMap& map, const std::string& key, double fallback);
QColor property_color(const PropertyMap& map, const std::string& key, const QColor& fallback = {});
bool property_flag(const PropertyMap& map, const std::string& key, bool fallback);

// "rgba(r, g, b, a)" for style sheets, which keep the opacity that way.
QString css(const QColor& color);

}  // namespace quelt
