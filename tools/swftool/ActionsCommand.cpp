#include "ActionsCommand.h"

#include "ActionTags.h"
#include "PcodeListing.h"
#include "SWF.h"
#include "SWFMessageSinks.h"
#include "SWFStream.h"

#include <cstdio>

int ListMovieActions(const char* path)
{
    CCollectingSink sink;
    CSWFStream stream;
    CSWF swf(nullptr, 255, true);
    swf.m_Sink = &sink;
    stream.m_Sink = &sink;
    if (!stream.LoadFromFile(path) || !swf.ReadSWF(&stream)) {
        std::fprintf(stderr, "swftool: %s is not a readable SWF movie\n", path);
        return 1;
    }
    for (int i = 0; i < swf.m_Tags->GetSize(); ++i) {
        const CTag* tag = swf.m_Tags->GetTag(i);
        if (tag->GetClassID() == ID_CDoActionTag) {
            std::printf("// tag %d: DoAction\n%s", i,
                        PcodeListing(*static_cast<const CDoActionTag*>(tag)->m_Actions).c_str());
        } else if (tag->GetClassID() == ID_CDoInitActionsTag) {
            const auto* init = static_cast<const CDoInitActionsTag*>(tag);
            std::printf("// tag %d: DoInitAction for sprite %d\n%s", i, init->m_SpriteID,
                        PcodeListing(*init->m_Actions).c_str());
        }
    }
    return 0;
}
