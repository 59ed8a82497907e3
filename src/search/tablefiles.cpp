// The screening of Syzygy table files: names, lengths, magic numbers and the
// generator's checksum (CityHashCrc128 over the CityHashCrc256 of each 16 MB
// chunk, as the table tools compute it), and the folder of links that hands
// Fathom only the files that passed.
#include "search/tablefiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <system_error>

namespace brennik {

namespace fs = std::filesystem;

namespace {

// ---- CityHash (Geoff Pike and Jyrki Alakuijala, MIT licence), the parts
// the table checksum uses ----

constexpr uint64_t K0 = 0xc3a5c85c97cb3127ULL;
constexpr uint64_t K1 = 0xb492b66fbe98f273ULL;
constexpr uint64_t K2 = 0x9ae16a3b2f90404fULL;
constexpr uint64_t K3 = 0xc949d7c7509e6557ULL;

// Puts the bytes together lowest first, so the value is the same on any processor and p needs no
// alignment: the bytes 01 02 followed by six zeros give 0x0201.
uint64_t fetch64(const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

uint32_t fetch32(const unsigned char* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// A shift of 0 is answered apart, because v << 64 is undefined for a 64-bit value.
uint64_t rotate(uint64_t v, int shift) { return shift == 0 ? v : (v >> shift) | (v << (64 - shift)); }

uint64_t shiftMix(uint64_t v) { return v ^ (v >> 47); }

uint64_t hash128to64(uint64_t low, uint64_t high) {
    constexpr uint64_t Mul = 0x9ddfea08eb382d69ULL;
    uint64_t a = (low ^ high) * Mul;
    a ^= a >> 47;
    uint64_t b = (high ^ a) * Mul;
    b ^= b >> 47;
    return b * Mul;
}

uint64_t hashLen16(uint64_t u, uint64_t v) { return hash128to64(u, v); }

// Takes at most 16 bytes. Each branch reads from both ends and lets the reads overlap instead of
// looping: for 9 bytes the two eight-byte reads start at 0 and 1. The length is mixed in as well.
uint64_t hashLen0to16(const unsigned char* s, size_t len) {
    if (len > 8) {
        const uint64_t a = fetch64(s), b = fetch64(s + len - 8);
        return hashLen16(a, rotate(b + len, int(len))) ^ b;
    }
    if (len >= 4) {
        const uint64_t a = fetch32(s);
        return hashLen16(len + (a << 3), fetch32(s + len - 4));
    }
    // For one byte all three indexes are 0; for three bytes they are 0, 1 and 2, so no byte is
    // missed.
    if (len > 0) {
        const uint32_t y = uint32_t(s[0]) + (uint32_t(s[len >> 1]) << 8);
        const uint32_t z = uint32_t(len) + (uint32_t(s[len - 1]) << 2);
        return shiftMix(y * K2 ^ z * K3) * K2;
    }
    return K2;
}

struct Pair {
    uint64_t first, second;
};

// Mixes exactly 32 bytes from s into the two seeds; the caller must have that many readable.
Pair weakHash32(const unsigned char* s, uint64_t a, uint64_t b) {
    const uint64_t w = fetch64(s), x = fetch64(s + 8), y = fetch64(s + 16), z = fetch64(s + 24);
    a += w;
    b = rotate(b + a + z, 21);
    const uint64_t c = a;
    a += x;
    a += y;
    b += rotate(a, 44);
    return {a + z, b + c};
}

// The path for fewer than 128 bytes. Up to 16 bytes go through hashLen0to16; longer input runs
// through a loop of 16 bytes a round.
Pair cityMurmur(const unsigned char* s, size_t len, Pair seed) {
    uint64_t a = seed.first, b = seed.second, c, d;
    long l = long(len) - 16;
    if (l <= 0) {
        a = shiftMix(a * K1) * K1;
        c = b * K1 + hashLen0to16(s, len);
        d = shiftMix(a + (len >= 8 ? fetch64(s) : c));
    } else {
        // The last 16 bytes are mixed in before the loop, which may therefore stop short of the
        // end. With 40 bytes, l starts at 24, two rounds cover bytes 0 to 31, and this read has
        // already taken 24 to 39.
        c = hashLen16(fetch64(s + len - 8) + K1, a);
        d = hashLen16(b + len, c + fetch64(s + len - 16));
        a += d;
        do {
            a ^= shiftMix(fetch64(s) * K1) * K1;
            a *= K1;
            b ^= a;
            c ^= shiftMix(fetch64(s + 8) * K1) * K1;
            c *= K1;
            d ^= c;
            s += 16;
            l -= 16;
        } while (l > 0);
    }
    a = hashLen16(a, c);
    b = hashLen16(d, b);
    return {a ^ b, hashLen16(b, a)};
}

// From 128 bytes on, the state is x, y, z and the pairs v and w. Each step consumes 64 bytes and
// feeds every part of the state into the next, so the order of the statements is part of the hash.
Pair cityHash128WithSeed(const unsigned char* s, size_t len, Pair seed) {
    if (len < 128) return cityMurmur(s, len, seed);
    Pair v, w;
    uint64_t x = seed.first, y = seed.second, z = len * K1;
    v.first = rotate(y ^ K1, 49) * K1 + fetch64(s);
    v.second = rotate(v.first, 42) * K1 + fetch64(s + 8);
    w.first = rotate(y + z, 35) * K1 + x;
    w.second = rotate(x + fetch64(s + 88), 53) * K1;
    auto step = [&] {
        x = rotate(x + y + v.first + fetch64(s + 8), 37) * K1;
        y = rotate(y + v.second + fetch64(s + 48), 42) * K1;
        x ^= w.second;
        y += v.first + fetch64(s + 40);
        z = rotate(z + w.first, 33) * K1;
        v = weakHash32(s, v.second * K1, x + w.first);
        w = weakHash32(s + 32, z + w.second, y + fetch64(s + 16));
        std::swap(z, x);
        s += 64;
    };
    do {
        step();
        step();
        len -= 128;
    } while (len >= 128);
    x += rotate(v.first + z, 49) * K0;
    z += rotate(w.first, 37) * K0;
    // The last 0 to 127 bytes are taken in blocks of 32 counted back from the end. The final block
    // may begin before s: with 40 left, the blocks start at s + 8 and s - 24. That stays inside
    // the data because the loop above has already passed at least 128 bytes.
    for (size_t done = 0; done < len;) {
        done += 32;
        y = rotate(x + y, 42) * K0 + v.second;
        w.first += fetch64(s + len - done + 16);
        x = x * K0 + w.first;
        z += w.second + fetch64(s + len - done);
        w.second += v.first;
        v = weakHash32(s + len - done, v.first + z, v.second);
    }
    x = hashLen16(x, v.first);
    y = hashLen16(y + z, w.first);
    return {hashLen16(x + v.second, w.second) + y, hashLen16(x + w.second, y + v.second)};
}

// From 16 bytes on, the first 16 become the seed and are not hashed again. With 8 to 15 bytes, two
// overlapping reads put all of them into the seed, so nothing is left to hash; the null pointer is
// never read, since a length of 0 ends in the constant K2.
Pair cityHash128(const unsigned char* s, size_t len) {
    if (len >= 16) return cityHash128WithSeed(s + 16, len - 16, {fetch64(s) ^ K3, fetch64(s + 8)});
    if (len >= 8) return cityHash128WithSeed(nullptr, 0, {fetch64(s) ^ (len * K0), fetch64(s + len - 8) ^ K1});
    return cityHash128WithSeed(s, len, {K0, K1});
}

// CRC-32C of eight little-endian bytes, without the inversions, as the
// processor's crc32 instruction computes it.
struct Crc32cTable {
    // t[j][i] is the CRC of byte i followed by j zero bytes, which lets crc32c look up eight bytes
    // at once and combine them by exclusive or.
    uint32_t t[8][256];
    Crc32cTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (c & 1 ? 0x82F63B78u : 0);
            t[0][i] = c;
        }
        // Each table pushes one more zero byte through the table before it, so they must be filled
        // in rising order of j, after t[0].
        for (int j = 1; j < 8; ++j)
            for (uint32_t i = 0; i < 256; ++i) t[j][i] = (t[j - 1][i] >> 8) ^ t[0][t[j - 1][i] & 0xff];
    }
};
// The tables are built at the first call, and C++ lets just one thread do it.
const Crc32cTable& crcTable() {
    static const Crc32cTable table;
    return table;
}

// The upper half of crc is dropped and the result fits 32 bits, which the packing at the end of
// cityHashCrc256Long relies on. The lowest byte of x comes first in the data and has seven bytes
// after it, hence t[7].
uint64_t crc32c(uint64_t crc, uint64_t v) {
    const Crc32cTable& c = crcTable();
    const uint64_t x = (crc & 0xffffffffULL) ^ v;
    return c.t[7][x & 0xff] ^ c.t[6][(x >> 8) & 0xff] ^ c.t[5][(x >> 16) & 0xff] ^ c.t[4][(x >> 24) & 0xff] ^
           c.t[3][(x >> 32) & 0xff] ^ c.t[2][(x >> 40) & 0xff] ^ c.t[1][(x >> 48) & 0xff] ^ c.t[0][x >> 56];
}

// len >= 240.
void cityHashCrc256Long(const unsigned char* s, size_t len, uint32_t seed, uint64_t* result) {
    uint64_t a = fetch64(s + 56) + K0;
    uint64_t b = fetch64(s + 96) + K0;
    // result[0] and result[1] also serve as working values here: both are read again in the final
    // mixing, so the caller's array must not be used for anything else meanwhile.
    uint64_t c = result[0] = hashLen16(b, len);
    uint64_t d = result[1] = fetch64(s + 120) * K0 + len;
    uint64_t e = fetch64(s + 184) + seed;
    uint64_t f = seed, g = 0, h = 0, i = 0, j = 0;
    uint64_t t = c + d;
    // Consumes 40 bytes and moves the values a to e and t round by one place, while five separate
    // CRCs follow a to e. z flips the lowest bit of each rotation: 41 becomes 40 with z = 1 and
    // stays 41 with z = 0.
    auto chunk = [&](uint64_t multiplier, int z) {
        const uint64_t oldA = a;
        a = rotate(b, 41 ^ z) * multiplier + fetch64(s);
        b = rotate(c, 27 ^ z) * multiplier + fetch64(s + 8);
        c = rotate(d, 41 ^ z) * multiplier + fetch64(s + 16);
        d = rotate(e, 33 ^ z) * multiplier + fetch64(s + 24);
        e = rotate(t, 25 ^ z) * multiplier + fetch64(s + 32);
        t = oldA;
        f = crc32c(f, a);
        g = crc32c(g, b);
        h = crc32c(h, c);
        i = crc32c(i, d);
        j = crc32c(j, e);
        s += 40;
    };
    // At least 1 under the precondition, as the do loop needs. For 500 bytes it is 2, which leaves
    // 20 for the code after the loop.
    size_t iters = len / 240;
    len -= iters * 240;
    do {
        for (int k = 0; k < 3; ++k) {
            chunk(1, 1);
            chunk(K0, 0);
        }
    } while (--iters > 0);
    while (len >= 40) {
        chunk(K0, 0);
        len -= 40;
    }
    // A rest under 40 bytes is hashed as the last 40 bytes of the input, overlapping what was
    // done: with 20 left, s steps back by 20.
    if (len > 0) {
        s = s + len - 40;
        chunk(K0, 0);
    }
    // Two 32-bit CRCs are packed into one 64-bit word. From here on each line uses values the
    // lines before it have changed, so none can be moved.
    j += i << 32;
    a = hashLen16(a, j);
    h += g << 32;
    b += h;
    c = hashLen16(c, f) + i;
    d = hashLen16(d, e + result[0]);
    j += e;
    i += hashLen16(h, t);
    e = hashLen16(a, d) + j;
    f = hashLen16(b, c) + a;
    g = hashLen16(j, i) + c;
    result[0] = e + f + g + h;
    a = shiftMix((a + g) * K0) * K0 + b;
    result[1] += a + result[0];
    a = shiftMix(a * K0) * K0 + c;
    result[2] = a + result[1];
    a = shiftMix((a + e) * K0) * K0;
    result[3] = a + result[2];
}

// Input below 240 bytes is padded with zeros to one full block. The seed then carries the length,
// so that data ending in zeros does not hash like a shorter piece with the same padding.
void cityHashCrc256(const unsigned char* s, size_t len, uint64_t* result) {
    if (len >= 240) {
        cityHashCrc256Long(s, len, 0, result);
        return;
    }
    unsigned char buffer[240] = {};
    std::memcpy(buffer, s, len);
    cityHashCrc256Long(buffer, 240, ~uint32_t(len), result);
}

// The table checksum passes 32 bytes for each chunk of the file: 28 chunks make 896 bytes and take
// the first path, 29 make 928 and take the CRC path.
void cityHashCrc128(const unsigned char* s, size_t len, uint64_t* result) {
    if (len <= 900) {
        const Pair p = cityHash128(s, len);
        result[0] = p.first;
        result[1] = p.second;
        return;
    }
    uint64_t r[4];
    cityHashCrc256(s, len, r);
    result[0] = r[2];
    result[1] = r[3];
}

constexpr uint64_t ChecksumChunk = uint64_t(1) << 24;
constexpr unsigned char WdlMagic[4] = {0x71, 0xE8, 0x23, 0x5D};
constexpr unsigned char DtzMagic[4] = {0xD7, 0x66, 0x0C, 0xA5};
constexpr int MostPieces = 7;

// The chunk hashes of a file read piece by piece, then their hash; false
// when the file cannot be read to its end.
bool fileChecksum(const fs::path& file, uint64_t body, uint64_t stored[2], uint64_t computed[2], unsigned char magic[4]) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // One chunk at a time is held, so a table of many gigabytes needs no more than 16 MB here.
    std::vector<unsigned char> buffer(size_t(std::min(body, ChecksumChunk)));
    std::vector<uint64_t> hashes;
    for (uint64_t at = 0; at < body; at += ChecksumChunk) {
        const size_t n = size_t(std::min(ChecksumChunk, body - at));
        // A read that comes up short counts as a failure, so a file that shrinks meanwhile is
        // refused rather than hashed in part.
        if (!in.read(reinterpret_cast<char*>(buffer.data()), std::streamsize(n))) return false;
        // Needs a body of at least 4 bytes; fileProblem has already turned away files under 80
        // bytes.
        if (at == 0) std::memcpy(magic, buffer.data(), 4);
        uint64_t r[4];
        cityHashCrc256(buffer.data(), n, r);
        hashes.insert(hashes.end(), r, r + 4);
    }
    // The loop has read exactly body bytes, so the stream now stands at the stored checksum.
    unsigned char tail[16];
    if (!in.read(reinterpret_cast<char*>(tail), 16)) return false;
    stored[0] = fetch64(tail);
    stored[1] = fetch64(tail + 8);
    // The hashes are laid out lowest byte first whatever the processor, in the same way as
    // tableChecksum does it. A body of 40 MB has three chunks, so twelve hashes and 96 bytes.
    std::vector<unsigned char> bytes(hashes.size() * 8);
    for (size_t k = 0; k < hashes.size(); ++k)
        for (int b = 0; b < 8; ++b) bytes[8 * k + size_t(b)] = (unsigned char)(hashes[k] >> (8 * b));
    cityHashCrc128(bytes.data(), bytes.size(), computed);
    return true;
}

// Why the file is no good table, or empty when it is.
std::string fileProblem(const fs::path& file, bool wdl) {
    std::error_code ec;
    const uintmax_t size = fs::file_size(file, ec);
    if (ec) return "cannot be read";
    // The smallest length accepted is 80, the next 144. This test must come before the subtraction
    // of 16 below, which would wrap round for a shorter file.
    if (size < 64 + 16 || size % 64 != 16) return "is truncated or incomplete (" + std::to_string(size) + " bytes)";
    uint64_t stored[2], computed[2];
    unsigned char magic[4] = {};
    if (!fileChecksum(file, size - 16, stored, computed, magic)) return "cannot be read";
    // The kind is compared before the checksum, so a foreign file is reported as such and not as
    // damaged.
    if (std::memcmp(magic, wdl ? WdlMagic : DtzMagic, 4) != 0) return "is no Syzygy table of its kind";
    if (stored[0] != computed[0] || stored[1] != computed[1]) return "is damaged (its checksum does not match)";
    return "";
}

std::vector<std::string> splitPaths(const std::string& paths) {
    std::vector<std::string> out;
    size_t start = 0;
    // The bound includes the end of the string, where the last round finds an empty piece. Empty
    // pieces, as in a doubled or trailing separator, are dropped below.
    while (start <= paths.size()) {
        size_t end = paths.find(PathListSeparator, start);
        if (end == std::string::npos) end = paths.size();
        std::string folder = paths.substr(start, end - start);
        while (!folder.empty() && (folder.back() == ' ' || folder.back() == '\t')) folder.pop_back();
        while (!folder.empty() && (folder.front() == ' ' || folder.front() == '\t')) folder.erase(0, 1);
        if (!folder.empty()) out.push_back(folder);
        start = end + 1;
    }
    return out;
}

// The folder of links of the last call, removed when the next one starts
// and at the end of the program.
struct LinkFolder {
    // Empty when no folder exists; clear does nothing then.
    fs::path path;
    ~LinkFolder() { clear(); }
    void clear() {
        if (path.empty()) return;
        std::error_code ec;
        // Removes the links and the folder but not the tables, since remove_all does not follow
        // symbolic links. An error is ignored, and the path is forgotten either way.
        fs::remove_all(path, ec);
        path.clear();
    }
};
LinkFolder linkFolder;

// Expects linkFolder to be empty, as screenTableFolders leaves it; otherwise the loop would not
// run and the links would go into the old folder.
bool makeLinkFolder(const std::map<std::string, fs::path>& files, std::string& problem) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        problem = "no folder for temporary files";
        return false;
    }
    std::random_device device;
    for (int attempt = 0; attempt < 16 && linkFolder.path.empty(); ++attempt) {
        const fs::path p = base / ("brennik-syzygy-" + std::to_string(device()));
        // create_directory answers false for a folder that already exists, so a name in use leads
        // to another attempt and a foreign folder is never taken over.
        if (fs::create_directory(p, ec) && !ec) linkFolder.path = p;
    }
    if (linkFolder.path.empty()) {
        problem = "cannot make a temporary folder for the tables";
        return false;
    }
    for (const auto& [name, target] : files) {
        // The target is made absolute because a relative one would be looked up from the link's
        // own folder.
        fs::create_symlink(fs::absolute(target, ec), linkFolder.path / name, ec);
        if (ec) {
            problem = "cannot link the tables into " + linkFolder.path.string();
            // One failed link gives up the whole set, so a half-filled folder is not handed on.
            linkFolder.clear();
            return false;
        }
    }
    return true;
}

}  // namespace

