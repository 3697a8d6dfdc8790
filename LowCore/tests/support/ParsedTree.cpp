/*
 * Builds a tree from the indented "Key: value" lines printed by the parser, and offers lookups
 * that turn a missing field into a test failure with an empty fallback. ParseTree keeps a stack of
 * (depth, node) pairs whose depths rise from the root at 0, and each new line hangs under the
 * nearest entry that is shallower than it. Find and All search only the direct children of a node.
 * Int and Ints read "None" as 0.
 */
#include "LowCore/tests/support/ParsedTree.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>

namespace parsed_tree {

// Returns the first direct child with the key, so any later duplicates are reached only through
// All. Grandchildren are never searched.
const YNode* YNode::Find(const std::string& k) const
{
    for (const auto& c : children)
        if (c->key == k)
            return c.get();
    return nullptr;
}

std::vector<const YNode*> YNode::All(const std::string& k) const
{
    std::vector<const YNode*> out;
    for (const auto& c : children)
        if (c->key == k)
            out.push_back(c.get());
    return out;
}

YNode ParseTree(const std::string& text)
{
    YNode root;
    std::vector<std::pair<size_t, YNode*>> stack = {{0, &root}};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // A blank or all-space line is skipped. The column is measured before any dash is
        // stripped, so a list item keeps the depth of its dash.
        size_t col = line.find_first_not_of(' ');
        if (col == std::string::npos)
            continue;
        std::string rest = line.substr(col);
        // A list item nests by its dash, so that it is not taken for a child of the
        // field before it.
        if (rest.rfind("- ", 0) == 0)
            rest = rest.substr(2);
        auto node = std::make_unique<YNode>();
        // Splits at the first ": ", so a value may itself contain ": ". A line without one is a
        // bare key, with any trailing colon dropped and an empty value.
        const size_t colon = rest.find(": ");
        if (colon != std::string::npos) {
            node->key = rest.substr(0, colon);
            node->value = rest.substr(colon + 2);
        } else {
            node->key = (!rest.empty() && rest.back() == ':') ? rest.substr(0, rest.size() - 1) : rest;
        }
        // Depth is the column plus one, so even a line at column 0 gets depth 1 and never pops the
        // root. For "A:" then "  B: 1" then "C: 2", A gets depth 1, B gets depth 3 and becomes A's
        // child, and C pops both B and A back to the root.
        const size_t depth = col + 1;
        // The test is >=, so a sibling at the same depth replaces the previous sibling on the
        // stack rather than nesting under it.
        while (stack.size() > 1 && stack.back().first >= depth)
            stack.pop_back();
        YNode* raw = node.get();
        stack.back().second->children.push_back(std::move(node));
        stack.emplace_back(depth, raw);
    }
    return root;
}

std::vector<long> Ints(const std::string& value)
{
    // Every "None" becomes 0 before matching, so "[1, None, -3]" yields {1, 0, -3}. A decimal such
    // as "1.5" yields the two integers 1 and 5.
    const std::string text = std::regex_replace(value, std::regex("None"), "0");
    static const std::regex number("-?[0-9]+");
    std::vector<long> out;
    for (std::sregex_iterator it(text.begin(), text.end(), number), end; it != end; ++it)
        out.push_back(std::stol(it->str()));
    return out;
}

std::string ValueOf(const YNode& parent, const char* key)
{
    const YNode* node = parent.Find(key);
    if (node == nullptr) {
        ADD_FAILURE() << "the parser printed no " << key;
        return {};
    }
    return node->value;
}

const YNode& NodeOf(const YNode& parent, const char* key)
{
    // The fallback is static so that the returned reference outlives the call.
    static const YNode empty;
    const YNode* node = parent.Find(key);
    if (node == nullptr) {
        ADD_FAILURE() << "the parser printed no " << key;
        return empty;
    }
    return *node;
}

long Int(const YNode* node)
{
    // A value that is neither "None" nor an integer makes std::stol throw.
    return node ? (node->value == "None" ? 0 : std::stol(node->value)) : 0;
}

long IntOf(const YNode& parent, const char* key)
{
    return Int(parent.Find(key));
}

bool PlainString(const std::string& value, std::string& out)
{
    // The first and last characters are dropped without checking that they are quotes. Any
    // backslash rejects the value, and `out` is left untouched on false.
    if (value.size() < 2 || value.find('\\') != std::string::npos)
        return false;
    out = value.substr(1, value.size() - 2);
    return true;
}

} // namespace parsed_tree
