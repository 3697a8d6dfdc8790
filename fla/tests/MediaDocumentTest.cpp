/*
 * Builds a document holding one library item of each media kind and saves it at each of the four
 * stream versions. It then checks the written compound file from outside: the stream names,
 * agreement between readers, and that each media record in Contents matches the size and shape of
 * its own stream. A second test reads the authoring tool's corpus documents with the same checks,
 * rebuilds each of their media items in a fresh document, and compares our Contents record and
 * payload with theirs field by field. Load and the two byte builders supply codec input,
 * BuildMediaDocument fills the document, and ExpectMediaConsistent holds the rules that every
 * record must keep.
 */
#include "fla/component/PicSwf.h"
#include "fla/document/Fla.h"
#include "fla/media/FlvMediaVideoStreamData.h"
#include "fla/media/JpegMediaBitsData.h"
#include "fla/media/Mp3MediaSoundData.h"
#include "fla/media/PngMediaBitsData.h"
#include "fla/media/WavMediaSoundData.h"
#include "fla/tests/support/DocumentSupport.h"
#include "fla/tests/support/MediaLayout.h"
#include "fla/tests/support/OleJudges.h"
#include "fla/tests/support/PythonJudges.h"
#include "fla/tests/support/RecordBytes.h"
#include "fla/timeline/PicFrame.h"

#include "LowCoreBase/base/Str.h"
#include "media/codecs/FlvVideo.h"
#include "media/codecs/Mp3Sound.h"
#include "media/codecs/WavSound.h"
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <tuple>

using namespace fla_testing;
using testing_support::TempDir;
using V = Fla::CStream::Version;

