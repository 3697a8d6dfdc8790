#include "flaer/distiller/TimelineStops.h"

#include "LowCore/actions/ActionTable.h"
#include "LowCore/actions/ActionTags.h"
#include "LowCore/actions/ButtonConditions.h"
#include "LowCore/actions/ClipActions.h"
#include "LowCore/actions/OperandActions.h"
#include "LowCore/actions/PushValues.h"
#include "LowCore/core/ClassCast.h"
#include "LowCore/display/Buttons.h"
#include "LowCore/display/DisplayList.h"
#include "LowCore/movie/StringItems.h"
#include "flaer/model/RavuRizaSwf.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace Tavro {

namespace {

using RavuRiza::CScene;

// The timelines a piece of code acts on; none where it cannot tell which.
using Reach = std::optional<std::vector<const CScene*>>;

// The walk follows this many values on the stack; below them every value is unknown.
constexpr std::size_t kMaxStack = 256;
// A sprite or button shown by more timelines than this is taken for one whose holder
// the code cannot tell, so that a stop on its parent costs a bounded walk.
constexpr std::size_t kMaxHolders = 64;

// Names of timelines and methods are matched as the players of early movies match them.
std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Hands every record of the list to `visit` with its index.
void ForEachAction(const CActionsItem& list, const std::function<void(long, const CAction&)>& visit)
{
    for (int a = 0; a < list.GetSize(); ++a)
        if (const CAction* action = list.GetAction(a))
            visit(a, *action);
}

// The actions that may hold a timeline, or call what may.
bool MayStop(std::uint8_t code)
{
    switch (code) {
    case SwfAction::Stop:
    case SwfAction::NextFrame:
    case SwfAction::PrevFrame:
    case SwfAction::GotoFrame:
    case SwfAction::GoToLabel:
    case SwfAction::GotoFrame2:
    case SwfAction::Call:
    case SwfAction::CallMethod:
    case SwfAction::CallFunction:
        return true;
    default:
        return false;
    }
}

// What the walk knows of a value on the stack.
struct Value {
    enum class Kind : std::uint8_t { Unknown, Text, Number, Nothing, Timelines };
    Kind kind = Kind::Unknown;
    std::string text;
    double number = 0;
    std::vector<const CScene*> timelines;
};

Value Text(std::string text)
{
    Value value;
    value.kind = Value::Kind::Text;
    value.text = std::move(text);
    return value;
}

Value Number(double number)
{
    Value value;
    value.kind = Value::Kind::Number;
    value.number = number;
    return value;
}

// The timelines a value is, where the walk knows them.
Reach ReachOf(const Value& value)
{
    return value.kind == Value::Kind::Timelines ? Reach(value.timelines) : std::nullopt;
}

// Where a piece of code runs: what a bare stop() and `this` act on, what `_parent`
// names, and in a timeline's own frame script that timeline and the frame.
struct Where {
    Reach self;
    Reach parent;
    const CScene* own = nullptr;
    std::uint32_t frame = 0;
};

} // namespace

// Reads every script of the movie into the stops of its timelines.
class CTimelineStops::CReader {
public:
    CReader(CTimelineStops& stops, const RavuRiza::CRavuRizaSwf& model) : m_Stops(stops), m_Model(model) {}

    void Read();

    // Any frame of the timelines may hold; of any timeline where they are not told.
    void Anywhere(const Reach& timelines)
    {
        if (!timelines) {
            m_Stops.m_AnyTimeline = true;
            return;
        }
        for (const CScene* timeline : *timelines)
            m_Stops.m_Timelines[timeline].anywhere = true;
    }
    void At(const CScene* timeline, const std::vector<std::uint32_t>& frames)
    {
        std::vector<std::uint32_t>& held = m_Stops.m_Timelines[timeline].frames;
        held.insert(held.end(), frames.begin(), frames.end());
    }
    // The frames, counted from 0, that a goto's frame value names on the timeline:
    // a frame number (plus the scene bias), or a label of the timeline; none where the
    // value does not tell.
    std::optional<std::vector<std::uint32_t>> FramesOf(const Value& frame, const CScene* timeline,
                                                       std::uint32_t bias) const;
    // What a variable name or a target path names among the timelines: the code's own,
    // the main timeline or the parent; none for anything else.
    Reach Named(const std::string& name, const Where& where) const;

private:
    void ReadPlacements(const CScene& timeline);
    void ReadScript(const CActionsView& actions, const Where& where);
    // The timelines that show the sprite or button, which its `_parent` or handlers
    // name; none where a script may attach it or a button shows it.
    Reach HoldersOf(const RavuRiza::CLibItem& item) const;