void tableChecksum(const unsigned char* data, uint64_t size, uint64_t out[2]) {
    std::vector<unsigned char> bytes;
    for (uint64_t at = 0; at < size; at += ChecksumChunk) {
        uint64_t r[4];
        cityHashCrc256(data + at, size_t(std::min(ChecksumChunk, size - at)), r);
        for (uint64_t v : r)
            for (int b = 0; b < 8; ++b) bytes.push_back((unsigned char)(v >> (8 * b)));
    }
    cityHashCrc128(bytes.data(), bytes.size(), out);
}

// wdl is set as soon as the suffix fits, even if the name is then refused; with any other suffix
// it keeps its old value.
std::string tableName(const std::string& fileName, bool& wdl) {
    const size_t dot = fileName.rfind('.');
    if (dot == std::string::npos) return "";
    const std::string suffix = fileName.substr(dot);
    if (suffix != ".rtbw" && suffix != ".rtbz") return "";
    wdl = suffix == ".rtbw";
    const std::string name = fileName.substr(0, dot);
    // K, then Q R B N P in that order, for each side; "v" between.
    const size_t v = name.find('v');
    if (v == std::string::npos || name.find('v', v + 1) != std::string::npos) return "";
    int pieces = 0;
    for (const std::string& side : {name.substr(0, v), name.substr(v + 1)}) {
        if (side.empty() || side[0] != 'K') return "";
        const char* order = "KQRBNP";
        int last = 0;
        for (size_t i = 1; i < side.size(); ++i) {
            // The search starts behind the K, so a second king on a side is refused. strchr also
            // finds the closing zero of the string, which is why a zero character is tested for by
            // itself below.
            const char* at = std::strchr(order + 1, side[i]);
            // Equal places are allowed, smaller ones are not: in "KQRR" the places are 1, 2, 2 and
            // pass, in "KRQ" they are 2, 1 and fail.
            if (!at || side[i] == '\0' || int(at - order) < last) return "";
            last = int(at - order);
        }
        pieces += int(side.size());
    }
    return pieces <= MostPieces ? name : "";
}

