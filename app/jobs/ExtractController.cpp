#include "app/jobs/ExtractController.h"

#include "appbase/shared/InputLoader.h"
#include "appbase/shared/MovieSurvey.h"

#include "LowCore/core/SWFStream.h"
#include "LowCore/movie/SWF.h"
#include "flaer/convert/Convert.h"
#include "flaer/migrators/SoundMigrator.h"

#include <exception>
#include <filesystem>
#include <span>

namespace app {

using platform::FormatArg;
using platform::FormatText;
using platform::plist::Dictionary;
using platform::plist::Value;
using vexa::tree::resource_kind;

namespace {

const JobController::Texts kExtractTexts = {
    "btnExtract",
    "btnExtractTooltip",
    "btnExtractCancel",
    "btnExtractCancelTooltip",
    "btnExtractDone",
    "btnExtractDoneTooltip",
    "menuExtractStart",
    "menuExtractCancel",
    "menuExtractDone",
    "txtStartExtract",
    "txtEndExtract",
    "txtCancelExtract",
    "SWF objects extraction started.",
    "SWF objects extraction complete.",
    "SWF objects extraction cancelled by user.",
};

} // namespace

const std::array<ExportGroup, vexa::tree::resource_kind_count>& ExportGroups()
{
    static const std::array<ExportGroup, vexa::tree::resource_kind_count> groups = {{
        {resource_kind::images, "btnExtractImages", "ExportImages", "ExportImagesFormat"},
        {resource_kind::sounds, "btnExtractSounds", "ExportSounds", "ExportSoundsFormat"},
        {resource_kind::video, "btnExtractVideo", "ExportVideo", "ExportVideoFormat"},
        {resource_kind::shapes, "btnExtractShapes", "ExportShapes", "ExportShapesFormat"},
        {resource_kind::morphs, "btnExtractMorphs", "ExportMorphs", "ExportMorphsFormat"},
        {resource_kind::fonts, "btnExtractFonts", "ExportFonts", "ExportFontsFormat"},
        {resource_kind::texts, "btnExtractTexts", "ExportTexts", "ExportTextsFormat"},
        {resource_kind::buttons, "btnExtractButtons", "ExportButtons", "ExportButtonsFormat"},
        {resource_kind::sprites, "btnExtractSprites", "ExportSprites", "ExportSpritesFormat"},
        {resource_kind::frames, "btnExtractFrames", "ExportFrames", "ExportFramesFormat"},
        {resource_kind::scripts, "btnExtractScripts", "ExportScripts", "ExportScriptsFormat"},
    }};
    return groups;
}

bool ExtractWithDocuments(CSWFStream* stream, const vexa::extractor::format_codes& formats, CInterface* iface,
                          const std::string& folder)
{
    const vexa::extractor::document_maker documents{Tavro::ConvertWithDefaults, Tavro::DocumentHoldsSoundFormat};
    return vexa::extractor::extract_all(stream, formats, iface, folder, documents);
}

ExtractController::ExtractController(const AppServices& services, PanelView& view, ExtractEngine engine)
    : JobController(services, view, kExtractTexts, kExtractPanel), m_Engine(std::move(engine))
{
}

void ExtractController::initOptions()
{
    const auto stored = m_Services.defaults.Get("ExportOptions");
    const Dictionary* options = stored ? stored->AsDictionary() : nullptr;
    for (std::size_t i = 0; i < m_Choices.size(); ++i) {
        if (!options) {
            m_Choices[i] = Choice{};
            continue;
        }
        const ExportGroup& g = ExportGroups()[i];
        const Value* state = options->Find(g.stateKey);
        const Value* format = options->Find(g.formatKey);
        const int index = format && format->NumberValue() ? static_cast<int>(*format->NumberValue()) : 0;
        m_Choices[i].on = state && state->NumberValue() && *state->NumberValue() != 0;
        m_Choices[i].format = vexa::extractor::formats_of(g.kind).find(index) != nullptr ? index : 0;
    }
    showContentView1();
}

void ExtractController::saveOptions()
{
    Dictionary options;
    for (std::size_t i = 0; i < m_Choices.size(); ++i) {
        options.Set(ExportGroups()[i].stateKey, Value(m_Choices[i].on ? 1 : 0));
        options.Set(ExportGroups()[i].formatKey, Value(m_Choices[i].format));
    }
    m_Services.defaults.Set("ExportOptions", Value(std::move(options)));
    m_Services.defaults.Synchronize();
}

bool ExtractController::configureFormats(const Dictionary* options, vexa::extractor::format_codes& codes)
{
    if (!options)
        return false;
    std::size_t off = 0;
    for (const ExportGroup& g : ExportGroups()) {
        const Value* state = options->Find(g.stateKey);
        const Value* format = options->Find(g.formatKey);
        vexa::extractor::format& code = codes[vexa::tree::index_of(g.kind)];
        if (!state || !format) {
            code = 0;
        } else if (state->NumberValue().value_or(0) == 0) {
            code = vexa::extractor::skip;
            ++off;
        } else {
            code = static_cast<vexa::extractor::format>(format->NumberValue().value_or(0));
        }
    }
    return off < ExportGroups().size();
}

bool ExtractController::prepareJob()
{
    std::error_code ec;
    std::string input = m_Services.defaults.GetString("InputFile");
    if (input.empty() || !std::filesystem::exists(input, ec)) {
        m_View.selectInput();
        input = m_Services.defaults.GetString("InputFile");
        if (input.empty())
            return false;
    }
    // What the panel shows is what the job reads: the choices are stored first, and
    // the job works on copies of them and of the paths.
    saveOptions();
    std::string output = m_Services.defaults.GetString("OutputFolder");
    // A folder stored by an earlier version for a movie without an extension was the
    // movie itself, which no object can go into.
    if (output.empty() || std::filesystem::equivalent(output, input, ec))
        output = ProposeOutputs(input).outputFolder;
    const auto absolute = std::filesystem::absolute(output, ec);
    m_Input = input;
    m_Output = ec ? output : absolute.string();
    const auto stored = m_Services.defaults.Get("ExportOptions");
    m_JobOptions.reset();
    if (stored && stored->AsDictionary())
        m_JobOptions = *stored->AsDictionary();
    return true;
}

void ExtractController::runSteps(CMessageInterface& messages, platform::WorkerThread& /*worker*/)
{
    const std::vector<FormatArg> pathArg{m_Input};
    vexa::extractor::format_codes codes;
    if (!configureFormats(m_JobOptions ? &*m_JobOptions : nullptr, codes)) {
        showAlert(Localized("allertExportNothingTitle"), Localized("allertExportNothingMessage"));
        endWithNothingDone("Nothing was extracted: no kind of object is chosen.", "txtNothingChosen");
    }

    // Read straight into the stream the engine reads once and lets go, so that the
    // file's bytes are held once and given back as the movie is read.
    std::string note;
    CSWFStream stream;
    if (!readContentsOfSWF(m_Input, stream, &note, [&messages] { messages.StopIfCancelled(); })) {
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
    const std::span<const std::uint8_t> data(stream.GetData(), stream.GetSize());

    const MovieSurvey survey = SurveyMovie(data);
    // A movie that reads, but of which nothing is there to extract, fails as one that
    // does not read.
    if (const auto why = NothingToUse(survey)) {
        messages.SendWarning("%s%s.", kMovieCannotBeRead, why->c_str());
        failUnreadable(m_Input);
    }
    for (const std::string& w : SurveyWarnings(survey, "extracted"))
        messages.SendWarning("%s", w.c_str());

    // What a failure asks of the bytes is answered now.
    const bool lzma = IsLzmaMovie(data.data(), data.size());
    const bool readable = StartsAsReadableMovie(data);
    stream.SetPosition(0);
    stream.SetReadOnce(true);

    bool extracted = false;
    try {
        extracted = m_Engine && m_Engine(&stream, codes, &messages, m_Output);
    } catch (const std::exception&) {
        // Every engine failure, the cancel signal among them, fails the extraction.
        extracted = false;
    }
    if (extracted)
        return;
    // A movie that did not read fails as it does in a conversion, for the same reason.
    if (lzma)
        failLzma(m_Input);
    if (loggedLineStarting(kMovieCannotBeRead))
        failUnreadable(m_Input);
    // A failure the extraction has already explained (a folder or files it could not
    // write), or a file that is no movie it reads, is the user's to mend.
    fail(kEngineFailed, FormatText("Error exporting resources from %@.", pathArg),
         reasonLogged() || !readable ? "OtherError" : "ExtractingError",
         FormatText(Localized("errErrorExportingMessage"), pathArg));
}

std::string ExtractController::alertMessageFor(const std::string& name) const
{
    return name == "ExtractingError" ? Localized("allertSendMailMessage") : std::string();
}

void ExtractController::jobFinished(bool)
{
    m_View.requestAttention(true);
}

} // namespace app
