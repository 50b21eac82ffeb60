// The command line: one argument per line of the input.
#include <string>
#include <vector>

#include "app/Options.h"
#include "fuzz/FuzzWorld.h"

// Splits the input at newlines, puts a fixed program name in front and runs the option parser over
// the result, ignoring whether it accepts them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::Text(data, size);
    std::vector<std::string> args = {"farmstore"};
    size_t start = 0;
    // The bound includes size(), so a last empty piece counts: "a\n" gives "a" and "", and empty
    // input gives one empty argument.
    while (start <= text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        args.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Pointers are taken once args has stopped growing, as a reallocation would leave them
    // dangling.
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    app::Options o;
    std::string error;
    app::ParseOptions(int(argv.size()), argv.data(), o, &error);
    return 0;
}
