#include "ConsoleView.h"

void ConsoleView::showContentView(int id)
{
    if (id == 1)
        Restart();
}
