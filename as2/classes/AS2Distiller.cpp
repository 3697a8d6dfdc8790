/*
 * Decides whether an init-clip script defines an ActionScript 2 class or interface and, when it
 * does, stores the rebuilt definition. A fresh context marked for class reading turns the tag's
 * actions into a source list. The reader splits off the class path and body, the optional confirm
 * callback may stop the work, and the parser builds and stores the definition. Every refusal
 * returns false, with a warning when a reason is known, while a stop_exception passes through to
 * the caller.
 */
#include "as2/classes/AS2Distiller.h"

#include "LowCore/actions/ActionTags.h"
#include "LowCoreBase/base/Interface.h"
#include "LowCoreBase/base/StopException.h"
#include "as/engine/ASContext.h"
#include "as/entry/ASPipeline.h"
#include "as2/classes/AS2Definition.h"
#include "as2/classes/AS2Parser.h"
#include "as2/classes/AS2Reader.h"

namespace AS2 {

bool Distiller::Distill(OopInfo& info, const CDoInitActionsTag* tag, int id, const std::function<bool()>& confirm) const
{
    // A missing tag or a negative id is refused silently, before any context is built.
    if (tag == nullptr || id < 0)
        return false;
    // What registers a class but is not rebuilt as one is said, with the reason: the
    // script is then written as it is.
    std::string registered;
    // The lambda always returns false, so each caller can return its result directly; with no
    // interface or an empty reason, nothing is said.
    const auto refuse = [&](const std::string& name, const std::string& why) {
        if (m_Interface != nullptr && !why.empty())
            m_Interface->SendWarning("The init-clip script that registers the class %s is not rebuilt as a class: %s; "
                                     "it is written as a script.",
                                     name.c_str(), why.c_str());
        return false;
    };
    try {
        AS::Context context(m_Tuning, m_Interface, m_SwfVersion);
        context.m_ReadingClasses = true;
        AS::SourceList in = AS::MakeActions(context, tag->m_Actions.get());
        AS::SourceList body(context);
        std::vector<std::string> path;
        std::string why;
        if (!Reader::ReadClass(context, in, body, path, why))
            return refuse(ConcatStringArray(path, '.'), why);
        // The callback is asked only after the reader has accepted the script and before the
        // parser stores anything.
        if (confirm && !confirm())
            return false;
        Parser parser(context, info, static_cast<unsigned long>(id));
        // Set before parsing so that an exception thrown by the parser can still name the class;
        // an exception raised earlier leaves it empty, and then no warning is sent.
        registered = ConcatStringArray(path, '.');
        if (parser.Parse(body, path))
            return true;
        return refuse(parser.Name(), parser.Why());
    } catch (const stop_exception&) {
        // Cancellation is rethrown unchanged; any other std::exception becomes a refusal.
        throw;
    } catch (const std::exception& failure) {
        // A script the class rebuilding cannot read is written as it is.
        return refuse(registered, registered.empty() ? std::string() : std::string("its code could not be read: ") +
                                                                          failure.what());
    }
}

} // namespace AS2