    CTimelineStops& m_Stops;
    const RavuRiza::CRavuRizaSwf& m_Model;
    std::map<const RavuRiza::CLibItem*, std::set<const CScene*>> m_Holders;
    std::set<std::uint32_t> m_InButtons; // characters a button shows
    std::map<std::pair<const CScene*, std::string>, std::vector<std::uint32_t>> m_Labels;
};

// Walks one script, following the values that name a timeline, a method or a frame.
class CTimelineStops::CScriptReader {
public:
    CScriptReader(CReader& reader, const Where& where) : m_Reader(reader), m_Where(where), m_Script(where) {}

    void Read(const CActionsView& actions);

private:
    struct Block {
        long end;
        Where where;
        std::optional<Where> beforeTarget;
    };
    struct Goto {
        Reach timelines;
        Value frame;
    };

    void Take(long index, const CAction& action);
    void TakeUnclean(const CAction& action);
    void PushValues(const CPushAction& push);
    void Push(Value value);
    Value Pop();
    // A method of the timelines (a function of the code's own where `object` is its self)
    // called with the arguments on the stack.
    void Call(const Value& name, const Reach& object);
    void StopHere(const Reach& timelines);
    void GoTo(const Reach& timelines, const Value& frame, std::uint32_t bias, bool plays);
    void SetTarget(const Value& target);
    // Code from here to `end` runs elsewhere, where the walk cannot tell what it acts on.
    void Enter(long end);

    CReader& m_Reader;
    Where m_Where;
    const Where m_Script;
    std::optional<Where> m_BeforeTarget; // outside the tellTarget the code is in
    std::vector<Block> m_Blocks;
    std::vector<Value> m_Stack;
    std::vector<std::string> m_Pool;
    std::vector<long> m_Targets; // of branches, sorted
    bool m_Untracked = false;    // a branch lands where the walk cannot tell
    std::optional<Goto> m_Goto;  // a GotoFrame or GoToLabel, until the next action tells whether it plays
    // The script's own timeline stops where it stands, which is its frame or where a
    // goto that plays on took it.
    bool m_StopsHere = false;
    std::vector<std::uint32_t> m_PlaysTo;
    bool m_PlaysAnywhere = false;
};

CTimelineStops::CTimelineStops(const RavuRiza::CRavuRizaSwf& model)
{
    CReader(*this, model).Read();
    for (auto& [scene, timeline] : m_Timelines) {
        std::sort(timeline.frames.begin(), timeline.frames.end());
        timeline.frames.erase(std::unique(timeline.frames.begin(), timeline.frames.end()), timeline.frames.end());
    }
}

bool CTimelineStops::MayStopOn(const RavuRiza::CScene& scene, std::uint32_t frame) const
{
    const auto found = m_Timelines.find(&scene);
    if (found == m_Timelines.end())
        return false;
    const Timeline& timeline = found->second;
    return m_AnyTimeline || timeline.anywhere ||
           std::binary_search(timeline.frames.begin(), timeline.frames.end(), frame);
}

