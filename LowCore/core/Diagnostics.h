#pragma once

// What the model reports while it reads and writes: the receiver a caller may give a
// document, and the numbered codes. The model itself never needs a receiver; without
// one, nothing is reported and every reader behaves the same.

#include <cstdint>
#include <string>

class CLowCoreObject;

// Receiver of diagnostics. The model adds 1 to the depth while a document reads or
// writes and while a list reads, so a receiver can group its reports.
class CSWFMessageSink {
public:
    virtual ~CSWFMessageSink() = default;

    void SendText(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // A coded report: code 0x8001 to 0x801B, a value that goes with it, a level from
    // 1 (slight) to 7 (grave), and an optional printf-style text.
    void SendCode(const CLowCoreObject* sender, int code, int value, int level, const char* format, ...)
        __attribute__((format(printf, 6, 7)));
    // Sent before each filter record is read or written.
    virtual void OnFilter() {}
    // Sent before each item of a list is read, and at each step of other long walks
    // over a document: a receiver may stop the work here by throwing.
    virtual void OnItem() {}

    std::int32_t m_Depth = 0;
    std::int32_t m_LastCode = 0;

protected:
    virtual void OnText(const std::string& text) = 0;
    virtual void OnCode(const CLowCoreObject* sender, int code, int value, int level, const std::string& text) = 0;
};

// The diagnostics codes.
enum SWFCode : int {
    kLeftOver = 0x8001,
    kNoData = 0x8002,
    kBadCompressed = 0x8003,
    kFoundCompressed = 0x8004,
    kBadFileLength = 0x8005,
    kBadSignature = 0x8006,
    kNoWS = 0x8007,
    kListStopped = 0x8008,
    kReserved = 0x8009,
    kDumpCut = 0x800A,
    kUnknownSize = 0x800B,
    kNoBody = 0x800D,
    kCompressedOldVersion = 0x800E,
    kBadValue = 0x800F,
    kUnknownTag = 0x8010,
    kUnknownAction = 0x8011,
    kMoreFrames = 0x8013,
    kFewerFrames = 0x8014,
    kCompressFailed = 0x8016,
    kCannotCreate = 0x8017,
    kItemReadFailed = 0x8018,
    kItemWriteFailed = 0x8019,
    kFontTooShort = 0x801A,
    kBadBranch = 0x801B,
};
