#include "converter/console/ConsoleWindow.h"

void ConsoleWindow::reloadData()
{
    // A run starts by emptying the log: its lines are printed from the first one.
    if (m_Log.numberOfRows() == 0)
        m_Console.Restart();
    m_Console.reloadLog();
}

void ConsoleWindow::setNumberValue(double value)
{
    m_Console.setProgressValue(value);
}
