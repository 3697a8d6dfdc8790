// The output of the independent SWF parser (python3-yaswfp's `swfparser -e`) read
// as a tree, for tests that compare the model with what it reads.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace parsed_tree {

// One line of `swfparser -e`: "Key: value", "Key:" with children below, or a bare
// name; list items start with "- ".
struct YNode {
    std::string key;
    std::string value;
    std::vector<std::unique_ptr<YNode>> children;

    const YNode* Find(const std::string& k) const;
    std::vector<const YNode*> All(const std::string& k) const;
};

YNode ParseTree(const std::string& text);

// Every integer in a value, "None" (a field of no bits) counting as 0.
std::vector<long> Ints(const std::string& value);

// A field's value; a missing field fails the test and reads as empty.
std::string ValueOf(const YNode& parent, const char* key);

// A field with children; a missing one fails the test and reads as an empty node.
const YNode& NodeOf(const YNode& parent, const char* key);

long Int(const YNode* node);
long IntOf(const YNode& parent, const char* key);

// A quoted Python string without escapes, or nothing.
bool PlainString(const std::string& value, std::string& out);

} // namespace parsed_tree
