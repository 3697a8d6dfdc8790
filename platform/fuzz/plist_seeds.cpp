// Writes seeds of plist_fuzz into the folder named on the command line: property lists
// holding every kind of value, nested.
#include "platform/foundation/PropertyList.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// Builds three values, a dictionary that nests another dictionary and an array, an array holding
// that dictionary, and a lone string, then serializes each into files seed0, seed1 and seed2. It
// returns 2 on a wrong argument count and 1 when a value cannot be serialized or its file cannot
// be written.
int main(int argc, char** argv)
{
    using namespace platform::plist;
    if (argc != 2) {
        std::fputs("usage: plist_seeds FOLDER\n", stderr);
        return 2;
    }
    Dictionary inner;
    inner.Set("flag", true);
    inner.Set("count", -42);
    inner.Set("ratio", 0.125);
    inner.Set("name", "a <b> & \"c\"");
    inner.Set("bytes", Data{{0, 1, 2, 0xFF, 0x80}});
    inner.Set("when", Date{1234567890});
    Dictionary root;
    root.Set("inner", inner);
    root.Set("list", Array{Value(1), Value("two"), Value(3.5), Value(Array{}), Value(Dictionary{})});
    root.Set("empty", "");
    const Value values[] = {Value(root), Value(Array{Value(inner), Value(false)}), Value("alone")};
    const std::filesystem::path folder = argv[1];
    // Without an error_code this throws std::filesystem::filesystem_error when the folder cannot
    // be made, so the program ends there rather than returning 1.
    std::filesystem::create_directories(folder);
    int n = 0;
    for (const Value& value : values) {
        const auto text = Serialize(value);
        std::ofstream file(folder / ("seed" + std::to_string(n++)), std::ios::binary);
        if (!text || !(file << *text)) {
            std::fprintf(stderr, "plist_seeds: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
