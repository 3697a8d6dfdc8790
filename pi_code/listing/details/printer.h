#pragma once

#include "pi_code/listing/details/stream.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CAction;
class CActionsItem;
class C0TrmStringsItem;
class CDefineFunction2Action;
class CDefineFunctionAction;
class CGetURL2Action;
class CGetURLAction;
class CGoToFrame2Action;
class CGoToFrameAction;
class CGoToLabelAction;
class CBranchAction;
class CConstantPoolAction;
class CPushAction;
class CSetTargetAction;
class CStoreRegister2Action;
class CTryAction;
class CWaitForFrame2Action;
class CWaitForFrameAction;
class CWithAction;

namespace pi_code::details {

// The indexes that lines of a listing refer to: branch targets, the ends of blocks
// and where execution goes on when a frame is not loaded.
std::set<std::uint32_t> make_labels(CActionsItem* actions);

// Where the block an action opens ends (functions, with, try, waitForFrame); none for
// other actions and for an end that does not fall on an action.
std::optional<std::uint32_t> block_end(const CAction& action, std::uint32_t index);

// Prints one action list; one printer per listing.
class printer {
public:
    printer(CActionsItem& actions, int flags);
    std::wstring print();

private:
    void print_pi_code();
    void print_dump();
    void print_action();
    void print_address(std::uint32_t n);
    void print_address(const wchar_t* text, std::uint32_t n);
    // The text and an action's label where the object model placed an end or target on
    // an action; else, as for a movie whose code jumps into a record or out of the
    // list, the text and the distance in bytes from the end of the action's record.
    void print_position(const wchar_t* text, bool valid, std::int32_t index, long bytes);
    // "+12 bytes", "-9 bytes".
    void print_distance(long bytes);
    void print_pool_item(unsigned long index);
    // A space and the name when there is one, then the opening parenthesis.
    void print_function_name(const std::string& name);
    // Closes every block that ends at or before the current action.
    void close_blocks();
    void remove_indent();
    std::wstring text(const std::string& bytes) const;

    void on_gotoFrame(const CGoToFrameAction& a);
    void on_getUrl(const CGetURLAction& a);
    void on_storeReg(const CStoreRegister2Action& a);
    void on_constantPool(const CConstantPoolAction& a);
    void on_waitForFrame(const CWaitForFrameAction& a);
    void on_setTarget(const CSetTargetAction& a);
    void on_gotoLabel(const CGoToLabelAction& a);
    void on_waitForFrame2(const CWaitForFrame2Action& a);
    void on_defineFunction2(const CDefineFunction2Action& a);
    void on_try(const CTryAction& a);
    void on_with(const CWithAction& a);
    void on_push(const CPushAction& a);
    void on_jump(const CBranchAction& a);
    void on_getUrl2(const CGetURL2Action& a);
    void on_defineFunction(const CDefineFunctionAction& a);
    void on_if(const CBranchAction& a);
    void on_gotoFrame2(const CGoToFrame2Action& a);

    CActionsItem* m_actions;
    std::vector<std::uint32_t> m_block_ends{0xFFFFFFFFu};
    std::set<std::uint32_t> m_labels;
    stream m_out;
    std::uint32_t m_index = 0;
    const C0TrmStringsItem* m_pool = nullptr;
    int m_flags;
    bool m_open_block = false;
    int m_swf_version;
};

} // namespace pi_code::details
