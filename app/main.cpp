/*
 * Parses the options, boots the game and runs it, turning each outcome into the process's exit
 * code.
 */
#include "app/game.hpp"

int main(int argc, char** argv) {
    int code = 0;
    auto options = farm::parseOptions(argc, argv, code);
    if (!options) return code;
    farm::Game game(std::move(*options));
    if (!game.boot()) return 1;
    return game.run();
}