void CTimelineStops::CReader::Read()
{
    std::vector<std::pair<const CScene*, const RavuRiza::CSpriteLibItem*>> timelines{{&m_Model.m_Scene, nullptr}};
    std::vector<const RavuRiza::CLibItem*> buttons;
    if (const RavuRiza::CLib* library = m_Model.m_Library.get()) {
        for (std::size_t i = 0; i < library->GetSize(); ++i) {
            const RavuRiza::CLibItem* item = library->GetItem(i);
            if (const auto* sprite = dyn_cast<const RavuRiza::CSpriteLibItem>(item))
                timelines.emplace_back(&sprite->m_Scene, sprite);
            else if (item->GetType() == RavuRiza::kButtonItem)
                buttons.push_back(item);
        }
    }
    for (const auto& [scene, sprite] : timelines)
        m_Stops.m_Timelines.try_emplace(scene);
    for (const RavuRiza::CLibItem* button : buttons)
        if (CTag* tag = button->GetTag())
            tag->ForEachUsedCharacterId([this](std::uint16_t& id, CharacterUse) { m_InButtons.insert(id); });
    // The labels and who shows whom first: the scripts name timelines and frames by them.
    for (const auto& [scene, sprite] : timelines)
        for (const auto& layer : scene->GetLayers(RavuRiza::kLabelLayers))
            for (const auto& frame : layer->m_Frames) {
                const auto* label = frame->m_Item ? dyn_cast<const CFrameLabelTag>(frame->m_Item->GetTag()) : nullptr;
                if (label && label->m_Name)
                    m_Labels[{scene, Lower(label->m_Name->GetStr())}].push_back(frame->m_StartFrame);
            }
    for (const auto& [scene, sprite] : timelines)
        ReadPlacements(*scene);
    for (const auto& [scene, sprite] : timelines) {
        const Reach parent = sprite ? HoldersOf(*sprite) : Reach(std::vector<const CScene*>{});
        for (const auto& layer : scene->GetLayers(RavuRiza::kScriptLayers))
            for (const auto& frame : layer->m_Frames) {
                const auto* script = frame->m_Item ? dyn_cast<const CDoActionTag>(frame->m_Item->GetTag()) : nullptr;
                if (script)
                    ReadScript(script->ViewActions(),
                               Where{std::vector<const CScene*>{scene}, parent, scene, frame->m_StartFrame});
            }
        if (sprite && sprite->m_InitActions && sprite->m_InitActions->m_Actions)
            ReadScript(CActionsView(sprite->m_InitActions->m_Actions.get()), Where{});
    }
    // A button's handlers act on the timeline that shows it.
    for (const RavuRiza::CLibItem* button : buttons) {
        const Where where{HoldersOf(*button), std::nullopt};
        if (const auto* first = dyn_cast<const CDefineButtonTag>(button->GetTag()); first && first->m_Actions)
            ReadScript(CActionsView(first->m_Actions.get()), where);
        const auto* second = dyn_cast<const CDefineButton2Tag>(button->GetTag());
        for (int c = 0; second && second->m_Actions && c < second->m_Actions->GetSize(); ++c)
            if (const auto* condition = dyn_cast<const CButtonCondActionItem>(second->m_Actions->GetItem(c));
                condition && condition->m_Actions)
                ReadScript(CActionsView(condition->m_Actions.get()), where);
    }
}

void CTimelineStops::CReader::ReadPlacements(const CScene& timeline)
{
    for (const auto& layer : timeline.GetLayers(RavuRiza::kPlacementLayers))
        for (const auto& frame : layer->m_Frames) {
            const RavuRiza::CLibItem* item = frame->m_Item;
            const auto* sprite = dyn_cast<const RavuRiza::CSpriteLibItem>(item);
            if (sprite || (item && item->GetType() == RavuRiza::kButtonItem))
                m_Holders[item].insert(&timeline);
            const CClipActionsItem* clip = frame->m_PlaceObject.GetClipActions();
            if (!clip || !clip->m_ClipActionsRecords)
                continue;
            // A clip event acts on the clip it belongs to, whose parent is this timeline.
            const Where where{sprite ? Reach(std::vector<const CScene*>{&sprite->m_Scene}) : std::nullopt,
                              std::vector<const CScene*>{&timeline}};
            const CClipActionsRecordsItem& records = *clip->m_ClipActionsRecords;
            for (int r = 0; r < records.GetSize(); ++r)
                if (const auto* record = dyn_cast<const CClipActionsRecordItem>(records.GetItem(r));
                    record && record->m_Actions)
                    ReadScript(CActionsView(record->m_Actions.get()), where);
        }
}

void CTimelineStops::CReader::ReadScript(const CActionsView& actions, const Where& where)
{
    if (actions)
        CScriptReader(*this, where).Read(actions);
}

Reach CTimelineStops::CReader::HoldersOf(const RavuRiza::CLibItem& item) const
{
    const auto holders = m_Holders.find(&item);
    if (!item.m_ExportName.empty() || m_InButtons.count(item.GetID()) != 0 || holders == m_Holders.end() ||
        holders->second.size() > kMaxHolders)
        return std::nullopt;
    return std::vector<const CScene*>(holders->second.begin(), holders->second.end());
}

