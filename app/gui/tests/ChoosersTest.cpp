// The file dialogs of the window: where each opens, what it proposes and what it lets
// the user choose. Answered by finding the dialog on the screen, as a user would.
#include "gui/program/DialogChoosers.h"

#include "app/tests/AppTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>
#include <set>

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

// The names the open dialog offers in its folder under the name filter chosen now
// (those shown and enabled), once it offers at least `expected` of them (the folder is
// read on a thread of its own) or a bound has passed.
std::set<std::string> Offered(QFileDialog& dialog, std::size_t expected)
{
    auto* list = dialog.findChild<QListView*>("listView");
    if (list == nullptr || list->model() == nullptr)
        return {};
    const auto offered = [list] {
        std::set<std::string> names;
        const QAbstractItemModel& shown = *list->model();
        for (int r = 0; r < shown.rowCount(list->rootIndex()); ++r) {
            const QModelIndex index = shown.index(r, 0, list->rootIndex());
            if (!list->isRowHidden(r) && (shown.flags(index) & Qt::ItemIsEnabled))
                names.insert(index.data().toString().toStdString());
        }
        return names;
    };
    static_cast<void>(QTest::qWaitFor([&] { return offered().size() >= expected; }, 60000));
    return offered();
}

} // namespace

// The movie's dialog offers what the program opens, as the program opens it: movies
// and Windows projectors whatever the case of their extension, and Mac projectors,
// which have none; "All files" offers the rest too.
TEST(Choosers, TheMovieDialogOffersEveryMovieAndProjector)
{
    TestServices services;
    DialogChoosers choosers(services.bundle);
    const fs::path folder = services.dir / "movies";
    fs::create_directories(folder / "sub");
    const auto movie = testing_support::ReadBytes(testing_support::SourceDir() / "samples/shapes.swf");
    for (const char* name : {"a.swf", "b.Swf", "C.SWF", "d.exe", "e.EXE"})
        testing_support::WriteBytes(folder / name, movie);
    testing_support::WriteBytes(folder / "Intro", testing_support::MacProjectorOf(movie));
    std::ofstream(folder / "notes.txt") << "not a movie";
    std::ofstream(folder / "Plain") << "no trailer";

    std::set<std::string> movies, all;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        movies = Offered(*dialog, 7);
        const QStringList filters = dialog->nameFilters();
        ASSERT_EQ(filters.size(), 2);
        dialog->selectNameFilter(filters[1]);
        emit dialog->filterSelected(filters[1]);
        all = Offered(*dialog, 9);
        dialog->reject();
    });
    choosers.inputFile((folder / "a.swf").string());
    EXPECT_EQ(movies, (std::set<std::string>{"sub", "a.swf", "b.Swf", "C.SWF", "d.exe", "e.EXE", "Intro"}));
    EXPECT_EQ(all, (std::set<std::string>{"sub", "a.swf", "b.Swf", "C.SWF", "d.exe", "e.EXE", "Intro", "notes.txt",
                                          "Plain"}));
}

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
    ASSERT_EQ(seen.filters.size(), 2);
    EXPECT_TRUE(seen.filters[0].startsWith(QString::fromStdString(services.bundle.LocalizedString("fltMovies"))));
    EXPECT_TRUE(seen.filters[1].startsWith(QString::fromStdString(services.bundle.LocalizedString("fltAllFiles"))));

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

namespace {

// While it lives, a file dialog takes the keys only when it is told to, as a desktop
// hands them to a new window once it has drawn it: after the dialog has read its folder.
class LateKeys : public QObject {
public:
    LateKeys() { qApp->installEventFilter(this); }
    ~LateKeys() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish)
            if (auto* dialog = qobject_cast<QFileDialog*>(watched))
                dialog->setAttribute(Qt::WA_ShowWithoutActivating);
        return false;
    }
};

} // namespace

// A dialog that proposes the last name has it selected, so that what the user types
// replaces it, a whole path included, instead of running on from its end: once the
// folder is shown and the dialog takes the keys.
TEST(Choosers, WhatIsTypedReplacesTheProposedName)
{
    TestServices services;
    DialogChoosers choosers(services.bundle);
    const LateKeys late;
    const fs::path last = services.dir / "last";
    const fs::path other = services.dir / "other";
    fs::create_directories(last / "intro");
    fs::create_directories(other / "outro");
    std::ofstream(last / "intro.swf") << "FWS";
    std::ofstream(other / "outro.swf") << "FWS";
    struct Case {
        const char* dialog;
        std::function<std::optional<std::string>()> choose;
        fs::path typed;
    };
    const Case cases[] = {
        {"movie", [&] { return choosers.inputFile((last / "intro.swf").string()); }, other / "outro.swf"},
        {"document", [&] { return choosers.outputFile((last / "intro_conv.fla").string()); }, other / "outro.fla"},
        {"folder", [&] { return choosers.outputFolder((last / "intro").string()); }, other / "outro"},
        // Every dialog proposes and selects anew, not only the first one opened.
        {"movie, again", [&] { return choosers.inputFile((other / "outro.swf").string()); }, last / "intro.swf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        QString field;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
            auto* list = dialog->findChild<QListView*>("listView");
            if (name == nullptr || list == nullptr) {
                dialog->reject();
                FAIL() << "no name field or folder list";
            }
            const bool shown = QTest::qWaitFor(
                [list] { return list->model() != nullptr && list->model()->rowCount(list->rootIndex()) > 0; }, 60000);
            dialog->activateWindow();
            if (!shown || !QTest::qWaitFor([name] { return name->hasFocus(); }, 60000)) {
                dialog->reject();
                FAIL() << "the dialog never showed its folder with the keys in the name field";
            }
            QTest::keyClicks(name, QString::fromStdString(c.typed.string()));
            field = name->text();
            // A name the dialog cannot find would stop it with a message of its own.
            if (field == QString::fromStdString(c.typed.string()))
                QMetaObject::invokeMethod(dialog, "accept");
            else
                dialog->reject();
        });
        const auto chosen = c.choose();
        EXPECT_EQ(field.toStdString(), c.typed.string());
        EXPECT_EQ(chosen, c.typed.string());
    }
}
