#pragma once
// Names that content once used for the engine's component types and their
// fields, for asset kinds and the keys of asset files, and the names that
// replaced them: content that still uses an old name fails to load with an
// error that names the new one. (This file keeps the old names on purpose.)

#include <string_view>

namespace platform {

/// The new name of a component type content once called `old`, or "".
std::string_view NewTypeName(std::string_view old);
/// The new name of a field of component type `type` that content once
/// called `old`, or "".
std::string_view NewFieldName(std::string_view type, std::string_view old);
/// The new name of an asset kind content once called `old`, or "".
std::string_view NewKindName(std::string_view old);
/// The new name of a key of an asset file that content once called `old`,
/// or "".
std::string_view NewAssetKey(std::string_view old);

}  // namespace platform
