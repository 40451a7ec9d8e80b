/*
 * Exercises the kit's widgets and helpers: text cutting and tooltips, field padding and input
 * filters, option conversion, form submission, shared heights, wheel handling and the file picker.
 * Pure helpers run through tables of inputs and expected values. Tests that build widgets call
 * ui_app first, because Qt allows no widget without an application object. Where layout, focus or
 * a deferred answer matters, pump runs the event loop between the action and the check.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QTextDocument>

#include "ui/kit/el_button.h"
#include "ui/kit/file_picker.h"
#include "ui/kit/floating_action.h"
#include "ui/kit/form_dialog.h"
#include "ui/kit/form_field.h"
#include "ui/kit/plain_label.h"
#include "ui/kit/text_field.h"
#include "ui/kit/text_with_tooltip.h"
#include "support/temp_dir.h"
#include "ui_test_app.h"

namespace quelt {
namespace {

using test::pump;
using test::ui_app;

// The limit counts the characters kept and the dots come on top, so a cut text can end up longer
// than it was: 21 letters at limit 20 become 20 letters plus three dots, 23 in all.
TEST(Kit, TruncateTextCutsAfterTheLimitInCharacters) {
    struct Case {
        QString text;
        int limit;
        QString expected;
    };
    // The Cyrillic row catches counting in bytes: its letters take two bytes each in UTF-8, yet
    // limit 6 must keep six whole letters.
    const Case cases[] = {
        {QString(20, 'a'), 20, QString(20, 'a')},
        {QString(21, 'a'), 20, QString(20, 'a') + "..."},
        {"", 5, ""},
        {QString::fromUtf8("Привіт, світе"), 6, QString::fromUtf8("Привіт...")},
        // An emoji is one character even though it takes two UTF-16 units.
        {QString::fromUtf8("ab😀cd"), 3, QString::fromUtf8("ab😀...")},
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_text(c.text, c.limit), c.expected) << c.text.toStdString();
}

TEST(Kit, TextWithTooltipShowsTheWholeTextAsTooltip) {
    ui_app();
    std::unique_ptr<QLabel> label(TextWithTooltip::create("Fabric 1.20.1 with many mods", 10));
    // "Fabric 1.2" is exactly ten characters, with the space and the dot counted.
    EXPECT_EQ(label->text(), "Fabric 1.2...");
    EXPECT_EQ(label->toolTip(), "Fabric 1.20.1 with many mods");
}

TEST(Kit, OutsideTextInLabelsAndTooltipsReadsAsWritten) {
    ui_app();
    // Each sample sets a different trap: a tag that would load a file, tags next to an ampersand
    // and a line break, entities that must not be decoded, a "<" that opens no tag, and text
    // without markup.
    const QString texts[] = {
        QStringLiteral("<img src=\"/dev/zero\">"),
        QStringLiteral("Pack <b>bold</b> & <i>more</i>\nsecond line"),
        QStringLiteral("&lt;already escaped&gt; <br>"),
        QStringLiteral("Fabric 1.20.1 <3"),
        QStringLiteral("Plain words"),
    };
    for (const auto& text : texts) {
        SCOPED_TRACE(text.toStdString());
        PlainLabel label(text);
        // QLabel guesses the format by default and would render tags. With the format fixed to
        // plain text the label can hold the raw string, without escaping.
        EXPECT_EQ(label.textFormat(), Qt::PlainText);
        EXPECT_EQ(label.text(), text);
        // What QToolTip will render, read back: the text itself, whichever way it is shown.
        const QString tip = plain_tooltip(text);
        // QToolTip makes the same guess. A tip that does not look rich is shown literally, so
        // escaping it would put entities on the screen; one that looks rich has to be read back
        // through HTML.
        if (!Qt::mightBeRichText(tip)) {
            EXPECT_EQ(tip, text);
            continue;
        }
        QTextDocument shown;
        shown.setHtml(tip);
        // HTML folds a bare line break into a space, so the sample with two lines passes only if
        // its break was turned into markup.
        EXPECT_EQ(shown.toPlainText(), text);
    }
}

TEST(Kit, TextFieldPaddingFollowsHeight) {
    struct Case {
        std::optional<double> height;
        std::optional<double> text_size;
        bool multiline;
        std::optional<Padding> given;
        Padding expected;
    };
    // The vertical values fit half of what the height leaves after 1.3 times the text size: (56 -
    // 18.2) / 2 = 18.9 and (40 - 18.2) / 2 = 10.9. At height 15 that would be negative, so it
    // stops at 0. A missing text size gives the same as 14, multiline or a missing height gives 12
    // all round, and a given padding wins over the rest.
    const Case cases[] = {
        {56, 14, false, {}, {10, 18.9, 10, 18.9}},
        {40, 14, false, {}, {10, 10.9, 10, 10.9}},
        {40, {}, false, {}, {10, 10.9, 10, 10.9}},
        {15, 14, false, {}, {10, 0, 10, 0}},
        {56, 14, true, {}, Padding::symmetric(12, 12)},
        {{}, 14, false, {}, Padding::symmetric(12, 12)},
        {56, 14, false, Padding::all(3), Padding::all(3)},
    };
    for (const auto& c : cases) {
        const Padding p = text_field_content_padding(c.height, c.text_size, c.multiline, c.given);
        // Values such as 18.9 have no exact binary form, hence the tolerance.
        EXPECT_NEAR(p.top, c.expected.top, 1e-9);
        EXPECT_NEAR(p.bottom, c.expected.bottom, 1e-9);
        EXPECT_NEAR(p.left, c.expected.left, 1e-9);
        EXPECT_NEAR(p.right, c.expected.right, 1e-9);
    }
}

TEST(Kit, TextFieldWidgetUsesItsHeightAndFilter) {
    ui_app();
    // Declared before the field, so the reference held by the callback outlives the widget.
    QString changed;
    std::unique_ptr<TextField> field(make_text_field("", {.height = 40, .input_filter = "[0-9]*",
                                                          .on_change = [&](const QString& t) { changed = t; }}));
    EXPECT_EQ(field->line_edit()->height(), 40);
    EXPECT_NEAR(field->content_padding().top, 10.9, 1e-9);
    field->line_edit()->insert("12");
    // insert validates its result as typing does. A letter does not fit the digit pattern, so the
    // field and the last reported text both stay at "12".
    field->line_edit()->insert("x");
    EXPECT_EQ(field->value(), "12");
    EXPECT_EQ(changed, "12");
}

TEST(Kit, FloatingActionNeedsAnIconOrAText) {
    ui_app();
    try {
        // A tooltip alone is not content. The error comes before a button is handed out, so there
        // is nothing to delete here.
        FloatingAction::create({.tooltip_message = "x"});
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "FloatingActionButton requires at least one of 'icon' or 'text'.");
    }
    int clicks = 0;
    std::unique_ptr<QPushButton> button(FloatingAction::create({.icon = "add", .on_click = [&] { ++clicks; },
                                                                .tooltip_message = "Add"}));
    // click emits its signal synchronously, so the count can be read without running the event
    // loop.
    button->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->toolTip(), "Add");
}

TEST(Kit, DropdownOptionsFromMapsAndPlainValues) {
    QVariantMap text_only{{"text", "Fabric"}};
    QVariantMap both{{"text", "Forge"}, {"key", "forge"}};
    // Without a key the text doubles as the key; a plain value such as 17 is turned into its
    // string.
    EXPECT_EQ(to_dropdown_option(text_only).key, "Fabric");
    EXPECT_EQ(to_dropdown_option(both).key, "forge");
    EXPECT_EQ(to_dropdown_option(both).text, "Forge");
    EXPECT_EQ(to_dropdown_option(QVariant(17)).key, "17");
}

TEST(Kit, CheckboxFieldStylesDropTheTextBoxColours) {
    FormField maker;
    const auto box = maker.get_styles_for_field("checkbox");
    EXPECT_EQ(box.count("bgcolor"), 0u);
    EXPECT_EQ(box.count("border_color"), 0u);
    EXPECT_EQ(box.count("label_style"), 1u);
    EXPECT_EQ(box.count("content_padding"), 1u);
    EXPECT_EQ(maker.get_styles_for_field("textfield").count("bgcolor"), 1u);
    // An unknown type gives a null pointer, not an exception. This test starts no application
    // itself, so it must not build a real field.
    EXPECT_EQ(maker.create("slider", "x", {}, {}), nullptr);
}

// The unknown slider stands second on purpose: four fields go in, three pairs come out, and the
// later ones move up without a gap.
TEST(Kit, FormDialogSubmitsEveryKnownFieldInOrder) {
    ui_app();
    test::KeyTexts texts;
    std::optional<FormData> submitted;
    bool closed = false;
    auto* dialog = new FormDialog(
        texts, "New profile",
        {{.type = "textfield", .key = "name", .label = "Name", .value = "Steve"},
         {.type = "slider", .key = "volume", .label = "Volume"},
         {.type = "dropdown", .key = "kind", .label = "Kind",
          .options = {.options = {QVariantMap{{"text", "Offline"}, {"key", "offline"}}, QVariant("microsoft")}}},
         {.type = "checkbox", .key = "default", .label = "Default"}},
        [&](const FormData& data) { submitted = data; }, [&] { closed = true; }, {.modal_height = 45});
    EXPECT_EQ(dialog->content()->minimumHeight(), 45);
    dialog->open_form();
    pump();
    // The drop-down sits inside a wrapper and has to be searched for, while the checkbox below is
    // the field itself.
    auto* kind = dialog->field("kind")->findChild<QComboBox*>();
    EXPECT_EQ(kind->currentIndex(), -1) << "no value given: no option may look chosen";
    kind->setCurrentIndex(1);
    qobject_cast<QCheckBox*>(dialog->field("default"))->setChecked(true);
    // If no button carries this text nothing is submitted, and the assertion below stops the test
    // before the empty optional is read.
    for (auto* button : dialog->findChildren<QPushButton*>())
        if (button->text() == "[done]") button->click();
    ASSERT_TRUE(submitted);
    ASSERT_EQ(submitted->size(), 3u);
    EXPECT_EQ((*submitted)[0], (std::pair<QString, QVariant>{"name", "Steve"}));
    // Index 1 is the option given as a plain value, which is submitted as its own key.
    EXPECT_EQ((*submitted)[1], (std::pair<QString, QVariant>{"kind", "microsoft"}));
    EXPECT_EQ((*submitted)[2], (std::pair<QString, QVariant>{"default", true}));
    EXPECT_TRUE(closed);
}

// A text field, a drop-down and a button side by side in a row stand equally high.
TEST(Kit, FieldDropDownAndButtonInARowShareOneHeight) {
    ui_app();
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    FormField fields;
    layout->addWidget(fields.create("textfield", "Name", "a", {}, {}));
    layout->addWidget(fields.create("dropdown", "Kind", "x", {}, {.options = {QString("x"), QString("y")}}));
    // These two have no label above them, so they are aligned to the bottom, beside the controls
    // of the labelled fields. The alignment also keeps the layout from stretching them to the
    // height of the row.
    layout->addWidget(ElButton::create({.text = QStringLiteral("Browse")}), 0, Qt::AlignBottom);
    layout->addWidget(make_text_field("", {.hint_text = QStringLiteral("Search")}), 0, Qt::AlignBottom);
    row.show();
    pump();
    const auto edits = row.findChildren<QLineEdit*>();
    // The text field and the search field. An editable drop-down would bring a line edit of its
    // own and make three.
    ASSERT_EQ(edits.size(), 2);
    const int height = row.findChild<QComboBox*>()->height();
    EXPECT_EQ(height, static_cast<int>(Theme::number("control_height")));
    for (QLineEdit* edit : edits) EXPECT_EQ(edit->height(), height);
    EXPECT_EQ(row.findChild<QPushButton*>()->height(), height);
}

// The wheel over a closed drop-down without focus scrolls the page and keeps the choice; once the
// drop-down has focus the wheel changes it.
TEST(Kit, WheelOverAnUnfocusedDropDownScrollsThePage) {
    ui_app();
    QScrollArea area;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* combo = new QComboBox;
    combo->addItems({"one", "two", "three"});
    column->addWidget(combo);
    // Makes the page far higher than the 200 pixel area, so that there is something to scroll.
    column->addSpacing(2000);
    area.setWidget(page);
    area.resize(300, 200);
    area.show();
    pump();
    // Showing the window may have given the drop-down the focus, and the first half needs it
    // without.
    combo->clearFocus();
    auto wheel = [&] {
        const QPointF at(combo->width() / 2.0, combo->height() / 2.0);
        // An angle of -120 is one notch downwards. Sent straight to the drop-down, the event
        // climbs to the scroll area only if the drop-down leaves it unaccepted.
        QWheelEvent event(at, combo->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(combo, &event);
    };
    wheel();
    EXPECT_EQ(combo->currentIndex(), 0);
    EXPECT_GT(area.verticalScrollBar()->value(), 0);
    area.verticalScrollBar()->setValue(0);
    area.activateWindow();
    pump();
    combo->setFocus();
    // Whether a window gets the focus depends on the platform; without it the second half is
    // skipped.
    if (combo->hasFocus()) {
        wheel();
        EXPECT_EQ(combo->currentIndex(), 1);
    }
}

// A picker opens in the home folder, not the process's working folder, and next time in the
// folder last chosen; it is Qt's own, so the launcher's style and language reach it.
TEST(Kit, FilePickerOpensAtHomeThenWhereTheLastChoiceWas) {
    ui_app();
    QWidget window;
    window.show();
    test::TempDir dir;
    test::write_text(dir.path() / "pack.zip", "zip");
    const QString folder = QString::fromStdString(dir.path().string());
    // A folder that does not exist falls back to the home folder.
    EXPECT_EQ(file_picker_start_dir(QStringLiteral("/no/such/folder")), QDir::homePath());

    QString picked;
    QPointer<QFileDialog> picker = open_file_picker(&window, {.title = "Pick"}, [&](const QString& path) { picked = path; });
    EXPECT_TRUE(picker->testOption(QFileDialog::DontUseNativeDialog));
    EXPECT_EQ(QDir(picker->directory()).absolutePath(), QDir::homePath());
    EXPECT_TRUE(picker->isModal());
    picker->selectFile(folder + "/pack.zip");
    // accept is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own version still runs.
    static_cast<QDialog*>(picker.data())->accept();
    pump();
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(picked).canonicalFilePath(), QFileInfo(folder + "/pack.zip").canonicalFilePath());

    // The last choice was a file, so what is remembered is the folder holding it, and a picker for
    // folders starts there too.
    picker = open_file_picker(&window, {.title = "Pick", .folders = true}, [](const QString&) {});
    EXPECT_EQ(QFileInfo(picker->directory().absolutePath()).canonicalFilePath(), QFileInfo(folder).canonicalFilePath());
    picker->reject();
}

}  // namespace
}  // namespace quelt
