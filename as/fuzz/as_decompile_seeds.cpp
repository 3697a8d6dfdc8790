// Writes assembled scripts, one file each, as seeds of as_decompile_fuzz (an options
// byte, then the action list) into the folder named on the command line.
#include "testing/helpers/PcodeAssembler.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Takes exactly one argument, the output folder, and exits with 2 otherwise. It returns 1 at the
// first seed that fails to write and 0 once all are written.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fputs("usage: as_decompile_seeds FOLDER\n", stderr);
        return 2;
    }
    // Each entry is assembler text for AssemblePcode. Labels such as L, E, END, C0 and C1 mark
    // jump targets, c:N refers to a constantPool entry and r:N to a register. Together the entries
    // cover stores, pool reads, register folding, pushDuplicate shapes, calls, objects and arrays,
    // properties, deletes, frame actions, branches, loops, function definitions and throw.
    const std::vector<std::string> scripts = {
        R"(push "x", 1; setVariable)",
        R"(constantPool "a", "b"; push c:0, c:1; getVariable; push 1; add2; setVariable)",
        R"(push "y", "i", "i"; getVariable; increment; storeRegister 0; setVariable; push r:0; setVariable)",
        R"(push "this"; getVariable; storeRegister 1; pop; push "y", r:1; setVariable)",
        R"(push "r", "x"; getVariable; pushDuplicate; not; if L; pop; push "y"; getVariable; L: setVariable)",
        R"(push 2, 1, 2, "f"; callFunction; pop; push 1, 1, "o"; getVariable; push "m"; callMethod; pop)",
        R"(push "x", "a", 1, "b", 2, 2; initObject; setVariable; push "y", 3, 2, 1, 3; initArray; setVariable)",
        R"(push "mc", 6, 50; setProperty; push "", 0; getProperty; pop)",
        R"(push "o"; getVariable; push "m"; delete; pop; push "v"; delete2; pop)",
        R"(gotoFrame 4; play; push "u", "t"; getURL2 post loadTarget; push "hi"; trace)",
        R"(push 1, 2, 3, 4, 1, false, "mc"; startDrag; push "s", "abc", 1, 3; stringExtract; setVariable)",
        R"(push "c"; getVariable; not; if L; push "x"; getVariable; pop; L: stop)",
        R"(L: push "x"; getVariable; pop; jump L)",
        R"(defineFunction f(a) { push "a"; getVariable; return })",
        R"(defineFunction2 f(r1:a, r2:b) regs=3 preloadThis { push r:1, r:2; less2; if E; push r:1; return; E: })",
        R"(defineFunction f() { push r:1, r:2; push "c"; getVariable; if END; storeRegister 2; pop; storeRegister 1;
           pop; END: })",
        R"(push "x", "c"; getVariable; not; if E; push 1; trace; push 1; jump END; E: push 2; END: setVariable)",
        R"(push "c"; getVariable; if C0; push "d"; getVariable; if C1; jump END; C0: push 0; trace; C1: push 1; trace;
           END: pop)",
        R"(push "o"; getVariable; push "m"; defineFunction2 () regs=1 { push "k"; getVariable; not; if L; push 2;
           return; L: }; setMember)",
        R"(push "x", 0, "f"; callFunction; pushDuplicate; add; setVariable)",
        R"(push "Sub"; getVariable; push "Base"; getVariable; extends; push "e"; getVariable; throw)",
    };
    const std::filesystem::path folder = argv[1];
    // create_directories accepts a folder that already exists, so a rerun overwrites the seeds in
    // place.
    std::filesystem::create_directories(folder);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        const auto script = testing_support::AssemblePcode(scripts[i]);
        // Files are named seed0, seed1 and so on by list index. They are opened in binary mode so
        // the bytes pass unchanged, and an existing file is truncated.
        std::ofstream file(folder / ("seed" + std::to_string(i)), std::ios::binary);
        // This is the options byte the fuzzer reads first. 0x4C sets bits 2, 3 and 6, and i & 7
        // only adds to bits 0 to 2, so the version is 4 + (4 | (i & 7)), from 8 to 11. For
        // example, seed1 gets 0x4D, which means version 9. Every seed also has argToRegBinding 1,
        // useProperty off, braces on the next line, and no braces for single statements.
        file.put(static_cast<char>(0x4C | (i & 0x07)));
        file.write(reinterpret_cast<const char*>(script.bytes.data()), static_cast<std::streamsize>(script.bytes.size()));
        // A stream's failure state is sticky, so this one check covers both the put and the write.
        // The message names the folder, not the file.
        if (!file) {
            std::fprintf(stderr, "as_decompile_seeds: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
