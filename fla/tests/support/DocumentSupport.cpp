/*
 * Builds what a saved document's streams should hold, for tests to compare against, and keeps the
 * warnings a document sends. The "Contents" record comes first, then one stream per page, symbol,
 * bitmap, sound and video resource, and, from version 2, one per entry of m_SwfPages.
 */
#include "fla/tests/support/DocumentSupport.h"

#include "fla/tests/support/RecordBytes.h"

#include "LowCoreBase/base/Str.h"

#include <cstdarg>

namespace fla_testing {

void CRecordingInterface::SendWarning(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    m_Warnings.push_back(Str::FormatV(format, args));
    va_end(args);
}

Streams ExpectedStreams(Fla::CFla& document, Fla::CStream::Version version)
{
    Streams streams;
    streams["Contents"] = RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &document), version);
    const auto add = [&](const auto& resource) {
        // Keys each stream by the resource's wide name as UTF-8, so a later resource with the same
        // name replaces the earlier bytes.
        streams[Str::ConvertUnicodeToUtf8(resource.GetWideName())] = RecordBytes(resource, version);
    };
    for (const auto& page : document.m_Pages)
        add(page->m_Resource);
    for (const auto& symbol : document.m_Symbols)
        add(symbol->m_Resource);
    for (const auto& item : document.m_Bits)
        add(item->m_Resource);
    for (const auto& item : document.m_Sounds)
        add(item->m_Resource);
    for (const auto& item : document.m_Videos)
        add(item->m_Resource);
    if (version >= Fla::CStream::Version2)
        for (const auto& item : document.m_SwfPages)
            add(item->m_Resource);
    return streams;
}

} // namespace fla_testing
