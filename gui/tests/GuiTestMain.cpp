// The widget tests run without a display unless told otherwise, in one QApplication.
// Qt keeps its own files (the file dialog's history, its caches) below the home and
// takes the folders once, when first asked: the run gets folders of its own before the
// QApplication is made.
#include "testing/helpers/OwnHome.h"
#include "testing/helpers/TestSupport.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const testing_support::TempDir home;
    const testing_support::OwnHome folders(home.Path());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
