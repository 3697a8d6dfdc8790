#pragma once

#include "LowCoreBase/base/Interface.h"
#include "LowCore/core/LowCoreObject.h"

#include <string>
#include <vector>

// One report as a collecting receiver keeps it.
struct SWFReport {
    int code = 0;            // 0 for a free text
    int value = 0;
    int level = 0;
    std::string sender;      // class name of the reporting object
    std::string text;
};

// Keeps every report, for callers that show or count them after a read or write.
class CCollectingSink : public CSWFMessageSink {
public:
    const std::vector<SWFReport>& Reports() const { return m_Reports; }
    int MaxLevel() const;
    int Count(int code) const;
    void Clear() { m_Reports.clear(); m_LastCode = 0; }
    // One line per report, for logs and tools.
    static std::string Describe(const SWFReport& report);

protected:
    void OnText(const std::string& text) override;
    void OnCode(const CLowCoreObject* sender, int code, int value, int level, const std::string& text) override;

private:
    std::vector<SWFReport> m_Reports;
};

// What a diagnostics code means, in words.
const char* CodeInWords(int code);

// Why a movie could not be read, in words, from the reports of the reading: the
// gravest one, with its code.
std::string DescribeReadFailure(const CCollectingSink& sink);

// Collects like its base, and lets a job's interface stop a long read at any item once
// the job is cancelled.
class CStoppableSink : public CCollectingSink {
public:
    explicit CStoppableSink(CInterface& job) : m_Job(job) {}

protected:
    void OnItem() override { m_Job.StopIfCancelled(); }

private:
    CInterface& m_Job;
};

// Passes the reports it hears on to another receiver, but not the steps of the work:
// for a body read after its movie, which is no step of reading the movie.
class CReportsOnlySink : public CSWFMessageSink {
public:
    explicit CReportsOnlySink(CSWFMessageSink& target) : m_Target(target) { m_Depth = target.m_Depth; }
    void OnFilter() override { m_Target.OnFilter(); }

protected:
    void OnText(const std::string& text) override { m_Target.SendText("%s", text.c_str()); }
    void OnCode(const CLowCoreObject* sender, int code, int value, int level, const std::string& text) override
    {
        if (text.empty())
            m_Target.SendCode(sender, code, value, level, nullptr);
        else
            m_Target.SendCode(sender, code, value, level, "%s", text.c_str());
    }

private:
    CSWFMessageSink& m_Target;
};
