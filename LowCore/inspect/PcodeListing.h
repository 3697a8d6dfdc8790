#pragma once

#include "LowCore/actions/Actions.h"

#include <string>

// A script as text for maintainers, one action per line in the syntax of the test
// assembler (testing/helpers/PcodeAssembler.h), so that a script found in a movie can
// be pasted into a test and assembles back to the same bytes. Branch targets become
// labels "L<index>"; what cannot be said exactly in that syntax (records kept as they
// came, unknown codes, distances that land on no action) is printed as raw bytes or
// raw distances.
std::string PcodeListing(const CActionsItem& list);
