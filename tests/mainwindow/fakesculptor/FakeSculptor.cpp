// A stand-in for the pattern-sculpting program, started by the hand-off tests.
// It is called with the hand-off file, the result file, the pattern's name and
// then a word choosing what it does:
//   copy      copy the hand-off file to the result file and exit
//   stay      write the result file, then run until asked to end
//   stubborn  write the result file and ignore the request to end
//   nothing   exit without writing anything
//   grow      write the result file in four pieces over several seconds, then
//             run until asked to end
// With FAKE_SCULPTOR_LOG set, its arguments are appended to that file, one a
// line, followed by an empty line.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// Never outlive a test run that lost track of us.
constexpr int LifetimeSeconds = 60;

std::vector<char> readAll(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const char* path, const std::vector<char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

[[noreturn]] void runUntilEnded()
{
    for (int i = 0; i < LifetimeSeconds * 10; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::exit(3);
}

} // namespace

int main(int argc, char** argv)
{
    if (const char* log = std::getenv("FAKE_SCULPTOR_LOG")) {
        std::ofstream out(log, std::ios::app);
        for (int i = 1; i < argc; ++i)
            out << argv[i] << '\n';
        out << '\n';
    }
    if (argc != 5) {
        std::fprintf(stderr, "fake sculptor: %d arguments, expected the three and a mode\n", argc - 1);
        return 2;
    }
    const char* handOff = argv[1];
    const char* result = argv[2];
    const std::string mode = argv[4];
    if (mode == "stubborn")
        std::signal(SIGTERM, SIG_IGN);

    if (mode == "nothing")
        return 0;
    const std::vector<char> bytes = readAll(handOff);
    if (mode == "copy") {
        writeAll(result, bytes);
        return 0;
    }
    if (mode == "stay" || mode == "stubborn") {
        writeAll(result, bytes);
        runUntilEnded();
    }
    if (mode == "grow") {
        std::ofstream out(result, std::ios::binary | std::ios::trunc);
        const size_t piece = (bytes.size() + 3) / 4;
        for (size_t at = 0; at < bytes.size(); at += piece) {
            if (at > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            const size_t n = std::min(piece, bytes.size() - at);
            out.write(bytes.data() + at, static_cast<std::streamsize>(n));
            out.flush();
        }
        out.close();
        runUntilEnded();
    }
    std::fprintf(stderr, "fake sculptor: unknown mode %s\n", mode.c_str());
    return 2;
}
