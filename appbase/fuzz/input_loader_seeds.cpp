// Writes seeds of input_loader_fuzz into the folder named on the command line: small
// movies wrapped as Mac and Windows projectors, with sizes that give each file name.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& out, std::uint32_t v, bool bigEndian)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(bigEndian ? v >> (24 - 8 * i) : v >> (8 * i)));
}

// A version-6 movie of one empty frame, padded by `pad` bytes after its end tag.
Bytes Movie(std::size_t pad)
{
    Bytes m = {'F', 'W', 'S', 6, 0, 0, 0, 0, 0x00, 0x00, 12, 1, 0, 0x40, 0x00, 0x00, 0x00};
    m.insert(m.end(), pad, 0);
    const auto size = static_cast<std::uint32_t>(m.size());
    for (int i = 0; i < 4; ++i)
        m[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
    return m;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: input_loader_seeds FOLDER\n", stderr);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    int n = 0;
    for (std::size_t pad = 0; pad < 4; ++pad)
        for (const bool mac : {true, false}) {
            const Bytes movie = Movie(pad);
            Bytes file(64 + pad * 3, 0x90);   // the player
            file.insert(file.end(), movie.begin(), movie.end());
            const auto length = static_cast<std::uint32_t>(movie.size());
            if (mac) {
                Put32(file, length, true);
                file.insert(file.end(), {0xFA, 0x12, 0x34, 0x56});
            } else {
                Put32(file, 0xFA123456, false);
                Put32(file, length, false);
            }
            std::ofstream out(folder / ("seed" + std::to_string(n++)), std::ios::binary);
            out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
            if (!out) {
                std::fprintf(stderr, "input_loader_seeds: cannot write into %s\n", argv[1]);
                return 1;
            }
        }
    return 0;
}
