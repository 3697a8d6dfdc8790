/*
 * Builds the preferences dialog from localized strings and keeps the dialog's state in its
 * widgets, so every getter and setter reads or writes a widget directly. Toggling the log check
 * box runs updateStateAction, which enables or disables the log path controls. Choosing a path
 * goes through the injected chooser callback. Clearing the log calls GlobalSettings and shows a
 * warning alert if that fails.
 */
#include "converter/gui/sheets/PreferencesController.h"

#include "converter/controllers/GlobalSettings.h"
#include "platform/desktop/Alerts.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/StringTable.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tavro {

PreferencesController::PreferencesController(
    const platform::Bundle& bundle, platform::AlertPresenter& alerts,
    std::function<std::optional<std::string>(const std::string&)> chooseLogFile, QWidget* parent)
    : QDialog(parent), m_Bundle(bundle), m_Alerts(alerts), m_ChooseLogFile(std::move(chooseLogFile))
{
    // Looks up each key in the bundle and converts the result to a QString for the widgets.
    const auto text = [&](const char* key) { return QString::fromStdString(bundle.LocalizedString(key)); };
    setWindowTitle(text("PrefsTitle"));
    m_OpenFLA = new QCheckBox(text("PrefsOpenFLA"), this);
    m_CreateLog = new QCheckBox(text("PrefsCreateLog"), this);
    m_LogFileLabel = new QLabel(text("PrefsLogFile"), this);
    m_LogFile = new QLineEdit(this);
    m_LogFile->setMinimumWidth(300);
    m_SelectFile = new QPushButton(text("PrefsChooseLogFile"), this);
    m_ClearLog = new QPushButton(text("PrefsClearLog"), this);
    m_ClearLog->setToolTip(text("PrefsClearLogTooltip"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(text("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setText(text("CancelButton"));

    // Both check boxes and the button box span all three columns. Row 2 holds the label, the field
    // and the chooser button, and the clear button sits under the chooser.
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_OpenFLA, 0, 0, 1, 3);
    grid->addWidget(m_CreateLog, 1, 0, 1, 3);
    grid->addWidget(m_LogFileLabel, 2, 0);
    grid->addWidget(m_LogFile, 2, 1);
    grid->addWidget(m_SelectFile, 2, 2);
    grid->addWidget(m_ClearLog, 3, 2);
    grid->addWidget(buttons, 4, 0, 1, 3);

    // setCreateLog also emits toggled when it changes the state, so a value set by the owner
    // enables the path controls as well.
    QObject::connect(m_CreateLog, &QCheckBox::toggled, this, [this] { updateStateAction(); });
    QObject::connect(m_SelectFile, &QPushButton::clicked, this, [this] { selectFileAction(); });
    QObject::connect(m_ClearLog, &QPushButton::clicked, this, [this] { clearLogAction(); });
    QObject::connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The log box starts unchecked, so the path controls start disabled until the box is checked.
    updateStateAction();
}

bool PreferencesController::createLog() const
{
    return m_CreateLog->isChecked();
}

void PreferencesController::setCreateLog(bool on)
{
    m_CreateLog->setChecked(on);
}

bool PreferencesController::openFLA() const
{
    return m_OpenFLA->isChecked();
}

void PreferencesController::setOpenFLA(bool on)
{
    m_OpenFLA->setChecked(on);
}

std::string PreferencesController::logFile() const
{
    return m_LogFile->text().toStdString();
}

void PreferencesController::setLogFile(const std::string& path)
{
    m_LogFile->setText(QString::fromStdString(path));
}

void PreferencesController::updateStateAction()
{
    const bool on = createLog();
    m_SelectFile->setEnabled(on);
    m_LogFileLabel->setEnabled(on);
    m_LogFile->setEnabled(on);
}

void PreferencesController::selectFileAction()
{
    // The chooser is offered the field's current text. If no chooser is set or it returns nothing,
    // the field keeps its text.
    if (const auto chosen = m_ChooseLogFile ? m_ChooseLogFile(logFile()) : std::nullopt)
        setLogFile(*chosen);
}

void PreferencesController::clearLogAction()
{
    // Clearing acts on the field's text at once, so the log is emptied even if the dialog is later
    // cancelled.
    if (converter::GlobalSettings::ClearLogFile(logFile()))
        return;
    platform::AlertRequest request;
    request.style = platform::AlertRequest::Style::Warning;
    request.title = m_Bundle.LocalizedString("CantClearLogTitle");
    // The path is the only value substituted into the localized message.
    request.message = platform::FormatText(m_Bundle.LocalizedString("CantClearLogMessage"), {logFile()});
    request.buttons = {m_Bundle.LocalizedString("OKButton")};
    m_Alerts.Run(request);
}

} // namespace tavro
