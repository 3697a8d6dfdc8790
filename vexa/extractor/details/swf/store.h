#pragma once

#include <cstdint>

class CSWF;
class CSWFStream;
class CTag;

namespace vexa::extractor::details::swf {

// Appends a tag to a movie being written: its body as the model writes it (or as it
// came, when it did not read cleanly), under its code and its length form.
bool store_tag(CTag& tag, CSWFStream& out);
// The bytes store_tag appends for the tag; 0 when its body cannot be written.
std::uint64_t tag_size(CTag& tag);

// Where a movie being made goes, tag by tag.
class movie_out {
public:
    virtual ~movie_out() = default;
    virtual bool store(CTag& tag) = 0;
};

// Writes the movie's tags as bytes.
class stream_out final : public movie_out {
public:
    explicit stream_out(CSWFStream& out) : m_out(out) {}
    bool store(CTag& tag) override { return store_tag(tag, m_out); }

private:
    CSWFStream& m_out;
};

// Builds the movie as a model: each tag a copy that the movie owns.
class model_out final : public movie_out {
public:
    explicit model_out(CSWF& movie) : m_movie(movie) {}
    bool store(CTag& tag) override;

private:
    CSWF& m_movie;
};

} // namespace vexa::extractor::details::swf
