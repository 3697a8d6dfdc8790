#pragma once

#include "vexa/extractor/extract_all.h"

#include "LowCore/core/SWFStream.h"
#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/StopException.h"
#include "flaer/convert/Convert.h"
#include "flaer/migrators/SoundMigrator.h"

#include <cstdarg>
#include <filesystem>
#include <string>
#include <vector>

// An interface that keeps every line and progress report of a job, and can cancel
// it at a chosen message.
class RecordingInterface : public CInterface {
public:
    std::vector<std::string> messages;
    std::vector<std::string> warnings;
    std::vector<int> percents;
    // Throws stop_exception from the message with this index (counting from 0).
    int cancelAt = -1;
    // How often long work asked whether to stop; it stops once asked this often.
    int polls = 0;
    int stopAtPoll = -1;

    void SetPercentDone(char percent) override { percents.push_back(percent); }
    void SendMessage(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        messages.push_back(Format(format, args));
        va_end(args);
        if (static_cast<int>(messages.size()) - 1 == cancelAt)
            throw stop_exception();
    }
    void SendWarning(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        warnings.push_back(Format(format, args));
        va_end(args);
    }
    int SendError(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        warnings.push_back(Format(format, args));
        va_end(args);
        return 1;
    }
    void AskUser(AskUserMessage&, const char*, ...) override {}
    void StopIfCancelled() override
    {
        if (++polls == stopAtPoll)
            throw stop_exception();
    }
    void SendCriticalError(const char* format, ...) override
    {
        va_list args;
        va_start(args, format);
        warnings.push_back(Format(format, args));
        va_end(args);
    }

private:
    // Whole, however long: a warning may name thousands of objects.
    static std::string Format(const char* format, va_list args)
    {
        va_list again;
        va_copy(again, args);
        const int length = std::vsnprintf(nullptr, 0, format, again);
        va_end(again);
        std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
        std::vsnprintf(text.data(), text.size() + 1, format, args);
        return text;
    }
};

// Every group left out but the ones given.
inline vexa::extractor::format_codes Codes(std::initializer_list<std::pair<vexa::tree::resource_kind, int>> chosen)
{
    vexa::extractor::format_codes codes;
    codes.fill(vexa::extractor::skip);
    for (const auto& [kind, code] : chosen)
        codes[vexa::tree::index_of(kind)] = code;
    return codes;
}

// The documents made as the programs make them: by the conversion.
inline vexa::extractor::document_maker ConvertedDocuments()
{
    return {Tavro::ConvertWithDefaults, Tavro::DocumentHoldsSoundFormat};
}

// Runs a whole extraction of the movie's bytes into `folder`.
inline bool Extract(const std::vector<std::uint8_t>& movie, const vexa::extractor::format_codes& codes,
                    const std::filesystem::path& folder, RecordingInterface& log,
                    const vexa::extractor::document_maker& documents = ConvertedDocuments())
{
    CSWFStream stream;
    stream.WriteBuf(movie.data(), static_cast<unsigned long>(movie.size()));
    return vexa::extractor::extract_all(&stream, codes, &log, folder.string(), documents);
}

// The files below a folder, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder);
