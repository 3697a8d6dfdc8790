#include "gui/program/QtMainThread.h"

#include <QEventLoop>
#include <QTimer>

namespace gui {

QtMainThread::QtMainThread() : m_Owner(std::this_thread::get_id()) {}

void QtMainThread::Perform(std::function<void()> task, bool wait)
{
    if (IsMainThread()) {
        task();
        return;
    }
    QMetaObject::invokeMethod(&m_Receiver, std::move(task), wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void QtMainThread::PerformSoon(std::function<void()> task)
{
    if (IsMainThread()) {
        task();
        return;
    }
    QObject* receiver = &m_Receiver;
    QMetaObject::invokeMethod(
        receiver, [receiver, task = std::move(task)] { QTimer::singleShot(kSoon, receiver, task); },
        Qt::QueuedConnection);
}

void QtMainThread::RunUntil(const std::function<bool()>& done)
{
    if (done())
        return;
    QEventLoop loop;
    // Looked at after every pass of events, and at least this often.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start();
    loop.exec();
}

} // namespace gui
