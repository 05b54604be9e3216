// Names as a user may write them: a mode, a unit, a status word or a choice in any case ("DA", "Nda",
// "METER"). Only ASCII letters are folded; any other byte must be the same.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace texts {

bool same_letters(std::string_view a, std::string_view b);
// The name with its letters in lower case: the key under which names that same_letters holds alike are
// one, for a table looked up by name.
std::string folded(std::string_view name);

// One of the words an option or a profile key may take, and the value it stands for.
struct choice {
    std::string_view name;
    int value;
};

// The choice named `given` in any case, or nullptr.
const choice* find_choice(std::span<const choice> choices, std::string_view given);
// "da, nda": the names as a message lists them.
std::string choice_names(std::span<const choice> choices);

}  // namespace texts
