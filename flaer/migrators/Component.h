#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <vector>

class CActionsItem;
class CClipActionsItem;

namespace AS {
class Action;
class Constant;
}

namespace Fla {
class CIdentifierGenerator;
class CSwfNode;
class CSwfParameter;
}

namespace Tavro {

// Compiled components in a movie: the init-clip script that registers a component's
// class for its sprite, and the parameters a placement passes to it in its initialize
// or construct handler.
namespace Component {

// A parameter's array element beyond this index is not decoded: a movie could otherwise
// make one placement allocate without bound.
inline constexpr std::size_t kMaxParameterIndex = 4095;

// The class that the init-clip script registers for `exportName`, when the script is
// exactly Object.registerClass(exportName, C) as the compiler writes it (seven actions,
// pushed strings); otherwise the empty string.
std::string Detect(const std::string& exportName, const CActionsItem* initActions);

// Decodes the simple assignments of the placement's construct handler (else its
// initialize handler) into `params`: array parameters already present lose their
// values first; parameters that are missing are added, drawing their identifiers from
// `identifiers`. False when the clip actions have neither handler, or the handler does
// not decompile.
bool DecodeParams(std::vector<Fla::CSwfParameter>& params, const CClipActionsItem* clipActions, int swfVersion,
                  Fla::CIdentifierGenerator& identifiers);

// Whether the clip actions carry a construct or initialize handler.
bool HasParameterHandler(const CClipActionsItem* clipActions);
// Whether the clip actions are nothing but parameters: construct and initialize
// handlers alone, made of nothing but parameter assignments. Only then can an instance
// carry them as parameters without losing a script.
bool HoldsOnlyParameters(const CClipActionsItem* clipActions, int swfVersion);

// The names of the node and of every node below it: the library items that make up a
// known component and are not converted on their own.
std::set<std::string> GetItemsToIgnore(const Fla::CSwfNode& node);

// Visits the statements of a decompiled handler and keeps the parameter assignments:
// name = constant, and name[index] = constant.
class ParamDecoder {
public:
    ParamDecoder(std::vector<Fla::CSwfParameter>& params, Fla::CIdentifierGenerator& identifiers)
        : m_Params(params), m_Identifiers(identifiers)
    {
    }

    void operator()(const AS::Action* statement);
    void OnScalar(const AS::Constant* name, const AS::Constant* value);
    void OnVector(const AS::Constant* name, const AS::Constant* index, const AS::Constant* value);

private:
    std::vector<Fla::CSwfParameter>& m_Params;
    Fla::CIdentifierGenerator& m_Identifiers;
};

} // namespace Component

} // namespace Tavro
