// Fuzz target: the game annotator of "brennik-tool analyse" with arbitrary
// PGN text, each game judged at the smallest depth. Every game must be
// judged to its end or to a stated stop; the annotated game must read back
// as one game with exactly the moves judged, its move text in lines no
// reader mistakes; and the picture must be text XML can hold: valid UTF-8
// without control characters, every ampersand starting an entity.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "analysis/annotation.h"
#include "analysis/evalcurve.h"
#include "analysis/gamejudge.h"
#include "fuzz_engine.h"
#include "game/pgnreader.h"

namespace {

using namespace brennik;

std::vector<PgnGame> readGames(const std::string& text) {
    std::vector<PgnGame> games;
    FILE* f = std::tmpfile();
    fuzz::require(f != nullptr, "a temporary file opens");
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    PgnReader reader(f);
    PgnGame g;
    while (reader.next(g)) games.push_back(g);
    std::fclose(f);
    return games;
}

void checkMoveText(const std::string& pgn) {
    const size_t movesAt = pgn.find("\n\n");
    fuzz::require(movesAt != std::string::npos, "a blank line ends the tags");
    for (size_t at = movesAt + 2; at < pgn.size();) {
        size_t end = pgn.find('\n', at);
        if (end == std::string::npos) end = pgn.size();
        const std::string line = pgn.substr(at, end - at);
        if (!line.empty()) {
            fuzz::require(line[0] != '%' && line[0] != '[', "no move-text line starts like an escape or a tag");
            fuzz::require(line.size() <= 79 || line.find(' ') == std::string::npos,
                          "a long line is one word that cannot be broken");
        }
        at = end + 1;
    }
}

// The picture: only the few markup characters of its own elements, and
// text that XML can hold.
void checkPicture(const std::string& svg) {
    for (size_t i = 0; i < svg.size(); ++i) {
        const uint8_t c = uint8_t(svg[i]);
        fuzz::require(c >= 0x20 || c == '\n', "no control character in the picture");
        if (c == '&') {
            const size_t semi = svg.find(';', i);
            fuzz::require(semi != std::string::npos && semi - i <= 5, "an ampersand starts an entity");
        }
    }
    // Valid UTF-8 as a whole: escaping it again changes only markup.
    std::string unescaped;
    for (char ch : svg)
        if (ch != '&' && ch != '<' && ch != '>' && ch != '"' && ch != '\n') unescaped += ch;
    fuzz::require(xmlText(unescaped) == unescaped, "the picture is valid UTF-8");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::prepareBoardProcess();
    fuzz::setInput(nullptr, 0);  // the searches find no commands waiting
    fuzz::require(prepareJudging(), "the search tables fit");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setInput(nullptr, 0);
    const std::vector<PgnGame> games = readGames(std::string(reinterpret_cast<const char*>(data), size));
    JudgeSettings settings;
    settings.depth = 1;
    AnnotateOptions options;
    options.annotator = "Brennik fuzz";
    for (const PgnGame& game : games) {
        const GameJudgement j = judgeGame(game, settings);
        fuzz::require(j.positions.empty() ? !j.stop.empty() : j.positions.size() == j.played.size() + 1,
                      "one judgement per position reached");
        fuzz::require(j.played.size() == game.moves.size() || !j.stop.empty(), "every move judged, or a stop said");
        fuzz::require(j.playedSan.size() == j.played.size(), "a SAN text per move");
        fuzz::checkEngineState();
        for (const bool strip : {false, true}) {
            options.strip = strip;
            const AnnotatedGame a = annotateGame(game, j, options);
            checkMoveText(a.pgn);
            const std::vector<PgnGame> back = readGames(a.pgn);
            fuzz::require(back.size() == 1, "the annotated game reads back as one game");
            fuzz::require(back[0].moves == j.playedSan, "the annotated game holds the moves judged");
            fuzz::require(back[0].result() == resultOf(game), "the annotated game keeps its result");
        }
        checkPicture(evalCurveSvg(game, j));
    }
    return 0;
}
