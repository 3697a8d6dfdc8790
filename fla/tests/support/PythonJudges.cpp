/*
 * Runs short Python scripts through the system interpreter to inflate and compress bytes with
 * Python's zlib. RunPython passes the script, then the arguments, and feeds input as standard
 * input. A nonzero exit fails the test with the error text and yields an empty string, which the
 * two wrappers turn into an empty byte vector.
 */
#include "fla/tests/support/PythonJudges.h"

#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

namespace fla_testing {

std::string RunPython(const std::string& script, const std::vector<std::string>& arguments, const std::string& input)
{
    std::vector<std::string> argv = {testing_support::SystemPython(), "-c", script};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const testing_support::CommandResult result = testing_support::RunCommand(argv, input);
    EXPECT_EQ(result.status, 0) << "python3 failed: " << result.err;
    // The test goes on after the failed EXPECT_EQ, so callers see the empty result rather than an
    // abort.
    return result.status == 0 ? result.out : std::string();
}

std::vector<std::uint8_t> PythonInflate(const std::vector<std::uint8_t>& compressed)
{
    const std::string out = RunPython("import sys, zlib; sys.stdout.buffer.write(zlib.decompress(sys.stdin.buffer.read()))",
                                      {}, std::string(compressed.begin(), compressed.end()));
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

std::vector<std::uint8_t> PythonCompress(const std::vector<std::uint8_t>& raw, int level)
{
    // The level travels as the script's first argument and reaches zlib.compress as an int.
    const std::string out =
        RunPython("import sys, zlib; sys.stdout.buffer.write(zlib.compress(sys.stdin.buffer.read(), int(sys.argv[1])))",
                  {std::to_string(level)}, std::string(raw.begin(), raw.end()));
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

} // namespace fla_testing
