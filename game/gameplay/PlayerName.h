#pragma once
// The rule for a player's display name on the online boards, one for the
// game (which refuses a bad name as it is typed) and the scores service
// (which refuses it from any client): 1 to 16 characters, letters (also
// accented Latin), digits, inner spaces and . , ' - _ ! ? : ( ) & # +.

#include <string>

namespace zarnock {

/// The name with the spaces around it trimmed, or "" with `why` set when it
/// is refused.
std::string CleanPlayerName(const std::string& raw, std::string& why);

}  // namespace zarnock
