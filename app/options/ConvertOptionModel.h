#pragma once

#include "appbase/shared/OptionModel.h"

#include <optional>
#include <string>
#include <vector>

namespace app {

// The Convert panel's options: the shared option model over the main program's keys,
// stored as "ConvertOptions", with the category shown ("CurrentCategory") and the
// patches: named sets of values switched on and off as a whole.
class ConvertOptionModel : public OptionModel {
public:
    ConvertOptionModel(const platform::Bundle& bundle, platform::UserDefaults& defaults);

    // Reads the lists, the stored options and the stored category.
    void initOptions();
    // Stores them and writes the user defaults; false (and why) when they could not be
    // written.
    bool saveOptions(std::string* error = nullptr);

    static bool configureTuning(const platform::plist::Dictionary* options, Tavro::Tuning& tuning,
                                std::vector<std::string>& warnings)
    {
        return OptionModel::configureTuning(options, ConvertOptionKeys(), tuning, warnings);
    }
    using OptionModel::configureTuning;

    void updatePatches();
    // Switches patch `index` on (its values set) or off (its keys back to defaults).
    void corruptedItemAction(std::size_t index);
    std::size_t patchCount() const { return m_Patches.size(); }
    std::string patchName(std::size_t index) const;
    bool patchIsOn(std::size_t index) const { return index < m_PatchStates.size() && m_PatchStates[index]; }

    int category() const { return m_Category; }
    void setCategory(int category) { m_Category = category; }

    // The categories expanded while all are shown ("ExpandedCategories"): the stored
    // indexes that still name a category, in order; nothing when none are stored (every
    // category then opens).
    std::optional<std::vector<int>> expandedCategories() const;
    // Keeps the indexes for the next start (written with the other options).
    void setExpandedCategories(const std::vector<int>& indexes);

protected:
    void optionsChanged() override { updatePatches(); }

private:
    int m_Category = 0;
    platform::plist::Array m_Patches;
    bool m_PatchesRead = false;
    std::vector<bool> m_PatchStates;
};

} // namespace app
