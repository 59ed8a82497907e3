// Checks that several UCI tests make of the engine's answers: a move legal
// in a position, and two searches whose info lines agree node for node.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uci/uci_session.h"

namespace brennik::test {

// The move must be legal: the engine itself refuses an illegal one in a
// "position" line with an "info string".
inline void expectLegal(UciSession& s, const std::string& position, const std::string& move) {
    const std::string before = s.output();
    s.send(position + (position.find(" moves") == std::string::npos ? " moves " : " ") + move + "\n");
    ASSERT_TRUE(s.ready());
    EXPECT_EQ(s.output().find("info string", before.size()), std::string::npos)
        << move << " after " << position << "\n" << s.output().substr(before.size());
}

// Two searches' outputs report the same depths, scores, node counts and
// lines.
inline void expectSameSearch(const std::string& first, const std::string& second) {
    const std::vector<InfoLine> a = infoLines(first), b = infoLines(second);
    ASSERT_FALSE(a.empty()) << first;
    ASSERT_EQ(a.size(), b.size()) << first << "\n" << second;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].depth, b[i].depth);
        EXPECT_EQ(a[i].score, b[i].score);
        EXPECT_EQ(a[i].nodes, b[i].nodes);
        EXPECT_EQ(a[i].pv, b[i].pv);
    }
}

}  // namespace brennik::test
