/*
 * Prints rebuilt ActionScript 2 classes and interfaces as source text. Each member builds its own
 * declaration string, led by its access and static words. A class writes its header, then one
 * statement per variable, an empty line and then its functions, all inside one block; an interface
 * writes only its header and an empty block.
 */
#include "as2/classes/AS2Classes.h"

#include "as/support/ASStringStream.h"

namespace AS2 {

const char* const Member::accAttibutes[3] = {"", "private ", "public "};

std::string Member::AttribToString() const
{
    // Only 0, 1 and 2 index the table: 2 gives "public ", and any other value, such as 7 or -1,
    // gives no word.
    const std::string access = m_Access >= 0 && m_Access < 3 ? accAttibutes[m_Access] : "";
    return access + (m_Static ? "static " : "");
}

std::string MemberVariable::ToString() const
{
    // A public static variable typed Number with value 5 prints as "public static var n: Number =
    // 5".
    std::string text = AttribToString() + "var " + m_Name;
    if (!m_Type.empty())
        text += ": " + m_Type;
    if (!m_Value.empty())
        text += " = " + m_Value;
    return text;
}

std::string MemberFunction::ToString() const
{
    return AttribToString() + m_Header.ToString() + m_Body;
}

void Class::WriteImpl(AS::StringStream& out) const
{
    out << "class ";
    WriteMeAndParent(out);
    if (!m_Interfaces.empty())
        out << " implements " << ConcatStringArray(m_Interfaces, ", ");
    out.WriteBlockBegin(true);
    for (const MemberVariable& variable : m_Variables) {
        out.WriteStatementBegin();
        out << variable.ToString();
        out.WriteStatementEnd();
    }
    out.NewLine();
    for (const MemberFunction& function : m_Functions) {
        out.WriteStatementBegin();
        out << function.ToString();
        // The function text ends with its own body, so the statement is only marked as over and a
        // line is broken, with no statement end written after it.
        out.SetStatementBegun(false);
        out.NewLine();
    }
    out.WriteBlockEnd(true);
}

void Interface::WriteImpl(AS::StringStream& out) const
{
    out << "interface ";
    WriteMeAndParent(out);
    out.WriteBlockBegin(true);
    out.WriteBlockEnd(true);
}

} // namespace AS2