namespace {

template <class T>
void Load(T& media, const Bytes& bytes)
{
    // The bytes are written first and the stream is rewound to its start, so LoadFromStream reads
    // them from the beginning rather than from the end of what was just written.
    CMemoryStream stream;
    stream.Write(bytes.data(), static_cast<long>(bytes.size()));
    stream.Seek(0, CStream::Begin);
    media.LoadFromStream(&stream);
}

// Four MPEG-1 layer III frames of 417 bytes at 44100 Hz, mono, bodies of zeros.
Bytes Mp3Frames()
{
    Bytes frames;
    // Each frame is the four header bytes plus 413 zero bytes, 417 in all, so the four frames come
    // to 1668 bytes.
    for (int i = 0; i < 4; ++i) {
        const Bytes header = Hex("FFFB90C4");
        frames.insert(frames.end(), header.begin(), header.end());
        frames.resize(frames.size() + 413, 0);
    }
    return frames;
}

Bytes OneFrameFlv()
{
    // A Sorenson key frame of picture size code 2 (352 x 288).
    return Hex("464C56 01 01 00000009 00000000 09 000006 000000 00 000000 12 000000 0100 00000011");
}

// A document with one library item of every media kind, a component page, and the
// page placed on the first frame.
void BuildMediaDocument(Fla::CFla& document)
{
    imaging::Bitmap picture;
    picture.Create(40, 30, 32, true);
    // Each channel stays within a byte, since x*6 reaches 234 at x = 39 and y*8 reaches 232 at y =
    // 29, so the shifted parts never overlap; the pixel at (10, 5) is 0x3C284080.
    for (std::uint32_t y = 0; y < 30; ++y)
        for (std::uint32_t x = 0; x < 40; ++x)
            picture.SetPixel(x, y, (x * 6) << 24 | (y * 8) << 16 | 0x4080);
    // Each payload comes from the list's factory and only becomes a library item through Adopt,
    // which returns the item whose name is then set.
    auto* png = document.m_Bits.Fabricate<Fla::CPngMediaBitsData>();
    png->EncodeImage(picture);
    document.m_Bits.Adopt(png)->m_Name = "Image 1";
    // The JPEG item is adopted without any image data being given to it.
    auto* jpeg = document.m_Bits.Fabricate<Fla::CJpegMediaBitsData>();
    document.m_Bits.Adopt(jpeg)->m_Name = "Image 2";

    // Eight bytes of raw PCM, read as 16-bit mono at 11025 Hz, make four samples.
    const Bytes pcm = Hex("0000 FF7F 0080 1000");
    CMemoryStream raw;
    raw.Write(pcm.data(), static_cast<long>(pcm.size()));
    raw.Seek(0, CStream::Begin);
    Media::CWavSound wav;
    wav.LoadFromRawStream(&raw, 11025, 16, false);
    auto* wavData = document.m_Sounds.Fabricate<Fla::CWavMediaSoundData>();
    wavData->SetSound(wav);
    Fla::CMediaSound* wavItem = document.m_Sounds.Adopt(wavData);
    wavItem->m_Name = "Wav sound 3";
    Media::CMp3Sound mp3;
    Load(mp3, Mp3Frames());
    // The MP3 item is made and adopted in one call to AdoptMp3Sound rather than through Fabricate
    // and Adopt.
    Fla::CMediaSound* mp3Item = Fla::AdoptMp3Sound(document.m_Sounds, mp3, CNullInterface::Instance());
    mp3Item->m_Name = "MP3 sound 4";

    Media::CFlvVideo video;
    Load(video, OneFrameFlv());
    auto* flv = document.m_Videos.Fabricate<Fla::CFlvMediaVideoStreamData>();
    flv->EncodeVideo(&video);
    document.m_Videos.Adopt(flv);

    // The component page uses the empty SWF payload, and its name and page id are set to the same
    // text.
    Fla::CSwfPage* page = document.m_SwfPages.Adopt(document.m_SwfPages.Fabricate(Fla::MediaSwfEmpty));
    page->m_Name = page->m_PageId = "CheckBox";
    page->m_ClassName = "mx.controls.CheckBox";
    page->AddParameter().m_Name = "label";
    // The placement refers to the page, and the first frame both owns the placement and takes the
    // WAV item as its sound.
    auto placement = std::make_unique<Fla::CPicSwf>();
    placement->SetSwf(page);
    placement->MoveTo(100, 200);
    Fla::CPicFrame* frame = document.GetFirstPage()->m_Timeline.GetFirstLayer()->GetFirstFrame();
    frame->m_Placements.Add(std::move(placement));
    frame->m_Sound = wavItem;
}

// Every media entry of a document names one of its streams, and every bitmap stream
// reads as a payload whose pixels inflate (Python's zlib) to the size it declares.
void ExpectMediaConsistent(const Streams& streams)
{
    const Bytes& contents = streams.at("Contents");
    const int version = ContentsVersion(contents);
    // The entries are read by this version, so a version of 0 ends the check here.
    ASSERT_NE(version, 0);
    const MediaEntries entries = ReadMediaEntries(contents, version);
    // Counts the streams whose names begin with "Media "; rfind at position 0 only matches a
    // prefix.
    std::size_t mediaStreams = 0;
    for (const auto& [name, bytes] : streams)
        mediaStreams += name.rfind("Media ", 0) == 0;
    ASSERT_EQ(entries.records.size(), mediaStreams);
    // A document without media passes as it is; the count is only checked when there are records.
    if (entries.records.empty())
        return;
    // The stored count is one more than the number of records, so five media entries carry a count
    // of 6.
    EXPECT_EQ(entries.count, entries.records.size() + 1);
    for (const MediaRecord& record : entries.records) {
        SCOPED_TRACE(record.className + " " + record.Text("stream"));
        ASSERT_TRUE(streams.count(record.Text("stream")));
        const Bytes& stream = streams.at(record.Text("stream"));
        // A bitmap without a JPEG size holds lossless pixels: four bytes a pixel in each row and
        // bounds of twenty units a pixel. A 40 x 30 image therefore has 160 row bytes and bounds
        // of 800 and 600, and it inflates to 4800 bytes.
        if (record.className == "CMediaBits" && record.Value("bits.jpegSize") == 0) {
            const BitsPayload payload = ReadBitsPayload(stream);
            EXPECT_EQ(payload.rowBytes, payload.width * 4);
            EXPECT_EQ(payload.bounds[1], payload.width * 20u);
            EXPECT_EQ(payload.bounds[3], payload.height * 20u);
            EXPECT_EQ(payload.after, 0u);
            EXPECT_EQ(PythonInflate(payload.compressed).size(), std::size_t{payload.width} * payload.height * 4);
        } else if (record.className == "CMediaBits") {
            EXPECT_EQ(stream.size(), record.Value("bits.jpegSize") + 16) << "the JPEG, then its bounds";
        } else if (record.className == "CMediaSound" && (record.Value("sound.format") & 0x20) == 0) {
            const std::uint64_t format = record.Value("sound.format");
            EXPECT_EQ(stream.size(), record.Value("sound.samples") * (format & 1 ? 2 : 1) * (format & 2 ? 2 : 1));
        } else if (record.className == "CMediaSound") {
            const std::uint64_t channels = (record.Value("sound.format") & 1) ? 2 : 1;
            EXPECT_EQ(stream.size(), record.Value("sound.dataSize") + 1 + record.Value("sound.blocks") * channels);
        } else if (record.className == "CSwfPage") {
            // A component page's media stream carries no bytes.
            EXPECT_TRUE(stream.empty());
        }
    }
}

} // namespace

