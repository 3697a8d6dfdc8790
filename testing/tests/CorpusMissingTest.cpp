#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

// Built with a corpus folder that is not there; CTest judges what GoogleTest says of each.

TEST(CorpusMissing, AskingForItSkipsTheTestThere)
{
    testing_support::CorpusPath("swf-tags/DefineShape3.swf");
    ADD_FAILURE() << "the test went on past its ask for the missing corpus";
}

TEST(CorpusMissing, AFailureBeforeTheAskStands)
{
    ADD_FAILURE() << "a failure found before the corpus was asked for";
    testing_support::CorpusFiles("swf-tags", ".swf");
}
