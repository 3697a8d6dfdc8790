#pragma once

#include "as/expressions/ASBuiltIns.h"

#include <cstdint>
#include <string>

namespace AS {

#define AS_MOVIE_CONTROL(X, name)                                                                  \
    class X : public MovieControlAction {                                                          \
        AS_NODE_CLASS(X, MovieControlAction)                                                       \
    public:                                                                                        \
        X() { m_Name = name; }                                                                     \
    };

AS_MOVIE_CONTROL(ActionNextFrame, "nextFrame")
AS_MOVIE_CONTROL(ActionPrevFrame, "prevFrame")
AS_MOVIE_CONTROL(ActionPlay, "play")
AS_MOVIE_CONTROL(ActionStop, "stop")
AS_MOVIE_CONTROL(ActionToggleQuality, "toggleHighQuality")
AS_MOVIE_CONTROL(ActionStopSounds, "stopAllSounds")

#undef AS_MOVIE_CONTROL

// The goto statements: gotoAndStop, or gotoAndPlay; a play or stop right after the
// goto is taken into it, unless a branch lands on it.
class GotoFrame : public MovieControlAction {
    AS_NODE_CLASS(GotoFrame, MovieControlAction)
protected:
    void ParseGoto(Parser& parser, const std::vector<Action*>& arguments) const;
};

// GotoFrame: a 0-based frame index, written 1-based.
class ActionGotoFrame : public GotoFrame {
    AS_NODE_CLASS(ActionGotoFrame, GotoFrame)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;

    std::uint16_t m_Frame = 0;
};

class ActionGotoLabel : public GotoFrame {
    AS_NODE_CLASS(ActionGotoLabel, GotoFrame)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;

    // The movie's bytes.
    std::string m_Label;
};

// GotoFrame2: the frame from the stack, used as it is; a scene offset is added to a
// literal frame number.
class ActionGotoFrame2 : public GotoFrame {
    AS_NODE_CLASS(ActionGotoFrame2, GotoFrame)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;

    bool m_PlayFlag = false;
    std::uint16_t m_SceneBias = 0;
};

// getURL and its relatives: statements whose call keeps its expression bit.
class GetUrl : public BuiltInFunctionCall {
    AS_NODE_CLASS(GetUrl, BuiltInFunctionCall)
public:
    GetUrl() { m_Name = "getURL"; }

protected:
    void ParseUrl(Parser& parser, const std::string& name, const std::vector<Action*>& arguments) const;
};

class ActionGetUrl : public GetUrl {
    AS_NODE_CLASS(ActionGetUrl, GetUrl)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;

    // The movie's bytes.
    std::string m_Url;
    std::string m_Target;
};

// GetURL2: getURL, loadMovie or loadVariables with the URL and target from the
// stack, and the sending method.
class ActionGetUrl2 : public GetUrl {
    AS_NODE_CLASS(ActionGetUrl2, GetUrl)
public:
    void InitWith(const CAction* record, ActionFactory& factory) override;
    void OnParse(Parser& parser) override;
    bool operator==(const Action& other) const override;

    std::uint8_t m_Method = 0;
    bool m_LoadVariables = false;
    bool m_LoadTarget = false;
};

} // namespace AS