TEST(MediaDocument, EveryKindOfMediaSavesAtEveryVersionAndReopens)
{
    TempDir dir;
    // Each version gets a new document and a new recording interface, so the warning count below
    // belongs to that save alone.
    for (V version : {V::Version1, V::Version2, V::Version3, V::Version4}) {
        SCOPED_TRACE(version);
        Fla::CFla document;
        CRecordingInterface messages;
        document.SetInterface(&messages);
        BuildMediaDocument(document);
        const auto path = dir / ("media-v" + std::to_string(version) + ".fla");
        CFileStream out;
        ASSERT_TRUE(out.Open(path.string(), CFileStream::modeWrite));
        ASSERT_TRUE(document.Save(&out, version)) << document.GetSaveError();
        ASSERT_TRUE(out.Close());

        // Only the names of the expected streams are compared with the wanted set here.
        const auto expected = ExpectedStreams(document, version);
        std::set<std::string> names;
        for (const auto& stream : expected)
            names.insert(stream.first);
        // The two bitmaps, the two sounds and the video make Media 1 to 5 at every version; Media
        // 6 is wanted only from version 2, the versions that keep the component page.
        std::set<std::string> wanted = {"Contents", "Page 0", "Media 1", "Media 2", "Media 3", "Media 4", "Media 5"};
        if (version >= V::Version2)
            wanted.insert("Media 6");
        EXPECT_EQ(names, wanted);
        ExpectReadersAgree(path, expected);
        ExpectMediaConsistent(ReadWithOlefile(path));
        // A version-6 document cannot hold the component page and its instance: they are
        // left out, and said so.
        EXPECT_EQ(messages.m_Warnings.size(), version == V::Version1 ? 1u : 0u);
        // The placement's class name appears in the first page's stream only from version 2, where
        // the page and its instance are kept.
        const std::string picSwf = "CPicSwf";
        EXPECT_EQ(Find(expected.at("Page 0"), Bytes(picSwf.begin(), picSwf.end())) != std::string::npos,
                  version >= V::Version2);
    }
}

