#include "gui/program/DialogChoosers.h"

#include "appbase/shared/InputLoader.h"
#include "platform/foundation/Bundle.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QSortFilterProxyModel>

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

// Selects the name field's text when the field first takes the keys, so that a name or
// path the user types replaces the proposed one. Selecting it any earlier does not
// last: until the dialog has the keys, it sets the field's text again whenever it has
// read the folder, and that drops the selection; and the desktop may hand the keys to
// the dialog after that.
class SelectOnFirstKeys : public QObject {
public:
    explicit SelectOnFirstKeys(QLineEdit& field) : QObject(&field) { field.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* field = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::FocusIn && field->hasFocus()) {
            field->selectAll();
            field->removeEventFilter(this);
        }
        return false;
    }
};

// A dialog that opens in the folder of `start` with its name proposed, and selected;
// at the home folder (where nothing was chosen before) it opens in it.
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
    // The field owns what watches it.
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit"))
        new SelectOnFirstKeys(*name);
}

// What the movie's dialog offers under its first filter: every folder, and the files
// the program opens, by the rule it opens them by (a movie or a Windows projector
// whatever the case of its extension; a Mac projector, which has none, by its trailer).
// A name pattern can say neither.
class OpenableFiles : public QSortFilterProxyModel {
public:
    explicit OpenableFiles(QObject* owner) : QSortFilterProxyModel(owner) {}

    void offerEverything(bool everything)
    {
        m_Everything = everything;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (m_Everything || files == nullptr)
            return true;
        const QModelIndex index = files->index(row, 0, parent);
        return files->isDir(index) || app::isCorrectFile(files->filePath(index).toStdString());
    }

private:
    bool m_Everything = false;
};

} // namespace

std::optional<std::string> DialogChoosers::inputFile(const std::string& start)
{
    QFileDialog dialog(m_Window, Text(m_Bundle, "menuOpen"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The rule decides what is offered, so the dialog is the toolkit's own: a desktop's
    // dialog would take name patterns only. Both filters pass every name to it; only
    // their names are shown.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QString movies = Text(m_Bundle, "fltMovies") + " (*)";
    dialog.setNameFilters({movies, Text(m_Bundle, "fltAllFiles") + " (*)"});
    // The dialog owns the model it shows.
    auto* offered = new OpenableFiles(&dialog);
    dialog.setProxyModel(offered);
    QObject::connect(&dialog, &QFileDialog::filterSelected, offered,
                     [offered, movies](const QString& filter) { offered->offerEverything(filter != movies); });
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
