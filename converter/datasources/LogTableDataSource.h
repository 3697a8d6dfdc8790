#pragma once

#include "appbase/shared/JobLog.h"

#include <cstddef>

namespace converter {

// The conversion log of the main window: one styled line per log line. A run appends on
// its worker thread while the log table reads on the main thread; the lines sit behind
// the log's lock.
class LogTableDataSource {
public:
    // The size of the log's font.
    static constexpr double kFontSize = 10.0;

    app::JobLog& logArray() { return m_Log; }
    const app::JobLog& logArray() const { return m_Log; }
    std::size_t numberOfRows() const { return m_Log.LocalSize(); }

private:
    app::JobLog m_Log{kFontSize};
};

// The table that shows the log; called on the main thread.
class LogTable {
public:
    virtual ~LogTable() = default;
    virtual LogTableDataSource& dataSource() = 0;
    virtual void reloadData() = 0;
    // Shows the new rows up to the first `rows` of the log: the progress shown next
    // stands after them. A table whose progress is not among its rows shows them all.
    virtual void reloadDataThrough(std::size_t /*rows*/) { reloadData(); }
    virtual void scrollRowToVisible(std::size_t row) = 0;
};

// The progress bar of the main window; called on the main thread.
class ProgressIndicator {
public:
    virtual ~ProgressIndicator() = default;
    virtual void setNumberValue(double value) = 0;
};

} // namespace converter
