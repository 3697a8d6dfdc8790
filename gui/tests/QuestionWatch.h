#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

// The message box of a question, watched from the event loop (from the box's own loop
// once it is up): what it said, and whether it has gone. `up` runs when it comes,
// `whileUp` at each look while it stays.
struct QuestionWatch {
    QuestionWatch(std::function<void(QMessageBox&)> up, std::function<void(QMessageBox&)> whileUp = {})
    {
        QObject::connect(&looks, &QTimer::timeout, [this, up, whileUp] {
            if (seen) {
                if (box && whileUp)
                    whileUp(*box);
                return;
            }
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            seen = true;
            title = box->text().toStdString();
            up(*box);
        });
        looks.start(10);
    }
    bool gone() const { return seen && box.isNull(); }

    QTimer looks;
    QPointer<QMessageBox> box;
    bool seen = false;
    std::string title;
};

// A real key on the button of a message box that has this title.
inline void PressButton(QMessageBox& box, const std::string& title)
{
    for (QAbstractButton* button : box.buttons())
        if (button->text().toStdString() == title)
            QTest::keyClick(button, Qt::Key_Space);
}

// What a question that should go by itself once `ended` answers true does at each look
// while it stays: one still up well after the end is answered No (Escape), and
// `stayedUp` says so, so that the test can tell.
inline std::function<void(QMessageBox&)> AnsweredNoWhenLeftUp(std::function<bool()> ended, bool& stayedUp)
{
    return
        [ended = std::move(ended), &stayedUp, sinceTheEnd = std::optional<QDeadlineTimer>()](QMessageBox& box) mutable {
            if (!ended())
                return;
            if (!sinceTheEnd)
                sinceTheEnd.emplace(std::chrono::seconds{60});
            if (sinceTheEnd->hasExpired() && !stayedUp) {
                stayedUp = true;
                QTest::keyClick(&box, Qt::Key_Escape);
            }
        };
}
