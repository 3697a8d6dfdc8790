#pragma once

#include "platform/desktop/Alerts.h"

#include <deque>
#include <functional>
#include <vector>

namespace testing_support {

// Alerts answered from a script (the default button once the script is used up);
// every request is kept.
class ScriptedAlerts : public platform::AlertPresenter {
public:
    int Run(const platform::AlertRequest& request) override
    {
        requests.push_back(request);
        if (onRun)
            onRun(request);
        if (answers.empty())
            return 0;
        const int a = answers.front();
        answers.pop_front();
        return a;
    }
    std::deque<int> answers;
    std::vector<platform::AlertRequest> requests;
    // Runs while an alert is up, before it is answered.
    std::function<void(const platform::AlertRequest&)> onRun;
};

} // namespace testing_support
