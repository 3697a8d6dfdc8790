/*
 * Helpers shared by the tests and benchmarks: finding the shared corpus and its files, reading and
 * writing raw bytes, running judge programs with captured output or in the background,
 * snapshotting folders, and folders tied to a scope. CorpusPath and CorpusFiles both go through
 * CorpusDir, so every corpus access first decides whether the current test is skipped or, outside
 * a test, the program stops. RunCommand is the one place a child with captured output is started;
 * RequireTool checks PATH before such a run, and SealedFolder uses RunCommand to call chattr.
 * TempDir, SealedFolder and BackgroundCommand undo their effect in their destructors.
 */
#include "testing/helpers/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace testing_support {

namespace {

// True only when `path` lies strictly inside `folder`, judged on the path text alone: for folder
// /a, /a/b/c gives "b/c" (below), /a gives "." and /x gives "../x" (neither); an empty result also
// counts as not below.
bool IsBelow(const fs::path& folder, const fs::path& path)
{
    const auto relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

} // namespace

fs::path CorpusDir()
{
    // The folder is fixed when the helpers are built, not read from the environment at run time.
    const fs::path folder(QUENBY_CORPUS_DIR);
    if (fs::is_directory(folder))
        return folder;
    const std::string why = "the corpus is missing: " + folder.string() +
                            " (the real-world movies the tests read, ../shared/corpus/ beside the project)";
    // A clone without the corpus is no broken build: the test is skipped, saying why. The
    // exception GoogleTest takes for an outcome already reported ends the test here; outside
    // a test (a benchmark) the words end the program.
    if (::testing::UnitTest::GetInstance()->current_test_info() == nullptr)
        throw std::runtime_error(why);
    // GTEST_SKIP expands to a plain return, which cannot compile in a function returning a path,
    // so it runs inside a lambda; it only records the skip, and the throw below is what stops the
    // caller.
    [&why] { GTEST_SKIP() << why; }();
    throw ::testing::AssertionException(
        ::testing::TestPartResult(::testing::TestPartResult::kSkip, __FILE__, __LINE__, why.c_str()));
}

fs::path CorpusPath(const std::string& relative)
{
    const fs::path folder = CorpusDir();
    fs::path path = folder / relative;
    // A present corpus that lacks the entry throws instead of skipping, so the test fails and
    // names what is missing.
    if (!fs::exists(path))
        throw std::runtime_error("the corpus " + folder.string() + " lacks " + relative);
    return path;
}

fs::path SourceDir() { return fs::path(QUENBY_SOURCE_DIR); }

std::vector<fs::path> CorpusFiles(const std::string& folder, const std::string& suffix)
{
    std::vector<fs::path> files;
    // The iterator is built without an error_code, so a folder that cannot be read throws. The
    // suffix test compares only the tail of the name; an empty suffix matches every regular file.
    for (const auto& entry : fs::recursive_directory_iterator(CorpusPath(folder))) {
        const std::string name = entry.path().filename().string();
        if (entry.is_regular_file() && name.size() >= suffix.size()
            && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            files.push_back(entry.path());
    }
    // Sorting makes the order independent of the order the directory lists its entries in, so runs
    // repeat.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty vector, the same as an empty file.
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    // The file is created or truncated first, so earlier contents never survive.
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> MacProjectorOf(const std::vector<std::uint8_t>& movie)
{
    constexpr std::size_t kPlayer = 4096;
    // Layout: 4096 filler bytes, the movie, then the 8-byte trailer; a 100-byte movie gives 4204
    // bytes, with the movie at offset 4096 and the trailer at 4196.
    std::vector<std::uint8_t> out(kPlayer + movie.size() + 8, 0x90);
    std::copy(movie.begin(), movie.end(), out.begin() + kPlayer);
    const auto length = static_cast<std::uint32_t>(movie.size());
    // A 300-byte movie gives the length bytes 00 00 01 2C.
    const std::uint8_t trailer[8] = {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                                     static_cast<std::uint8_t>(length >> 8),  static_cast<std::uint8_t>(length),
                                     0xFA, 0x12, 0x34, 0x56};
    std::copy(std::begin(trailer), std::end(trailer), out.end() - 8);
    return out;
}

static bool OnPath(const std::string& program)
{
    // A name with a slash is checked as given and not searched for, as execvp does.
    if (program.find('/') != std::string::npos)
        return access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // `<=` lets an empty last element after a trailing colon be visited; empty elements are
    // skipped, so "/a::/b" checks only /a and /b.
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir = dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!dir.empty() && access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

bool RequireTool(const std::string& program, const std::string& package)
{
    if (OnPath(program))
        return true;
    // ADD_FAILURE does not stop the test, so the caller must test the result and return itself.
    ADD_FAILURE() << "the judge program '" << program << "' is missing: install the Debian package "
                  << package << " (./test.sh installs it when run as root)";
    return false;
}

std::string SystemPython() { return "/usr/bin/python3"; }

std::string LastLine(const std::string& text)
{
    std::string last;
    std::istringstream in(text);
    // Lines are split on '\n' only, so a line holding just '\r' counts as not empty; "a\nb\n\n"
    // gives "b", and empty text gives "".
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            last = line;
    return last;
}

CommandResult RunCommand(const std::vector<std::string>& argv, const std::string& input)
{
    CommandResult result;
    if (argv.empty())
        return result;
    // A judge that exits early must not take the test down with SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    int inPipe[2], outPipe[2], errPipe[2];
    // A failing pipe call returns the default result, status -1.
    if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return result;
    const pid_t pid = fork();
    // In the child all six original descriptors are closed after dup2, so only 0, 1 and 2 remain;
    // a stray write end would keep the parent's reads from ever seeing end of file.
    if (pid == 0) {
        dup2(inPipe[0], 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
            close(fd);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        // 127 when exec fails, so a program that cannot be started shows as exit status 127.
        _exit(127);
    }
    // The child's ends are closed before the fork result is checked, so they are also closed when
    // fork failed; the parent keeping a write end open would make its reads wait forever.
    close(inPipe[0]);
    close(outPipe[1]);
    close(errPipe[1]);
    if (pid < 0) {
        close(inPipe[1]);
        close(outPipe[0]);
        close(errPipe[0]);
        return result;
    }
    // Feed the input and drain both outputs together so that no pipe can fill up.
    size_t written = 0;
    int inFd = inPipe[1];
    // Non-blocking, so a child that stops reading cannot stall the loop; poll reports when there
    // is room again.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
    // With no input, stdin is closed at once so the child sees end of file immediately.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    }
    bool outOpen = true, errOpen = true;
    char buf[65536];
    while (outOpen || errOpen || inFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outOpen) fds[n++] = {outPipe[0], POLLIN, 0};
        if (errOpen) fds[n++] = {errPipe[0], POLLIN, 0};
        if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
        // Any poll error, an interrupted call included, ends the loop; the descriptors are still
        // closed below.
        if (poll(fds, static_cast<nfds_t>(n), -1) < 0)
            break;
        for (int k = 0; k < n; ++k) {
            if (fds[k].revents == 0)
                continue;
            if (fds[k].fd == inFd) {
                const ssize_t w = write(inFd, input.data() + written, input.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                // A partial write leaves the rest for the next POLLOUT; an error abandons the
                // remaining input.
                if (w < 0 || written == input.size()) {
                    close(inFd);
                    inFd = -1;
                }
                continue;
            }
            const ssize_t r = read(fds[k].fd, buf, sizeof buf);
            const bool isOut = fds[k].fd == outPipe[0];
            // A read of 0 is end of file and a negative read an error; either way that stream
            // counts as finished.
            if (r <= 0) {
                (isOut ? outOpen : errOpen) = false;
            } else {
                (isOut ? result.out : result.err).append(buf, static_cast<size_t>(r));
            }
        }
    }
    if (inFd >= 0)
        close(inFd);
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, the same value as a program that could not run.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

BackgroundCommand::BackgroundCommand(const std::vector<std::string>& argv, const fs::path& out, const fs::path& err)
{
    if (argv.empty())
        return;
    // When fork fails m_Pid stays -1, and Signal, Wait and the destructor then do nothing.
    const pid_t pid = fork();
    if (pid == 0) {
        // The files are opened in the child; if any open fails, the child exits with 127, which
        // Wait reports.
        const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Standard input is /dev/null, so the program gets end of file instead of waiting on
        // input.
        const int in = open("/dev/null", O_RDONLY);
        if (o < 0 || e < 0 || in < 0)
            _exit(127);
        dup2(in, 0);
        dup2(o, 1);
        dup2(e, 2);
        std::vector<char*> args;
        for (const auto& a : argv)
            args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    m_Pid = pid;
}

BackgroundCommand::~BackgroundCommand()
{
    if (m_Pid > 0) {
        // SIGKILL then Wait: the process is always reaped before the object goes, even when it has
        // already exited.
        kill(m_Pid, SIGKILL);
        Wait();
    }
}

void BackgroundCommand::Signal(int signal) const
{
    if (m_Pid > 0)
        kill(m_Pid, signal);
}

int BackgroundCommand::Wait()
{
    // Only the first call blocks and reaps; later calls return the stored status.
    if (m_Pid > 0) {
        int status = 0;
        waitpid(m_Pid, &status, 0);
        m_Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_Pid = -1;
    }
    return m_Status;
}

std::map<std::string, std::string> FolderSnapshot(const fs::path& root, const std::vector<fs::path>& skip)
{
    std::map<std::string, std::string> entries;
    std::error_code ec;
    // The error_code form never throws; the first error stops the walk, so the snapshot may hold
    // fewer entries.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& path = it->path();
        if (std::any_of(skip.begin(), skip.end(),
                        [&](const fs::path& s) { return path == s || IsBelow(s, path); })) {
            // A skipped directory is not descended into, so nothing below it is read.
            if (it->is_directory(ec) && !it->is_symlink(ec))
                it.disable_recursion_pending();
            continue;
        }
        struct stat status {};
        // lstat describes a link itself, not its target, and an entry that cannot be stat'ed is
        // left out.
        if (lstat(path.c_str(), &status) != 0)
            continue;
        // Any change in kind, permissions, size or modification time (to the nanosecond) alters
        // the string, so the two snapshots differ.
        std::string what = std::to_string(status.st_mode) + " " + std::to_string(status.st_size) + " " +
                           std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec);
        if (S_ISLNK(status.st_mode))
            what += " -> " + fs::read_symlink(path, ec).string();
        entries[fs::relative(path, root, ec).string()] = what;
    }
    return entries;
}

std::vector<std::string> TemporaryFilesBelow(const fs::path& root)
{
    // regex_match must match the whole name: a dot, at least one character, a dot, then exactly
    // six letters or digits; ".Image 1.png.a1B2c3" matches, "Image 1.png" does not.
    static const std::regex temporary(R"(\..+\.[A-Za-z0-9]{6})");
    std::vector<std::string> found;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (std::regex_match(it->path().filename().string(), temporary))
            found.push_back(it->path().string());
    return found;
}

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "quenby-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, which is why the pattern string
    // becomes the path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    m_Path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code form keeps the destructor from throwing.
    fs::remove_all(m_Path, ec);
}

SealedFolder::SealedFolder(std::filesystem::path folder, const std::string& what) : m_Path(std::move(folder))
{
    fs::create_directories(m_Path);
    // Status 0 only when chattr ran and succeeded; a missing chattr gives 127 from the failed
    // exec.
    m_Sealed = RunCommand({"chattr", "+i", m_Path.string()}).status == 0;
    if (!m_Sealed)
        std::fprintf(stderr, "note: chattr cannot seal a folder here; %s is not tried\n", what.c_str());
}

SealedFolder::~SealedFolder()
{
    // An immutable folder cannot be removed or changed, so the flag is cleared before the scope
    // ends, and only when it was set here.
    if (m_Sealed)
        RunCommand({"chattr", "-i", m_Path.string()});
}

std::string HexBytes(const std::vector<std::uint8_t>& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string s;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i)
            s += ' ';
        // High nibble then low, in uppercase and separated by spaces: {0x0A, 0xFF} gives "0A FF",
        // and an empty vector gives "".
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

} // namespace testing_support
