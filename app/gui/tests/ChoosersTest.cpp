// The file dialogs of the window: where each opens, what it proposes and what it lets
// the user choose. Answered by finding the dialog on the screen, as a user would.
#include "gui/program/DialogChoosers.h"

#include "app/tests/AppTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

using namespace gui;
namespace fs = std::filesystem;

namespace {

struct Seen {
    QString directory;
    QStringList selected;
    QStringList filters;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QFileDialog::FileMode files = QFileDialog::AnyFile;
};

// Runs `choose` while the dialog it opens is looked at and then answered: `answer` is
// typed as the file name and accepted, or the dialog is cancelled when it is empty.
template <class Result>
Result Answering(const QString& answer, Seen& seen, const std::function<Result()>& choose)
{
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = {dialog->directory().absolutePath(), dialog->selectedFiles(), dialog->nameFilters(),
                dialog->acceptMode(), dialog->fileMode()};
        if (answer.isEmpty()) {
            dialog->reject();
            return;
        }
        dialog->selectFile(answer);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    return choose();
}

} // namespace

TEST(Choosers, EachDialogOpensWhereItShouldAndProposesItsKind)
{
    TestServices services;
    DialogChoosers choosers(services.bundle);
    const fs::path movies = services.dir / "movies";
    fs::create_directories(movies / "intro");
    std::ofstream(movies / "intro.swf") << "FWS";
    const QString folder = QString::fromStdString(movies.string());
    Seen seen;

    // The movie: in the folder of the last one, with its name selected; any file may be
    // chosen (projectors may have no extension).
    auto movie = Answering<std::optional<std::string>>((folder + "/intro.swf"), seen, [&] {
        return choosers.inputFile((movies / "intro.swf").string());
    });
    EXPECT_EQ(movie, (movies / "intro.swf").string());
    EXPECT_EQ(seen.directory, folder);
    EXPECT_EQ(seen.files, QFileDialog::ExistingFile);
    EXPECT_TRUE(seen.filters.join(";").contains("*.swf"));
    EXPECT_TRUE(seen.filters.join(";").contains("(*)"));

    // The document: saved, its extension added when left out.
    auto document = Answering<std::optional<std::string>>(folder + "/intro_conv", seen, [&] {
        return choosers.outputFile((movies / "intro_conv.fla").string());
    });
    EXPECT_EQ(document, (movies / "intro_conv.fla").string());
    EXPECT_EQ(seen.mode, QFileDialog::AcceptSave);
    EXPECT_EQ(seen.directory, folder);

    // The output folder: opens beside it, with it selected.
    auto output = Answering<std::optional<std::string>>(folder + "/intro", seen, [&] {
        return choosers.outputFolder((movies / "intro").string());
    });
    EXPECT_EQ(output, (movies / "intro").string());
    EXPECT_EQ(seen.directory, folder);
    EXPECT_EQ(seen.files, QFileDialog::Directory);

    // A log and an option file get their extensions; cancelling answers nothing.
    auto log = Answering<std::optional<std::string>>(folder + "/run", seen, [&] { return choosers.logFile(); });
    EXPECT_EQ(fs::path(*log).extension(), ".txt");
    auto options = Answering<std::optional<std::string>>(folder + "/mine", seen, [&] { return choosers.optionsFile(true); });
    EXPECT_EQ(fs::path(*options).extension(), ".tvo");
    auto cancelled = Answering<std::optional<std::string>>("", seen, [&] { return choosers.optionsFile(false); });
    EXPECT_FALSE(cancelled.has_value());
    auto none = Answering<std::vector<std::string>>("", seen, [&] { return choosers.componentFiles(); });
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(seen.files, QFileDialog::ExistingFiles);
}