TEST(MediaDocument, MediaRecordsAreLaidOutAsTheAuthoringToolLaysThemOut)
{
    // The corpus is gathered from two folders; an empty list means neither was found, and the test
    // stops rather than passing on nothing.
    std::vector<std::filesystem::path> files = testing_support::CorpusFiles("swf-tags", ".fla");
    for (const auto& file : testing_support::CorpusFiles("ruffle-avm1", ".fla"))
        files.push_back(file);
    ASSERT_FALSE(files.empty()) << "the corpus documents were not found";
    const auto documents = ReadWithOlefile(files);
    ASSERT_EQ(documents.size(), files.size());

    // Every media entry of every document the tool saved reads, and agrees with its stream.
    std::map<std::string, MediaRecord> toolRecords;
    std::map<std::string, Bytes> toolPayloads;
    // Records are keyed by file name, and emplace keeps the first record of a file, so a document
    // with more than one record counts once.
    for (const auto& [file, streams] : documents) {
        SCOPED_TRACE(file);
        ASSERT_NO_THROW(ExpectMediaConsistent(streams));
        const Bytes& contents = streams.at("Contents");
        for (const MediaRecord& record : ReadMediaEntries(contents, ContentsVersion(contents)).records) {
            const std::string key = std::filesystem::path(file).filename().string();
            toolRecords.emplace(key, record);
            toolPayloads.emplace(key, streams.at(record.Text("stream")));
        }
    }
    ASSERT_EQ(toolRecords.size(), 3u) << "the three documents with media";

    // Our records for the same bitmaps and sounds, at the tool's version.
    for (const auto& [file, theirs] : toolRecords) {
        SCOPED_TRACE(file);
        const Bytes& theirPayload = toolPayloads.at(file);
        Fla::CFla document;
        if (theirs.className == "CMediaBits") {
            const BitsPayload read = ReadBitsPayload(theirPayload);
            const Bytes pixels = PythonInflate(read.compressed);
            imaging::Bitmap bitmap;
            ASSERT_TRUE(bitmap.Create(read.width, read.height, 32, true));
            // The pixel bytes are packed back in stored order, four per pixel. The first byte is
            // widened to 32 bits before the shift by 24, since a byte promoted to int and shifted
            // into the sign bit would overflow.
            for (std::uint32_t i = 0; i < std::uint32_t{read.width} * read.height; ++i)
                bitmap.SetPixel(i % read.width, i / read.width,
                                std::uint32_t{pixels[4 * i]} << 24 | pixels[4 * i + 1] << 16 | pixels[4 * i + 2] << 8 |
                                    pixels[4 * i + 3]);
            auto* png = document.m_Bits.Fabricate<Fla::CPngMediaBitsData>();
            ASSERT_TRUE(png->EncodeImage(bitmap));
            document.m_Bits.Adopt(png)->m_Name = theirs.Text("name");
        } else {
            ASSERT_EQ(theirs.className, "CMediaSound");
            const std::uint64_t format = theirs.Value("sound.format");
            ASSERT_EQ(format & 0x20, 0u) << "PCM";
            CMemoryStream raw;
            raw.Write(theirPayload.data(), static_cast<long>(theirPayload.size()));
            raw.Seek(0, CStream::Begin);
            Media::CWavSound wav;
            // Bits 2 and 3 of the format pick the rate, bit 1 the sample size and bit 0 stereo, so
            // format 0x0E reads as 44100 Hz, 16-bit and mono.
            const unsigned long rates[4] = {5512, 11025, 22050, 44100};
            ASSERT_TRUE(wav.LoadFromRawStream(&raw, rates[(format >> 2) & 3], format & 2 ? 16 : 8, format & 1));
            auto* data = document.m_Sounds.Fabricate<Fla::CWavMediaSoundData>();
            data->SetSound(wav);
            document.m_Sounds.Adopt(data)->m_Name = theirs.Text("name");
        }
        // Renumerate gives the single item its number before Contents is written at version 1 and
        // read back as version 1.
        document.Renumerate();
        const Bytes contents = RecordBytes(Fla::CResource<Fla::CFla>(L"Contents", &document), V::Version1);
        const MediaEntries ours = ReadMediaEntries(contents, 1);
        ASSERT_EQ(ours.records.size(), 1u);
        // One record gives a count of 2, by the count-plus-one rule of ExpectMediaConsistent.
        EXPECT_EQ(ours.count, 2);
        const MediaRecord& mine = ours.records[0];
        EXPECT_EQ(mine.Layout(), theirs.Layout()) << "class, schema, fields in order and their forms";
        EXPECT_EQ(mine.Text("stream"), theirs.Text("stream"));
        EXPECT_EQ(mine.Value("number"), theirs.Value("number"));
        // Library entry and item fields the Part fixes the same way.
        for (const char* field : {"entry.kind", "entry.version", "entry.linkageKind", "entry.exportFlags", "entry.two",
                                  "entry.block", "one"})
            EXPECT_EQ(mine.Get(field).value, theirs.Get(field).value) << field;
        EXPECT_EQ(mine.Text("entry.block"), theirs.Text("entry.block"));

        Bytes ourPayload;
        // Only one bitmap or one sound exists, so whichever loop runs sets the payload of that one
        // item.
        for (const auto& item : document.m_Bits)
            ourPayload = RecordBytes(item->m_Resource, V::Version1);
        for (const auto& item : document.m_Sounds)
            ourPayload = RecordBytes(item->m_Resource, V::Version1);
        if (theirs.className == "CMediaBits") {
            for (const char* field : {"bits.kind", "bits.jpegSize"})
                EXPECT_EQ(mine.Value(field), theirs.Value(field)) << field;
            // Row bytes, size, bounds and inflated pixels must agree; only the flags and the zlib
            // chunking may differ, as checked below.
            const BitsPayload a = ReadBitsPayload(ourPayload);
            const BitsPayload b = ReadBitsPayload(theirPayload);
            EXPECT_EQ(std::make_tuple(a.rowBytes, a.width, a.height), std::make_tuple(b.rowBytes, b.width, b.height));
            EXPECT_TRUE(std::equal(a.bounds, a.bounds + 4, b.bounds));
            EXPECT_EQ(PythonInflate(a.compressed), PythonInflate(b.compressed)) << "the same pixels";
            // Where the tool's documents differ, our values are the ones the format
            // description fixes: the tool stores its image settings (smoothing, quality)
            // and a first flag byte of 0, and cuts the zlib header into a chunk of its own.
            EXPECT_EQ(a.flags, 0x0101);
            EXPECT_EQ(b.flags, 0x0100);
            EXPECT_EQ(b.chunks.front(), 2u);
            EXPECT_EQ(HexText(Bytes{static_cast<std::uint8_t>(mine.Value("bits.xy")), static_cast<std::uint8_t>(mine.Value("bits.quality")),
                                    static_cast<std::uint8_t>(mine.Value("bits.z"))}),
                      "00 32 00");
        } else {
            for (const char* field : {"sound.version", "sound.format", "sound.zero", "sound.samples", "sound.dataSize",
                                      "sound.u", "sound.stereo", "sound.zero2", "sound.blocks"})
                EXPECT_EQ(mine.Value(field), theirs.Value(field)) << field;
            // The rebuilt sound's payload must equal the tool's payload byte for byte.
            EXPECT_EQ(ourPayload, theirPayload) << "the same PCM";
            // The tool's sound carries its own export settings; ours keeps the defaults.
            EXPECT_EQ(mine.Value("sound.settingsA"), 0xFFFFu);
            EXPECT_EQ(mine.Value("sound.settingsB"), 0xFFFFu);
        }
    }
}
