// Starting a fresh game: position, history, piece values and emptied tables.
#pragma once

namespace brennik {

void newGame();

}  // namespace brennik
