#pragma once
// The version of the designer data a build plays: recordings carry it, and
// a recording made with other content is not replayed (it would play out
// differently).

#include <string>

namespace zarnock {

/// A fingerprint of the content folder: FNV-1a (64 bits) over every regular
/// file under `dir` whose name does not start with a dot, in path order, of
/// its relative path and its bytes; 16 hex digits. "" when the folder cannot
/// be read. Reads the whole folder (under a megabyte, a few milliseconds).
std::string ContentVersion(const std::string& dir);

}  // namespace zarnock
