// The screening of Syzygy table files before Fathom sees them. Fathom maps
// a file and trusts its offsets: a truncated, foreign or damaged file can
// crash it or give wrong values. Each file found in the named folders is
// taken only when its name is a table's, its length is that of a complete
// table (a multiple of 64 plus the 16 bytes of its checksum), its first
// bytes are the magic of its kind, and the checksum its generator wrote at
// the end matches its contents. Every folder or file refused is told once.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace brennik {

#ifdef _WIN32
constexpr char PathListSeparator = ';';
#else
constexpr char PathListSeparator = ':';
#endif

struct ScreenedTables {
    // What to hand to Fathom: the folders as named when every file in them
    // passed, else one folder of links to the files that did.
    std::string fathomPath;
    int accepted = 0;  // files taken
    std::vector<std::string> problems;
};

// Splits paths into folders and screens every table file in them; the
// first good file of a name wins. A folder of links made for an earlier
// call is removed.
ScreenedTables screenTableFolders(const std::string& paths);

// The table name of a file name ("KQvKR" of "KQvKR.rtbw"), empty when the
// name is no table's; wdl tells the suffix.
std::string tableName(const std::string& fileName, bool& wdl);

// The checksum a table's generator computes over its contents, but for the
// 16 bytes at the end that hold it (CityHash's CRC variant over chunks of
// 16 MB, then over the chunks' hashes).
void tableChecksum(const unsigned char* data, uint64_t size, uint64_t out[2]);

}  // namespace brennik
