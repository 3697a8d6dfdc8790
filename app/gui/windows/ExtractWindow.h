#pragma once

#include "app/gui/windows/JobPanelWindow.h"
#include "app/jobs/ExtractController.h"

#include <array>

class QCheckBox;
class QComboBox;

namespace gui {

// The Extract panel: the movie and the output folder at the top; a check box and a
// format pop-up for each of the eleven kinds of objects as the settings.
class ExtractWindow : public JobPanelWindow {
public:
    explicit ExtractWindow(GuiContext& context);

    void attach(app::ExtractController& controller);

    void showContentView(int id) override;
    void updateKeyLoop() override;

    QCheckBox& groupBox(std::size_t group) { return *m_Boxes.at(group); }
    QComboBox& groupFormats(std::size_t group) { return *m_Formats.at(group); }

private:
    void showChoices();
    void storeChoice(std::size_t group);

    app::ExtractController* m_Controller = nullptr;
    std::array<QCheckBox*, vexa::tree::resource_kind_count> m_Boxes{};
    std::array<QComboBox*, vexa::tree::resource_kind_count> m_Formats{};
};

} // namespace gui
