#pragma once

namespace vantrel {

/// Which clock a timed step of an Async chain reads. The two operations use
/// the values in opposite senses:
///
///   operation  Realtime                         Unscaled
///   Lerp       scaled frame time (frozen at     unscaled frame time
///              time scale 0)
///   Wait       unscaled real time               scaled game time (does not
///                                               pass at time scale 0)
enum class TimeMode { Realtime = 0, Unscaled = 1 };

}  // namespace vantrel
