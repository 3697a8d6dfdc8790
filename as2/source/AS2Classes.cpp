#include "AS2Classes.h"

#include "ASStringStream.h"

namespace AS2 {

void Class::WriteImpl(AS::StringStream& out) const
{
    out << "class ";
    WriteMeAndParent(out);
    for (std::size_t i = 0; i < m_Interfaces.size(); ++i)
        out << (i == 0 ? " implements " : ", ") << m_Interfaces[i];
    out.WriteBlockBegin(true);
    // Member variables go before this line, member functions after it.
    out.NewLine();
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
