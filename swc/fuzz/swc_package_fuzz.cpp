// Any bytes as a component package: opening it and filling a compiled-clip page from its
// catalog either works or ends in one of the reader's errors.
#include "swc/store/fill_swf_page.h"
#include "swc/store/unzipper.h"

#include "fla/component/SwfPage.h"
#include "fla/document/Fla.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<char> bytes(data, data + size);
    try {
        swc::unzipper archive(bytes);
        Fla::CFla document;
        Fla::CSwfPage* page = document.m_SwfPages.Adopt(document.m_SwfPages.Fabricate(Fla::MediaSwfEmpty));
        swc::fill_swf_page_impl reader(archive, *page);
        reader.fill();
    } catch (const swc::error::unzipper&) {
    }
    return 0;
}
