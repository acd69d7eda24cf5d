#pragma once

// Reading the designer's JSON files. Brings in nlohmann/json: include it from loader .cpp files only.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "engine/Result.h"

namespace game::datafile {

/// Thrown by a reader at the first problem; its text is the message without the file name.
struct Problem {
    std::string text;
};

/// "list[index]" or "list[index].key", to say where in a file a problem is.
std::string Where(std::string_view list, std::size_t index, std::string_view key = {});

/// Parses `text` and hands the document to `read`, which throws Problem at the first thing it cannot use.
/// On failure the message names `fileName` and the problem.
engine::Status Read(std::string_view text, std::string_view fileName,
                    const std::function<void(const nlohmann::json&)>& read);

}  // namespace game::datafile
