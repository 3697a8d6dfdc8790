#include "app/jobs/ConvertController.h"

#include "appbase/shared/InputLoader.h"
#include "appbase/shared/MovieSurvey.h"
#include "flaer/options/Tuning.h"

#include "LowCore/core/SWFMessageSinks.h"
#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "LowCoreBase/base/Counted.h"

#include <filesystem>
#include <memory>

namespace app {

using platform::FormatArg;
using platform::FormatText;

namespace {

const JobController::Texts kConvertTexts = {
    "btnConvert",
    "btnConvertTooltip",
    "btnConvertCancel",
    "btnConvertCancelTooltip",
    "btnConvertDone",
    "btnConvertDoneTooltip",
    "menuConvertStart",
    "menuConvertCancel",
    "menuConvertDone",
    "txtStartConvert",
    "txtEndConvert",
    "txtCancelConvert",
    "Starting conversion...",
    "File conversion finished.",
    "SWF to FLA conversion cancelled by user.",
};

} // namespace

ConvertController::ConvertController(const AppServices& services, PanelView& view, ConvertEngine engine)
    : JobController(services, view, kConvertTexts, kConvertPanel), m_Model(services.bundle, services.defaults),
      m_Engine(std::move(engine))
{
}

void ConvertController::initOptions()
{
    m_Model.initOptions();
    showContentView1();
}

MenuItemState ConvertController::validateMenuItem(int tag) const
{
    constexpr int kFirstPatch = 2601, kLastPatch = 2699;
    MenuItemState state;
    if (tag >= kFirstPatch && tag <= kLastPatch) {
        state.checked = m_Model.patchIsOn(static_cast<std::size_t>(tag - kFirstPatch));
        state.enabled = !inProgress();
    } else {
        state.enabled = (tag != 2 && tag != 3 && tag != 4) || !inProgress();
    }
    return state;
}

void ConvertController::corruptedItemAction(int tag)
{
    if (!inProgress() && tag >= 2601)
        m_Model.corruptedItemAction(static_cast<std::size_t>(tag - 2601));
}

void ConvertController::saveOptions()
{
    m_Model.saveOptions();
}

std::vector<std::filesystem::path> ConvertController::outputLocations() const
{
    // The document, and its project and class folder named after it in place of its
    // four-character extension.
    const std::filesystem::path document = m_Output;
    const std::string name = document.filename().string();
    if (name.size() < 4)
        return {document};
    const std::filesystem::path stem = document.parent_path() / name.substr(0, name.size() - 4);
    return {document, stem.string() + ".flp", stem.string() + "_as"};
}

bool ConvertController::prepareJob()
{
    std::error_code ec;
    std::string input = m_Services.defaults.GetString("InputFile");
    if (input.empty() || !std::filesystem::exists(input, ec)) {
        m_View.selectInput();
        input = m_Services.defaults.GetString("InputFile");
        if (input.empty())
            return false;
    }
    // The job works on copies: nothing the main thread changes afterwards reaches it.
    std::string output = m_Services.defaults.GetString("OutputFile");
    if (output.empty())
        output = ProposeOutputs(input).outputFile;
    const auto absolute = std::filesystem::absolute(output, ec);
    m_Input = input;
    m_Output = ec ? output : absolute.string();
    m_JobOptions = m_Model.options();
    return true;
}

void ConvertController::runSteps(CMessageInterface& messages, platform::WorkerThread&)
{
    const std::vector<FormatArg> pathArg{m_Input};
    Tavro::Tuning tuning;
    std::vector<std::string> warnings;
    if (!ConvertOptionModel::configureTuning(m_JobOptions ? &*m_JobOptions : nullptr, tuning, warnings))
        fail(kGeneral, "Internal Error.", "InternalError", Localized("errOtherInternalErrorMessage"));
    for (const std::string& w : warnings)
        messages.SendWarning("%s", w.c_str());

    std::string note;
    CSWFStream data;
    if (!readContentsOfSWF(m_Input, data, &note, [&messages] { messages.StopIfCancelled(); })) {
        // A movie whose header gives a length that cannot be taken says why.
        if (!note.empty()) {
            messages.SendWarning("%s%s.", kMovieCannotBeRead, note.c_str());
            failUnreadable(m_Input);
        }
        fail(kUnreadable, FormatText("Can't read file %@.", pathArg), "OtherError",
             FormatText(Localized("errBadProjectorMessage"), pathArg));
    }
    if (!note.empty())
        messages.SendWarning("%s", note.c_str());

    const std::uint64_t size = data.GetSize();
    const std::vector<FormatArg> sizeArgs{m_Input, static_cast<long long>(size)};
    // Surveyed before the document is read: the survey inflates a compressed movie,
    // and the document would be there too.
    MovieSurvey survey = SurveyMovie({data.GetData(), data.GetSize()});
    // Made before the document, which keeps it: the reading of a large movie stops
    // here once the job is cancelled, and a movie that does not read says why.
    CStoppableSink reading(messages);
    // Taken apart once the job's end is shown; the sink it would know by then is gone.
    const CFreedAfterTheJob<CSWF> movie(messages, std::make_unique<CSWF>(nullptr, kAnyStyle, true),
                                        [](CSWF& m) { m.m_Sink = nullptr; });
    CSWF& document = *movie;
    document.m_OneUse = true;
    // The conversion reads a shape's records as it draws the shape and lets them go
    // once drawn.
    document.m_ReadBulkLater = true;
    // The document holds copies of what it needs: the file's bytes go as they are read.
    const LoadResult loaded = LoadMovie(document, std::move(data), &reading);
    if (loaded == LoadResult::Unreadable)
        fail(kBadData, FormatText("Bad data in file %@. Data size = %d", sizeArgs), "ConvertionError",
             FormatText(Localized("errBadDataMessage"), {m_Input, Str::Counted(size, "byte", "bytes")}));
    // A known format this version does not read: nothing for the developers to look at.
    if (loaded == LoadResult::LzmaCompressed)
        failLzma(m_Input);
    // The reader says what is wrong with the movie: the movie's fault, not the program's.
    if (loaded != LoadResult::Loaded) {
        messages.SendWarning("%s%s.", kMovieCannotBeRead, DescribeReadFailure(reading).c_str());
        failUnreadable(m_Input);
    }
    // A movie that read, but of which nothing is there to convert, fails the same way.
    if (const auto why = NothingToUse(survey)) {
        messages.SendWarning("%s%s.", kMovieCannotBeRead, why->c_str());
        failUnreadable(m_Input);
    }

    // The conversion itself names the ActionScript 3 it leaves out, for every program.
    survey.actionScript3Blocks = 0;
    for (const std::string& w : SurveyWarnings(survey, "converted"))
        messages.SendWarning("%s", w.c_str());

    // A document that could not be saved has its reason logged already.
    if (!RunConvertEngine(m_Engine, &document, m_Output, tuning, &messages))
        fail(kEngineFailed, FormatText("Error generating FLA file from %@.", pathArg),
             reasonLogged() ? "OtherError" : "ConvertionError", FormatText(Localized("errErrorFlaConverterMessage"), pathArg));
}

std::string ConvertController::alertMessageFor(const std::string& name) const
{
    if (name == "InternalError")
        return Localized("allertSendMailMessage") + Localized("allertQuitAppMessage");
    if (name == "ConvertionError")
        return Localized("allertSendMailMessage");
    return {};
}

void ConvertController::jobFinished(bool succeeded)
{
    if (!succeeded)
        return;
    const auto* openFla = m_JobOptions ? m_JobOptions->Find("openFLA") : nullptr;
    if (openFla && openFla->NumberValue().value_or(0) != 0) {
        if (m_Services.openDocument)
            m_Services.openDocument(m_Output);
        m_View.requestAttention(false);
    } else {
        m_View.requestAttention(true);
    }
}

} // namespace app
