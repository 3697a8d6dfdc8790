#pragma once

// Canonical one-line forms of actions, shared by the tests that compare the model's
// scripts with those python3-yaswfp decodes (the form is the one printed by
// tests/data/yaswfp_scripts.py).

#include "LowCore/actions/Actions.h"
#include "LowCore/actions/ButtonConditions.h"
#include "testing/helpers/TestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace action_listing {

// One action as lines: its fields (one line per value for a Push), or its code and
// record body in hex, for actions the other decoder leaves undecoded.
struct Entry {
    std::string raw;
    std::vector<std::string> fields;
};

std::vector<Entry> ListActions(const CActionsItem& list);
std::string ConditionLine(const CButtonCondActionItem& condition);

// The decoded units of a listing: tag path to tag name and lines; skipped tags map
// to an empty name.
struct Unit {
    std::string tag;
    std::vector<std::string> lines;
};
// Parses the listing printed for one or more movies: movie path to its units.
std::map<std::string, std::map<std::string, Unit>> ParseListing(const std::string& text);

// Runs the listing script over `movies`; empty with a test failure when it cannot.
std::string RunYaswfpListing(const std::vector<std::string>& movies);

// Compares the model's entries with a unit's lines; empty when they agree, else what
// differs first.
std::string Compare(const std::vector<Entry>& entries, const std::vector<std::string>& lines);

} // namespace action_listing
