#include "app/console/ConsoleView.h"

void ConsoleView::showContentView(int id)
{
    // A new job's log starts from its first line; back at the settings there is no bar.
    if (id == 1)
        Restart();
    else
        Hide();
}
