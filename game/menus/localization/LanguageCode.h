#pragma once

namespace Localization {

/// The languages the game ships tables for; a code is the name of one of these values.
enum class LanguageCode { EN = 0, ZH_CN = 1, ZH_TW = 2 };

}  // namespace Localization