ScreenedTables screenTableFolders(const std::string& paths) {
    ScreenedTables out;
    // Removes the links of the previous call first, so a fathomPath returned earlier may no longer
    // exist after this line.
    linkFolder.clear();
    std::map<std::string, fs::path> good;  // file name -> the first good file of that name
    // Set when a named folder holds a table that Fathom must not see; the folders themselves can
    // then no longer be handed over.
    bool refused = false;
    std::vector<std::string> folders;
    for (const std::string& folder : splitPaths(paths)) {
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            out.problems.push_back("no folder " + folder);
            continue;
        }
        folders.push_back(folder);
        int tables = 0;
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
        // A directory lists its files in no fixed order; sorting makes the problems come out in
        // the same order each time.
        std::sort(entries.begin(), entries.end());
        for (const fs::path& file : entries) {
            bool wdl = false;
            const std::string fileName = file.filename().string();
            if (tableName(fileName, wdl).empty()) continue;
            // Counted before the screening, so a folder with nothing but damaged tables is not
            // also reported as holding none.
            ++tables;
            // Only good files are in the map: if the first copy of a name was refused, a copy in a
            // later folder is still screened and may take its place.
            if (good.count(fileName)) {
                refused = true;  // a later folder's copy: Fathom must not prefer it
                continue;
            }
            const std::string why = fileProblem(file, wdl);
            if (!why.empty()) {
                out.problems.push_back("table " + file.string() + " " + why + ", left out");
                refused = true;
                continue;
            }
            good[fileName] = file;
        }
        if (tables == 0) out.problems.push_back("folder " + folder + " holds no Syzygy tables");
    }
    // A DTZ table serves only beside the WDL table of its name.
    for (auto it = good.begin(); it != good.end();) {
        const std::string& fileName = it->first;
        if (fileName.size() > 5 && fileName.compare(fileName.size() - 5, 5, ".rtbz") == 0 &&
            !good.count(fileName.substr(0, fileName.size() - 5) + ".rtbw")) {
            // Dropped without a line in problems, but the file still lies in its folder, so the
            // links are needed.
            refused = true;
            it = good.erase(it);
        } else {
            ++it;
        }
    }
    // Counts files, not table names: a WDL table and its DTZ table make two.
    out.accepted = int(good.size());
    if (good.empty()) return out;
    if (!refused) {
        for (const std::string& f : folders) {
            if (!out.fathomPath.empty()) out.fathomPath += PathListSeparator;
            out.fathomPath += f;
        }
        return out;
    }
    std::string problem;
    if (!makeLinkFolder(good, problem)) {
        out.problems.push_back(problem + ": no tables loaded");
        // fathomPath is still empty here, so the caller gets no tables rather than folders with
        // refused files in them.
        out.accepted = 0;
        return out;
    }
    out.fathomPath = linkFolder.path.string();
    return out;
}

}  // namespace brennik
