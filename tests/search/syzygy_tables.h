// Where the tests find Syzygy tables: the folder BRENNIK_SYZYGY names, else
// ../shared/syzygy beside the project; the project ships none. Tests that
// need them are skipped with a message when neither is there. Bad copies
// of the tables for the screening tests are made in a temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "search/tablebase.h"

namespace brennik::test {

inline std::string syzygyFolder() {
    std::error_code ec;
    if (const char* env = std::getenv("BRENNIK_SYZYGY"); env && *env && std::filesystem::is_directory(env, ec)) return env;
    const std::filesystem::path shared = std::filesystem::path(BRENNIK_SOURCE_DIR) / ".." / "shared" / "syzygy";
    if (std::filesystem::is_directory(shared, ec)) return shared.lexically_normal().string();
    return "";
}

#define BRENNIK_NEED_TABLES(folder)                                                                       \
    const std::string folder = ::brennik::test::syzygyFolder();                                          \
    if (!::brennik::tablebasesBuiltIn()) GTEST_SKIP() << "this build has no Syzygy tables (no Fathom)"; \
    if (folder.empty()) GTEST_SKIP() << "no Syzygy tables: set BRENNIK_SYZYGY or put them in ../shared/syzygy"

// Copies every table of `from` into `to`, then spoils `spoilt` (a file name)
// in the way asked: cut to `keep` bytes, a byte changed at `at`, or replaced
// by `text`.
enum class Spoil { None, Cut, Flip, Replace };
inline void copyTables(const std::string& from, const std::filesystem::path& to, const std::string& spoilt = "",
                       Spoil how = Spoil::None, long long n = 0, const std::string& text = "") {
    namespace fs = std::filesystem;
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        const std::string name = e.path().filename().string();
        if (name.size() < 5 || name.find(".rtb") == std::string::npos) continue;
        fs::copy_file(e.path(), to / name, fs::copy_options::overwrite_existing);
        fs::permissions(to / name, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add);
    }
    if (spoilt.empty() || how == Spoil::None) return;
    const fs::path f = to / spoilt;
    if (how == Spoil::Cut) {
        fs::resize_file(f, uintmax_t(n));
    } else if (how == Spoil::Flip) {
        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
        io.seekg(n);
        char c = 0;
        io.get(c);
        io.seekp(n);
        io.put(char(c ^ 0x5a));
    } else {
        std::ofstream out(f, std::ios::binary | std::ios::trunc);
        out << text;
    }
}

}  // namespace brennik::test