Reach CTimelineStops::CReader::Named(const std::string& name, const Where& where) const
{
    const std::string lower = Lower(name);
    if (lower == "this")
        return where.self;
    if (lower == "_root" || lower == "_level0" || lower == "/")
        return std::vector<const CScene*>{&m_Model.m_Scene};
    if (lower == "_parent" || lower == ".." || lower == "../")
        return where.parent;
    return std::nullopt;
}

std::optional<std::vector<std::uint32_t>> CTimelineStops::CReader::FramesOf(const Value& frame, const CScene* timeline,
                                                                            std::uint32_t bias) const
{
    double number = frame.number;
    if (frame.kind == Value::Kind::Text) {
        const std::string& text = frame.text;
        if (text.empty() || text.size() > 5 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            const auto labelled = m_Labels.find({timeline, Lower(text)});
            if (labelled == m_Labels.end())
                return std::nullopt;
            return labelled->second;
        }
        number = std::stod(text);
    } else if (frame.kind != Value::Kind::Number) {
        return std::nullopt;
    }
    // Frame numbers count from 1.
    if (!(number >= 1 && number <= 65536) || number != std::floor(number))
        return std::nullopt;
    return std::vector<std::uint32_t>{static_cast<std::uint32_t>(number) - 1 + bias};
}

void CTimelineStops::CScriptReader::Read(const CActionsView& actions)
{
    // Both walks below look at every record: a script kept as bytes is read into objects
    // once, by a view of the walk's own, so that no more than this script is held.
    const CActionsView view = actions;
    const CActionsItem* list = view.get();
    if (!list)
        return;
    bool mayStop = false;
    ForEachAction(*list, [&](long, const CAction& action) {
        mayStop = mayStop || MayStop(action.m_ActionCode);
        const auto* branch = dyn_cast<const CJumpAction>(&action) ? static_cast<const CBranchAction*>(&action)
                                                                  : dyn_cast<const CIfAction>(&action);
        if (branch && branch->m_TargetValid)
            m_Targets.push_back(branch->m_TargetIndex);
        else if (branch)
            m_Untracked = true;
    });
    if (!mayStop)
        return;
    std::sort(m_Targets.begin(), m_Targets.end());
    ForEachAction(*list, [this](long index, const CAction& action) { Take(index, action); });
    if (m_Goto)
        GoTo(m_Goto->timelines, m_Goto->frame, 0, false);
    if (m_StopsHere) {
        m_PlaysTo.push_back(m_Script.frame);
        m_Reader.At(m_Script.own, m_PlaysTo);
        if (m_PlaysAnywhere)
            m_Reader.Anywhere(std::vector<const CScene*>{m_Script.own});
    }
}

