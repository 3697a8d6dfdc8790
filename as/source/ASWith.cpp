/*
 * Copies a with record's block end offset and its validity flag into the node for the parser.
 */
#include "ASWith.h"

#include "ASContext.h"
#include "ASParser.h"
#include "ASRecord.h"
#include "actions/OperandActions.h"

namespace AS {

void ActionWith::InitWith(const CAction* record)
{
    const auto* with = RecordAs<CWithAction>(record, ID_CWithAction);
    m_BlockEnd = with->m_BlockEndIndex;
    m_BlockEndValid = with->m_BlockEndValid;
}

void ActionWith::OnParse(Parser& parser)
{
    NotSupportedYet(parser.m_Context, "with blocks are not supported yet.");
}

} // namespace AS
