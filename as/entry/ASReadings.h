#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class CAction;
class CActionsItem;
class CSWF;

namespace AS {

// The number of records of a script kept as bytes, when none of its branches may land
// inside a record; none when one may, or when the bytes do not frame as a script
// closed by its End: those are read whole.
std::optional<std::size_t> StraightRecordCount(const std::uint8_t* data, std::size_t size);

// A script as the player runs it, where a branch lands inside one of its records: the
// player runs the bytes from there, which read as other records than the script's own.
// Those bytes are read again from that byte, as the player reads them, until they meet
// a record of the script (or one read so already), the script's end or bytes that read
// as no record. Each such reading goes in right after the first branch that lands on
// it, where a jump stands for the branch's way there; an if is followed by a jump over
// the reading for its other way. The bytes a tag holds past the script's End are read
// so too, when a branch lands there or a function's body ends there: the player goes
// on after the function with them, and that reading goes in after the script, where
// the function's body ends. So are those of a record whose length runs past the tag,
// where the script ends for the player as at an End. The tag is whatever holds the
// script: the tag of a frame or an init clip, the record of a button condition or a
// clip event.
// A byte is read as the start of a record at most once, and all readings together read
// no more than a few times the bytes, so that crafted scripts stay linear.
class Readings {
public:
    // What Read found.
    enum class Outcome : std::uint8_t {
        // No branch lands inside a record of the script or past its End, and no
        // function's body ends past it: the list runs as read.
        Straight,
        // The steps below are the script as the player runs it.
        Read,
        // A branch lands inside a record or past the End, or a function's body ends
        // past it, but the script's bytes cannot be had again.
        Unreadable,
    };

    // One record of the script or of a reading, or a jump made to take a way on.
    struct Step {
        // Null for a jump made here.
        const CAction* record = nullptr;
        // Whether it was read from bytes inside a record or past the End.
        bool read = false;
        // Where its branch goes (a jump, an if, a jump made here), or where its blocks
        // end (a function's body, a with block, a try statement's try, catch and
        // finally blocks), as positions in the order of the steps, and whether each
        // is placed. A step that branches past the script ends it.
        std::array<std::int64_t, 3> ends{};
        std::array<bool, 3> placed{};
    };

    // `version`: the movie's, which the script's records are written back in.
    explicit Readings(int version);
    ~Readings();
    Readings(const Readings&) = delete;
    Readings& operator=(const Readings&) = delete;

    // `held`: the bytes the tag holds from the script on, past its End; null for none.
    Outcome Read(const CActionsItem& actions, const std::uint8_t* held, std::size_t heldSize);

    // Every step, in the order they were made: the script's records first, each
    // reading's as it was read.
    const std::vector<Step>& Steps() const { return m_Steps; }
    // The steps as the script runs them: the script's records, each followed by the
    // readings that go in after it, and those by theirs; indexes into Steps().
    const std::vector<std::size_t>& Order() const { return m_Order; }
    // How many steps were made when the readings had read all they may: the branches
    // after that go to the end of the script. None while they had not.
    std::optional<std::size_t> ExhaustedAt() const { return m_ExhaustedAt; }

private:
    static constexpr std::size_t kEnd = static_cast<std::size_t>(-1);

    struct Item {
        // Where the record ends in the script's bytes.
        std::int64_t end = -1;
        // For a jump made here: where it goes.
        std::size_t linkTo = kEnd;
        // The item that follows this one where it was read.
        std::size_t next = kEnd;
        // The items of a reading that go in right after this one.
        std::vector<std::size_t> after;
    };

    bool ReadBytes(const CActionsItem& actions);
    // Whether the record at `at` in the bytes the tag holds runs past them.
    bool RunsPastHeld(std::size_t at) const;
    // Where the body of the script's function at `index` ends past the script's End,
    // in bytes the tag holds; none for any other record.
    std::optional<std::int64_t> BodyEndPastEnd(const CActionsItem& actions, std::size_t index) const;
    // The item of the record that starts at `byte`, reading the bytes from there when
    // no record of the script starts there; kEnd for the script's end and for bytes
    // outside the script, or when the readings have read all they may.
    std::size_t ItemAt(std::int64_t byte, std::size_t branch, unsigned char style);
    // Reads records from `byte` on, to go in after the item `branch`, or after the
    // script for kEnd.
    std::size_t Read(std::int64_t byte, std::size_t branch, unsigned char style);
    std::size_t AddLink(std::size_t to);
    // The index in the final order of the item at `byte`, or the end of the script.
    std::optional<std::int64_t> IndexAt(std::int64_t byte) const;
    void LayOut(const CActionsItem& actions, const std::vector<std::optional<std::size_t>>& targets);

    int m_Version;
    const std::uint8_t* m_Held = nullptr;
    std::size_t m_HeldSize = 0;
    std::vector<std::uint8_t> m_Bytes;
    // Where each record of the script starts, then where its End starts.
    std::vector<std::int64_t> m_Starts;
    std::int64_t m_ScriptEnd = 0;
    // The last byte a branch may reach: the script's End, or the end of the bytes the
    // tag holds past it once they are known to hold the script.
    std::int64_t m_Reach = 0;
    std::vector<Step> m_Steps;
    std::vector<Item> m_Items;
    // The readings that go in after the script.
    std::vector<std::size_t> m_Tail;
    std::unordered_map<std::int64_t, std::size_t> m_ItemAt;
    std::vector<std::size_t> m_Order;
    std::vector<std::size_t> m_Index;
    std::int64_t m_Budget = 0;
    std::optional<std::size_t> m_ExhaustedAt;
    // The records of the readings, kept for the steps.
    std::vector<std::unique_ptr<CActionsItem>> m_Records;
    std::unique_ptr<CSWF> m_Document;
};

} // namespace AS
