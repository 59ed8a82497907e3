// Program start-up, configuration and shutdown, and the process-wide state
// start-up fills: table sizes, open files, the rating table.
#pragma once

#include <cstdint>
#include <cstdio>

namespace brennik {

struct StartupState {
    uint8_t cmdlineSearch = 0;    // searching a position given on the command line
    int32_t hashMegabytes = 16;   // HASHSIZE, lowered when the tables do not fit
    uint32_t bookIndexCount = 0;  // records in BRbook.ind
    FILE* bookData = nullptr;     // BRbook.dat
    FILE* bookIndex = nullptr;    // BRbook.ind
    FILE* learningFile = nullptr; // BRENNIK.LRN
    FILE* logFile = nullptr;      // BRN_LOG.nnn
    char logName[16] = {0};
};

extern StartupState startup;


// Transposition-table mask and score-table entries for a budget in megabytes.
struct TableSizes {
    uint32_t mask;
    uint32_t scoreEntries;
};
TableSizes tableSizesFor(int32_t megabytes);

// Allocates both transposition tables and the score table from the budget,
// lowering it by 2 megabytes after each failure. False when nothing fits.
bool allocateSearchTables(int32_t megabytes);

// The first free log name BRN_LOG.001 .. BRN_LOG.999 in the working
// directory, or false when all exist.
bool findLogName(char* name, int size);

// The number of records in the open BRbook.ind.
void countBookIndex();

// Opens BRENNIK.LRN (created when missing); learning is switched off when
// it cannot be written.
void openLearningFile();

// The whole engine run: returns the process exit status.
int engineMain(int argc, char** argv);

}  // namespace brennik
