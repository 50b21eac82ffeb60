// TempDir: a fresh folder for one test's files (saves, scripts, dumps, pictures), removed
// with everything in it when the test ends.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace testutil {

class TempDir {
public:
    std::string path;

    explicit TempDir(const char* tag = "farm") {
        std::string t = (std::filesystem::temp_directory_path() / (std::string(tag) + "-XXXXXX")).string();
        if (!mkdtemp(t.data()))
            throw std::filesystem::filesystem_error("mkdtemp", t, std::error_code(errno, std::generic_category()));
        path = t;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The path of a file or folder in here.
    std::string operator/(const std::string& name) const { return (std::filesystem::path(path) / name).string(); }
    /// Writes text to a file in here (making its folders) and returns its path.
    std::string File(const std::string& name, const std::string& text) const {
        const std::filesystem::path f = std::filesystem::path(path) / name;
        std::filesystem::create_directories(f.parent_path());
        std::ofstream(f, std::ios::binary) << text;
        return f.string();
    }
};

}  // namespace testutil