void CTimelineStops::CScriptReader::Take(long index, const CAction& action)
{
    const std::uint8_t code = action.m_ActionCode;
    if (m_Goto) {
        GoTo(m_Goto->timelines, m_Goto->frame, 0, code == SwfAction::Play);
        m_Goto.reset();
    }
    while (!m_Blocks.empty() && index >= m_Blocks.back().end) {
        m_Where = m_Blocks.back().where;
        m_BeforeTarget = m_Blocks.back().beforeTarget;
        m_Blocks.pop_back();
        m_Stack.clear();
    }
    // Where branches meet, the values on the stack may have come either way.
    if (m_Untracked || std::binary_search(m_Targets.begin(), m_Targets.end(), index))
        m_Stack.clear();
    if (action.IsUnclean()) {
        TakeUnclean(action);
        return;
    }
    switch (code) {
    case SwfAction::ConstantPool: {
        m_Pool.clear();
        const auto& pool = static_cast<const CConstantPoolAction&>(action).m_ConstantPool;
        for (int k = 0; pool && k < pool->GetSize(); ++k) {
            const auto* text = dyn_cast<const C0TrmStringItem>(pool->GetItem(k));
            m_Pool.push_back(text ? text->GetStr() : std::string());
        }
        break;
    }
    case SwfAction::Push:
        PushValues(static_cast<const CPushAction&>(action));
        break;
    case SwfAction::Pop:
    case SwfAction::If:
        Pop();
        break;
    case SwfAction::PushDuplicate: {
        Value top = Pop();
        Push(top);
        Push(std::move(top));
        break;
    }
    case SwfAction::StackSwap: {
        Value top = Pop();
        Value below = Pop();
        Push(std::move(top));
        Push(std::move(below));
        break;
    }
    case SwfAction::StoreRegister:
    case SwfAction::Play:
    case SwfAction::Try:
        break;
    case SwfAction::GetVariable: {
        const Value name = Pop();
        const Reach timelines = name.kind == Value::Kind::Text ? m_Reader.Named(name.text, m_Where) : std::nullopt;
        Value value;
        if (timelines) {
            value.kind = Value::Kind::Timelines;
            value.timelines = *timelines;
        }
        Push(std::move(value));
        break;
    }
    case SwfAction::Stop:
        StopHere(m_Where.self);
        break;
    case SwfAction::NextFrame:
    case SwfAction::PrevFrame:
        m_Reader.Anywhere(m_Where.self);
        break;
    case SwfAction::GotoFrame:
        m_Goto = Goto{m_Where.self, Number(static_cast<const CGoToFrameAction&>(action).m_Frame + 1.0)};
        break;
    case SwfAction::GoToLabel: {
        const auto& label = static_cast<const CGoToLabelAction&>(action).m_LabelName;
        m_Goto = Goto{m_Where.self, label ? Text(label->GetStr()) : Value()};
        break;
    }
    case SwfAction::GotoFrame2: {
        const auto& go = static_cast<const CGoToFrame2Action&>(action);
        GoTo(m_Where.self, Pop(), go.m_SceneBiasFlag ? go.m_SceneBias : 0, go.m_PlayFlag);
        break;
    }
    case SwfAction::Call: {
        // Runs a frame's script where the timeline stands; a path runs another timeline's.
        const Value frame = Pop();
        const bool here = frame.kind == Value::Kind::Number ||
                          (frame.kind == Value::Kind::Text && frame.text.find_first_of(":/.") == std::string::npos);
        m_Reader.Anywhere(here ? m_Where.self : std::nullopt);
        break;
    }
    case SwfAction::CallMethod: {
        const Value name = Pop();
        const Value object = Pop();
        Call(name, ReachOf(object));
        break;
    }
    case SwfAction::CallFunction: {
        const Value name = Pop();
        Call(name, m_Where.self);
        break;
    }
    case SwfAction::SetTarget: {
        const auto& target = static_cast<const CSetTargetAction&>(action).m_TargetName;
        SetTarget(target ? Text(target->GetStr()) : Text(std::string()));
        break;
    }
    case SwfAction::SetTarget2:
        SetTarget(Pop());
        break;
    case SwfAction::DefineFunction: {
        const auto& function = static_cast<const CDefineFunctionAction&>(action);
        Enter(function.m_BodyEndValid ? function.m_BodyEndIndex : std::numeric_limits<long>::max());
        break;
    }
    case SwfAction::DefineFunction2: {
        const auto& function = static_cast<const CDefineFunction2Action&>(action);
        Enter(function.m_BodyEndValid ? function.m_BodyEndIndex : std::numeric_limits<long>::max());
        break;
    }
    case SwfAction::With: {
        Pop();
        const auto& with = static_cast<const CWithAction&>(action);
        Enter(with.m_BlockEndValid ? with.m_BlockEndIndex : std::numeric_limits<long>::max());
        break;
    }
    default:
        // What the walk does not follow leaves nothing on the stack it knows.
        m_Stack.clear();
        break;
    }
}

void CTimelineStops::CScriptReader::TakeUnclean(const CAction& action)
{
    m_Stack.clear();
    switch (action.m_ActionCode) {
    case SwfAction::DefineFunction:
    case SwfAction::DefineFunction2:
    case SwfAction::With:
        Enter(std::numeric_limits<long>::max());
        break;
    case SwfAction::GotoFrame:
    case SwfAction::GoToLabel:
    case SwfAction::GotoFrame2:
    case SwfAction::SetTarget:
        m_Reader.Anywhere(std::nullopt);
        break;
    default:
        break;
    }
}

