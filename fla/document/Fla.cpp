/*
 * Builds a document with a first page and default palettes, and saves it as a compound file. Save
 * checks the version and the format's limits, then numbers pages, symbols, media and folders
 * through Renumerate. It then writes "Contents" followed by one stream per page, symbol and media
 * item through a single shared record writer. Write produces the "Contents" body: the entry lists,
 * stage and grid settings, publishing properties, palettes and folders, varying by version. The
 * first failure's reason is kept in m_SaveError, and clamped values are reported as warnings.
 */
#include "fla/document/Fla.h"

#include "LowCoreBase/base/Counted.h"
#include "LowCoreBase/base/Str.h"
#include "fla/poifs/Poifs.h"
#include "fla/poifs/StreamWriter.h"

#include <algorithm>
#include <climits>
#include <functional>

namespace Fla {

namespace {

constexpr std::uint8_t C_Dump_ContentsResource_0[28] = {0x68, 0x01, 0x00, 0x00, 0x68, 0x01, 0x00, 0x00, 0x68, 0x01,
                                                        0x00, 0x00, 0x68, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
                                                        0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t C_Dump_ContentsResource_1[8] = {0x00, 0x00, 0x00, 0x03, 0xB4, 0x00, 0x00, 0x00};
constexpr std::uint32_t C_Dump_ContentsResource_2[12] = {3, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 1};
constexpr std::uint8_t C_Dump_ContentsResource_4_x0[54] = {
    0x01, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x12, 0x00, 0x00, 0x00, 0x01, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE,
    0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00};
constexpr std::uint8_t C_Dump_ContentsResource_4_x1[24] = {0xFF, 0xFE, 0xFF, 0x00, 0xFF, 0xFE, 0xFF, 0x00,
                                                           0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t C_Dump_ContentsResource_4_v9[15] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                           0x00, 0xCF, 0x01, 0x01, 0x00, 0x00, 0x00};

// The head of "Contents": a version mark and zeros, longer with every version.
void WriteContentsHead(CStream& out)
{
    // The largest zero count, 25, matches the buffer's size, so each version writes only zeros
    // from it.
    const std::uint8_t mark = out.ByVersion<std::uint8_t>(0x29, 0x38, 0x3F, 0x43);
    const std::uint8_t second = out.ByVersion<std::uint8_t>(1, 1, 1, 0);
    const std::size_t zeros = out.ByVersion<std::size_t>(13, 17, 21, 25);
    out.WriteByte(mark);
    out.WriteByte(second);
    const std::uint8_t none[25] = {};
    out.WriteBytes(none, zeros);
}

// The count must not exceed the 20-byte buffer; the callers here pass 8 and 20.
void WriteZeros(CStream& out, std::size_t count)
{
    const std::uint8_t none[20] = {};
    out.WriteBytes(none, count);
}

// Numbers the media streams across kinds and the items within their kind.
template <class Factory>
void NumberMedia(const Factory& factory, std::uint32_t& stream, std::uint32_t& id)
{
    // The item number restarts at 1 for each kind, while stream and id carry on across calls. Two
    // bitmaps and one sound get streams 1, 2, 3 and item numbers 1, 2 and 1.
    std::uint32_t item = 0;
    for (const auto& media : factory) {
        media->m_Resource.m_Number = ++stream;
        media->m_Resource.m_Numbered = true;
        media->m_Number = static_cast<std::uint16_t>(++item);
        media->m_Entry.m_Id = ++id;
    }
}

template <class Factory>
bool SaveMedia(const Factory& factory, const std::function<bool(const CObject&, const std::wstring&)>& save)
{
    // Stops at the first stream that fails; save has already recorded the reason.
    for (const auto& media : factory)
        if (!save(media->m_Resource, media->m_Resource.GetWideName()))
            return false;
    return true;
}

} // namespace

CFla::CFla()
    : m_FirstPage(m_Pages.Fabricate()), m_Messages(&CNullInterface::Instance())
{
    MakeDefaultSolidPalette();
    MakeDefaultGradientPalette();
}

CFla::~CFla() = default;

void CFla::SetInterface(CInterface* messages)
{
    // A null pointer falls back to the null interface, so m_Messages is never null.
    m_Messages = messages ? messages : &CNullInterface::Instance();
}

void CFla::MakeDefaultSolidPalette()
{
    for (std::uint32_t k = 0; k < 315; ++k) {
        // A ramp through the 24-bit colours whose product wraps in 32 bits and is then
        // divided as a signed value, which gives the second half of the palette.
        const std::uint32_t product = k * 16777215u;
        // k = 128 gives 2147483520 / 252 = 8521760 (0x820820), colour 0x82, 0x08, 0x20. From k =
        // 129 the product passes 2^31 and turns negative before dividing.
        const auto value = static_cast<std::uint32_t>(static_cast<std::int32_t>(product) / 252);
        CFillStyle style(kSolidFill);
        style.m_Color = CColor(static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 8),
                               static_cast<std::uint8_t>(value), 255);
        m_SolidColors.m_Definitions.emplace_back(style);
    }
}

void CFla::MakeDefaultGradientPalette()
{
    for (FillStyleKind kind : {kLinearGradientFill, kRadialGradientFill}) {
        CFillStyle style(kind);
        // Each gradient runs from opaque black at 0 to opaque white at 255.
        style.m_Gradient = {CGradientItem(0, CColor(0, 0, 0, 255)), CGradientItem(255, CColor(255, 255, 255, 255))};
        m_GradientColors.m_Definitions.emplace_back(style);
    }
}

std::size_t CFla::GetMediaCount(CStream::Version version) const
{
    // Component pages count only from Version2, matching what Write lists and Save writes.
    return m_Bits.GetSize() + m_Sounds.GetSize() + m_Videos.GetSize() +
           (version >= CStream::Version2 ? m_SwfPages.GetSize() : 0);
}

void CFla::Renumerate()
{
    // Ids continue across the document in one fixed order: pages, symbols, bitmaps, sounds,
    // videos, component pages, folders. With one page and two symbols, they get 193, 194 and 195.
    // Pages are numbered from 0, symbols from 1, and media streams from 1 across all kinds.
    std::uint32_t id = 192;
    std::uint32_t index = 0;
    for (const auto& page : m_Pages) {
        page->m_Resource.m_Number = index;
        page->m_Resource.m_Numbered = true;
        page->m_Entry.m_Number = index++;
        page->m_Entry.m_Entry.m_Id = ++id;
    }
    index = 1;
    for (const auto& symbol : m_Symbols) {
        symbol->m_Resource.m_Number = index;
        symbol->m_Resource.m_Numbered = true;
        symbol->m_Entry.m_Number = index++;
        symbol->m_Entry.m_Entry.m_Id = ++id;
    }
    std::uint32_t stream = 0;
    NumberMedia(m_Bits, stream, id);
    NumberMedia(m_Sounds, stream, id);
    NumberMedia(m_Videos, stream, id);
    NumberMedia(m_SwfPages, stream, id);
    for (const auto& folder : m_Folders)
        folder->m_Entry.m_Id = ++id;
}

bool CFla::Fail(std::string reason)
{
    // Only the first reason is kept. The result is always false, so callers can return it
    // directly.
    if (m_SaveError.empty())
        m_SaveError = std::move(reason);
    return false;
}

bool CFla::CheckCapacity(CStream::Version version)
{
    // Each list in "Contents" ends with a 16-bit count that includes its closing null
    // entry, and items are numbered with 16 bits within their kind.
    constexpr std::size_t kMaxEntries = 0xFFFE;
    if (m_Pages.GetSize() > kMaxEntries)
        return Fail("The document has more scenes than the file format can hold.");
    if (m_Symbols.GetSize() > kMaxEntries)
        return Fail("The document has more symbols than the file format can hold.");
    if (GetMediaCount(version) > kMaxEntries)
        return Fail("The document has more media items than the file format can hold.");
    return true;
}

bool CFla::Save(::CStream* out, CStream::Version version, Timelines timelines)
{
    // Cleared so a reason from an earlier save does not carry over.
    m_SaveError.clear();
    if (version < CStream::Version1 || version > CStream::Version4)
        return Fail("The document version is not one that can be saved.");
    if (!CheckCapacity(version))
        return false;
    Poifs::Poifs file;
    if (!file.Open(out))
        return Fail("The document file could not be written.");
    // Numbering happens only after the checks and the open succeed, so a rejected save leaves the
    // numbers as they were.
    Renumerate();

    // Each stream goes into the file as its records are written.
    Poifs::StreamWriter sink(file);
    // One writer serves every stream, so its version and clamped-value counter carry across
    // streams.
    CStream writer(&sink, false);
    writer.SetVersion(version);
    const std::function<bool(const CObject&, const std::wstring&)> save =
        [&](const CObject& resource, const std::wstring& name) {
            const std::string utf8Name = Str::ConvertUnicodeToUtf8(name);
            // Taking the counter before and after gives this stream's clamped values alone.
            const std::size_t clampedBefore = writer.GetClampedCount();
            if (!sink.Begin(name))
                return Fail("The stream \"" + utf8Name + "\" could not be added to the document file.");
            // Each stream starts with an empty map of written objects.
            writer.ResetMap();
            resource.Write(writer);
            // End runs even when writing failed. The writer's own failure is reported ahead of the
            // sink's.
            const bool ended = sink.End();
            if (writer.HasFailed())
                return Fail("The stream \"" + utf8Name + "\" could not be written: " + writer.GetFailure() + ".");
            if (!ended)
                return Fail("The stream \"" + utf8Name + "\" could not be written to the document file.");
            // A warning is sent only when this stream clamped at least one value.
            if (const std::size_t clamped = writer.GetClampedCount() - clampedBefore)
                m_Messages->SendWarning("%s of \"%s\" %s out of range and %s written clamped.",
                                        Str::Counted(clamped, "value", "values").c_str(), utf8Name.c_str(),
                                        Str::Agreeing(clamped, "was", "were"), Str::Agreeing(clamped, "was", "were"));
            return true;
        };

    // Other timelines name a page or symbol by its stream only, never by its layers. A
    // timeline not drawn yet, left after a failed write, is not drawn only to be freed.
    const auto release = [timelines](CPicPage& timeline) {
        // Runs for every page and symbol, even after a failure, because `ok &&` skips the save but
        // not the release.
        if (timelines == Timelines::Release)
            timeline.ReleaseLayers();
    };
    const CResource<CFla> contents(L"Contents", this);
    // "Contents" goes first; its entry lists use the numbers Renumerate just set.
    bool ok = save(contents, contents.GetWideName());
    for (const auto& page : m_Pages) {
        ok = ok && save(page->m_Resource, page->m_Resource.GetWideName());
        release(page->m_Timeline);
    }
    for (const auto& symbol : m_Symbols) {
        ok = ok && save(symbol->m_Resource, symbol->m_Resource.GetWideName());
        release(symbol->m_Timeline);
    }
    // Media streams are written in the same kind order that NumberMedia numbered them.
    ok = ok && SaveMedia(m_Bits, save) && SaveMedia(m_Sounds, save) && SaveMedia(m_Videos, save);
    // A version-1 save leaves component pages out with a warning rather than failing.
    if (version >= CStream::Version2)
        ok = ok && SaveMedia(m_SwfPages, save);
    else if (m_SwfPages.GetSize() != 0)
        m_Messages->SendWarning("%s were left out: documents of authoring version 6 cannot hold them.",
                                Str::Counted(m_SwfPages.GetSize(), "component page and its instances",
                                             "component pages and their instances")
                                    .c_str());
    // Close always runs. Its failure becomes the error only when everything before it succeeded.
    if (!file.Close() && ok)
        ok = Fail("The document file could not be written.");
    return ok;
}

void CFla::WritePropsForMX(CStream& out) const
{
    // Version 1 holds a single property pair as narrow strings.
    out.WriteWord(1);
    out.WritePascalString("Vector::Version");
    out.WritePascalString(Str::IntToStr(m_PlayerVersion));
}

void CFla::WritePropsForMX2004(CStream& out) const
{
    // ActionScript version 2 and later adds the package-path pair, which raises the pair count
    // from 4 to 5.
    const bool packages = m_ActionScriptVersion >= 2;
    out.WriteWord(1);
    out.WriteWidePascalString("legacyLineSpacing");
    out.WriteWidePascalString("1");
    out.WriteLong(1);
    out.WriteWord(packages ? 5 : 4);
    out.WriteWidePascalString("PublishingProfileProperties::name");
    out.WriteWidePascalString("Default");
    out.WriteWidePascalString("Vector::Template");
    out.WriteWidePascalString("0");
    out.WriteWidePascalString("Vector::Version");
    out.WriteWidePascalString(Str::IntToStr(m_PlayerVersion));
    out.WriteWidePascalString("Vector::ActionScriptVersion");
    out.WriteWidePascalString(Str::IntToStr(m_ActionScriptVersion));
    if (packages) {
        out.WriteWidePascalString("Vector::Package Paths");
        out.WriteWidePascalString("./" + m_ClassPath);
    }
}

void CFla::Write(CStream& out) const
{
    const CStream::Version version = out.GetVersion();
    WriteContentsHead(out);

    // Each page entry is written, then a null object closes the list. The count includes that
    // null, so three pages give 4.
    for (const auto& page : m_Pages)
        out.WriteObject(&page->m_Entry);
    out.WriteObject(nullptr);
    out.WriteCountWord(m_Pages.GetSize() + 1);
    out.WriteWord(1);
    out.WriteWord(2);

    for (const auto& symbol : m_Symbols)
        out.WriteObject(&symbol->m_Entry);
    out.WriteObject(nullptr);
    out.WriteCountWord(m_Symbols.GetSize() + 1);

    // All media kinds share one null terminator and one count; component pages are listed only
    // from Version2.
    m_Bits.Write(out);
    m_Sounds.Write(out);
    m_Videos.Write(out);
    if (version >= CStream::Version2)
        m_SwfPages.Write(out);
    out.WriteObject(nullptr);
    out.WriteCountWord(GetMediaCount(version) + 1);

    out.WriteByte(static_cast<std::uint8_t>(m_RulerUnits));
    out.WriteByte(0);
    // Writes 3 when ShowGrid is set, otherwise 0.
    out.WriteByte((m_GridFlags & ShowGrid) ? 3 : 0);
    m_Stage.Write(out);
    out.WriteWord(0);
    out.WriteWord(360);
    out.WriteByte(3);
    out.WriteByte(m_ShowRulers ? 1 : 0);
    out.WriteByte(0);
    out.WriteWord(141);
    out.WriteBytes(C_Dump_ContentsResource_0, sizeof C_Dump_ContentsResource_0);
    m_Background.Write(out);
    m_SecondColor.Write(out);
    out.WriteDouble8_16(m_FrameRate);
    out.WriteBytes(C_Dump_ContentsResource_1, sizeof C_Dump_ContentsResource_1);
    if (version == CStream::Version1)
        WritePropsForMX(out);
    else
        WritePropsForMX2004(out);

    out.WriteLong(0xFFFFFFFF);
    out.WriteText("");
    out.WriteText("");
    out.WriteLong(1);
    out.WriteWord(0);
    m_SolidColors.Write(out);
    out.WriteByte(0);
    m_GradientColors.Write(out);
    out.WriteByte(0);
    for (std::uint32_t value : C_Dump_ContentsResource_2)
        out.WriteLong(value);
    WriteWithLongLen(m_Folders, out);
    if (version >= CStream::Version2)
        out.WriteWord(0);
    out.WriteWord(0);
    out.WriteWord(1);

    m_ThirdColor.Write(out);
    // Bits 1, 2 and 4 are each written as a byte of 0 or 1, and the loop ends when bit reaches 8.
    // m_OptionBits 5 gives 1, 0, 1.
    for (std::uint8_t bit = 1; bit <= 4; bit <<= 1)
        out.WriteByte((m_OptionBits & bit) ? 1 : 0);
    WriteZeros(out, 8);

    std::string shared;
    // The last symbol exported for runtime sharing with a non-empty second linkage wins; an empty
    // string is written when there is none.
    for (const auto& symbol : m_Symbols) {
        const CLibEntry& entry = symbol->m_Entry.m_Entry;
        if ((entry.m_Flags & CLibEntry::ExportBit2) && !entry.m_Linkage2.empty())
            shared = entry.m_Linkage2;
    }
    out.WriteText(shared);

    out.WriteByte((m_GridFlags & SnapToGrid) ? 1 : 0);
    out.WriteByte((m_GridFlags & GridOption) ? 1 : 0);
    out.WriteLong(static_cast<std::uint32_t>(m_GridSnapAccuracy));
    out.WriteLong(static_cast<std::uint32_t>(m_GridSetting3));
    out.WriteWord(0);
    out.WriteWord(360);
    out.WriteText("");
    out.WriteText("");
    WriteZeros(out, 20);

    // Version 2 adds one block, and version 3 and later add two more.
    if (version >= CStream::Version2)
        out.WriteBytes(C_Dump_ContentsResource_4_x0, sizeof C_Dump_ContentsResource_4_x0);
    if (version >= CStream::Version3) {
        out.WriteBytes(C_Dump_ContentsResource_4_x1, sizeof C_Dump_ContentsResource_4_x1);
        out.WriteBytes(C_Dump_ContentsResource_4_v9, sizeof C_Dump_ContentsResource_4_v9);
    }
}

} // namespace Fla
