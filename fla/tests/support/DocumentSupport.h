#pragma once

#include "fla/document/Fla.h"
#include "fla/tests/support/OleJudges.h"

#include "LowCoreBase/base/Interface.h"

#include <string>
#include <vector>

namespace fla_testing {

// Keeps the warnings a document or a media step sends.
class CRecordingInterface : public CNullInterface {
public:
    void SendWarning(const char* format, ...) override;

    std::vector<std::string> m_Warnings;
};

// What each stream of a saved document must hold, written record by record without
// the compound file.
Streams ExpectedStreams(Fla::CFla& document, Fla::CStream::Version version);

} // namespace fla_testing
