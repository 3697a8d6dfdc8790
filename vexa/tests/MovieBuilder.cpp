/*
 * Builds the resource tree of a movie from its bytes, giving null when the movie does not read;
 * otherwise it hands the parsed movie over with a progress root that reports to a null handler.
 */
#include "vexa/tests/MovieBuilder.h"

#include "vexa/progress/progress.h"
#include "vexa/tree/swf.h"

namespace movie_builder {

std::unique_ptr<vexa::tree::swf> tree_of(const Bytes& bytes)
{
    testing_support::ReadMovie read(bytes);
    if (!read.ok)
        return nullptr;
    progress::null_handler_t quiet;
    progress::progress root(quiet);
    read.swf->m_Sink = nullptr;
    return std::make_unique<vexa::tree::swf>(std::move(read.swf), root);
}

} // namespace movie_builder
