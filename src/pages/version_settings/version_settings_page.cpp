/*
 * Shows one stored version as a form and writes the edited values back to it. The constructor
 * looks the version up by key, fills the fields from the record and starts a worker that completes
 * the launch-version choice. save() gathers the fields on the GUI thread, tries them on a copy of
 * the record, then has a worker read the record afresh, apply the same input and store it. A
 * successful save and on_cancel() both lead to the versions page, while a refused or failed save
 * stays on the form and emits save_failed(). When the key is not found no field is created, which
 * is why save() tests version_ before reading them.
 */
#include "pages/version_settings/version_settings_page.h"

#include <QComboBox>
#include "ui/kit/file_picker.h"
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/crypto/digest.h"
#include "base/fs/atomic_file.h"
#include "engine/catalogue/versions.h"
#include "engine/session/app_core.h"
#include "engine/views/version_settings_form.h"
#include "ui/background_work.h"
#include "ui/kit/el_button.h"
#include "ui/kit/elided_label.h"
#include "ui/kit/form_section.h"
#include "ui/kit/settings_fields.h"
#include "ui/kit/text_field.h"
#include "ui/page_context.h"
#include "ui/shell/alert.h"
#include "ui/shell/footer.h"
#include "ui/shell/header.h"
#include "ui/theme/theme.h"
#include "ui/kit/plain_label.h"

namespace quelt {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// Reads the item's data, not its visible text. A blank entry, or no selection at all, yields an
// empty string and so becomes nullopt, meaning that nothing is chosen.
std::optional<std::string> chosen(const QComboBox* box) {
    const std::string value = box->currentData().toString().toStdString();
    return value.empty() ? std::nullopt : std::optional(value);
}

}  // namespace

