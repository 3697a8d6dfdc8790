#include "gui/program/DialogChoosers.h"

#include "platform/foundation/Bundle.h"

#include <QDir>
#include <QFileDialog>

namespace gui {

namespace {

QString Text(const platform::Bundle& bundle, const char* key)
{
    return QString::fromStdString(bundle.LocalizedString(key));
}

std::optional<std::string> Chosen(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

// A dialog that opens in the folder of `start` with its name proposed; at the home
// folder (where nothing was chosen before) it opens in it.
void StartAt(QFileDialog& dialog, const std::string& start)
{
    if (start.empty())
        return;
    const QFileInfo info(QString::fromStdString(start));
    if (info.isDir() && info.absoluteFilePath() == QDir::homePath()) {
        dialog.setDirectory(info.absoluteFilePath());
        return;
    }
    dialog.setDirectory(info.absolutePath());
    dialog.selectFile(info.fileName());
}

} // namespace

std::optional<std::string> DialogChoosers::inputFile(const std::string& start)
{
    QFileDialog dialog(m_Window, Text(m_Bundle, "menuOpen"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Mac projectors have no extension: every file can be chosen, and the rule decides.
    dialog.setNameFilters({Text(m_Bundle, "fltMovies") + " (*.swf *.SWF *.exe *.EXE)", Text(m_Bundle, "fltAllFiles") + " (*)"});
    StartAt(dialog, start);
    return Chosen(dialog);
}

std::optional<std::string> DialogChoosers::outputFile(const std::string& start)
{
    QFileDialog dialog(m_Window, Text(m_Bundle, "menuChooseOutput"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("fla");
    dialog.setNameFilter(Text(m_Bundle, "fltFla") + " (*.fla)");
    StartAt(dialog, start);
    return Chosen(dialog);
}

std::optional<std::string> DialogChoosers::outputFolder(const std::string& start)
{
    QFileDialog dialog(m_Window, Text(m_Bundle, "OpenPanelExtractTitle"));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, Text(m_Bundle, "OpenPanelExtractPrompt"));
    StartAt(dialog, start);
    return Chosen(dialog);
}

std::optional<std::string> DialogChoosers::logFile()
{
    QFileDialog dialog(m_Window, Text(m_Bundle, "menuSaveLog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("txt");
    dialog.setNameFilter(Text(m_Bundle, "fltText") + " (*.txt)");
    return Chosen(dialog);
}

std::optional<std::string> DialogChoosers::optionsFile(bool forSaving)
{
    QFileDialog dialog(m_Window, Text(m_Bundle, forSaving ? "menuSaveOptions" : "menuLoadOptions"));
    dialog.setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix("tvo");
    dialog.setNameFilter(Text(m_Bundle, "fltOptions") + " (*.tvo)");
    return Chosen(dialog);
}

std::optional<std::string> DialogChoosers::pngFile(const std::string& start)
{
    QFileDialog dialog(m_Window);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(Text(m_Bundle, "fltPng") + " (*.png *.PNG)");
    StartAt(dialog, start);
    return Chosen(dialog);
}

std::vector<std::string> DialogChoosers::componentFiles()
{
    QFileDialog dialog(m_Window, Text(m_Bundle, "btnAdd"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilter(Text(m_Bundle, "fltComponents") + " (*.swc *.SWC)");
    std::vector<std::string> files;
    if (dialog.exec() == QDialog::Accepted)
        for (const QString& file : dialog.selectedFiles())
            files.push_back(file.toStdString());
    return files;
}

} // namespace gui
