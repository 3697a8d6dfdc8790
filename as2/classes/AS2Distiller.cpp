#include "as2/classes/AS2Distiller.h"

#include "as2/classes/AS2Parser.h"
#include "as2/classes/AS2Reader.h"
#include "as/engine/ASContext.h"
#include "as/entry/ASPipeline.h"
#include "LowCore/actions/ActionTags.h"
#include "LowCoreBase/base/StopException.h"

namespace AS2 {

bool Distiller::Distill(OopInfo& info, const CDoInitActionsTag* tag, int id, const std::function<bool()>& confirm) const
{
    if (tag == nullptr || id < 0)
        return false;
    try {
        AS::Context context(m_Tuning, m_Interface, m_SwfVersion);
        context.m_ReadingClasses = true;
        AS::SourceList in = AS::MakeActions(context, tag->m_Actions.get());
        AS::SourceList body(context);
        std::vector<std::string> path;
        if (!Reader::ReadClass(context, in, body, path))
            return false;
        if (confirm && !confirm())
            return false;
        return Parser(context, info, static_cast<unsigned long>(id)).Parse(body, path);
    } catch (const stop_exception&) {
        throw;
    } catch (const std::exception&) {
        // A script the class rebuilding cannot read is written as it is.
        return false;
    }
}

} // namespace AS2
