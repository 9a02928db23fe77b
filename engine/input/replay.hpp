#pragma once
// Recorded input played back by game time (--input FILE), one event a line:
//   <seconds> down|move|up world|screen X Y [finger N]
//   <seconds> key down|up NAME
// '#' starts a comment; blank lines are ignored. Events play in time order,
// equal times in file order.
#include <filesystem>
#include <istream>
#include <string>
#include <memory>
#include <optional>
#include <vector>

#include "engine/input/input.hpp"

namespace engine {

class InputReplay {
public:
    struct Entry {
        double time = 0;
        InputEvent event;
    };

    // Null (and one error naming the file and line) on bad input.
    static std::optional<InputReplay> load(const std::filesystem::path& path);
    // The same from the file's text; `name` names it in the error.
    static std::optional<InputReplay> parse(std::istream& in, const std::string& name);
    // Feeds each event in the platform-events phase of the first frame whose
    // game time has reached it. Destroy the replay before the world and the input.
    void attach(World& world, Input& input);

    const std::vector<Entry>& entries() const { return state_->entries; }

    InputReplay(InputReplay&&) noexcept = default;
    InputReplay& operator=(InputReplay&& other) noexcept;
    ~InputReplay();

private:
    InputReplay() : state_(std::make_unique<State>()) {}
    void detach();
    // On the heap so the frame hook keeps pointing at it when the replay moves.
    struct State {
        std::vector<Entry> entries;
        size_t next = 0;
        World* world = nullptr;
        int hook = 0;
    };
    std::unique_ptr<State> state_;
};

}  // namespace engine