void CTimelineStops::CScriptReader::PushValues(const CPushAction& push)
{
    for (int k = 0; push.m_Data && k < push.m_Data->GetSize(); ++k) {
        const CSWFItem* item = push.m_Data->GetItem(k);
        Value value;
        switch (item ? item->GetClassID() : -1) {
        case ID_CPOString:
            value = Text(static_cast<const CPOString*>(item)->GetStr());
            break;
        case ID_CPOU32:
            value = Number(static_cast<const CPOU32*>(item)->m_Value);
            break;
        case ID_CPODouble:
            value = Number(static_cast<const CPODouble*>(item)->m_Value);
            break;
        case ID_CPOFloat:
            value = Number(static_cast<const CPOFloat*>(item)->m_Value);
            break;
        case ID_CPODictionaryU8:
        case ID_CPODictionaryU16: {
            const std::size_t index = item->GetClassID() == ID_CPODictionaryU8
                                          ? static_cast<const CPODictionaryU8*>(item)->m_Index
                                          : static_cast<const CPODictionaryU16*>(item)->m_Index;
            if (index < m_Pool.size())
                value = Text(m_Pool[index]);
            break;
        }
        case ID_CPONull:
        case ID_CPONone:
            value.kind = Value::Kind::Nothing;
            break;
        default:
            break;
        }
        Push(std::move(value));
    }
}

void CTimelineStops::CScriptReader::Push(Value value)
{
    if (m_Stack.size() >= kMaxStack)
        m_Stack.clear();
    m_Stack.push_back(std::move(value));
}

Value CTimelineStops::CScriptReader::Pop()
{
    if (m_Stack.empty())
        return Value();
    Value top = std::move(m_Stack.back());
    m_Stack.pop_back();
    return top;
}

void CTimelineStops::CScriptReader::Call(const Value& name, const Reach& object)
{
    const Value count = Pop();
    Value first;
    if (count.kind == Value::Kind::Number && count.number >= 0 && count.number == std::floor(count.number) &&
        count.number <= static_cast<double>(m_Stack.size())) {
        for (auto n = static_cast<std::size_t>(count.number); n > 0; --n) {
            Value argument = Pop();
            if (n == static_cast<std::size_t>(count.number))
                first = std::move(argument);
        }
    } else {
        m_Stack.clear();
    }
    Push(Value());
    // No name calls the value itself, a function whose own code is read where it is defined.
    if (name.kind == Value::Kind::Nothing || (name.kind == Value::Kind::Text && name.text.empty()))
        return;
    if (name.kind != Value::Kind::Text) {
        m_Reader.Anywhere(std::nullopt);
        return;
    }
    const std::string method = Lower(name.text);
    if (method == "stop")
        StopHere(object);
    else if (method == "gotoandstop" || method == "gotoandplay")
        GoTo(object, first, 0, method == "gotoandplay");
    else if (method == "nextframe" || method == "prevframe")
        m_Reader.Anywhere(object);
}

void CTimelineStops::CScriptReader::StopHere(const Reach& timelines)
{
    if (timelines && m_Where.own && timelines->size() == 1 && timelines->front() == m_Where.own)
        m_StopsHere = true;
    else
        m_Reader.Anywhere(timelines);
}

void CTimelineStops::CScriptReader::GoTo(const Reach& timelines, const Value& frame, std::uint32_t bias, bool plays)
{
    if (plays) {
        // Only a stop of the script's own timeline after it holds where it went.
        if (!timelines || !m_Where.own || timelines->size() != 1 || timelines->front() != m_Where.own)
            return;
        if (const auto frames = m_Reader.FramesOf(frame, m_Where.own, bias))
            m_PlaysTo.insert(m_PlaysTo.end(), frames->begin(), frames->end());
        else
            m_PlaysAnywhere = true;
        return;
    }
    if (!timelines) {
        m_Reader.Anywhere(std::nullopt);
        return;
    }
    for (const CScene* timeline : *timelines) {
        if (const auto frames = m_Reader.FramesOf(frame, timeline, bias))
            m_Reader.At(timeline, *frames);
        else
            m_Reader.Anywhere(std::vector<const CScene*>{timeline});
    }
}

void CTimelineStops::CScriptReader::SetTarget(const Value& target)
{
    if (target.kind == Value::Kind::Text && target.text.empty()) {
        if (m_BeforeTarget) {
            m_Where = *m_BeforeTarget;
            m_BeforeTarget.reset();
        }
        return;
    }
    if (!m_BeforeTarget)
        m_BeforeTarget = m_Where;
    const Reach timelines =
        target.kind == Value::Kind::Text ? m_Reader.Named(target.text, *m_BeforeTarget) : ReachOf(target);
    m_Where = Where{timelines, std::nullopt};
}

void CTimelineStops::CScriptReader::Enter(long end)
{
    m_Blocks.push_back(Block{end, m_Where, m_BeforeTarget});
    m_Where = Where{};
    m_BeforeTarget.reset();
    m_Stack.clear();
}

} // namespace Tavro