VersionSettingsPage::VersionSettingsPage(PageContext& context, const std::string& version_key, QWidget* parent)
    : QWidget(parent), app_(context), key_(version_key), version_(context.core().versions().get(version_key)) {
    // The header and footer are set before the lookup result is tested, so the back and save
    // buttons also exist when the version is missing; save() then behaves like a cancel.
    setObjectName(QStringLiteral("page_version_settings"));
    const std::string shown = version_ ? version_->name : version_key;
    app_.header().set_params({.title = q(app_.trans("version_settings_title", {{"version", shown}})),
                              .show_back_btn = true,
                              .on_back = [&app = app_] { app.open_page({PageId::Versions}); }});
    app_.footer().set_params({.center_btn = CenterButton{.icon = QStringLiteral("save"), .on_click = [this] { save(); }}});

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Leaving here keeps the field pointers null and load_loaders() unstarted, as both need a
    // record to work from.
    if (!version_) {
        auto* missing = new PlainLabel(q(app_.trans("version_not_found")), this);
        missing->setObjectName(QStringLiteral("version_not_found"));
        missing->setAlignment(Qt::AlignCenter);
        missing->setStyleSheet(QStringLiteral("color: %1;").arg(css(Theme::color("text_color"))));
        column->addWidget(missing);
        app_.alert().show_alert(app_.trans("version_not_found"), true);
        return;
    }
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("version_settings_scroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The fields wrap onto more rows on a narrow window; nothing is left to scroll sideways to.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(build_body());
    column->addWidget(scroll);
    // Must come after build_body(), because the result is put into loaders_select_, which is
    // created there.
    load_loaders();
}

QComboBox* VersionSettingsPage::dropdown(const char* object_name, const char* label_key, const char* fallback) {
    return make_settings_dropdown(QString::fromLatin1(object_name), q(text_or(app_.core().texts(), label_key, fallback)));
}

QWidget* VersionSettingsPage::build_body() {
    const Version& record = *version_;
    // The stored JVM arguments are taken apart so that the two memory sizes get fields of their
    // own and the rest goes into the free text box; save() hands the three back separately.
    const JvmArgsForm memory = split_jvm_args(record.jvm_args());
    const ServerForm server = server_form(record.options);

    name_ = make_settings_text(QStringLiteral("name"), q(app_.trans("version_name_label")), q(record.name));
    loaders_select_ = dropdown("loaders_select", "loaders_label", "");
    // No installed names are known yet, so the choice is built from the record's own loader alone
    // and can show it until the worker answers.
    fill_choices(loaders_select_, choice_options({}, record.loader), record.loader);

    java_select_ = dropdown("java_select", "java_label", "");
    // The blank first entry carries empty data, which chosen() turns into nullopt, so the player
    // can leave the Java path unset.
    java_select_->addItem(QString(), QString());
    std::vector<std::string> java_paths;
    for (const auto& [java_name, java_path] : app_.java_versions()) {
        java_select_->addItem(q(java_name), q(java_path));
        java_paths.push_back(java_path);
    }
    if (auto current = record.executable_path(); current && !current->empty()) {
        // A Java the scan does not know (typed into the file, or since moved) is kept as it is.
        if (java_select_->findData(q(*current)) < 0) java_select_->insertItem(1, q(*current), q(*current));
        // The index is looked up after the possible insertion. With the entries blank, A and B and
        // a stored path C, C goes in at index 1, the list becomes blank, C, A, B, and index 1 is
        // selected.
        java_select_->setCurrentIndex(java_select_->findData(q(*current)));
    }

    min_ram_ = make_settings_text(QStringLiteral("min_ram"), q(app_.trans("min_ram_label")), q(memory.min_gb), true);
    add_text_suffix(min_ram_, QStringLiteral("G"));
    max_ram_ = make_settings_text(QStringLiteral("max_ram"), q(app_.trans("max_ram_label")), q(memory.max_gb), true);
    add_text_suffix(max_ram_, QStringLiteral("G"));
    gpu_mode_select_ = dropdown("gpu_mode_select", "gpu_mode_label", "GPU mode");
    // A record without a "gpuMode" option is shown as "dgpu".
    fill_gpu_modes(app_.core().texts(), gpu_mode_select_, text_member(record.options, "gpuMode", "dgpu"));
    server_host_ = make_settings_text(QStringLiteral("server_host"), q(text_or(app_.core().texts(), "server_host_label", "Server host")),
                                      q(server.host));
    server_port_ = make_settings_text(QStringLiteral("server_port"), q(text_or(app_.core().texts(), "server_port_label", "Port")),
                                      q(server.port), true);

    jvm_preset_select_ = dropdown("jvm_preset_select", "recommended_parameters_label", "");
    for (const auto& preset : recommended_presets()) jvm_preset_select_->addItem(q(app_.trans(preset.label_key)), q(preset.key));
    // Connected after the items are added: the first item put into an empty combo box moves its
    // index from -1 to 0, which would call on_preset_change() while custom_args_ is still null.
    connect(jvm_preset_select_, &QComboBox::currentIndexChanged, this, [this] { on_preset_change(); });
    std::string custom;
    // The line break goes in front of an argument once there is text before it, so "-Xa" and "-Xb"
    // become "-Xa\n-Xb" with no trailing empty line.
    for (const auto& argument : memory.custom) custom += (custom.empty() ? "" : "\n") + argument;
    custom_args_ = make_settings_multiline(QStringLiteral("custom_args"), q(custom), q(app_.trans("custom_jvm_arguments_hint")));

    // Both outcomes of the picker end in on_file_picker_result(): a pick passes the file, a cancel
    // passes nullopt.
    picture_button_ = ElButton::create({.icon = QStringLiteral("image"),
                                        .on_click =
                                            [this] {
                                                open_file_picker(
                                                    this,
                                                    {.title = q(app_.trans("select_icon")),
                                                     .name_filter = QStringLiteral("*.png *.jpg *.jpeg *.gif *.webp *.bmp")},
                                                    [this](const QString& file) { on_file_picker_result(file); },
                                                    [this] { on_file_picker_result(std::nullopt); });
                                            },
                                        .text = q(app_.trans("select_icon"))});
    picture_button_->setObjectName(QStringLiteral("picture_button"));

    auto* body = new QWidget;
    auto* sections = new QVBoxLayout(body);
    const Padding pad = Theme::padding("version_content_padding");
    sections->setContentsMargins(static_cast<int>(pad.left), static_cast<int>(pad.top), static_cast<int>(pad.right),
                                 static_cast<int>(pad.bottom));
    sections->setSpacing(24);
    // Creates a titled section, appends it to the column and returns it for filling, so the order
    // of the calls below is the order on screen.
    auto section = [&](const char* title, const char* description) {
        auto* made = new FormSection(q(app_.trans(title)), q(app_.trans(description)), body);
        sections->addWidget(made);
        return made;
    };
    auto* general = section("version_section_general", "version_section_general_desc");
    general->add(name_, {12, 6, 6});
    // dropdown() returns the bare combo box, so its parent widget is what goes into the section;
    // adding the combo box itself would pull it out of that parent.
    general->add(loaders_select_->parentWidget(), {12, 6, 6});
    auto* runtime = section("version_section_runtime", "version_section_runtime_desc");
    runtime->add(java_select_->parentWidget(), {12, 6, 4});
    runtime->add(min_ram_, {12, 6, 4});
    runtime->add(max_ram_, {12, 6, 4});
    runtime->add(gpu_mode_select_->parentWidget(), {12, 6, 4});
    runtime->add(server_host_, {12, 8, 8});
    runtime->add(server_port_, {12, 4, 4});
    auto* arguments = section("version_section_arguments", "version_section_arguments_desc");
    arguments->add(jvm_preset_select_->parentWidget(), {12, 6, 4});
    arguments->add(labelled_box(q(app_.trans("custom_jvm_arguments_label")), custom_args_), {12, 12, 12});
    auto* appearance = section("version_section_appearance", "version_section_appearance_desc");
    auto* picture = new QWidget;
    auto* picture_column = new QVBoxLayout(picture);
    picture_column->setContentsMargins(0, 0, 0, 0);
    picture_column->setSpacing(8);
    picture_column->addWidget(picture_button_);
    // Cut to its cell rather than widening it (a wrapping label would make the whole form ask
    // for its height at every width).
    auto* hint = new ElidedLabel(q(app_.trans("version_icon_hint")), 2);
    hint->setStyleSheet(QStringLiteral("color: %1; font-size: 12px; background: transparent;").arg(css(Theme::color("text_color"))));
    picture_column->addWidget(hint);
    appearance->add(picture, {12, 6, 4});
    // Takes up the spare height below the last section, so the sections stay together at the top
    // of a tall window.
    sections->addStretch();
    return body;
}

void VersionSettingsPage::load_loaders() {
    // Listing the installed versions reads every version's file: a worker's job.
    const std::optional<std::string> current = version_->loader;
    // The worker captures the core handle and a copy of the current loader, not the page, so it
    // touches no widget; the second function fills the combo box.
    run_in_background(
        this,
        [core = app_.core_handle(), current] {
            return choice_options(installed_launch_versions(core->versions().game_dir()), current);
        },
        [this, current](std::vector<std::string> options) {
            // The user may have chosen meanwhile: that choice stays.
            const std::optional<std::string> picked = chosen(loaders_select_);
            // The choice is read back just before the list is replaced, then given both as an
            // option and as the selection. If the record had A and the player picked B while the
            // worker ran, B is what stays selected.
            fill_choices(loaders_select_, choice_options(options, picked), picked);
            emit loaders_loaded();
        });
}

// The preset is applied to the text now in the box, including unsaved edits, and the result
// replaces that text. Nothing reaches the record until save().
void VersionSettingsPage::on_preset_change() {
    const std::string key = jvm_preset_select_->currentData().toString().toStdString();
    custom_args_->setPlainText(q(apply_preset(key, custom_args_->toPlainText().toStdString())));
}

// Remembers the pick without reading the file; save() does that later. Cancelling the picker also
// drops an earlier pick, and the record then keeps the picture it already has.
void VersionSettingsPage::on_file_picker_result(const std::optional<QString>& file) {
    if (file && !file->isEmpty()) {
        select_image_ = *file;
        // A long file name must not widen the button past its cell.
        const QString name = picture_button_->fontMetrics().elidedText(QFileInfo(*file).fileName(), Qt::ElideMiddle, 180);
        // The shortening to 180 pixels affects the button text alone, as select_image_ holds the
        // full path. The middle is cut out, so the extension stays readable.
        picture_button_->setText(q(app_.trans("select_icon")) + QStringLiteral(" ") + name);
    } else {
        select_image_.reset();
        picture_button_->setText(q(app_.trans("select_icon")));
    }
}

void VersionSettingsPage::on_cancel() { app_.open_page({PageId::Versions}); }

void VersionSettingsPage::save() {
    if (!version_) {
        on_cancel();
        return;
    }
    // Everything the worker needs is copied out of the widgets here, since widgets may be used on
    // the GUI thread only.
    VersionSettingsInput input{.name = name_->value().toStdString(),
                               .java_path = chosen(java_select_),
                               .loader = chosen(loaders_select_),
                               .min_ram = min_ram_->value().toStdString(),
                               .max_ram = max_ram_->value().toStdString(),
                               .custom_args = custom_args_->toPlainText().toStdString(),
                               .server_host = server_host_->value().toStdString(),
                               .server_port = server_port_->value().toStdString(),
                               .gpu_mode = gpu_mode_select_->currentData().toString().toStdString()};
    // The trial copy takes the changes, so a refused input leaves version_ as it was loaded and
    // the worker is never started.
    Version trial = *version_;
    // The error is a text key. If its translation is empty, a fixed English message is shown in
    // its place, so the warning is not blank.
    if (auto error = apply_version_settings(trial, input)) {
        const std::string text = app_.trans(*error);
        app_.alert().show_alert(text.empty() ? "Invalid port" : text, true);
        emit save_failed();
        return;
    }
    // An empty host, or one made of spaces and tabs, has no other character to find, so the port
    // field on screen is cleared. The input was collected before this and is not altered by it.
    if (input.server_host.find_first_not_of(" \t") == std::string::npos) server_port_->set_value(QString());
    // The record is read again at the moment of writing, so what a launch stored meanwhile (its
    // check time, its pin on the home page) is kept; the picture is read from disk there too.
    const std::optional<std::string> picture =
        select_image_ ? std::optional(select_image_->toStdString()) : std::nullopt;
    run_in_background(
        this,
        [core = app_.core_handle(), key = key_, fallback = *version_, input, picture] {
            // If the key no longer resolves, the copy loaded with the page serves as the base.
            Version record = core->versions().get(key).value_or(fallback);
            // The input is applied a second time because the first went into the trial copy, not
            // into this freshly read record.
            apply_version_settings(record, input);
            // A picked path that is no longer a regular file is passed over, and the other
            // settings are still saved with the old picture. A file that exists but cannot be read
            // throws instead, which skips record.save() and ends in the error function below.
            if (picture && std::filesystem::is_regular_file(*picture)) {
                auto bytes = fs::read_file(*picture);
                if (!bytes) throw std::runtime_error("The picture " + *picture + " cannot be read");
                // The record holds the picture's content as Base64 text rather than its path, so
                // the picked file may be moved or deleted afterwards.
                record.image = crypto::base64_encode(*bytes);
            }
            record.save();
        },
        [this] {
            app_.alert().show_alert(app_.trans("version_updated"));
            on_cancel();
        },
        [this](const std::string& error) {
            // The form stays open with what was typed, so the player can try again.
            app_.alert().show_alert(error, true);
            emit save_failed();
        });
}

}  // namespace quelt
